#pragma once

// One named instrument of the I/O configuration: an I/O path whose bytes go through the
// interface driver of its select code on its gateway. The base keeps what every device
// kind shares (settings, the driver's side of reading and writing, the names shown to
// users, the keys of its configuration block); the kinds give their bus type, type text
// and binding.
//
// Every size a device reads is bounded by the path's input limit (64 MiB unless set):
// a message that would grow the buffer past it raises 403 before anything is allocated.

#include <cstdint>
#include <string>

#include "textio/iopath.h"

namespace qel {

class IODriver;

class IODevice : public IOPath {
    QEL_CLASS(IODevice, IOPath)
public:
    // Devices send big-endian binary data, separate array elements with "," and lay
    // arrays out linearly with their fields only.
    Object* initialize() override;

    int busType() const override;
    const char* typeStr() const override { return ""; }
    using IOPath::channel;
    IOPath* channel(int selectCode) override;
    // The bound select code; -1 before a binding.
    int selectCode() const { return selectCode_; }
    // The interface driver, nil before a binding.
    IODriver* driver() const { return driver_; }
    IOBuffer* ioChannel(Object* driver);
    using IOBuffer::ioChannel;
    // The address the configuration shows (a GPIB device's 723, a VXI one's 16024); for
    // the other kinds the select code. Setting it binds the device there (0: unbound).
    virtual int fullAddress() const { return selectCode_ < 0 ? 0 : selectCode_; }
    virtual IODevice* fullAddress(int n);
    virtual const char* fullAddrStr() const;

    bool isLive() const { return isLive_; }
    IODevice* isLive(bool on) {
        isLive_ = on;
        return this;
    }
    int termReason() const { return termReason_; }
    const char* modelName() const { return modelName_.c_str(); }
    IODevice* modelName(const char* text);
    const char* idnName() const { return idnName_.c_str(); }
    IODevice* idnName(const char* text);
    const char* gatewayName() const { return gatewayName_.c_str(); }
    // An empty text or the same one (case ignored) changes nothing.
    IODevice* gatewayName(const char* text);
    bool remoteGateway() const { return remoteGateway_; }
    const char* subAddress() const { return subAddress_.c_str(); }
    IODevice* subAddress(const char* text);
    const char* idFileName() const { return idFileName_.c_str(); }
    IODevice* idFileName(const char* text);
    bool errorChecking() const { return errorChecking_; }
    IODevice* errorChecking(bool on);
    bool isIncremental() const { return isIncremental_; }
    IODevice* isIncremental(bool on);
    bool captured() const { return captured_; }
    const char* vxippPrefix() const { return vxippPrefix_.c_str(); }
    IODevice* vxippPrefix(const char* text);
    const char* vxippAddrString() const { return vxippAddrString_.c_str(); }
    IODevice* vxippAddrString(const char* text);
    bool performQuery() const { return performQuery_; }
    IODevice* performQuery(bool on);
    bool performReset() const { return performReset_; }
    IODevice* performReset(bool on);
    std::int16_t configState() const { return configState_; }
    IODevice* configState(std::int16_t state);
    // Whether the panel driver's instrument state is known: the interface's, unless the
    // kind keeps it per instrument.
    virtual bool idStateKnown() const;
    virtual IODevice* idStateKnown(bool on);
    bool isOpen() const;

    // Use of the interface around a run.
    IOBuffer* activate() override;
    IOBuffer* deactivate() override;
    IOBuffer* lockIO() override;
    IOBuffer* unlockIO() override;
    IODevice* surrenderIO();
    IOBuffer* resetIO() override;
    // Leaving write mode writes what waits first.
    IOBuffer* rwMode(int mode);
    using IOBuffer::rwMode;

    // The driver's side of the path's reader and writer.
    int getBufferedText() override;
    int getBytesIntoCount(void* destination, int count) override;
    IOBuffer* writeDataLengthEnd(const void* bytes, int length, bool end) override;
    // Reads from the driver; the kinds put their addressing around it.
    virtual int readDataIntoCountTermReason(void* destination, int count, int* reason);

    // "name (model @ address)", " on gateway" inside for a remote one; "(NOT LIVE)" for
    // the address of a device that is not live.
    std::string fullName() const;
    bool isDefaultDeviceName(const char* title) const;
    std::string updateLiveModeName(const char* title) const;

    // Operations only some kinds support (313 naming the device's type).
    virtual IODevice* abort();
    virtual int spoll();
    virtual IODevice* trigger();
    virtual IODevice* remote();
    virtual IODevice* local();
    virtual IODevice* localLockout();
    virtual IODevice* downloadStateFromNumBytes(const void* state, int count);
    virtual IODevice* downloadStateFromNumBytesCmnd(const void* state, int count, const char* command);
    // WRITE STATE: the learned state (a Memory) goes back through the two above, after the
    // transaction's own command when it has one.
    IOPath* downloadLearnedState(Object* state, const char* command) override;
    // The commands of EXECUTE this kind carries out; the base carries out none.
    IOBuffer* execute(int command) override;

    // Prefix kind 1 writes "#Q" before octal and "#H" before hexadecimal numbers.
    IOPath* writeIntValueEncodePrefixFieldWidthPrecisionJustifyCount(Container* value, int encoding, int signPrefix,
                                                                     int prefixKind, const char* prefixText,
                                                                     bool widthGiven, int width, bool precisionGiven,
                                                                     int minDigits, int justify,
                                                                     std::int32_t count) override;

    // The "gateway" and "channel" lines, the channel once the device is bound.
    void saveChannelToLevel(Stream* writer, int level) override;
    void saveToLevel(Stream* writer, int level) override;
    virtual void saveModelToLevel(Stream* writer, int level);
    using IOPath::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

protected:
    [[noreturn]] void unsupported(const char* what) const;
    // The driver, or 800 naming the device.
    IODriver* needDriver() const;
    // The driver of the select code on the device's gateway; when there is none, make
    // gives one, which is named and registered there. A select code of 0 or less leaves
    // the device without an interface and answers nil.
    IODriver* driverAt(int selectCode, IODriver* (*make)(int selectCode));
    // Writes what waits in the buffer without end of line or END.
    void writePending();

    int selectCode_ = -1;
    // The channel as a driver, kept beside it: every transaction asks for it several times.
    IODriver* driver_ = nullptr;
    bool isLive_ = true;
    std::int32_t termReason_ = 0;
    std::string modelName_;
    std::string idnName_;
    std::string gatewayName_ = "This host";
    bool remoteGateway_ = false;
    std::string subAddress_;
    std::string idFileName_;
    bool errorChecking_ = true;
    bool isIncremental_ = true;
    bool captured_ = false;
    std::string vxippPrefix_;
    std::string vxippAddrString_;
    bool performQuery_ = true;
    bool performReset_ = true;
    std::int16_t configState_ = 0;
};

}  // namespace qel
