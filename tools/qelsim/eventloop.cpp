/*
 * Each round collects descriptors and due times from the sources, sleeps in ppoll until the first
 * of these or the deadline, hands ready descriptors to their sources and then ticks every source.
 */
#include "tools/qelsim/eventloop.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace qel::qelsim {

void EventLoop::run(Clock::time_point deadline) {
    std::vector<pollfd> fds;
    std::vector<Source*> owners;
    while (!stopped_) {
        fds.clear();
        owners.clear();
        Clock::time_point wake = deadline;
        for (Source* source : sources_) {
            source->watch(fds);
            // Adds one entry per descriptor the source just added, so owners[i] belongs to fds[i].
            owners.resize(fds.size(), source);
            wake = std::min(wake, source->due());
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return;
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(wake - now, Clock::duration::zero()));
        timespec timeout{static_cast<time_t>(wait.count() / 1000000000), static_cast<long>(wait.count() % 1000000000)};
        const int n = ::ppoll(fds.data(), fds.size(), &timeout, nullptr);
        // A signal only cuts the sleep short: n stays negative, no descriptor is handed out and
        // the ticks still run.
        if (n < 0 && errno != EINTR) return;
        for (std::size_t i = 0; n > 0 && i < fds.size() && !stopped_; ++i)
            if (fds[i].revents) owners[i]->ready(fds[i]);
        const Clock::time_point after = Clock::now();
        for (Source* source : sources_) source->tick(after);
    }
}

}  // namespace qel::qelsim
