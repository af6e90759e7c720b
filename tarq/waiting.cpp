/*
 * Bounds waits with poll() by a Deadline and by one wake-up descriptor shared by the whole
 * process. waitReady() works out the time left anew on each round, so an interrupted poll() does
 * not lengthen the wait.
 */
#include "tarq/waiting.h"

#include <poll.h>

#include <atomic>
#include <cerrno>

#include "tarq/tarq.h"

namespace qel::tq {

namespace {
std::atomic<int> wake{-1};
}

Deadline Deadline::after(std::int32_t milliseconds) {
    Deadline d;
    if (milliseconds > 0) {
        d.forever_ = false;
        d.at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    }
    return d;
}

Deadline Deadline::afterIgnoringWake(std::int32_t milliseconds) {
    Deadline d = after(milliseconds);
    d.wakeable_ = false;
    return d;
}

Deadline Deadline::extendedBy(std::int32_t milliseconds) const {
    Deadline d = *this;
    // Harmless on a deadline that never passes, because forever_ is tested before at_.
    d.at_ += std::chrono::milliseconds(milliseconds);
    return d;
}

int Deadline::pollMilliseconds() const {
    if (forever_) return -1;
    // Rounded up, so 0.3 ms left waits 1 ms instead of spinning with a time-out of 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(at_ - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool Deadline::passed() const { return !forever_ && std::chrono::steady_clock::now() >= at_; }

void setWakeFd(int fd) { wake.store(fd, std::memory_order_relaxed); }
int wakeFd() { return wake.load(std::memory_order_relaxed); }

bool wakeFired() {
    pollfd p{wakeFd(), POLLIN, 0};
    return p.fd >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

int waitReady(int fd, short events, const Deadline& deadline) {
    for (;;) {
        pollfd p[2] = {{fd, events, 0}, {deadline.wakeable() ? wakeFd() : -1, POLLIN, 0}};
        const int n = ::poll(p, p[1].fd >= 0 ? 2 : 1, deadline.pollMilliseconds());
        if (n < 0) {
            if (errno == EINTR) continue;
            return TQ_EIO;
        }
        if (n == 0) return TQ_ETIMEOUT;
        // Tested first, so the wake-up wins when both descriptors are ready.
        if (p[1].revents & POLLIN) return TQ_EABORTED;
        // Comes before the hang-up test, so data the peer sent before leaving is still read.
        if (p[0].revents & events) return 0;
        if (p[0].revents & (POLLHUP | POLLERR)) return TQ_ECONNLOST;
        if (p[0].revents & POLLNVAL) return TQ_EIO;
    }
}

}  // namespace qel::tq
