#pragma once

// Small blocks cut from large chunks, one free list per size class, for the objects,
// short texts and small tables a program is read into: no header per block and no
// search, because every owner knows the size it frees. A tree of hundreds of thousands
// of lists and texts is read at the cost of the tokens, not of the allocator, and large
// chunks are faulted in 2 MB at a time as blocks are cut from them, so its first touch
// takes a few calls instead of a fault per 4 KB page. Chunks are never given back: freed
// blocks wait for the next block of their class.

#include <sanitizer/asan_interface.h>

#include <cstddef>

namespace qel {

class SmallBlocks {
public:
    static constexpr std::size_t grain = 8;
    static constexpr std::size_t limit = 512;

    SmallBlocks() = default;
    ~SmallBlocks();
    SmallBlocks(const SmallBlocks&) = delete;
    SmallBlocks& operator=(const SmallBlocks&) = delete;

    // A zeroed block of 1 to limit bytes, aligned to grain; null when no chunk can be
    // mapped. Inline: a program is read into objects a few words each.
    void* allocate(std::size_t size) {
        const std::size_t k = classOf(size);
        const std::size_t bytes = (k + 1) * grain;
        if (Free* block = free_[k]) {
            ASAN_UNPOISON_MEMORY_REGION(block, bytes);
            free_[k] = block->next;
            // Blocks freed long ago lie anywhere: the next one of this size, likely asked
            // for soon, is fetched while this one is put to use.
            if (block->next) __builtin_prefetch(block->next, 1);
            __builtin_memset(block, 0, bytes);
            return block;
        }
        // Faulted in, so within the chunk.
        if (static_cast<std::size_t>(populated_ - next_) < bytes) return cutSlowly(bytes);
        void* block = next_;
        next_ += bytes;
        ASAN_UNPOISON_MEMORY_REGION(block, bytes);
        return block;
    }
    // Takes back a block allocate answered for the same size.
    void release(void* block, std::size_t size) {
        const std::size_t k = classOf(size);
        auto* freed = static_cast<Free*>(block);
        freed->next = free_[k];
        free_[k] = freed;
        ASAN_POISON_MEMORY_REGION(block, (k + 1) * grain);
    }

    // Bytes of the chunks mapped so far.
    std::size_t mapped() const { return mapped_; }

private:
    struct Free {
        Free* next;
    };
    struct Chunk {
        Chunk* next;
        std::size_t size;
    };

    static std::size_t classOf(std::size_t size) { return (size - 1) / grain; }
    // A new block of bytes when the chunk needs its next step faulted in or has run out.
    void* cutSlowly(std::size_t bytes);
    // Maps the next chunk, each twice the last up to a limit; false when none can be.
    bool addChunk();

    Free* free_[limit / grain] = {};
    char* next_ = nullptr;
    char* end_ = nullptr;
    // Where the steps faulted in so far end; never past end_.
    char* populated_ = nullptr;
    Chunk* chunks_ = nullptr;
    std::size_t mapped_ = 0;
    std::size_t lastChunk_ = 0;
};

}  // namespace qel
