// DispDriver: timers, system-command observers and the heartbeat.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/block.h"
#include "toolkit/dispdriver.h"
#include "toolkit/heartbeat.h"
#include "toolkit/timerblocks.h"

namespace qel {

namespace {

std::int16_t singleTimerId = 0;

// Never destroyed: blocks of observers still registered at exit stay reachable.
std::vector<Block*>& sysCommandObservers() {
    static auto* observers = new std::vector<Block*>;
    return *observers;
}

// A thread that only counts: the p-code engine compares the count with the one it saw
// last and serves the windows when it changed.
struct HeartBeat {
    std::atomic<std::uint32_t> count{0};
    std::thread thread;
    std::mutex mutex;
    std::condition_variable stopRequested;
    bool stopping = false;
};

HeartBeat& heartBeat() {
    // Never destroyed: the count's address is handed out for the life of the process.
    static HeartBeat* h = new HeartBeat;
    return *h;
}

}  // namespace

std::int16_t DispDriver::setITimerMessageReceiver(int milliseconds, Selector s, Object* receiver) {
    Block* block = Block::new_();
    block->receiverSelector(receiver, s);
    return TimerBlocks::instance().add(milliseconds, block, eventSeconds());
}

DispDriver* DispDriver::killTimer(int id) {
    TimerBlocks::instance().removeHandleBlockPair(id);
    return this;
}

std::int16_t DispDriver::setTimerMessageReceiver(int milliseconds, Selector s, Object* receiver) {
    killTimer();
    singleTimerId = setITimerMessageReceiver(milliseconds, s, receiver);
    return singleTimerId;
}

DispDriver* DispDriver::killTimer() {
    if (singleTimerId) killTimer(singleTimerId);
    singleTimerId = 0;
    return this;
}

DispDriver* DispDriver::notifyOnSysCommandSelector(Object* receiver, Selector s) {
    Block* block = Block::new_();
    block->receiverSelector(receiver, s);
    sysCommandObservers().push_back(block);
    return this;
}

DispDriver* DispDriver::cancelNotifyOnSysCommand(Object* receiver) {
    std::erase_if(sysCommandObservers(), [receiver](Block* b) {
        if (b->receiver() != receiver) return false;
        b->free();
        return true;
    });
    return this;
}

DispDriver* DispDriver::sysCommandNotify() {
    // An observer may cancel itself or others while the list is walked.
    const std::vector<Block*>& current = sysCommandObservers();
    const std::vector<Block*> observers = current;
    for (Block* b : observers)
        if (std::find(current.begin(), current.end(), b) != current.end()) b->execute();
    return this;
}

const std::atomic<std::uint32_t>* DispDriver::setHeartBeatEvery(int milliseconds) {
    stopHeartBeat();
    HeartBeat& h = heartBeat();
    // A zero interval would count as fast as the thread can run.
    h.thread = std::thread([&h, interval = std::chrono::milliseconds(std::max(milliseconds, 1))] {
        std::unique_lock lock(h.mutex);
        while (!h.stopRequested.wait_for(lock, interval, [&h] { return h.stopping; }))
            h.count.fetch_add(1, std::memory_order_relaxed);
    });
    return &h.count;
}

const std::atomic<std::uint32_t>* DispDriver::getHeartBeatCount() { return &heartBeat().count; }

void heartBeatNow() { heartBeat().count.fetch_add(1, std::memory_order_relaxed); }

DispDriver* DispDriver::stopHeartBeat() {
    HeartBeat& h = heartBeat();
    if (!h.thread.joinable()) return this;
    {
        std::lock_guard lock(h.mutex);
        h.stopping = true;
    }
    h.stopRequested.notify_all();
    h.thread.join();
    h.stopping = false;
    return this;
}

}  // namespace qel
