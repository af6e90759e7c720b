#pragma once

// The small-block heaps of a process. The runtime thread, which makes nearly every
// block, takes from a heap of its own without a lock: a lock's atomic exchange costs as
// much as the rest of a small allocation. The few helper threads that make blocks, and
// everything made before the runtime starts, share a second heap behind a lock. A block
// may go back to either heap: no block belongs to the heap it came from.

#include <pthread.h>

#include <atomic>
#include <cstddef>

#include "runtime/smallblocks.h"

namespace qel {

class SmallBlockHeaps {
public:
    constexpr SmallBlockHeaps() = default;

    void* allocate(std::size_t size) {
        if (ownerCalls()) return own_.allocate(size);
        lock();
        void* block = shared_.allocate(size);
        unlock();
        return block;
    }
    void release(void* block, std::size_t size) {
        if (ownerCalls()) return own_.release(block, size);
        lock();
        shared_.release(block, size);
        unlock();
    }
    // The calling thread becomes the one that takes from the heap of its own. Once: a
    // thread that took from it before must not still be taking.
    void owner() { owner_.store(pthread_self(), std::memory_order_relaxed); }

private:
    // Before there is an owner the identity is one no thread has. Only the owner finds
    // its own: another thread never mistakes itself for it, whatever it reads.
    bool ownerCalls() const { return pthread_equal(owner_.load(std::memory_order_relaxed), pthread_self()); }
    void lock() {
        while (busy_.exchange(true, std::memory_order_acquire))
            while (busy_.load(std::memory_order_relaxed)) {
            }
    }
    void unlock() { busy_.store(false, std::memory_order_release); }

    SmallBlocks own_;
    SmallBlocks shared_;
    std::atomic<pthread_t> owner_{};
    std::atomic<bool> busy_{false};
};

}  // namespace qel
