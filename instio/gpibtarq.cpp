/*
 * Runs a GPIB interface through sessions of the instrument I/O library. eid() opens the session on
 * first use and checks that the interface controls the bus; the other operations obtain their
 * session id through it. Failures end in tarqError(), which adds optional text and raises the
 * library's last error. The time-out and terminator are cached to avoid repeated calls, and a
 * successful close invalidates them. Capture, locking and data transfer are delegated to the
 * shared tarq functions.
 */
#include "instio/gpibtarq.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "instio/sysconfig.h"
#include "instio/tarqerrors.h"
#include "instio/tarqfunctions.h"
#include "instio/tarqtransfer.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"

namespace qel {

QEL_DEFINE_CLASS(GpibTARQ, nullptr, QEL_METHOD("reset", &GpibTARQ::reset));

namespace {

// How the errors name the interface.
constexpr const char* gpibInterface = "Xo-IB interface ";

// tq_gpibbusstatus requests.
enum : int { SrqLine = 2, Listening = 3, SystemController = 4, ActiveController = 5, BusAddress = 8 };

}  // namespace

Object* GpibTARQ::initialize() {
    super::initialize();
    SysConfig::initTarq();
    return this;
}

// Any status other than zero counts as a failure here, whereas timeout() and readTerm() treat only
// negative answers as errors.
void GpibTARQ::check(int status, const char* info) {
    if (status != 0) tarqError(info);
}

int GpibTARQ::eid() {
    if (session_ > 0) return session_;
    SysConfig::verifyTARQisAttached();
    session_ = 0;
    clearError();
    const TarqFunctions& tq = tarq();
    const std::int32_t id = tarqOpenUnit(*this, "Xo-IB interface", "Xo-IB");
    if (id == 0) tarqError(remoteGateway_ ? "Please refer to the Installation Manual" : "Refer to the Installation Manual");
    // Kept from here on, also when a later step refuses the interface.
    session_ = id;
    // A negative timeout_ means none has been programmed, as after closeSession(); the default is
    // then used. A value already chosen is applied to the new session.
    const double seconds = timeout_ < 0 ? defaultTimeout() : timeout_;
    check(tq.tq_timeout(id, tarqMilliseconds(seconds)));
    timeout_ = seconds;
    if (busValue(SystemController) != 1 || busValue(ActiveController) != 1) errorNumber(813);
    myAddress_ = busValue(BusAddress);
    assertEOI_ = false;
    return session_;
}

IODriver* GpibTARQ::closeSession() {
    // A close the library refuses leaves session_ and the cached settings as they are, so they
    // still describe the open session.
    if (session_ > 0 && tarq().tq_close(session_) == 0) session_ = 0;
    // The reopened session keeps none of these: the next operation programs it again.
    if (session_ == 0) {
        timeout_ = -1;
        readTerm_ = -2;
        addressedDevice_ = -1;
        busState_ = BusIdle;
    }
    return this;
}

int GpibTARQ::busValue(int request) {
    std::int32_t value = 0;
    check(tarq().tq_gpibbusstatus(eid(), request, &value));
    return value;
}

GpibDriver* GpibTARQ::timeout(double seconds) {
    // Negative values and NaN become 0, so they compare equal to a cached 0 and cannot be mistaken
    // for the -1 that marks an unprogrammed time-out.
    if (!(seconds > 0)) seconds = 0;
    if (seconds == timeout_) return this;
    const int id = eid();
    // eid() may have opened the session and programmed the default time-out; if that is the one
    // asked for, no second call is needed.
    if (seconds == timeout_) return this;
    timeout_ = seconds;
    if (tarq().tq_timeout(id, tarqMilliseconds(seconds)) < 0) tarqError();
    return this;
}

GpibDriver* GpibTARQ::readTerm(int term) {
    if (term < 0) term = -1;
    if (term == readTerm_) return this;
    const int id = eid();
    readTerm_ = term;
    if (tarq().tq_termchr(id, term) < 0) tarqError();
    return this;
}

IODriver* GpibTARQ::capture(double seconds) {
    timeout(seconds);
    tarqCapture(gpibInterface);
    addressedDevice_ = -1;
    busState_ = BusIdle;
    return this;
}

IODriver* GpibTARQ::surrender() {
    tarqSurrender();
    addressedDevice_ = -1;
    busState_ = BusIdle;
    return this;
}

IODriver* GpibTARQ::lockInterface() {
    tarqLock(gpibInterface);
    return this;
}

IODriver* GpibTARQ::unlockInterface() {
    check(tarqUnlock(gpibInterface));
    return this;
}

IODriver* GpibTARQ::cleanupLocks() {
    tarqCleanupLocks();
    return this;
}

IODriver* GpibTARQ::passControl(int address) {
    check(tarq().tq_gpibpassctl(eid(), address));
    return this;
}

IODriver* GpibTARQ::reset() {
    // The interface is cleared only while captured; the addressing is forgotten either way.
    // abort() clears it unconditionally.
    if (captured_) check(tarq().tq_clear(eid()), "Reset of Xo-IB interface failed.");
    addressedDevice_ = -1;
    busState_ = BusIdle;
    return this;
}

GpibDriver* GpibTARQ::abort() {
    check(tarq().tq_clear(eid()), "Xo-IB Reset failed");
    addressedDevice_ = -1;
    busState_ = BusIdle;
    return this;
}

void GpibTARQ::commandBytes(const std::uint8_t* bytes, int n) {
    check(tarq().tq_gpibsendcmd(eid(), reinterpret_cast<const char*>(bytes), n));
}

GpibDriver* GpibTARQ::listenTest(int code) {
    // The device has to be addressed to listen before the bus can show whether anyone is
    // listening; only then is the Listening request meaningful.
    addressToListenAssertEOI(code, 0);
    if (busValue(Listening) == 0) errorNumberWithInt(800, code);
    return this;
}

IODriver* GpibTARQ::writeDataLength(const void* bytes, int n) {
    busState_ = BusWrite;
    // The end indicator travels as an argument of each write, from assertEOI_, and is not a
    // setting kept on the interface.
    if (tarqWriteData(*this, eid(), bytes, n, assertEOI_) != 0) tarqError();
    return this;
}

int GpibTARQ::readDataIntoCountTermReason(void* buffer, int n, int* reason) {
    int got = 0;
    if (tarqReadData(*this, eid(), buffer, n, reason, &got) != 0) tarqError();
    return got;
}

std::uint8_t GpibTARQ::pollByte() {
    const TarqFunctions& tq = tarq();
    // Dropping ATN may be refused by an interface that drops it itself: the read says.
    tq.tq_gpibatnctl(eid(), 0);
    char status = 0;
    std::int32_t why = 0, got = 0;
    check(tq.tq_read(session_, &status, 1, &why, &got));
    // char may be signed, so a status byte of 193 can be held as -63; the cast restores 193.
    return static_cast<std::uint8_t>(status);
}

GpibDriver* GpibTARQ::dropATN() {
    check(tarq().tq_gpibatnctl(eid(), 0));
    busState_ = BusIdle;
    return this;
}

GpibDriver* GpibTARQ::remote() {
    const TarqFunctions& tq = tarq();
    check(tq.tq_gpibrenctl(eid(), 1));
    // session_ can be used directly because eid() in the call above has already opened it. The
    // same holds in local().
    check(tq.tq_gpibatnctl(session_, 0));
    busState_ = BusIdle;
    return this;
}

GpibDriver* GpibTARQ::local() {
    const TarqFunctions& tq = tarq();
    check(tq.tq_gpibrenctl(eid(), 0));
    check(tq.tq_gpibatnctl(session_, 0));
    busState_ = BusIdle;
    return this;
}

bool GpibTARQ::srqStatus() {
    const bool on = busValue(SrqLine) != 0;
    busState_ = BusIdle;
    return on;
}

bool GpibTARQ::activeController() {
    const bool on = busValue(ActiveController) != 0;
    busState_ = BusIdle;
    return on;
}

GpibDriver* GpibTARQ::remoteTimeout(int code, double seconds) {
    timeout(seconds);
    // REN goes on before the device is addressed to listen, since that addressing is what moves it
    // to remote. The time-out is set first so that it covers both steps.
    check(tarq().tq_gpibrenctl(eid(), 1));
    return addressToListenAssertEOI(code, 0);
}

// The caller's text is added before the library's own error is looked up in the GPIB table and
// raised; control does not return.
void GpibTARQ::tarqError(const char* info) {
    if (info) addErrorInfo(info);
    raiseTarqError(*this, tarq().tq_geterrno(), gpibTarqErrors);
}

}  // namespace qel
