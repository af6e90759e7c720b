/*
 * Drives one serial port through the function table that tarq() returns. Calls that need the port
 * get its session from eid(), which opens it on first use and keeps it until close. A failed call
 * goes through check or straight to tarqError, which reads the library's error number and raises.
 * The timeout and the terminator are remembered so that repeating a value costs no library call,
 * and close must forget both along with the session.
 */
#include "instio/rstarq.h"

#include <cmath>
#include <cstdio>

#include "instio/sysconfig.h"
#include "instio/tarqerrors.h"
#include "instio/tarqfunctions.h"
#include "instio/tarqtransfer.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"

namespace qel {

QEL_DEFINE_CLASS(RSTarq, nullptr, QEL_METHOD("reset", &RSTarq::reset), QEL_METHOD("close", &RSTarq::close),
                 QEL_METHOD("break", &RSTarq::break_), QEL_METHOD("flush", &RSTarq::flush));

namespace {

// How the errors name the interface.
constexpr const char* serialInterface = "Serial interface ";

// The library's first terminator of the process also sets its read buffers.
bool firstTermGiven = false;

// Parity and handshake codes of the devices to the library's values; -1 refused.
int parityValue(int code) {
    // The library numbers odd and even the other way round from the devices: code 1 becomes 2 and
    // code 2 becomes 1.
    static constexpr int values[] = {0, 2, 1, 3, 4};
    return code >= 0 && code <= 4 ? values[code] : -1;
}

// Device code 2 has no counterpart, so the codes after it move down by one: 3 becomes 2 and 4
// becomes 3.
int handshakeValue(int code) {
    switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 3: return 2;
    case 4: return 3;
    default: return -1;
    }
}

}  // namespace

Object* RSTarq::initialize() {
    super::initialize();
    SysConfig::initTarq();
    return this;
}

// The text is built in a member so that the returned pointer outlives the call; the next call
// overwrites it. Channel 1 on a gateway named lab gives "serial1 on lab".
const char* RSTarq::defaultName() const {
    defaultName_ = "serial" + std::to_string(channel_);
    if (remoteGateway_) defaultName_ += " on " + gatewayName_;
    return defaultName_.c_str();
}

IODriver* RSTarq::channel(int code) {
    channel_ = code;
    return this;
}

void RSTarq::check(int status, const char* info) {
    if (status != 0) tarqError(info);
}

// The message is put together only on failure, for example "Unable to set baud rate of: 9600
// bits/sec".
void RSTarq::check(int status, const char* before, long value, const char* after) {
    if (status != 0) tarqError((before + std::to_string(value) + after).c_str());
}

int RSTarq::eid() {
    SysConfig::verifyTARQisAttached();
    clearError();
    // An open session is reused, so the channel and gateway are looked at only when the port is
    // opened. A later change of channel_ has no effect until the session is closed.
    if (session_ > 0) return session_;
    session_ = 0;
    if (channel_ < 0) errorNumberWithStr(801, "RS-232 channel has not been specified");
    const std::string address =
        SysConfig::unitAddress(*this, channel_, gatewayName_.c_str(), remoteGateway_, "Serial interface");
    const std::int32_t id = tarq().tq_open(address.c_str());
    if (id == 0) tarqError("Refer to the Installation Manual");
    session_ = id;
    clearError();
    return session_;
}

IODriver* RSTarq::closeSession() {
    // The session number is dropped only if the library reports that the close succeeded.
    if (session_ > 0 && tarq().tq_close(session_) == 0) session_ = 0;
    return this;
}

RSTarq* RSTarq::baudRate(int n) {
    check(tarq().tq_serialctrl(eid(), 1, n), "Unable to set baud rate of: ", n, " bits/sec");
    return this;
}

RSTarq* RSTarq::charSize(int n) {
    check(tarq().tq_serialctrl(eid(), 4, n), "Unable to set character width of: ", n, " bits");
    return this;
}

RSTarq* RSTarq::stopBits(int n) {
    check(tarq().tq_serialctrl(eid(), 3, n), "Unable to set stop bits to ", n, " bit(s)");
    return this;
}

RSTarq* RSTarq::parity(int code) {
    const int value = parityValue(code);
    if (value < 0) errorNumberWithStr(801, "Unknown parity tyepe");
    check(tarq().tq_serialctrl(eid(), 2, value), "Unable to set parity");
    return this;
}

RSTarq* RSTarq::handshake(int code) {
    const int value = handshakeValue(code);
    if (value < 0) errorNumberWithStr(801, "Unknown handshake");
    const TarqFunctions& tq = tarq();
    check(tq.tq_serialctrl(eid(), 5, value), "Unable to set handshake");
    // Without RTS/CTS or DTR/DSR flow control on a line, nothing else here would raise it. XonXoff
    // (1) therefore raises both DTR (8192) and RTS (4096), while RtsCts (3) raises only DTR and
    // leaves RTS to the handshake. The eid() call above has already opened session_.
    if (code == 3 || code == 1) check(tq.tq_serialmclctrl(session_, 8192, 1), nullptr);
    if (code == 1) check(tq.tq_serialmclctrl(session_, 4096, 1), nullptr);
    return this;
}

RSTarq* RSTarq::recvBufferSize(int n) {
    check(tarq().tq_serialctrl(eid(), 13, n), "Unable to set receive buffer size of ", n, " bytes");
    return this;
}

