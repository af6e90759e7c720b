#pragma once

// One named instrument of the I/O configuration: an I/O path whose bytes go through the
// interface of its select code. The base keeps what every device kind shares (settings,
// the operations only some kinds support, the device form of integer text); the kinds
// give their bus type, type text and binding.

#include <cstdint>

#include "textio/iopath.h"

namespace qel {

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
    bool isLive() const { return isLive_; }
    IODevice* isLive(bool on) {
        isLive_ = on;
        return this;
    }

    // Operations only some kinds support (313 naming the device's type).
    virtual IODevice* abort();
    virtual int spoll();
    virtual IODevice* trigger();
    virtual IODevice* remote();
    virtual IODevice* local();
    virtual IODevice* localLockout();
    virtual IODevice* downloadStateFromNumBytes(const void* state, int count);
    virtual IODevice* downloadStateFromNumBytesCmnd(const void* state, int count, const char* command);
    // The commands of EXECUTE this kind carries out; the base carries out none.
    IOBuffer* execute(int command) override;

    // Prefix kind 1 writes "#Q" before octal and "#H" before hexadecimal numbers.
    IOPath* writeIntValueEncodePrefixFieldWidthPrecisionJustifyCount(Container* value, int encoding, int signPrefix,
                                                                     int prefixKind, const char* prefixText,
                                                                     bool widthGiven, int width, bool precisionGiven,
                                                                     int minDigits, int justify,
                                                                     std::int32_t count) override;

    // The "channel" line with the select code, once the device is bound.
    void saveChannelToLevel(Stream* writer, int level) override;

protected:
    [[noreturn]] void unsupported(const char* what) const;
    int selectCode_ = -1;
    bool isLive_ = true;
};

}  // namespace qel
