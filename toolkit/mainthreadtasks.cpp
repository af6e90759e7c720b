#include "toolkit/mainthreadtasks.h"

#include <unistd.h>

#include <cstdint>
#include <deque>
#include <mutex>

#include "runtime/escapeframe.h"

namespace qel {
namespace {

std::mutex queueLock;
std::deque<std::function<void()>> queued;

}  // namespace

void postToMainThread(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> hold(queueLock);
        queued.push_back(std::move(task));
    }
    // The loop's wait wakes for this descriptor as for a signal.
    const std::uint64_t one = 1;
    (void)!::write(escSignalWakeFd(), &one, sizeof one);
}

void runMainThreadTasks() {
    std::deque<std::function<void()>> now;
    {
        std::lock_guard<std::mutex> hold(queueLock);
        now.swap(queued);
    }
    for (std::function<void()>& task : now) task();
}

}  // namespace qel
