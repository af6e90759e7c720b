/*
 * Drives a GPIO card through the instrument I/O library on a session opened on demand. Operations
 * that need the card ask eid() for the session, which opens and configures it at first and
 * afterwards returns the same id. A nonzero status from the library goes through check(), or
 * through opening() while the session is being set up, and ends in a raised error built from the
 * library's error number. The time-out belongs to the session: closing it makes timeout_ negative
 * again, so the next opening picks the default.
 */
#include "instio/gpiotarq.h"

#include <algorithm>
#include <cstdio>

#include "instio/sysconfig.h"
#include "instio/tarqerrors.h"
#include "instio/tarqfunctions.h"
#include "instio/tarqtransfer.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"

namespace qel {

QEL_DEFINE_CLASS(GpioTarq, nullptr, QEL_METHOD("reset", &GpioTarq::reset),
                 QEL_METHOD("assert:value:", &GpioTarq::assertValue), QEL_METHOD("getStatus:", &GpioTarq::getStatus));

namespace {

// How the errors name the interface.
constexpr const char* gpioInterface = "GPIO interface ";

// tq_gpioctrl and tq_gpiostat requests.
enum : int { ControlLines = 2, Pctl = 5, Claim = 7, HandshakeMode = 16, PctlMode = 32, StatusLines = 6 };

}  // namespace

Object* GpioTarq::initialize() {
    super::initialize();
    SysConfig::initTarq();
    dataWidth_ = 8;
    return this;
}

// The text lives in the mutable member because the returned pointer must outlast the call. The
// next call rebuilds it, so callers should not keep an earlier pointer. Channel 12 gives "gpio12".
const char* GpioTarq::defaultName() const {
    defaultName_ = "gpio" + std::to_string(channel_);
    if (remoteGateway_) defaultName_ += " on " + gatewayName_;
    return defaultName_.c_str();
}

IODriver* GpioTarq::channel(int code) {
    channel_ = code;
    return this;
}

void GpioTarq::check(int status, const char* info) {
    if (status != 0) tarqError(info);
}

void GpioTarq::opening(int status) {
    if (status == 0) return;
    const TarqFunctions& tq = tarq();
    const int number = tq.tq_geterrno();
    tq.tq_close(session_);
    session_ = 0;
    // The card is held by another process.
    if (number == TQ_ETIMEOUT) errorNumberWithStrWithStr(814, "GPIO interface ", name());
    tarqError();
}

int GpioTarq::eid() {
    if (session_ > 0) return session_;
    SysConfig::verifyTARQisAttached();
    clearError();
    session_ = 0;
    const TarqFunctions& tq = tarq();
    const std::int32_t id = tarqOpenUnit(*this, "GPIO interface", "Gpio");
    if (id == 0) tarqError(remoteGateway_ ? "Please refer to the Installation Manual" : "Refer to the Installation Manual");
    // Stored before the set-up calls, because opening() closes session_ when one of them fails.
    session_ = id;
    // A negative timeout_ means that none was chosen; zero is a chosen value and is kept.
    const double seconds = timeout_ < 0 ? defaultTimeout() : timeout_;
    opening(tq.tq_timeout(id, tarqMilliseconds(seconds)));
    timeout_ = seconds;
    opening(tq.tq_gpioctrl(id, Claim, 0x10000));
    opening(tq.tq_gpioctrl(id, PctlMode, 1));
    opening(tq.tq_gpioctrl(id, HandshakeMode, 0));
    opening(tq.tq_clear(id));
    return session_;
}

// If the library refuses to close, the id and the time-out both stay, so a later call can try
// again.
IODriver* GpioTarq::closeSession() {
    if (session_ > 0 && tarq().tq_close(session_) == 0) session_ = 0;
    if (session_ == 0) timeout_ = -1;
    return this;
}

GpioTarq* GpioTarq::timeout(double seconds) {
    // Written as a negated test so that NaN becomes 0 along with the negative numbers.
    if (!(seconds > 0)) seconds = 0;
    if (seconds == timeout_) return this;
    const int id = eid();
    // eid() may just have opened the session and set timeout_ to this very value; comparing again
    // spares a second library call.
    if (seconds == timeout_) return this;
    timeout_ = seconds;
    check(tarq().tq_timeout(id, tarqMilliseconds(seconds)));
    return this;
}

GpioTarq* GpioTarq::dataWidth(int width) {
    if (width != 8 && width != 16) errorNumberWithStrWithStrWithStr(402, "Data width", "8 or 16", "");
    // Returns ahead of eid(), so asking for the width already set opens no session.
    if (width == dataWidth_) return this;
    dataWidth_ = width;
    check(tarq().tq_gpiosetwidth(eid(), width));
    return this;
}

IODriver* GpioTarq::capture(double seconds) {
    timeout(seconds);
    tarqCapture(gpioInterface);
    return this;
}

IODriver* GpioTarq::surrender() {
    tarqSurrender();
    return this;
}

IODriver* GpioTarq::lockInterface() {
    tarqLock(gpioInterface);
    return this;
}

IODriver* GpioTarq::unlockInterface() {
    check(tarqUnlock(gpioInterface));
    return this;
}

IODriver* GpioTarq::cleanupLocks() {
    tarqCleanupLocks();
    return this;
}

IODriver* GpioTarq::reset() {
    // Without a capture nothing happens, and no session is opened either.
    if (captured_) check(tarq().tq_clear(eid()));
    return this;
}

IODriver* GpioTarq::writeDataLength(const void* bytes, int n) {
    if (tarqWriteData(*this, eid(), bytes, n, assertEOI_) != 0) tarqError();
    return this;
}

int GpioTarq::readDataIntoCountTermReason(void* buffer, int n, int* reason) {
    int got = 0;
    if (tarqReadData(*this, eid(), buffer, n, reason, &got) != 0) tarqError();
    return got;
}

int GpioTarq::getStatus(int kind) {
    if (kind != 0) raiseNamed(this, NamedError::unknownStatusParameter, kind);
    std::int32_t lines = 0;
    check(tarq().tq_gpiostat(eid(), StatusLines, &lines), "Could not read the GPIO status lines");
    // Only the two low bits are passed on: a reading of 14 gives 2.
    return lines & 3;
}

GpioTarq* GpioTarq::assertValue(std::int16_t kind, long value) {
    const TarqFunctions& tq = tarq();
    if (kind == 0) {
        if (value < 0 || value > 3) errorNumberWithIntWithIntWithInt(401, value, 0, 3);
        check(tq.tq_gpioctrl(eid(), ControlLines, static_cast<std::int32_t>(value)), "Could not assert GPIO control lines");
    } else if (kind == 1) {
        check(tq.tq_gpioctrl(eid(), PctlMode, value != 0 ? 0 : 1));
        check(tq.tq_gpioctrl(session_, Pctl, value != 0 ? 1 : 0), "Could not assert GPIO PCTL lines");
    } else {
        raiseNamed(this, NamedError::unknownControlParameter, kind);
    }
    return this;
}

void GpioTarq::tarqError(const char* info) {
    if (info) addErrorInfo(info);
    raiseTarqError(*this, tarq().tq_geterrno(), gpioTarqErrors);
}

}  // namespace qel
