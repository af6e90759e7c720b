#include "tarq/handlers.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "tarq/link.h"
#include "tarq/sessions.h"

namespace qel::tq {

namespace {

constexpr auto watchPeriod = std::chrono::milliseconds(50);

class Handlers {
public:
    ~Handlers() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        if (watcher_.joinable()) watcher_.join();
    }

    void hold() {
        const std::lock_guard<std::mutex> hold(lock_);
        ++holds_;
    }

    void release() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            if (holds_ > 0) --holds_;
        }
        wake_.notify_all();
    }

    void setSrq(std::int32_t id, tq_srq_handler handler) {
        const std::lock_guard<std::mutex> hold(lock_);
        if (handler) {
            srq_[id] = handler;
            if (!watcher_.joinable()) watcher_ = std::thread([this] { watch(); });
        } else {
            srq_.erase(id);
        }
    }

    void setInterrupt(std::int32_t id, tq_intr_handler handler) {
        const std::lock_guard<std::mutex> hold(lock_);
        if (handler)
            interrupt_[id] = handler;
        else
            interrupt_.erase(id);
    }

    void forget(std::int32_t id) {
        const std::lock_guard<std::mutex> hold(lock_);
        srq_.erase(id);
        interrupt_.erase(id);
    }

private:
    void watch() {
        std::unique_lock<std::mutex> held(lock_);
        while (!stop_) {
            std::vector<std::int32_t> ids;
            for (const auto& [id, handler] : srq_) ids.push_back(id);
            held.unlock();
            std::vector<std::int32_t> requested;
            for (std::int32_t id : ids) {
                const std::shared_ptr<Link> link = findSession(id);
                // A session busy with a call is looked at next time.
                if (!link || !link->calls().try_lock()) continue;
                bool request = false;
                link->serviceRequest(request);
                link->calls().unlock();
                if (request) requested.push_back(id);
            }
            held.lock();
            for (std::int32_t id : requested)
                if (srq_.count(id)) pending_.push_back(id);
            while (holds_ == 0 && !pending_.empty()) {
                const std::int32_t id = pending_.front();
                pending_.erase(pending_.begin());
                const auto at = srq_.find(id);
                if (at == srq_.end()) continue;
                const tq_srq_handler handler = at->second;
                held.unlock();
                handler(id);
                held.lock();
            }
            wake_.wait_for(held, watchPeriod, [this] { return stop_; });
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::unordered_map<std::int32_t, tq_srq_handler> srq_;
    std::unordered_map<std::int32_t, tq_intr_handler> interrupt_;
    std::vector<std::int32_t> pending_;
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
