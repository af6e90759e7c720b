/*
 * Drives a VXI interface through the TARQ library: it opens a session on first need, locks and
 * clears the interface, fires trigger lines and switches interrupts. check() turns a nonzero
 * library status into a raised error by way of tarqError(). Interrupts enter through a static
 * handler, which finds the driver by session id and records a flag and a value per event;
 * takeEvent() later picks them up and clears the flag. The bus log writers format their text
 * inside logLine(), which numbers the lines under one lock. eventRows and eventKinds are both
 * indexed by Event, so their order must follow that enum.
 */
#include "instio/vxidriver.h"

#include <cstdio>

#include "instio/sysconfig.h"
#include "instio/tarqfunctions.h"
#include "instio/tarqtransfer.h"
#include "instio/vxiregisters.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/strfifo.h"
#include "textio/iotranscodes.h"
#include "values/container.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(VXIDriver, nullptr, QEL_METHOD("reset", &VXIDriver::reset));

namespace {

// Interrupt kinds of the library.
enum : int {
    KindActive = 1,
    KindDeactive = 2,
    KindTrigger = 3,
    KindSysReset = 17,
    KindVme = 18,
    KindUnknownSignal = 20
};
// Each trigger group has its own bits in one word: TTL bits 12-19, ECL bits 20-23, EXT bits 24-27.
// The multipliers in triggerWhichWithMode() and the shifts in interruptHandler() depend on this
// layout and must change with it.
constexpr std::int32_t ttlLines = 0xFF000, eclLines = 0xF00000, extLines = 0xF000000;
constexpr std::int32_t latchClear = 0x40000003, latchCmd4 = 0x40000004;

// The log type of each event, and what its line shows.
struct EventRow {
    int logType;
    bool showsValue;
};
// Each logType needs a matching row in logInterrupt(); without one, recordEvent() would raise
// while logging, before the event is recorded.
constexpr EventRow eventRows[] = {{17, false}, {1, false}, {2, false}, {18, true},
                                  {20, true},  {4096, true}, {0x100000, true}, {0x1000000, true}};

int latch(std::int32_t id, std::int32_t command, std::int32_t mask, std::int32_t milliseconds) {
    // The command takes its arguments as two 32-bit words, the line mask first and the
    // milliseconds second.
    std::int32_t block[2] = {mask, milliseconds};
    return tarq().tq_cmd(id, command, 8, 4, block);
}

}  // namespace

int vxiTrigLatchClear(std::int32_t id, std::int32_t mask, std::int32_t milliseconds) {
    return latch(id, latchClear, mask, milliseconds);
}

int vxiTrigLatchCmd4(std::int32_t id, std::int32_t mask) { return latch(id, latchCmd4, mask, 0); }

// No session is opened here; eid() does that when one is first needed.
Object* VXIDriver::initialize() {
    super::initialize();
    SysConfig::initTarq();
    for (bool& on : events_) on = false;
    return this;
}

const char* VXIDriver::defaultName() const {
    // The text is kept in a member so that the returned pointer outlives the call; the next call
    // rebuilds it. Channel 16 gives "vxi16", with " on " and the gateway's name added for a remote
    // one.
    defaultName_ = "vxi" + std::to_string(channel_);
    if (remoteGateway_) defaultName_ += " on " + gatewayName_;
    return defaultName_.c_str();
}

IODriver* VXIDriver::channel(int code) {
    channel_ = code;
    return this;
}

void VXIDriver::check(int status, const char* info) {
    if (status != 0) tarqError(info);
}

// Every operation that needs the session id comes through here, so attachment is verified and the
// old error cleared even when the session is already open.
int VXIDriver::eid() {
    SysConfig::verifyTARQisAttached();
    clearError();
    if (session_ > 0) return session_;
    const std::int32_t id = tarqOpenUnit(*this, "VXI interface", "VXI");
    if (id == 0) tarqError(remoteGateway_ ? "Please refer to the Installation Manual" : "Refer to the Installation Manual");
    session_ = id;
    // The handler is installed once per opened session; a later call returns early with the stored
    // id.
    check(tarq().tq_onintr(id, &VXIDriver::interruptHandler));
    return session_;
}

IODriver* VXIDriver::closeSession() {
    // A failed close keeps the id, so the session still counts as open.
    if (session_ > 0 && tarq().tq_close(session_) == 0) session_ = 0;
    // The time-out belonged to the closed session. As -1 never equals a requested value, the next
    // timeout() call sends its value to the new session.
    if (session_ == 0) timeout_ = -1;
    return this;
}

