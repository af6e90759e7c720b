#pragma once

// An instrument's socket (a raw TCP connection) reached through a unit of the instrument
// I/O library, on this machine or through a remote gateway. A socket belongs to this
// session alone, so it is captured without a library lock. The time-out and terminator
// last given are cached; closing the session forgets them, so the reopened socket is
// programmed again.

#include <string>

#include "instio/iodriver.h"

namespace qel {

class TcpTarq : public IODriver {
    QEL_CLASS(TcpTarq, IODriver)
public:
    Object* initialize() override;
    int busType() const override { return 6; }
    const char* typeStr() const override { return "TCP"; }
    const char* defaultName() const override;
    int eid() override;
    IODriver* closeSession() override;
    using IODriver::channel;
    IODriver* channel(int code) override;

    TcpTarq* timeout(double seconds);
    using IODriver::timeout;
    // A character 0-255, or below 0 for none (a read then ends at its count).
    TcpTarq* readTerm(int term);

    IODriver* capture(double seconds) override;
    IODriver* surrender() override;
    IODriver* lockInterface() override;
    IODriver* unlockInterface() override;
    IODriver* cleanupLocks() override;
    // Drops what the instrument sent and nobody read (a late answer after a time-out).
    IODriver* reset() override;
    IODriver* writeDataLength(const void* bytes, int n) override;
    int readDataIntoCountTermReason(void* buffer, int n, int* reason) override;
    // Reports the library's last error, after info.
    [[noreturn]] void tarqError(const char* info = nullptr);

private:
    mutable std::string defaultName_;
};

}  // namespace qel