RSTarq* RSTarq::timeout(double seconds) {
    // Written as a negated test so that NaN becomes 0 as well as negative values.
    if (!(seconds > 0)) seconds = 0;
    if (seconds == timeout_) return this;
    const int id = eid();
    timeout_ = seconds;
    // The library takes whole milliseconds in 32 bits: 2.5 seconds is 2500, and anything above
    // about 24.8 days is held at the largest value.
    const double ms = std::min(seconds * 1000, 2147483647.0);
    check(tarq().tq_timeout(id, static_cast<std::int32_t>(ms)), "Cannot set timeout");
    return this;
}

RSTarq* RSTarq::readTerm(int term) {
    // All negative values mean no terminator and are made one value, so that the comparison below
    // recognises them as equal.
    if (term < 0) term = -1;
    if (term == readTerm_) return this;
    const TarqFunctions& tq = tarq();
    const int id = eid();
    // Done once per process, on whichever port gets here first, and before its terminator is set.
    // The results of both calls are ignored.
    if (!firstTermGiven) {
        tq.tq_serialctrl(id, 10, 512);
        tq.tq_serialctrl(id, 11, 512);
        firstTermGiven = true;
    }
    check(tq.tq_termchr(id, term), nullptr);
    readTerm_ = term;
    return this;
}

IODriver* RSTarq::capture(double seconds) {
    // The timeout must be in place before the capture that follows it.
    timeout(seconds);
    tarqCapture(serialInterface);
    return this;
}

IODriver* RSTarq::surrender() {
    tarqSurrender();
    return this;
}

IODriver* RSTarq::lockInterface() {
    tarqLock(serialInterface);
    return this;
}

IODriver* RSTarq::unlockInterface() {
    check(tarqUnlock(serialInterface), nullptr);
    return this;
}

IODriver* RSTarq::cleanupLocks() {
    tarqCleanupLocks();
    return this;
}

IODriver* RSTarq::reset() {
    // Without a capture this does nothing and reports no error; RSDevice::reset still sends its
    // settings again afterwards.
    if (captured_) check(tarq().tq_serialctrl(eid(), 9, 1), "Reset of serial interface failed.");
    return this;
}

RSTarq* RSTarq::close() {
    closeSession();
    captured_ = false;
    lockCount_ = 0;
    // The reopened port keeps none of these: the next setter must program it.
    timeout_ = -1;
    // Neither -1 for the timeout nor -2 here can equal a value the setters accept after their own
    // adjustment, so the next call of each reaches the library.
    readTerm_ = -2;
    return this;
}

RSTarq* RSTarq::break_() {
    check(tarq().tq_serialbreak(eid()), "Serial break failed");
    return this;
}

RSTarq* RSTarq::flush() {
    check(tarq().tq_flush(eid(), 2), "Cannot flush serial output buffer");
    return this;
}

// The count comes back through n, which starts at 0; a failed query raises instead of answering 0.
int RSTarq::readyForReceive() {
    std::int32_t n = 0;
    check(tarq().tq_serialstat(eid(), 14, &n), "Can not read data in buffer");
    return n;
}

int RSTarq::getStatus(int kind) {
    const TarqFunctions& tq = tarq();
    std::int32_t value = 0;
    switch (kind) {
    case 2: check(tq.tq_serialmclstat(eid(), 4096, &value), "Unable to get RTS status"); return value;
    // DSR and CTS are two bits of one status value: 4 means CTS on and DSR off, 6 means both on.
    // RTS and DTR above are answered just as the library gives them.
    case 3: check(tq.tq_serialmclstat(eid(), 8192, &value), "Unable to get DTR status"); return value;
    case 4: check(tq.tq_serialstat(eid(), 6, &value), "Unable to get DSR status"); return (value & 2) ? 1 : 0;
    case 5: check(tq.tq_serialstat(eid(), 6, &value), "Unable to get CTS status"); return (value & 4) ? 1 : 0;
    default: raiseNamed(this, NamedError::unknownStatus);
    }
}

// Uses the same kinds as getStatus, 2 for RTS and 3 for DTR; any value other than 0 raises the
// line. The input lines, kinds 4 and 5, are refused.
RSTarq* RSTarq::assertValue(int kind, int value) {
    const TarqFunctions& tq = tarq();
    if (kind == 2)
        check(tq.tq_serialmclctrl(eid(), 4096, value != 0), "Unable to set RTS status");
    else if (kind == 3)
        check(tq.tq_serialmclctrl(eid(), 8192, value != 0), "Unable to set DTR status");
    else
        raiseNamed(this, NamedError::unknownControlLine);
    return this;
}

IODriver* RSTarq::writeDataLength(const void* bytes, int n) {
    if (tarqWriteData(*this, eid(), bytes, n, assertEOI_) != 0) tarqError();
    return this;
}

// Answers the number of bytes read; why the read ended is left to tarqReadData to put in reason.
int RSTarq::readDataIntoCountTermReason(void* buffer, int n, int* reason) {
    int got = 0;
    if (tarqReadData(*this, eid(), buffer, n, reason, &got) != 0) tarqError();
    return got;
}

void RSTarq::tarqError(const char* info) {
    // The extra text must be added first, because raising the error leaves this method.
    if (info) addErrorInfo(info);
    raiseTarqError(*this, tarq().tq_geterrno(), serialTarqErrors);
}

}  // namespace qel
