/*
 * Runs a GPIB board through a bus library that is loaded at run time, with one table of entry
 * points shared by the boards. Operations call eid(), which links the library and opens the board
 * on first need, then pass the library's status word through tested(), where an error bit leads to
 * serviceException(). Time-out, read terminator and end indicator are cached in the driver so that
 * unchanged settings are not sent again. closeSession() puts the time-out and terminator caches at
 * values that force them to be programmed anew. Unlinking closes the boards before the table is
 * emptied.
 */
#include "instio/gpibnat.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <span>
#include <string>

#include "instio/sysconfig.h"
#include "instio/syslib.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"

namespace qel {

QEL_DEFINE_CLASS(GpibNat, nullptr, QEL_METHOD("reset", &GpibNat::reset));

namespace {

// Status word bits.
constexpr int ibStatusError = 0x8000, statusEnd = 0x2000, statusSrq = 0x1000, statusController = 0x20;
constexpr int eosReadEnd = 0x400;

// Seconds, indexed by the library's time-out code. The limits must keep rising from code 1 on,
// because timeoutCode() takes the first one that is large enough, and longestCode must stay the
// last index.
constexpr double timeoutLimits[] = {0,    0.00001, 0.00003, 0.0001, 0.0003, 0.001, 0.003, 0.01, 0.03,
                                    0.1,  0.3,     1,       3,      10,     30,    100,   300,  1000};
constexpr int longestCode = 17;

// One function pointer for each line of the .def list, null until the library is linked.
// linkLibrary() expands the same list to look the names up, so an entry added there is both
// declared and loaded.
struct Gpib488 {
#define GPIB488_FUNCTION(name, result, parameters) result(*name) parameters = nullptr;
#include "probe/gpib488functions.def"
#undef GPIB488_FUNCTION
};

// The lock covers linking, unlinking and renaming. gpib() hands out the table without taking it,
// so the library must not be unlinked while another thread is inside a bus call.
struct LibraryState {
    std::mutex lock;
    std::string name = "libgpib.so.0";
    SysLib* library = nullptr;
    Gpib488 functions;
};

LibraryState& libraryState() {
    static LibraryState state;
    return state;
}

const Gpib488& gpib() { return libraryState().functions; }

// Linking is static and has no board object to report on, so its errors are raised on the class.
ClassRecord* natClass() { return GpibNat::classRecord(); }

}  // namespace

// The library.

const char* GpibNat::libraryName() { return libraryState().name.c_str(); }

// Unlinking comes first and outside the lock, because unlinkLibrary() takes the same non-recursive
// mutex. A pointer obtained earlier from libraryName() is no longer valid after this. A null name
// is stored as an empty one.
void GpibNat::libraryName(const char* name) {
    unlinkLibrary();
    const std::lock_guard hold(libraryState().lock);
    libraryState().name = name ? name : "";
}

bool GpibNat::libraryLinked() {
    const std::lock_guard hold(libraryState().lock);
    return libraryState().library != nullptr;
}

void GpibNat::unlinkLibrary() {
    // Boards go off line while the entry points still exist, since closeSession() calls ibonl
    // through the table. The lock is not held yet because closeSession() asks libraryLinked(),
    // which takes it.
    for (int i = 0; IODriver* driver = getDriverAt(i); ++i)
        if (auto* board = dynamic_cast<GpibNat*>(driver)) board->closeSession();
    LibraryState& state = libraryState();
    const std::lock_guard hold(state.lock);
    if (state.library) state.library->free();
    state.library = nullptr;
    state.functions = Gpib488{};
}

void GpibNat::linkLibrary() {
    LibraryState& state = libraryState();
    const std::lock_guard hold(state.lock);
    // Already linked by another board: the library and its table are shared, so there is nothing
    // to do.
    if (state.library) return;
    if (SysLib::findLibrary(state.name.c_str()).empty()) {
        natClass()->clearError();
        natClass()->addErrorInfo("Could not find National shared library file");
        natClass()->addErrorInfo("See the Qel installation instructions for details.");
        natClass()->errorNumberWithStr(700, state.name.c_str());
    }
    Owned<SysLib> library(SysLib::new_());
    escGuard([&] { library->attachLibrary(state.name.c_str()); },
             [&](int) {
                 natClass()->clearError();
                 natClass()->addErrorInfo("Could not attach National shared library file to Qel");
                 natClass()->addErrorInfo("See the Qel installation instructions for details.");
                 natClass()->errorNumberWithStr(716, state.name.c_str());
             });
    // Filled locally and copied to the shared state only after the last lookup, so a missing entry
    // raises 602 and leaves the shared table as it was.
    Gpib488 table;
    const auto entry = [&](const char* name) {
        void* found = library->findFunctionPtr(name);
        if (!found) {
            natClass()->addErrorInfo("Function not in National shared library");
            natClass()->addErrorInfo("Please verify you have the correct National software Version.");
            natClass()->addErrorInfo("See the Qel installation instructions for details.");
            natClass()->errorNumberWithStr(602, name);
        }
        return found;
    };
    // Whole or not at all: a library lacking an entry stays unlinked, to be tried again.
#define GPIB488_FUNCTION(name, result, parameters) table.name = reinterpret_cast<decltype(table.name)>(entry(#name));
#include "probe/gpib488functions.def"
#undef GPIB488_FUNCTION
    state.functions = table;
    // Ownership passes from the local holder to the shared state here; unlinkLibrary() frees the
    // library later.
    state.library = library.release();
}

// Rounds up to a code: 2 seconds passes over code 11 (1 s) and gives 12 (3 s), while 5000 exceeds
// the whole table and gives 17 (1000 s). Zero, a negative value or NaN fails the test for being
// positive and gives 0, which to the library means no time limit.
int GpibNat::timeoutCode(double seconds) {
    if (!(seconds > 0)) return 0;
    for (int code = 1; code < longestCode; ++code)
        if (seconds <= timeoutLimits[code]) return code;
    return longestCode;
}

// Codes out of range are clamped: -3 reads entry 0, and 20 reads entry 17, 1000 seconds.
double GpibNat::timeoutLimit(int code) { return timeoutLimits[code < 0 ? 0 : code > longestCode ? longestCode : code]; }

// The board.

int GpibNat::tested(int status) {
    // Kept even when the call failed; activeController() later answers from this word.
    lastStatus_ = status;
    if (status & ibStatusError) serviceException();
    return status;
}

void GpibNat::setUpStep(int status, const char* info) {
    lastStatus_ = status;
    if (!(status & ibStatusError)) return;
    // errno is copied before addErrorInfo() runs, as any call in between may change it.
    const int number = errno;
    addErrorInfo(info);
    errorNumberWithStrWithInt(811, " Errno=", number);
}

// Answers the board's descriptor plus one, opening and configuring the board the first time;
// callers subtract one before passing it to the library. A driver meant for a remote gateway is
// refused with 313 before the library is touched.
int GpibNat::eid() {
    if (session_ > 0) return session_;
    clearError();
    if (remoteGateway_) errorNumberWithStrWithStr(313, "Remote access", "using National Instruments  Xo-IB");
    const char* board = SysConfig::deviceFileForSelectCode(channel_);
    linkLibrary();
    const Gpib488& ib = gpib();
    // Cleared so that the number read after a failed ibfind does not come from an earlier call.
    errno = 0;
    const int bd = ib.ibfind(board);
    if (bd < 0) {
        const int number = errno;
        session_ = 0;
        addErrorInfo(errorMessageFor(errErrnoToNumber(number)));
        if (number == ENODEV) {
            addErrorInfo("The device driver for the National GPIB card");
            addErrorInfo("is not installed properly");
        } else {
            addErrorInfo("Make sure the National GPIB card is installed properly");
        }
        errorNumberWithStrWithStrWithStr(801, "  Open ", board, " failed on National card");
    }
    // The board's own descriptor (0 for the first) is kept one above, so that 0 means none.
    session_ = bd + 1;
    ib.ibconfig(bd, 9, 0);
    ib.ibconfig(bd, 18, 0);
    if (const int status = ib.ibonl(bd, 1); status & ibStatusError) {
        addErrorInfo("board reset errored");
        errorNumber(errErrnoToNumber(errno));
    }
    // ibonl with 1 brings the board on line with its default settings restored, so the two options
    // set before it have to be given again.
    ib.ibconfig(bd, 9, 0);
    ib.ibconfig(bd, 18, 0);
    ib.ibconfig(bd, 10, 1);
    ib.ibconfig(bd, 11, 1);
    // Pulsing IFC makes the board Controller-in-Charge, which it must be before it can send
    // command bytes.
    setUpStep(ib.ibsic(bd), "pulse IFC/Reset errored");
    myAddress_ = 21;
    // These two must agree: entry 14 of timeoutLimits is 30 seconds. timeout() relies on them to
    // skip a request for the value the board already has.
    timeout_ = 30;
    nativeTimeoutCode_ = 14;
    ib.ibconfig(bd, 3, 14);
    ib.ibconfig(bd, 7, 0);
    ib.ibconfig(bd, 8, 0);
    ib.ibconfig(bd, 17, 3);
    ib.ibconfig(bd, 25, 0);
    int value = 0;
    // The board's own address wins if it can be read. Otherwise 21 is programmed, which matches
    // the value already put in myAddress_.
    if (ib.ibask(bd, 1, &value) & ibStatusError)
        setUpStep(ib.ibpad(bd, 21), "ibpad(bd, 21) set errored");
    else
        myAddress_ = value;
    // The terminator and the end indicator are switched off on the board together with their
    // cached values, so that readTerm() and endIndicator() compare against what is really set.
    setUpStep(ib.ibeos(bd, 0), "ibeos(bd, 0) set errored");
    readTerm_ = -1;
    setUpStep(ib.ibeot(bd, 0), "ibeot(bd, 0) set errored");
    assertEOI_ = false;
    return session_;
}

Object* GpibNat::free() {
    closeSession();
    return super::free();
}

IODriver* GpibNat::closeSession() {
    // With the library unlinked there is no ibonl to call, so only the driver's own state is
    // reset.
    if (session_ > 0 && libraryLinked()) gpib().ibonl(session_ - 1, 0);
    session_ = 0;
    timeout_ = -1;
    // readTerm() turns a negative request into -1, so -2 matches no request and the next one
    // reaches the board.
    readTerm_ = -2;
    addressedDevice_ = -1;
    busState_ = BusIdle;
    return this;
}

GpibDriver* GpibNat::timeout(double seconds) {
    if (seconds == timeout_) return this;
    const int bd = eid() - 1;
    // Tested again because eid() may just have opened the board and set timeout_ to 30; a request
    // for 30 seconds is then already met.
    if (seconds == timeout_) return this;
    nativeTimeoutCode_ = timeoutCode(seconds);
    // The rounded limit is stored, not the request: after timeout(2) the value held is 3.
    timeout_ = timeoutLimits[nativeTimeoutCode_];
    tested(gpib().ibtmo(bd, nativeTimeoutCode_));
    return this;
}

GpibDriver* GpibNat::readTerm(int term) {
    if (term < 0) term = -1;
    if (term == readTerm_) return this;
    const int bd = eid() - 1;
    readTerm_ = term;
    // The terminator sits in the low byte with the flag that ends a read on it: 10 is sent as
    // 0x40A. Zero turns termination off.
    tested(gpib().ibeos(bd, term < 0 ? 0 : eosReadEnd | (term & 0xFF)));
    return this;
}

// Nothing is locked here. The addressing is forgotten because the bus may have been used otherwise
// since this driver last addressed it.
IODriver* GpibNat::capture(double seconds) {
    timeout(seconds);
    addressedDevice_ = -1;
    busState_ = BusIdle;
    return this;
}

IODriver* GpibNat::surrender() {
    addressedDevice_ = -1;
    busState_ = BusIdle;
    return this;
}

// Raises 313 instead of returning; unlockInterface() comes here too, so both report the same
// error.
IODriver* GpibNat::lockInterface() { errorNumberWithStrWithStrWithStr(313, "Interface locking and unlocking", "", ""); }
IODriver* GpibNat::unlockInterface() { return lockInterface(); }

IODriver* GpibNat::passControl(int address) {
    checkBusAddress(address);
    // Unlisten, the new controller's talk address, then take control: for address 5 the bytes are
    // 63, 69 and 9. The address is checked first, so a bad one raises 401 with nothing sent.
    const std::uint8_t bytes[] = {UNL, static_cast<std::uint8_t>(TAD + address), TCT};
    sendCmdCount(bytes, 3);
    return this;
}

IODriver* GpibNat::reset() {
    tested(gpib().ibsic(eid() - 1));
    addressedDevice_ = -1;
    busState_ = BusIdle;
    return this;
}

GpibDriver* GpibNat::abort() {
    tested(gpib().ibsic(eid() - 1));
    busState_ = BusIdle;
    return this;
}

void GpibNat::commandBytes(const std::uint8_t* bytes, int n) { tested(gpib().ibcmd(eid() - 1, bytes, n)); }

void GpibNat::endIndicator(bool eoi) {
    if (eoi != assertEOI_) tested(gpib().ibeot(eid() - 1, eoi ? 1 : 0));
    // Assigned after the call because eid() clears the flag when it opens the board; set earlier,
    // a true value would be lost.
    assertEOI_ = eoi;
}

// Bytes are logged before they go, so a failed write also appears in the log. A count of -1 is a
// library error, and a smaller count than asked for goes to shortWrite().
IODriver* GpibNat::writeDataLength(const void* bytes, int n) {
    busState_ = BusWrite;
    if (loggingEnabled_) logBytesCountMode(bytes, n, LogWrite);
    const Gpib488& ib = gpib();
    tested(ib.ibwrt(eid() - 1, bytes, n));
    const int written = ib.ThreadIbcnt();
    if (written == -1) serviceException();
    if (written < n) shortWrite(n, written);
    return this;
}

int GpibNat::readDataIntoCountTermReason(void* buffer, int n, int* reason) {
    const Gpib488& ib = gpib();
    const int status = tested(ib.ibrd(eid() - 1, buffer, n));
    const int got = ib.ThreadIbcnt();
    if (got < 0) serviceException();
    // Bit 1 says the count was filled, bit 4 that the library saw the end of the message. Ten
    // bytes asked and received with END give 5; four of ten with END give 4.
    if (reason) *reason = (got == n ? 1 : 0) | (status & statusEnd ? 4 : 0);
    if (loggingEnabled_) logBytesCountMode(buffer, got, LogRead);
    return got;
}

std::uint8_t GpibNat::pollByte() {
    const Gpib488& ib = gpib();
    std::uint8_t status = 0;
    tested(ib.ibrd(eid() - 1, &status, 1));
    if (ib.ThreadIbcnt() < 0) serviceException();
    return status;
}

GpibDriver* GpibNat::dropATN() {
    tested(gpib().ibgts(eid() - 1, 0));
    busState_ = BusIdle;
    return this;
}

GpibDriver* GpibNat::remote() {
    const int bd = eid() - 1;
    tested(gpib().ibsre(bd, 1));
    tested(gpib().ibgts(bd, 0));
    busState_ = BusIdle;
    return this;
}

GpibDriver* GpibNat::local() {
    const int bd = eid() - 1;
    gpib().ibsre(bd, 0);
    tested(gpib().ibloc(bd));
    tested(gpib().ibgts(bd, 0));
    busState_ = BusIdle;
    return this;
}

bool GpibNat::srqStatus() {
    busState_ = BusIdle;
    // A wait with an empty mask returns at once with the current status word, so this polls and
    // does not block.
    return (tested(gpib().ibwait(eid() - 1, 0)) & statusSrq) != 0;
}

bool GpibNat::activeController() {
    busState_ = BusIdle;
    // Uses the status word of the last checked call without asking the board; before the first
    // such call the answer is false.
    return (lastStatus_ & statusController) != 0;
}

GpibDriver* GpibNat::remoteTimeout(int code, double seconds) {
    timeout(seconds);
    // A device goes to remote when it is addressed to listen while REN is true, so REN is asserted
    // before the addressing.
    tested(gpib().ibsre(eid() - 1, 1));
    return addressToListenAssertEOI(code, 0);
}

// Forgets the addressing first, since the call does not return and the state of the bus after an
// error is unknown. Codes with explanatory lines add them and end in 811, codes 6 and 14 give 811
// alone, and code 0 is reported through errno.
void GpibNat::serviceException() {
    busState_ = BusIdle;
    addressedDevice_ = -1;
    const int number = gpib().ThreadIberr();
    static constexpr const char* noController[] = {"National GPIB board must be Controller-in-Charge"};
    static constexpr const char* noListener[] = {
        "National controller card reports error 2.", "This is generally caused by attempting to address an instrument",
        "which is not connected to the bus or is not powered on.", "Please check the address and instrument and try again.",
        "If you continue to get this error, restart Qel to re-initialize the National card."};
    static constexpr const char* noSystemController[] = {"National GPIB board must be System Controller"};
    static constexpr const char* noBoard[] = {"National GPIB board not found at configured address"};
    static constexpr const char* dma[] = {"DMA hardware error accessing the National GPIB board"};
    static constexpr const char* unsupported[] = {"Unsupported capability on National GPIB board"};
    static constexpr const char* pollQueue[] = {"Serial Poll byte queue is full on National GPIB board"};
    std::span<const char* const> lines;
    switch (number) {
    case 0: errorNumber(errErrnoToNumber(errno));
    case 1: lines = noController; break;
    case 2: lines = noListener; break;
    case 3:
    case 4:
    case 12:
    case 16: raiseNamed(this, NamedError::cardError, number);
    case 5: lines = noSystemController; break;
    case 6:
    case 14: break;
    case 7: lines = noBoard; break;
    case 8:
    case 9: lines = dma; break;
    case 11: lines = unsupported; break;
    case 15: lines = pollQueue; break;
    default: raiseNamed(this, NamedError::unrecognizedCardError, number);
    }
    for (const char* line : lines) addErrorInfo(line);
    errorNumber(811);
}

}  // namespace qel
