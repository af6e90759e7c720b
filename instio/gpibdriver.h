#pragma once

// A GPIB (IEEE 488) interface as the instruments see it: it addresses devices to talk and
// listen with command bytes, sends universal and addressed commands, polls, and logs
// command bytes with their mnemonics. The bus primitives (the session, commands with ATN,
// data without it) are the kinds': the instrument I/O library's boards and the 488.2
// bus library's.
//
// Device address codes: below 100 a primary address; 100 or more the primary (code / 100)
// with a secondary (code % 100). Only the primary's range is checked, before anything
// reaches the bus.

#include <array>
#include <cstdint>
#include <string>

#include "instio/iodriver.h"

namespace qel {

class GpibDriver : public IODriver {
    QEL_CLASS(GpibDriver, IODriver)
public:
    // Command bytes of IEEE 488.1.
    enum : std::uint8_t {
        GTL = 1, SDC = 4, PPC = 5, GET = 8, TCT = 9, LLO = 17, DCL = 20, PPU = 21, SPE = 24, SPD = 25,
        LAD = 32, UNL = 63, TAD = 64, UNT = 95, SAD = 96
    };
    // Bus states: idle, addressed to talk, addressed to listen, writing.
    enum : int { BusIdle = 0, BusTalk = 1, BusListen = 2, BusWrite = 8 };
    // One byte of an interface operation's list.
    struct BusByte {
        std::uint8_t byte;
        bool atn;
        bool eoi;
    };

    int busType() const override { return 1; }
    const char* typeStr() const override { return "Xo-IB"; }
    const char* defaultName() const override;
    using IODriver::channel;
    IODriver* channel(int code) override;

    int myAddress() const { return myAddress_; }
    int myTalkAddress() const { return myAddress_ + TAD; }
    int myListenAddress() const { return myAddress_ + LAD; }
    int addressedDevice() const { return addressedDevice_; }
    int busState() const { return busState_; }

    // 401 for an address outside 0..31.
    void checkBusAddress(int address) const;
    bool idStateKnownForSubchannel(int code) const;
    GpibDriver* idStateKnownForSubchannel(bool known, int code);
    // Every address's state at once; the driver's own flag is left alone.
    using IODriver::idStateKnown;
    GpibDriver* idStateKnown(bool known) override;

    // Universal commands (the devices now addressed to listen are triggered).
    GpibDriver* clear();
    GpibDriver* trigger();
    GpibDriver* localLockout();
    // Addressed commands: the device alone is addressed to listen first.
    GpibDriver* clearTimeout(int code, double seconds);
    GpibDriver* triggerTimeout(int code, double seconds);
    GpibDriver* localTimeout(int code, double seconds);
    // Runs of bytes that share ATN go out together; a data run ends after its first EOI.
    GpibDriver* sendCount(const BusByte* entries, int n);

    // Addressing: nothing is sent when the device is already addressed that way.
    GpibDriver* addressToTalkReadTerm(int code, int term);
    GpibDriver* addressToListenAssertEOI(int code, int eoi);
    // Command bytes (ATN), logged before they go.
    GpibDriver* sendCmdCount(const std::uint8_t* bytes, int n);
    // Data bytes (no ATN), EOI with the last one when eoi.
    GpibDriver* sendDataCountEoi(const void* bytes, int n, bool eoi);
    // Answers the device's status byte; the device stays unaddressed afterwards.
    int spollTimeout(int code, double seconds);

    // What each kind supplies; the base raises 991.
    using IODriver::timeout;
    virtual GpibDriver* timeout(double seconds);
    // A character 0-255, or below 0 for none.
    virtual GpibDriver* readTerm(int term);
    // 800 with the code when nobody listens there.
    virtual GpibDriver* listenTest(int code);
    virtual GpibDriver* dropATN();
    // Interface clear.
    virtual GpibDriver* abort();
    virtual GpibDriver* remote();
    virtual GpibDriver* local();
    virtual bool srqStatus();
    virtual bool activeController();
    virtual GpibDriver* remoteTimeout(int code, double seconds);

    bool logsMode(int mode) const override { return IODriver::logsMode(mode) || mode == LogCommand; }
    std::string logLine(std::uint32_t sequence, int mode, unsigned char byte) const override;

protected:
    // The kind's bus primitives.
    virtual void commandBytes(const std::uint8_t* bytes, int n);
    // The end indicator the next data write carries.
    virtual void endIndicator(bool eoi);
    // Reads the polled device's status byte (ATN already sent for SPE).
    virtual std::uint8_t pollByte();

    std::int32_t myAddress_ = 0;
    std::int32_t addressedDevice_ = -1;

private:
    // The addressing bytes for code after first and second; answers their count.
    int addressing(std::uint8_t* bytes, std::uint8_t first, std::uint8_t second, int base, int code) const;
    GpibDriver* addressedCommand(int code, double seconds, std::uint8_t command);

    std::array<std::uint32_t, 32> idStateKnownBits_{};
    mutable std::string defaultName_;
};

}  // namespace qel
