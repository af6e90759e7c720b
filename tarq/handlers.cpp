#include "tarq/handlers.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "tarq/link.h"
#include "tarq/sessions.h"

namespace qel::tq {

namespace {

// A session busy with a call whose requests need its call lock is looked at again so soon.
constexpr std::int32_t busyRetry = 1;
// The longest a release waits for the handlers to take what waited.
constexpr std::chrono::seconds deliveryBound{1};

struct Interrupt {
    std::int32_t id, kind, value;
};

class Handlers {
public:
    Handlers() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Handlers() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        delivered_.notify_all();
        notify();
        if (watcher_.joinable()) watcher_.join();
        if (wake_ >= 0) ::close(wake_);
    }

    void hold() {
        const std::lock_guard<std::mutex> hold(lock_);
        ++holds_;
    }

    // The last release delivers what waited before it returns, as unmasking a signal
    // does: a caller that holds the handlers between its looks sees an event at its next
    // look. The library's own thread (a handler releasing its hold) does not wait for itself.
    void release() {
        std::unique_lock<std::mutex> held(lock_);
        if (holds_ > 0) --holds_;
        const bool wait = holds_ == 0 && (!pending_.empty() || !interrupts_.empty()) && watcher_.joinable() &&
                          watcher_.get_id() != std::this_thread::get_id();
        held.unlock();
        notify();
        if (!wait) return;
        held.lock();
        // Bounded, so a handler stuck in a call cannot hold the caller too.
        delivered_.wait_for(held, deliveryBound, [this] {
            return stop_ || holds_ > 0 || (pending_.empty() && interrupts_.empty() && !delivering_);
        });
    }

    void setSrq(std::int32_t id, tq_srq_handler handler) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (handler) {
                srq_[id] = handler;
                if (!watcher_.joinable()) watcher_ = std::thread([this] { watch(); });
            } else {
                srq_.erase(id);
            }
        }
        notify();
    }

    void setInterrupt(std::int32_t id, tq_intr_handler handler) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (handler) {
                interrupt_[id] = handler;
                if (!watcher_.joinable()) watcher_ = std::thread([this] { watch(); });
            } else {
                interrupt_.erase(id);
            }
        }
        notify();
    }

    void forget(std::int32_t id) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            srq_.erase(id);
            interrupt_.erase(id);
            std::erase_if(interrupts_, [id](const Interrupt& i) { return i.id == id; });
        }
        notify();
    }

private:
    // Ends the watcher's wait: the sessions to watch or the hold changed.
    void notify() {
        const std::uint64_t one = 1;
        if (wake_ >= 0 && ::write(wake_, &one, sizeof one) < 0) return;  // already readable
    }

    // Asks every session with a handler for new requests; gathers what to wait on next.
    // ids: each session with whether it has an SRQ handler (else only an interrupt one).
    void look(const std::vector<std::pair<std::int32_t, bool>>& ids, std::vector<std::int32_t>& requested,
              std::vector<Interrupt>& came, std::vector<pollfd>& waits, std::int32_t& period) {
        for (const auto& [id, srq] : ids) {
            const std::shared_ptr<Link> link = findSession(id);
            if (!link) continue;
            const bool locking = link->srqNeedsCallLock();
            if (locking && !link->calls().try_lock()) {
                period = period < 0 ? busyRetry : std::min(period, busyRetry);
                continue;
            }
            bool request = false;
            if (srq) link->serviceRequest(request);
            std::vector<std::pair<std::int32_t, std::int32_t>> interrupts;
            link->takeInterrupts(interrupts);
            for (const auto& [kind, value] : interrupts) came.push_back({id, kind, value});
            std::vector<int> descriptors;
            std::int32_t each = -1;
            link->srqWaits(descriptors, each);
            if (locking) link->calls().unlock();
            if (request) requested.push_back(id);
            for (int fd : descriptors) waits.push_back({fd, POLLIN, 0});
            if (each >= 0) period = period < 0 ? each : std::min(period, each);
        }
    }

    void watch() {
        std::unique_lock<std::mutex> held(lock_);
        while (!stop_) {
            std::vector<std::pair<std::int32_t, bool>> ids;
            for (const auto& [id, handler] : srq_) ids.emplace_back(id, true);
            for (const auto& [id, handler] : interrupt_)
                if (!srq_.count(id)) ids.emplace_back(id, false);
            held.unlock();
            std::vector<std::int32_t> requested;
            std::vector<Interrupt> came;
            std::vector<pollfd> waits{{wake_, POLLIN, 0}};
            std::int32_t period = -1;
            look(ids, requested, came, waits, period);
            held.lock();
            for (std::int32_t id : requested)
                if (srq_.count(id)) pending_.push_back(id);
            for (const Interrupt& i : came)
                if (interrupt_.count(i.id)) interrupts_.push_back(i);
            while (holds_ == 0 && !interrupts_.empty()) {
                const Interrupt i = interrupts_.front();
                interrupts_.erase(interrupts_.begin());
                const auto at = interrupt_.find(i.id);
                if (at == interrupt_.end()) continue;
                const tq_intr_handler handler = at->second;
                delivering_ = true;
                held.unlock();
                handler(i.id, i.kind, i.value);
                held.lock();
                delivering_ = false;
            }
            while (holds_ == 0 && !pending_.empty()) {
                const std::int32_t id = pending_.front();
                pending_.erase(pending_.begin());
                const auto at = srq_.find(id);
                if (at == srq_.end()) continue;
                const tq_srq_handler handler = at->second;
                delivering_ = true;
                held.unlock();
                handler(id);
                held.lock();
                delivering_ = false;
            }
            delivered_.notify_all();
            if (stop_) break;
            held.unlock();
            // A descriptor closed meanwhile only ends the wait early.
            while (::poll(waits.data(), waits.size(), period) < 0 && errno == EINTR) {
            }
            std::uint64_t count = 0;
            if (::read(wake_, &count, sizeof count) < 0) count = 0;  // not woken: nothing to drain
            held.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable delivered_;
    bool delivering_ = false;
    int wake_;
    std::unordered_map<std::int32_t, tq_srq_handler> srq_;
    std::unordered_map<std::int32_t, tq_intr_handler> interrupt_;
    std::vector<std::int32_t> pending_;
    std::vector<Interrupt> interrupts_;
    int holds_ = 0;
    bool stop_ = false;
    std::thread watcher_;
};

Handlers& handlers() {
    static Handlers h;
    return h;
}

}  // namespace

void holdHandlers() { handlers().hold(); }
void releaseHandlers() { handlers().release(); }
void setSrqHandler(std::int32_t id, tq_srq_handler handler) { handlers().setSrq(id, handler); }
void setInterruptHandler(std::int32_t id, tq_intr_handler handler) { handlers().setInterrupt(id, handler); }
void forgetHandlers(std::int32_t id) { handlers().forget(id); }

}  // namespace qel::tq