VXIDriver* VXIDriver::timeout(double seconds) {
    // Written as a negated test so that NaN becomes 0 along with negative values.
    if (!(seconds > 0)) seconds = 0;
    if (seconds == timeout_) return this;
    // The session is obtained before timeout_ changes, so a failed open leaves the remembered
    // value as it was.
    const int id = eid();
    timeout_ = seconds;
    check(tarq().tq_timeout(id, tarqMilliseconds(seconds)));
    return this;
}

IODriver* VXIDriver::capture(double seconds) {
    // The time-out goes to the session before the lock is requested; captured_ becomes true only
    // once the lock is held.
    timeout(seconds);
    if (tarq().tq_lock(eid()) != 0) errorNumberWithStrWithStr(814, "VXI interface ", name());
    captured_ = true;
    return this;
}

IODriver* VXIDriver::surrender() {
    if (captured_) {
        // With the session already closed there is nothing to unlock and only the flag is dropped.
        // A failed unlock raises and leaves captured_ true.
        if (session_ > 0) check(tarq().tq_unlock(session_));
        captured_ = false;
    }
    return this;
}

IODriver* VXIDriver::reset() {
    // Without a prior capture() this is a silent no-op, unlike abort(), which sends the same clear
    // regardless and logs nothing.
    if (!captured_) return this;
    check(tarq().tq_clear(eid()));
    if (loggingEnabled_) logSysReset();
    return this;
}

VXIDriver* VXIDriver::abort() {
    check(tarq().tq_clear(eid()));
    return this;
}

IODriver* VXIDriver::lockInterface() {
    // The error call does not return, so no value follows it; unlockInterface() raises the same
    // 313 through here.
    errorNumberWithStr(313, "Interface locking/unlocking is not supported on VXI");
}
IODriver* VXIDriver::unlockInterface() { return lockInterface(); }
IODriver* VXIDriver::cleanupLocks() { raiseNamed(this, NamedError::vxiLockCleanup); }

VXIDriver* VXIDriver::globalEnable() {
    // The library call takes no session id, so it is not addressed to this interface alone; the
    // same holds for globalDisable().
    check(tarq().tq_intron());
    return this;
}

VXIDriver* VXIDriver::globalDisable() {
    check(tarq().tq_introff());
    return this;
}

VXIDriver* VXIDriver::setInterrupt(int kind, int value) {
    // For the trigger kind the value is a mask of lines, for the other kinds used here it is 1; 0
    // turns a kind off.
    check(tarq().tq_setintr(eid(), kind, value));
    return this;
}

VXIDriver* VXIDriver::enableTTLInterrupts() {
    // A negative timeout_ means none has been set on this session, so the default is used for the
    // latch clear.
    const double seconds = timeout_ < 0 ? defaultTimeout() : timeout_;
    // The latches of all eight TTL lines are cleared before the interrupt is enabled; if that
    // fails, the error is raised and the interrupt stays as it was.
    check(vxiTrigLatchClear(eid(), ttlLines, tarqMilliseconds(seconds)), "Clear of trigger latches failed");
    return setInterrupt(KindTrigger, ttlLines);
}

namespace {

// The library's interrupt kind of each event, and the value that turns it on.
struct EventKind {
    int kind;
    std::int32_t on;
};
// TTL, ECL and EXT share one library kind and differ only in their line mask.
constexpr EventKind eventKinds[] = {{KindSysReset, 1}, {KindActive, 1},   {KindDeactive, 1}, {KindVme, 1},
                                    {KindUnknownSignal, 1}, {KindTrigger, ttlLines}, {KindTrigger, eclLines},
                                    {KindTrigger, extLines}};

}  // namespace

VXIDriver* VXIDriver::enableInterruptOf(Event event) {
    if (event == TtlTrigger) return enableTTLInterrupts();
    return setInterrupt(eventKinds[event].kind, eventKinds[event].on);
}

VXIDriver* VXIDriver::disableInterruptOf(Event event) { return setInterrupt(eventKinds[event].kind, 0); }

