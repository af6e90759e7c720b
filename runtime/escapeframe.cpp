#include "runtime/escapeframe.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/eventfd.h>
#include <unistd.h>

#include "runtime/msgruntime.h"
#include "runtime/sctext.h"

namespace qel {

EscapeFrame* escTop = nullptr;

namespace {

int escapeCode = 0;
// Set by the signal handler, cleared by the poll: bit n - 1 for signal n, so that
// signals arriving together are all kept. Lock-free, hence safe in a handler.
std::atomic<std::uint64_t> pendingSignals{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(NSIG - 1 <= 64);
std::atomic<int> wakeFd{-1};

}  // namespace

int escNoteCode(int code) {
    escapeCode = code;
    return 1;
}

int escGetCode() { return escapeCode; }
void escSetCode(int code) { escapeCode = code; }

void escRaise(int code) {
    msgCheckRuntimeThread("raise");
    escNoteCode(code);
    EscapeFrame* frame = escTop;
    if (!frame) {
        std::fflush(stdout);
        std::fprintf(stderr, "Program aborted with escapecode: %ld.\n", static_cast<long>(code));
        std::fflush(stderr);
        std::exit(code);
    }
    escTop = frame->previous();
    throw RaisedError(code, errorState.errorMessageBuffer, errorInfoLines());
}

int errSignalToNumber(int signal) {
    switch (signal) {
    case SIGINT: return 913;
    case SIGILL: return 974;
    case SIGABRT: return 976;
    case SIGFPE: return 911;
    case SIGSEGV: return 979;
    case SIGTERM: return 982;
    case SIGUSR1: return 921;
    case SIGUSR2: return 922;
    case SIGHUP: return 972;
    case SIGQUIT: return 973;
    default: return signal;
    }
}

bool errIsSignalError(int n) {
    switch (n) {
    case 913: case 974: case 976: case 911: case 979: case 982: case 921: case 922: case 973:
        return true;
    default:
        return false;
    }
}

void escSignalHandler(int signal) {
    if (signal == SIGUSR1 || signal == SIGUSR2 || signal < 1 || signal > 64) return;
    // Raising from a handler is unsound: note the signal, the next poll raises it.
    pendingSignals.fetch_or(std::uint64_t{1} << (signal - 1), std::memory_order_relaxed);
    if (const int fd = wakeFd.load(std::memory_order_relaxed); fd >= 0) {
        const int savedErrno = errno;
        const std::uint64_t one = 1;
        (void)!write(fd, &one, sizeof one);
        errno = savedErrno;
    }
}

int escSignalWakeFd() {
    int fd = wakeFd.load(std::memory_order_acquire);
    if (fd >= 0) return fd;
    const int created = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (!wakeFd.compare_exchange_strong(fd, created)) {
        close(created);
        return fd;
    }
    return created;
}

int escSetSignalAction(int signal, int action) {
    // Going on after a memory, instruction or arithmetic fault is unsound: those keep
    // their default handling.
    if (action == 1 && (signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE ||
                        signal == SIGABRT))
        return 0;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    switch (action) {
    case 0: sa.sa_handler = SIG_DFL; break;
    case 1: sa.sa_handler = escSignalHandler; break;
    case 2: sa.sa_handler = SIG_IGN; break;
    default: return 0;
    }
    if (action == 1) escSignalWakeFd();
    sigaction(signal, &sa, nullptr);
    return signal;
}

bool escSignalPending() { return pendingSignals.load(std::memory_order_relaxed) != 0; }

void escDrainSignalWakeFd() {
    std::uint64_t count;
    if (const int fd = wakeFd.load(std::memory_order_relaxed); fd >= 0) (void)!read(fd, &count, sizeof count);
}

void escPollSignals() {
    const std::uint64_t pending = pendingSignals.load(std::memory_order_relaxed);
    if (!pending) return;
    // Only the handler sets bits, so the lowest one stays set until cleared here.
    const std::uint64_t lowest = pending & -pending;
    pendingSignals.fetch_and(~lowest, std::memory_order_relaxed);
    errFromSignal(std::countr_zero(lowest) + 1);
}

// Kept error

KeptError::KeptError()
    : code_(escGetCode()), source_(errorState.errorSource), info_(errorState.errorInfo) {
    sc_strncpytobuf(message_, errorState.errorMessageBuffer, errorMessageSize);
    sc_strncpytobuf(className_, errorState.errorSourceClassName, errorSourceNameSize);
    // Taken out: a clearing on the way would release them.
    errorState.errorInfo = nullptr;
}

KeptError::~KeptError() { errReleaseLines(info_); }

void KeptError::restore() {
    errClearOnlyInfo();
    sc_strncpytobuf(errorState.errorMessageBuffer, message_, errorMessageSize);
    sc_strncpytobuf(errorState.errorSourceClassName, className_, errorSourceNameSize);
    errorState.errorSource = source_;
    errorState.errorInfo = info_;
    info_ = nullptr;
    escSetCode(code_);
}

}  // namespace qel
