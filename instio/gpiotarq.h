#pragma once

// A GPIO (parallel 8- or 16-bit) interface reached through the instrument I/O library, on
// this machine or on a remote gateway. Opening it claims the card and sets its modes; a
// failure while opening leaves no session behind, so the next operation starts afresh.

#include <cstdint>
#include <string>

#include "instio/iodriver.h"

namespace qel {

class GpioTarq : public IODriver {
    QEL_CLASS(GpioTarq, IODriver)
public:
    Object* initialize() override;
    int busType() const override { return 2; }
    const char* typeStr() const override { return "GPIO"; }
    const char* defaultName() const override;
    using IODriver::channel;
    IODriver* channel(int code) override;
    int eid() override;
    IODriver* closeSession() override;

    using IODriver::timeout;
    GpioTarq* timeout(double seconds);
    int dataWidth() const { return dataWidth_; }
    // 8 or 16; anything else raises 402.
    GpioTarq* dataWidth(int width);
    IODriver* capture(double seconds) override;
    IODriver* surrender() override;
    IODriver* lockInterface() override;
    IODriver* unlockInterface() override;
    IODriver* cleanupLocks() override;
    IODriver* reset() override;
    IODriver* writeDataLength(const void* bytes, int n) override;
    int readDataIntoCountTermReason(void* buffer, int n, int* reason) override;
    // Kind 0: the two status lines (STI0, STI1) as bits 0-1.
    int getStatus(int kind) override;
    // Kind 0: the control lines CTL0, CTL1 (0-3); kind 1: PCTL.
    GpioTarq* assertValue(std::int16_t kind, long value);
    // Reports the library's last error, after info.
    [[noreturn]] void tarqError(const char* info = nullptr);

private:
    void check(int status, const char* info = nullptr);
    // A failure while opening: the session goes, then the error.
    void opening(int status);

    std::int32_t dataWidth_ = 8;
    mutable std::string defaultName_;
};

}  // namespace qel
