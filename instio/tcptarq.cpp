/*
 * Drives one TCP unit of the instrument I/O library. The session opens on first use through eid(),
 * which the transfers and settings call for their session id. Time-out and terminator are sent to
 * the library only when they differ from the cached value. Locks and capture are kept as local
 * state without a library lock, and library failures end in tarqError.
 */
#include "instio/tcptarq.h"

#include "instio/sysconfig.h"
#include "instio/tarqerrors.h"
#include "instio/tarqfunctions.h"
#include "instio/tarqtransfer.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"

namespace qel {

QEL_DEFINE_CLASS(TcpTarq, nullptr);

Object* TcpTarq::initialize() {
    super::initialize();
    SysConfig::initTarq();
    return this;
}

const char* TcpTarq::defaultName() const {
    // Kept in a member because the caller receives a pointer into it; the next call rewrites the
    // text.
    defaultName_ = "tcp" + std::to_string(channel_);
    if (remoteGateway_) defaultName_ += " on " + gatewayName_;
    return defaultName_.c_str();
}

IODriver* TcpTarq::channel(int code) {
    channel_ = code;
    return this;
}

int TcpTarq::eid() {
    if (session_ > 0) return session_;
    SysConfig::verifyTARQisAttached();
    clearError();
    session_ = 0;
    const std::int32_t id = tarqOpenUnit(*this, "TCP interface", "TCP");
    if (id == 0) tarqError("Refer to the Installation Manual");
    session_ = id;
    return session_;
}

IODriver* TcpTarq::closeSession() {
    if (session_ > 0 && tarq().tq_close(session_) == 0) session_ = 0;
    // A failed close keeps the session, and with it the cached settings that still apply to it.
    if (session_ == 0) {
        timeout_ = -1;
        // Neither -1 for the time-out nor -2 here can equal a normalized argument, so the next
        // setting reaches the library.
        readTerm_ = -2;
        captured_ = false;
        lockCount_ = 0;
    }
    return this;
}

TcpTarq* TcpTarq::timeout(double seconds) {
    // The negated test also turns NaN into 0.
    if (!(seconds > 0)) seconds = 0;
    if (seconds == timeout_) return this;
    const int id = eid();
    if (tarq().tq_timeout(id, tarqMilliseconds(seconds)) != 0) tarqError("Cannot set timeout");
    // Cached after the library accepted it, so a failed call is tried again next time.
    timeout_ = seconds;
    return this;
}

TcpTarq* TcpTarq::readTerm(int term) {
    if (term < 0) term = -1;
    if (term == readTerm_) return this;
    if (tarq().tq_termchr(eid(), term) != 0) tarqError();
    readTerm_ = term;
    return this;
}

IODriver* TcpTarq::capture(double seconds) {
    timeout(seconds);
    captured_ = true;
    return this;
}

IODriver* TcpTarq::surrender() {
    captured_ = false;
    return this;
}

IODriver* TcpTarq::lockInterface() {
    // Opens the session if needed, so a unit that cannot be reached fails here and is not counted
    // as locked.
    eid();
    ++lockCount_;
    return this;
}

IODriver* TcpTarq::unlockInterface() {
    if (lockCount_ <= 0) {
        addErrorInfo("TCP interface was not locked prior to unlock");
        errorNumber(811);
    }
    --lockCount_;
    return this;
}

IODriver* TcpTarq::cleanupLocks() {
    lockCount_ = 0;
    return this;
}

IODriver* TcpTarq::reset() {
    if (captured_ && tarq().tq_clear(eid()) != 0) tarqError("Reset of TCP interface failed.");
    return this;
}

IODriver* TcpTarq::writeDataLength(const void* bytes, int n) {
    if (tarqWriteData(*this, eid(), bytes, n, false) != 0) tarqError();
    return this;
}

int TcpTarq::readDataIntoCountTermReason(void* buffer, int n, int* reason) {
    int got = 0;
    if (tarqReadData(*this, eid(), buffer, n, reason, &got) != 0) tarqError();
    return got;
}

void TcpTarq::tarqError(const char* info) {
    // Fetched first, since closeSession calls the library again and could replace its last error.
    const int number = tarq().tq_geterrno();
    if (info) addErrorInfo(info);
    // The instrument closed its end: the next run connects anew.
    if (number == lostConnection && !remoteGateway_) closeSession();
    raiseTarqError(*this, number, tcpTarqErrors);
}

}  // namespace qel
