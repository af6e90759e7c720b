/*
 * Keeps the process-wide list of interface drivers and the behaviour they share: naming, session
 * state, error reports and a log of bus traffic. Drivers are found by select code plus gateway, or
 * by name, and the list holds at most one driver for each such pair put in through atChannelPut.
 * Bus operations are left to subclasses, which report failures through the helpers here. Logged
 * bytes become numbered text lines in a bounded in-memory queue and, when file logging is on, in a
 * file too. One mutex guards the list and a separate lock per driver guards its log.
 */
#include "instio/iodriver.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/scfile.h"
#include "runtime/strfifo.h"
#include "values/timestamp.h"

namespace qel {

QEL_DEFINE_CLASS(IODriver, nullptr, QEL_METHOD("eid", &IODriver::eid), QEL_METHOD("reset", &IODriver::reset),
                 QEL_METHOD("resetLog", &IODriver::resetLog));

// Several bits may be set at once, so the order of the tests sets the priority: 6 (4 and 2) gives
// End, 3 gives Terminator. With none of the three low bits set, as for 0 or 8, the read counts as
// Failed.
ReadEnd readEndOf(int reason) {
    if (reason & 4) return ReadEnd::End;
    if (reason & 2) return ReadEnd::Terminator;
    if (reason & 1) return ReadEnd::Count;
    return ReadEnd::Failed;
}

namespace {

// Not recursive: code that holds it must not call another registry method, so drivers are freed
// and operated on only after it is released.
std::mutex registryLock;
std::vector<IODriver*>& ioDriverRegistry() {
    static std::vector<IODriver*> drivers;
    return drivers;
}

// Ignores case and treats null as empty text, so a null gateway or name can be passed to the
// lookups.
bool sameText(const char* a, const char* b) { return ::strcasecmp(a ? a : "", b ? b : "") == 0; }

const char* const controlNames[32] = {"<NUL>", "<SOH>", "<STX>", "<ETX>", "<EOT>", "<ENQ>", "<ACK>", "<BEL>",
                                      "<BS>",  "<HT>",  "<LF>",  "<VT>",  "<FF>",  "<CR>",  "<SO>",  "<SI>",
                                      "<DLE>", "<DC1>", "<DC2>", "<DC3>", "<DC4>", "<NAK>", "<SYN>", "<ETB>",
                                      "<CAN>", "<EM>",  "<SUB>", "<ESC>", "<FS>",  "<GS>",  "<RS>",  "<US>"};

}  // namespace

// Registry.

IODriver* IODriver::atChannelAtGateway(int code, const char* gateway) {
    const std::lock_guard hold(registryLock);
    for (IODriver* driver : ioDriverRegistry())
        if (driver->channel_ == code && sameText(driver->gatewayName(), gateway)) return driver;
    return nullptr;
}

IODriver* IODriver::atName(const char* name) {
    const std::lock_guard hold(registryLock);
    for (IODriver* driver : ioDriverRegistry())
        if (sameText(driver->name(), name)) return driver;
    return nullptr;
}

// The code must equal the driver's own channel number, otherwise the error is raised before the
// list is touched. A null driver is ignored.
void IODriver::atChannelPut(int code, IODriver* driver) {
    if (!driver) return;
    if (driver->channel_ != code)
        raiseNamed(classRecord(), NamedError::channelNumberChange, code, " to " + std::to_string(driver->channel_));
    IODriver* replaced = nullptr;
    {
        const std::lock_guard hold(registryLock);
        auto& drivers = ioDriverRegistry();
        // Excluding the driver itself keeps a second registration from freeing the object being
        // registered; the search before push_back then keeps it from being listed twice.
        const auto old = std::find_if(drivers.begin(), drivers.end(), [&](IODriver* d) {
            return d != driver && d->channel_ == code && sameText(d->gatewayName(), driver->gatewayName());
        });
        if (old != drivers.end()) {
            replaced = *old;
            drivers.erase(old);
        }
        if (std::find(drivers.begin(), drivers.end(), driver) == drivers.end()) drivers.push_back(driver);
    }
    // Freed outside the lock, so that whatever a driver does while being freed may use the
    // registry.
    if (replaced) replaced->free();
}

bool IODriver::removeAtChannelAtGateway(int code, const char* gateway) {
    return removeDriver(atChannelAtGateway(code, gateway));
}

// Refuses with false while the driver still has dependents. Null also gives false, which is how
// removeAtChannelAtGateway reports that its lookup found nothing. On true the driver has been
// freed and the caller's pointer is dead.
bool IODriver::removeDriver(IODriver* driver) {
    if (!driver) return false;
    if (driver->dependents() && driver->dependents()->size() > 0) return false;
    {
        const std::lock_guard hold(registryLock);
        auto& drivers = ioDriverRegistry();
        drivers.erase(std::remove(drivers.begin(), drivers.end(), driver), drivers.end());
    }
    driver->free();
    return true;
}

// An index out of range gives nil, which is what ends the loops below. The lock is held for one
// lookup only, so those loops call into drivers without holding it.
IODriver* IODriver::getDriverAt(int index) {
    const std::lock_guard hold(registryLock);
    const auto& drivers = ioDriverRegistry();
    return index >= 0 && index < static_cast<int>(drivers.size()) ? drivers[static_cast<std::size_t>(index)] : nullptr;
}

int IODriver::driverCount() {
    const std::lock_guard hold(registryLock);
    return static_cast<int>(ioDriverRegistry().size());
}

void IODriver::surrenderChannels() {
    for (int i = 0; IODriver* driver = getDriverAt(i); ++i) driver->surrender();
}

void IODriver::closeTarqDriverSessions() {
    for (int i = 0; IODriver* driver = getDriverAt(i); ++i) driver->closeSession();
}

// The same name may occur on several gateways and is listed once. This comparison is
// case-sensitive, unlike the one in atName.
std::vector<std::string> IODriver::channelNamesFor(int busType) {
    std::vector<std::string> names;
    for (int i = 0; IODriver* driver = getDriverAt(i); ++i)
        if (driver->busType() == busType && std::find(names.begin(), names.end(), driver->name()) == names.end())
            names.emplace_back(driver->name());
    return names;
}

void IODriver::removeAll() {
    std::vector<IODriver*> drivers;
    {
        const std::lock_guard hold(registryLock);
        // Swapping empties the list in one step under the lock; the drivers are then freed from
        // the local copy, when lookups can no longer find them.
        drivers.swap(ioDriverRegistry());
    }
    for (IODriver* driver : drivers) driver->free();
}

// Life cycle and naming.

Object* IODriver::initialize() {
    super::initialize();
    // The queue must exist before resetLog, which writes the opening lines into it.
    logStream_ = StrFifo::new_()->maxElements(defaultLogLines);
    resetLog();
    return this;
}

Object* IODriver::free() {
    if (logFile_) std::fclose(logFile_);
    logFile_ = nullptr;
    if (logStream_) logStream_->free();
    logStream_ = nullptr;
    return super::free();
}

IODriver* IODriver::channel(int) { subclassResponsibility("channel:"); }

// Null or the same name in another case changes nothing, so the old spelling stays. Registry
// lookups compare this name, so changing it also changes the gateway under which a listed driver
// is found.
IODriver* IODriver::gatewayName(const char* name) {
    if (!name || sameText(name, gatewayName_.c_str())) return this;
    remoteGateway_ = !sameText(name, thisHost);
    gatewayName_ = name;
    return this;
}

const char* IODriver::name() const { return givenName_.empty() ? defaultName() : givenName_.c_str(); }

// Null or empty text drops the given name, and name() falls back to the subclass's default.
IODriver* IODriver::name(const char* text) {
    givenName_ = text ? text : "";
    return this;
}

// Without a session it calls eid() and clears any error that raises, so asking never reports a
// failure. The answer is whatever session_ holds afterwards.
bool IODriver::isOpen() {
    if (session_ < 1) escGuard([&] { eid(); }, [&](int) { clearError(); });
    return session_ > 0;
}

void IODriver::serviceException() {
    busState_ = 0;
    errorNumber(errErrnoToNumber(errno));
}

// The text takes at most 70 characters with two 32-bit counts, so it fits the buffer.
void IODriver::shortWrite(int wanted, int written) const {
    char info[100];
    std::snprintf(info, sizeof info, "Attempted to write %ld bytes, actually wrote %ld bytes", static_cast<long>(wanted),
                  static_cast<long>(written));
    addErrorInfo(info);
    errorNumber(811);
}

void IODriver::gatewayLost() {
    // Runs before session_ is zeroed, so it still sees the old session value. The capture and lock
    // state is reset before error 853 is reported, leaving the driver marked closed.
    closeSession();
    session_ = 0;
    captured_ = false;
    lockCount_ = 0;
    addErrorInfo(("Unable to communicate with TARQ LAN service on host " + gatewayName_).c_str());
    addErrorInfo("Possible host failure, physical connection loss");
    addErrorInfo("or router failure");
    errorNumber(853);
}

void IODriver::addGatewayTimeoutInfo() const {
    addErrorInfo(("An excessive timeout period may indicate a LAN failure to " + gatewayName_).c_str());
    addErrorInfo("Possible host failure, physical connection loss");
    addErrorInfo("or router failure");
}

// These have no usable base version; a subclass must override each one that is called on it.
int IODriver::busType() const { subclassResponsibility("busType"); }
const char* IODriver::typeStr() const { subclassResponsibility("typeStr"); }
const char* IODriver::defaultName() const { subclassResponsibility("defaultName"); }
int IODriver::eid() { subclassResponsibility("eid"); }
IODriver* IODriver::capture(double) { subclassResponsibility("capture:"); }
IODriver* IODriver::surrender() { subclassResponsibility("surrender"); }
IODriver* IODriver::lockInterface() { subclassResponsibility("lockInterface"); }
IODriver* IODriver::unlockInterface() { subclassResponsibility("unlockInterface"); }
IODriver* IODriver::cleanupLocks() { subclassResponsibility("cleanupLocks"); }
IODriver* IODriver::passControl(int) { subclassResponsibility("passControl:"); }
IODriver* IODriver::reset() { subclassResponsibility("reset"); }
IODriver* IODriver::writeDataLength(const void*, int) { subclassResponsibility("writeData:length:"); }
int IODriver::readDataIntoCountTermReason(void*, int, int*) { subclassResponsibility("readDataInto:count:termReason:"); }
int IODriver::getStatus(int) { subclassResponsibility("getStatus:"); }

// Bus traffic log.

IODriver* IODriver::enableLogging() {
    loggingEnabled_ = true;
    return this;
}

IODriver* IODriver::disableLogging() {
    loggingEnabled_ = false;
    return this;
}

// Opens nothing itself: the file is opened when the first line is appended.
IODriver* IODriver::enableFileLogging() {
    if (fileLoggingEnabled_) return this;
    fileLoggingEnabled_ = true;
    changed(Change::value);
    return this;
}

IODriver* IODriver::disableFileLogging() {
    if (!fileLoggingEnabled_) return this;
    fileLoggingEnabled_ = false;
    changed(Change::value);
    return logFileFlush();
}

IODriver* IODriver::logFilename(const char* name) {
    const std::string text = name ? name : "";
    if (text == logFilename_) return this;
    logFilename_ = text;
    // Closing the file of the old name makes the next line open the new one; otherwise output
    // would go on into the old file.
    logFileFlush();
    changed(Change::value);
    return this;
}

// Flushes by closing. Nothing already written is lost, because appendToLogFile reopens in append
// mode.
IODriver* IODriver::logFileFlush() {
    const std::lock_guard hold(logLock_);
    if (logFile_) std::fclose(logFile_);
    logFile_ = nullptr;
    return this;
}

IODriver* IODriver::clearLogFile() {
    const std::lock_guard hold(logLock_);
    if (logFile_) std::fclose(logFile_);
    logFile_ = nullptr;
    // Mode "w" empties the file. The handle stays open, and the next appended line goes through
    // it.
    logFile_ = sc_fopen(logFilename_.c_str(), "w");
    return this;
}

// Callers hold logLock_, since this opens and uses the shared handle.
void IODriver::appendToLogFile(const std::string& line) {
    if (!logFile_) logFile_ = sc_fopen(logFilename_.c_str(), "a");
    std::fputs(line.c_str(), logFile_);
}

// Starts the log afresh with a time line and a blank line, and numbering from 0. The file is not
// emptied; it gets the same heading appended.
IODriver* IODriver::resetLog() {
    {
        const std::lock_guard hold(logLock_);
        logStream_->clear();
        const std::string start = std::string(">> ") + TimeStamp::localDateTimeStr();
        logStream_->addStr(start.c_str());
        logStream_->addStr("");
        logCount_ = 0;
        if (fileLoggingEnabled_) {
            appendToLogFile(start + "\n\n");
            std::fclose(logFile_);
            logFile_ = nullptr;
        }
    }
    // Sent after the lock is released, so a dependent that reacts may call log methods that take
    // it.
    logStream_->changedAt(Change::lineChanged, 0);
    return this;
}

const char* IODriver::controlName(unsigned char byte) { return byte < 32 ? controlNames[byte] : ""; }

// The number wraps at 65536 to stay within five digits: sequence 65537 with byte 10 in read mode
// gives "00001  <  0x0a  <LF> ". Control bytes need the literal "0x" because the # flag adds no
// prefix to a zero value.
std::string IODriver::busLogLine(std::uint32_t sequence, int mode, unsigned char byte) {
    const char mark = mode == LogRead ? '<' : '>';
    char line[64];
    const unsigned long number = sequence % 65536;
    if (byte < 32)
        std::snprintf(line, sizeof line, "%05lu  %c  0x%.2x  %-5s", number, mark, byte, controlNames[byte]);
    else
        std::snprintf(line, sizeof line, "%05lu  %c  %#.2x   %c   ", number, mark, byte, byte);
    return line;
}

// The caller must hold logLock_.
void IODriver::logLocked(const unsigned char* bytes, int n, int mode) {
    int i = 0;
    // Lines the log would drop at once are only counted, unless a file takes them all.
    if (!fileLoggingEnabled_ && n > logStream_->maxElements() && logStream_->maxElements() > 0) {
        // With room for 300 lines and 1000 bytes, i becomes 700 and only the last 300 are
        // formatted. A count of 65000 moves on to 65700 % 65536 = 164, so the numbers still show
        // the gap. The sum is 64-bit because a large n could overflow an int.
        i = n - logStream_->maxElements();
        logCount_ = static_cast<std::int32_t>((logCount_ + static_cast<std::int64_t>(i)) % 65536);
    }
    for (; i < n; ++i) {
        const std::string line = logLine(static_cast<std::uint32_t>(logCount_), mode, bytes[i]);
        logStream_->addStr(line.c_str());
        if (fileLoggingEnabled_) appendToLogFile(line + "\n");
        logCount_ = (logCount_ + 1) % 65536;
    }
    // Closed after each batch, so the lines reach the file without waiting for a flush.
    if (fileLoggingEnabled_ && logFile_) {
        std::fclose(logFile_);
        logFile_ = nullptr;
    }
}

// An unknown mode raises before anything is logged. A negative n is taken as 0 and adds no lines,
// though dependents are still notified.
IODriver* IODriver::logBytesCountMode(const void* bytes, int n, int mode) {
    if (!logsMode(mode)) raiseNamed(this, NamedError::unknownLogMode, mode);
    {
        const std::lock_guard hold(logLock_);
        logLocked(static_cast<const unsigned char*>(bytes), std::max(n, 0), mode);
    }
    logStream_->changed();
    return this;
}

}  // namespace qel