void VXIDriver::recordEvent(Event event, std::int32_t value) {
    // VME and unknown-signal interrupts share one value.
    const int slot = event == UnknownSignal ? Vme : event;
    // Logged first: an event the run sees is already in the log.
    if (loggingEnabled_) logInterrupt(0, eventRows[event].showsValue ? value : 0, eventRows[event].logType);
    // The value is stored before the flag is raised, so whoever sees the flag finds a value for
    // it. Repeats before takeEvent() merge into one event carrying the latest value.
    values_[slot] = value;
    events_[event] = true;
}

bool VXIDriver::takeEvent(Event event, std::int32_t* out) {
    if (!events_[event]) return false;
    // Cleared before the value is read: an event arriving in between raises the flag again instead
    // of being wiped out. The caller may pass null when it does not want the value.
    events_[event] = false;
    if (out) *out = values_[event == UnknownSignal ? Vme : event];
    return true;
}

VXIDriver* VXIDriver::triggerWhichWithMode(int kind, Container* lines, int mode) {
    const long n = lines ? lines->longValue() : 0;
    // All lines are asked for with a mask of -1, and the lines argument is then ignored.
    std::int32_t mask = -1;
    if (kind != All) {
        // A null container counts as 0, and no selected line means no bus call and no log line.
        if (n == 0) return this;
        const long high = kind == Ttl ? 255 : 15;
        if (n < 0 || n > high) errorNumberWithIntWithIntWithInt(401, static_cast<int>(n), 0, static_cast<int>(high));
        const std::int32_t shift = kind == Ttl ? 4096 : kind == Ecl ? 0x100000 : 0x1000000;
        mask = static_cast<std::int32_t>(n) * shift;
    }
    const TarqFunctions& tq = tarq();
    switch (mode) {
    case Pulse: check(tq.tq_xtrig(eid(), mask)); break;
    case On: check(tq.tq_vxitrigon(eid(), mask)); break;
    case Off: check(tq.tq_vxitrigoff(eid(), mask)); break;
    default: break;
    }
    if (loggingEnabled_) logTrigger(kind, mask, mode);
    return this;
}

// Static because the library hands over only a session id, from which the driver has to be looked
// up. An interrupt whose id matches no driver is dropped.
std::int32_t VXIDriver::interruptHandler(std::int32_t id, std::int32_t kind, std::int32_t value) {
    const TarqFunctions& tq = tarq();
    // Interrupts stay off while the event is recorded; the return statement turns them on again,
    // so a new early exit must do so too.
    tq.tq_introff();
    VXIDriver* found = nullptr;
    for (int i = 0; IODriver* d = getDriverAt(i); ++i)
        if (d->busType() == 4 && static_cast<VXIDriver*>(d)->compareDrivers(id)) {
            // The bus type was tested first, which is what makes this downcast valid.
            found = static_cast<VXIDriver*>(d);
            break;
        }
    if (found) {
        switch (kind) {
        case KindActive: found->recordEvent(Active, 0); break;
        case KindDeactive: found->recordEvent(Deactive, 0); break;
        case KindTrigger:
            // One call may carry lines of several groups, so each is tested on its own. With value
            // 0x305000, TTL is recorded as 0x05 and ECL as 0x3.
            if (value & ttlLines) {
                // Only TTL lines go through the latch commands, and they do so before the event is
                // recorded.
                vxiTrigLatchClear(id, value, 0);
                vxiTrigLatchCmd4(id, value);
                found->recordEvent(TtlTrigger, (value >> 12) & 0xFF);
            }
            if (value & eclLines) found->recordEvent(EclTrigger, (value >> 20) & 0xF);
            if (value & extLines) found->recordEvent(ExtTrigger, (value >> 24) & 0xF);
            break;
        case KindSysReset: found->recordEvent(SysReset, 0); break;
        case KindVme: found->recordEvent(Vme, value); break;
        case KindUnknownSignal: found->recordEvent(UnknownSignal, value); break;
        default: break;
        }
    }
    return tq.tq_intron();
}

// Bus log lines.

void VXIDriver::logLine(bool countFirst, const std::function<std::string(long)>& make) {
    {
        const std::lock_guard hold(logLock_);
        // Commands and events advance the counter before their line, transferred data after it.
        // From 41, a command prints 42 and a data byte prints 41; both leave 42. The count wraps
        // from 65535 to 0.
        if (countFirst) logCount_ = (logCount_ + 1) % 65536;
        const std::string line = make(logCount_ % 65536);
        logStream_->addStr(line.c_str());
        if (fileLoggingEnabled_) appendToLogFile(line + "\n");
        if (!countFirst) logCount_ = (logCount_ + 1) % 65536;
    }
    // Notifying and flushing come after the lock is released, so that what changed() sets off does
    // not hold up another thread's log line.
    logStream_->changed();
    if (fileLoggingEnabled_) logFileFlush();
}

