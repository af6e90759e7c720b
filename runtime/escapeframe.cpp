#include "runtime/escapeframe.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/eventfd.h>
#include <unistd.h>

namespace qel {

EscapeFrame* escTop = nullptr;

namespace {

int escapeCode = 0;
// Set by the signal handler, read by the poll; one slot per signal number.
std::atomic<int> pendingSignal{0};
std::atomic<int> wakeFd{-1};

}  // namespace

EscapeFrame::EscapeFrame() : previous_(escTop) { escTop = this; }

EscapeFrame::~EscapeFrame() {
    // A raise has already unlinked this frame; leaving normally or early unlinks it
    // here, together with any inner frame that was not closed.
    for (EscapeFrame* f = escTop; f; f = f->previous_) {
        if (f == this) {
            escTop = previous_;
            return;
        }
    }
}

int escNoteCode(int code) {
    escapeCode = code;
    return 1;
}

int escGetCode() { return escapeCode; }
void escSetCode(int code) { escapeCode = code; }

void escRaise(int code) {
    escNoteCode(code);
    EscapeFrame* frame = escTop;
    if (!frame) {
        std::fflush(stdout);
        std::fprintf(stderr, "Program aborted with escapecode: %ld.\n", static_cast<long>(code));
        std::fflush(stderr);
        std::exit(code);
    }
    escTop = frame->previous();
    throw RaisedError(code, errorMessageBuffer, errorInfoLines());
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
    if (signal == SIGUSR1 || signal == SIGUSR2) return;
    // Raising from a handler is unsound: note the signal, the next poll raises it.
    pendingSignal.store(signal, std::memory_order_relaxed);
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

bool escSignalPending() { return pendingSignal.load(std::memory_order_relaxed) != 0; }

void escDrainSignalWakeFd() {
    std::uint64_t count;
    if (const int fd = wakeFd.load(std::memory_order_relaxed); fd >= 0) (void)!read(fd, &count, sizeof count);
}

void escPollSignals() {
    const int signal = pendingSignal.exchange(0, std::memory_order_relaxed);
    if (signal) errFromSignal(signal);
}

}  // namespace qel
