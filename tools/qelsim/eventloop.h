#pragma once

// The simulator's one thread waits in ppoll for the descriptors and the nearest time of
// every source, so nothing spins: a source names what it waits for anew each round.

#include <poll.h>

#include <chrono>
#include <vector>

namespace qel::qelsim {

using Clock = std::chrono::steady_clock;

class Source {
public:
    virtual ~Source() = default;
    // Adds the descriptors to wait for this round.
    virtual void watch(std::vector<pollfd>& fds) = 0;
    // One of them is ready; it may since have been closed by another source.
    virtual void ready(const pollfd& fd) = 0;
    // When it next needs to act without any descriptor ready.
    virtual Clock::time_point due() const { return Clock::time_point::max(); }
    // Called every round after the ready descriptors.
    virtual void tick(Clock::time_point now) {}
};

class EventLoop {
public:
    void add(Source* source) { sources_.push_back(source); }
    // Runs until stop() or the deadline.
    void run(Clock::time_point deadline);
    void stop() { stopped_ = true; }

private:
    std::vector<Source*> sources_;
    bool stopped_ = false;
};

}  // namespace qel::qelsim
