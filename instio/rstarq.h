#pragma once

// One RS-232 port reached through the instrument I/O library, on this machine or on a
// remote gateway. Each setter passes its value to the library at once. The time-out and
// terminator it last gave are cached; closing the port forgets them, so the next setter
// programs the reopened port whatever value it carries.

#include <string>

#include "instio/iodriver.h"

namespace qel {

class RSTarq : public IODriver {
    QEL_CLASS(RSTarq, IODriver)
public:
    static constexpr int defaultBaudRate = 9600;
    static constexpr int defaultCharSize = 8;
    static constexpr int defaultStopBits = 1;
    static constexpr int defaultParity = 0;
    static constexpr int defaultHandshake = 0;
    static constexpr int defaultBufSize = 4096;

    Object* initialize() override;
    int busType() const override { return 3; }
    const char* typeStr() const override { return "Serial"; }
    const char* defaultName() const override;
    int eid() override;
    IODriver* closeSession() override;
    using IODriver::channel;
    IODriver* channel(int code) override;

    // Line settings: parity 0 none, 1 odd, 2 even, 3 mark, 4 space; handshake 0 none,
    // 1 XON/XOFF, 3 RTS/CTS, 4 DTR/DSR (2 is refused).
    RSTarq* baudRate(int n);
    RSTarq* charSize(int n);
    RSTarq* stopBits(int n);
    RSTarq* parity(int code);
    RSTarq* handshake(int code);
    RSTarq* recvBufferSize(int n);
    RSTarq* timeout(double seconds);
    using IODriver::timeout;
    // A character 0-255, or below 0 for none.
    RSTarq* readTerm(int term);

    IODriver* capture(double seconds) override;
    IODriver* surrender() override;
    IODriver* lockInterface() override;
    IODriver* unlockInterface() override;
    IODriver* cleanupLocks() override;
    IODriver* reset() override;
    RSTarq* close();
    RSTarq* break_();
    RSTarq* flush();
    int readyForReceive();
    // 2 RTS, 3 DTR, 4 DSR, 5 CTS.
    int getStatus(int kind) override;
    RSTarq* assertValue(int kind, int value);
    IODriver* writeDataLength(const void* bytes, int n) override;
    int readDataIntoCountTermReason(void* buffer, int n, int* reason) override;
    bool srqStatus() const { return false; }
    // Reports the library's last error, after info.
    [[noreturn]] void tarqError(const char* info = nullptr);

private:
    // Calls the library; a failure goes to tarqError with info.
    void check(int status, const char* info);
    void check(int status, const char* before, long value, const char* after);

    mutable std::string defaultName_;
};

}  // namespace qel
