#pragma once

// A GPIB interface run through the instrument I/O library, on this machine or on a remote
// gateway through the library's LAN unit. The session is opened on first need; an
// interface that is not system and active controller is refused (813) but its session is
// kept, so the next operation does not open a second one.

#include "instio/gpibdriver.h"

namespace qel {

class GpibTARQ : public GpibDriver {
    QEL_CLASS(GpibTARQ, GpibDriver)
public:
    Object* initialize() override;
    int eid() override;
    IODriver* closeSession() override;

    using GpibDriver::timeout;
    GpibDriver* timeout(double seconds) override;
    GpibDriver* readTerm(int term) override;
    IODriver* capture(double seconds) override;
    IODriver* surrender() override;
    IODriver* lockInterface() override;
    IODriver* unlockInterface() override;
    IODriver* cleanupLocks() override;
    IODriver* passControl(int address) override;
    IODriver* reset() override;
    GpibDriver* abort() override;
    GpibDriver* listenTest(int code) override;
    IODriver* writeDataLength(const void* bytes, int n) override;
    int readDataIntoCountTermReason(void* buffer, int n, int* reason) override;
    GpibDriver* dropATN() override;
    GpibDriver* remote() override;
    GpibDriver* local() override;
    bool srqStatus() override;
    bool activeController() override;
    GpibDriver* remoteTimeout(int code, double seconds) override;
    // Reports the library's last error, after info.
    [[noreturn]] void tarqError(const char* info = nullptr);

protected:
    void commandBytes(const std::uint8_t* bytes, int n) override;
    std::uint8_t pollByte() override;

private:
    void check(int status, const char* info = nullptr);
    int busValue(int request);
};

}  // namespace qel