VXIDriver* VXIDriver::logBytesCountModeFromDevice(const void* bytes, int n, int mode, int la) {
    if (mode != LogRead && mode != LogWrite) raiseNamed(this, NamedError::unknownLogMode, mode);
    const char direction = mode == LogRead ? '<' : '>';
    // Each byte gets a line and a count of its own. At count 41, writing 'A' to address 24 gives
    // "00041  >  0x41   A  LA:24"; bytes below 32 show a control name in place of the character.
    for (int i = 0; i < n; ++i) {
        const unsigned char b = static_cast<const unsigned char*>(bytes)[i];
        logLine(false, [&](long count) {
            char text[80];
            if (b < 32)
                std::snprintf(text, sizeof text, "%05ld  %c  0x%.2lx  %-5s LA:%ld", count, direction, static_cast<long>(b),
                              controlName(b), static_cast<long>(la));
            else
                std::snprintf(text, sizeof text, "%05ld  %c  %#.2lx   %c  LA:%ld", count, direction, static_cast<long>(b),
                              b, static_cast<long>(la));
            return std::string(text);
        });
    }
    return this;
}

VXIDriver* VXIDriver::logWSCommandBytes(int la, int command) {
    const char* what = nullptr;
    switch (command) {
    case 0xCFFF: what = "READ STATUS"; break;
    case 0xEDFF: what = "TRIGGER"; break;
    case 0xEEFF: what = "SET LOCK"; break;
    case 0xEFFF: what = "CLEAR LOCK"; break;
    case 0xFFFF: what = "CLEAR"; break;
    // An unlisted command raises before anything is logged, so a new word-serial command needs a
    // case here.
    default: raiseNamed(this, NamedError::unknownWordSerialCommand);
    }
    char filled[40];
    // Address and name are joined first so that the padding to 21 columns covers both: "LA:24 !
    // CLEAR" is 13 characters and gains 8 spaces.
    std::snprintf(filled, sizeof filled, "LA:%ld ! %s", static_cast<long>(la), what);
    logLine(true, [&](long count) {
        char text[100];
        std::snprintf(text, sizeof text, "%05ld  *  0x%.4lx  %-21s", count, static_cast<long>(command), filled);
        return std::string(text);
    });
    return this;
}

VXIDriver* VXIDriver::logMemAccess(const VxiRegisterEntry& entry, int la, Container* value, int mode, int space,
                                   bool increment) {
    if (mode != LogRead && mode != LogWrite) raiseNamed(this, NamedError::unknownLogMode, mode);
    static constexpr const char* spaces[] = {"A16", "A24", "A32"};
    if (space < 0 || space > 2) raiseNamed(this, NamedError::unknownMemorySpace);
    const char direction = mode == LogRead ? '<' : '>';
    // Without increment every element goes to the same place and shows +0; with a 2-byte encoding
    // and increment the lines show +0, +2, +4.
    const int step = increment ? vxiEncodingSize(entry.encoding()) : 0;
    // Elements shown as 32-bit integers; a REAL32 one by its whole part.
    ClassRecord* shownAs = LongInt::classRecord();
    // A null value yields no elements and therefore no log lines.
    Container* shown = !value ? nullptr : value->isKindOf(shownAs) ? value : value->as(shownAs);
    const int n = shown ? shown->curNumElements() : 0;
    for (int i = 0; i < n; ++i) {
        const long element = *static_cast<const std::int32_t*>(shown->scalarValueAtOffset(i));
        // Where long has 64 bits, a negative element is sign-extended; the mask in the format call
        // cuts it back, so -1 prints as 0xffffffff.
        logLine(false, [&](long count) {
            char text[160];
            std::snprintf(text, sizeof text, "%05ld %c %s:%s+%ld 0x%.2lx LA:%ld", count, direction, spaces[space],
                          entry.entryName(), static_cast<long>(i) * step, element & 0xFFFFFFFFL, static_cast<long>(la));
            return std::string(text);
        });
    }
    return this;
}

