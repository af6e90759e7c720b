#pragma once

// A GPIB board run through the 488.2 bus library ("libgpib.so.0"), loaded at run time and
// shared by every such board. Only this machine's boards are served. The library's
// time-out is one of 18 codes: a time-out becomes the smallest code's limit that holds it.

#include <cstdint>

#include "instio/gpibdriver.h"

namespace qel {

class GpibNat : public GpibDriver {
    QEL_CLASS(GpibNat, GpibDriver)
public:
    // The file the library is loaded from (a path with "/" names the file itself).
    // Changing it drops a linked library.
    static const char* libraryName();
    static void libraryName(const char* name);
    static bool libraryLinked();
    // Releases the library (tests, and the end of a run); boards open again on next use.
    static void unlinkLibrary();
    // The time-out code of seconds, and its limit.
    static int timeoutCode(double seconds);
    static double timeoutLimit(int code);

    static void linkLibrary();
    // Takes the board off line; the library stays linked for the other boards.
    Object* free() override;
    int eid() override;
    IODriver* closeSession() override;
    int nativeTimeoutCode() const { return nativeTimeoutCode_; }

    using GpibDriver::timeout;
    GpibDriver* timeout(double seconds) override;
    GpibDriver* readTerm(int term) override;
    IODriver* capture(double seconds) override;
    IODriver* surrender() override;
    IODriver* lockInterface() override;
    IODriver* unlockInterface() override;
    IODriver* cleanupLocks() override { return this; }
    IODriver* passControl(int address) override;
    IODriver* reset() override;
    GpibDriver* abort() override;
    IODriver* writeDataLength(const void* bytes, int n) override;
    int readDataIntoCountTermReason(void* buffer, int n, int* reason) override;
    GpibDriver* dropATN() override;
    GpibDriver* remote() override;
    GpibDriver* local() override;
    bool srqStatus() override;
    bool activeController() override;
    GpibDriver* remoteTimeout(int code, double seconds) override;
    // Reports the library's last error.
    [[noreturn]] void serviceException();

protected:
    void commandBytes(const std::uint8_t* bytes, int n) override;
    void endIndicator(bool eoi) override;
    std::uint8_t pollByte() override;

private:
    // A library answer with ERR set goes to serviceException.
    int tested(int status);
    // 811 with the errno after info, for the board's set-up steps.
    void setUpStep(int status, const char* info);

    std::int32_t nativeTimeoutCode_ = 0;
    std::int32_t lastStatus_ = 0;
};

}  // namespace qel
