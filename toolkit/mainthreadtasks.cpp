/*
 * Keeps posted tasks in a locked queue, with an atomic flag beside it that changes only under the
 * same lock, so polling for work needs no lock.
 */
#include "toolkit/mainthreadtasks.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "runtime/escapeframe.h"
#include "toolkit/heartbeat.h"

namespace qel {
namespace {

std::mutex queueLock;
std::deque<std::function<void()>> queued;
std::atomic<bool> pending{false};

}  // namespace

void postToMainThread(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> hold(queueLock);
        queued.push_back(std::move(task));
        pending.store(true, std::memory_order_release);
    }
    // A running program looks at the beat; the loop's wait wakes for this descriptor as
    // for a signal.
    heartBeatNow();
    const std::uint64_t one = 1;
    (void)!::write(escSignalWakeFd(), &one, sizeof one);
}

bool mainThreadTasksPending() { return pending.load(std::memory_order_acquire); }

void runMainThreadTasks() {
    if (!mainThreadTasksPending()) return;
    // Swapped out under the lock and run after it is released, so a task may itself post; that one
    // waits for the next call.
    std::deque<std::function<void()>> now;
    {
        std::lock_guard<std::mutex> hold(queueLock);
        now.swap(queued);
        pending.store(false, std::memory_order_release);
    }
    for (std::function<void()>& task : now) task();
}

}  // namespace qel