VXIDriver* VXIDriver::logSRQ(int la) {
    logLine(true, [&](long count) {
        char text[60];
        std::snprintf(text, sizeof text, "%05ld Request True(SRQ) LA:%ld", count, static_cast<long>(la));
        return std::string(text);
    });
    return this;
}

VXIDriver* VXIDriver::logInterrupt(int la, std::int32_t value, int type) {
    struct Row {
        int type;
        const char* label;
        bool showsValue;
    };
    static constexpr Row rows[] = {{1, "Interrupt BNO ", false},
                                   {2, "Interrupt ANO or ENO ", false},
                                   {16, "Signal Interrupt", true},
                                   {17, "Interrupt SysReset", false},
                                   {18, "Interrupt Unknown VME", true},
                                   {20, "Interrupt Unknown Signal", true},
                                   {4096, "Interrupt TTL Trig", true},
                                   {0x100000, "Interrupt ECL Trig", true},
                                   {0x1000000, "Interrupt EXT Trig", true}};
    const Row* row = nullptr;
    for (const Row& r : rows)
        if (r.type == type) row = &r;
    // An unknown type raises before the counter moves, so the numbering has no gap.
    if (!row) raiseNamed(this, NamedError::unknownInterruptToLog);
    logLine(true, [&](long count) {
        char text[100];
        if (row->showsValue)
            std::snprintf(text, sizeof text, "%05ld %s:0x%.2lx LA:%ld", count, row->label,
                          static_cast<long>(value) & 0xFFFFFFFFL, static_cast<long>(la));
        else
            std::snprintf(text, sizeof text, "%05ld %s LA:%ld", count, row->label, static_cast<long>(la));
        return std::string(text);
    });
    return this;
}

VXIDriver* VXIDriver::logSysReset() {
    logLine(true, [](long count) {
        char text[50];
        std::snprintf(text, sizeof text, "%05ld System Reset LA:%ld", count, 0L);
        return std::string(text);
    });
    return this;
}

VXIDriver* VXIDriver::logTrigger(int kind, std::int32_t mask, int mode) {
    // Kinds and modes without a line form (ALL lines, other modes) write none.
    static constexpr const char* lines[] = {"TTL", "ECL", "EXT"};
    static constexpr const char* modes[] = {"PULSE", "ON", "OFF"};
    // Also guards the two tables, which are indexed from Ttl and Pulse and so rely on consecutive
    // enum values in the order shown.
    if (kind < Ttl || kind > Ext || mode < Pulse || mode > Off) return this;
    logLine(true, [&](long count) {
        char text[80];
        std::snprintf(text, sizeof text, "%05ld %s %s Trig:0x%.2lx LA:%ld", count, modes[mode - Pulse], lines[kind - Ttl],
                      static_cast<long>(mask) & 0xFFFFFFFFL, 0L);
        return std::string(text);
    });
    return this;
}

void VXIDriver::tarqError(const char* info) {
    const TarqFunctions& tq = tarq();
    // The error number is read first, before another library call could replace it.
    const int number = tq.tq_geterrno();
    if (info) addErrorInfo(info);
    char text[160];
    // The cases have no break because each ends in an error call that does not return; a new case
    // must end the same way.
    switch (number) {
    case 6:
        // For a remote interface the gateway is marked lost before the error is raised, since
        // nothing after the raise would run.
        if (remoteGateway_) gatewayLost();
        errorNumberWithStrWithIntWithStr(811, "TARQ error: ", number, tq.tq_geterrstr(number));
    case 20: errorNumberWithStr(800, name());
    case 10:
        std::snprintf(text, sizeof text, "VXI interface at address %ld not active", static_cast<long>(channel_));
        errorNumberWithStr(801, text);
    case 9: errorNumber(915);
    case 3: errorNumberWithStrWithInt(801, "No device at logical address:", channel_);
    case 4: raiseNamed(this, NamedError::invalidDeviceDescriptor, name());
    case 8: errorNumberWithStr(313, "Attempted action ");
    case 11: errorNumberWithStrWithStr(811, "with VXI device", name());
    case 12: errorNumberWithStrWithStr(811, " Unlock attempted without prior lock on interface: ", name());
    case 15:
    case 17:
        if (remoteGateway_) addGatewayTimeoutInfo();
        errorNumberWithStrWithStr(811, "with VXI device", name());
    default: errorNumberWithStrWithStr(811, "TARQ error: ", tq.tq_geterrstr(number));
    }
}

}  // namespace qel
