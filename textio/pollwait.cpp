/*
 * Waits on a descriptor and the runtime's wake-up descriptor with one poll call. pollWait blocks
 * until an event or the deadline, while spinWait repeats it with a deadline long past. Each pass
 * first handles noted signals, so their errors come before any result.
 */
#include "textio/pollwait.h"

#include <poll.h>

#include <cerrno>
#include <cmath>

#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"

namespace qel {

namespace {

[[noreturn]] void waitFailed(WaitFailure failure) {
    if (failure == WaitFailure::internalError) errNamed(NamedError::selectFailed);
    errNumberWithStr(801, "Select failed");
}

}  // namespace

bool pollWait(int fd, short events, double deadline, WaitFailure failure) {
    for (;;) {
        escPollSignals();
        const double left = deadline - clockUnixSeconds();
        // With a descriptor, a passed deadline still gets one test with a zero wait.
        if (left <= 0 && fd < 0) return false;
        // Whole milliseconds, rounded up so the wait never ends before the deadline.
        const int ms = left <= 0 ? 0 : left > 3.6e6 ? 3600000 : static_cast<int>(std::ceil(left * 1000.0));
        // poll ignores a negative descriptor, so fd -1 leaves only the wake-up entry.
        pollfd p[2] = {{fd, events, 0}, {escSignalWakeFd(), POLLIN, 0}};
        const int n = ::poll(p, 2, ms);
        if (n < 0 && errno != EINTR) waitFailed(failure);
        // Left undrained, it would stay readable and make each later poll return at once.
        if (n > 0 && (p[1].revents & POLLIN)) escDrainSignalWakeFd();
        if (n > 0 && fd >= 0 && (p[0].revents & (events | POLLHUP | POLLERR))) return true;
        // A longer wait that ran out goes round again, as one poll is capped at an hour.
        if (n == 0 && ms == 0) return false;
    }
}

bool spinWait(int fd, short events, double deadline, WaitFailure failure) {
    for (;;) {
        // A deadline already passed makes pollWait a single test that never blocks.
        if (pollWait(fd, events, 0, failure)) return true;
        if (clockUnixSeconds() >= deadline) return false;
    }
}

}  // namespace qel
