#pragma once

// Waiting on a descriptor until a deadline, ended early by the caller's wake-up
// descriptor (tq_wakefd).

#include <chrono>
#include <cstdint>

namespace qel::tq {

class Deadline {
public:
    // Milliseconds from now; 0 or less never passes.
    static Deadline after(std::int32_t milliseconds);
    // The same, for waits the wake-up descriptor must not end: the clean-up after it fired.
    static Deadline afterIgnoringWake(std::int32_t milliseconds);
    bool wakeable() const { return wakeable_; }
    bool forever() const { return forever_; }
    // The same deadline milliseconds later: a reply that may come after the peer's own.
    Deadline extendedBy(std::int32_t milliseconds) const;
    // Milliseconds left for poll(): -1 for ever, 0 when passed.
    int pollMilliseconds() const;
    bool passed() const;

private:
    std::chrono::steady_clock::time_point at_{};
    bool forever_ = true;
    bool wakeable_ = true;
};

void setWakeFd(int fd);
int wakeFd();
// True when the wake-up descriptor is readable now.
bool wakeFired();

// Waits until fd is ready for events (POLLIN or POLLOUT): 0, TQ_ETIMEOUT, TQ_EABORTED, or
// TQ_ECONNLOST when the peer hung up with nothing left to read.
int waitReady(int fd, short events, const Deadline& deadline);

}  // namespace qel::tq
