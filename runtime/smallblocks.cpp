#include "runtime/smallblocks.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qel {

namespace {

// A program that makes few objects maps little; a large read soon reaches chunks of
// huge pages.
constexpr std::size_t firstChunk = 256u << 10;
constexpr std::size_t largestChunk = 16u << 20;
constexpr std::size_t hugePage = 2u << 20;

// Faults in the huge page at block, which the chunk's bump pointer has reached: one
// call instead of a fault per 4 KB page, and only as far as blocks are cut.
void populate(char* block) {
    // Advice only: a kernel without it still gives zeroed pages, one fault at a time.
    ::madvise(block, hugePage, MADV_POPULATE_WRITE);
}

// Maps size bytes, aligned to a huge page when size is a multiple of one, so that the
// kernel hands out huge pages where it can. Null when nothing can be mapped.
void* mapChunk(std::size_t size) {
    const bool huge = size % hugePage == 0;
    const std::size_t asked = huge ? size + hugePage : size;
    void* raw = ::mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    if (!huge) return raw;
    auto* start = static_cast<char*>(raw);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    auto* aligned = start + ((hugePage - address % hugePage) % hugePage);
    if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
    if (aligned + size < start + asked)
        ::munmap(aligned + size, static_cast<std::size_t>(start + asked - (aligned + size)));
    ::madvise(aligned, size, MADV_HUGEPAGE);
    populate(aligned);
    return aligned;
}

}  // namespace

SmallBlocks::~SmallBlocks() {
    while (Chunk* chunk = chunks_) {
        ASAN_UNPOISON_MEMORY_REGION(chunk, chunk->size);
        chunks_ = chunk->next;
        ::munmap(chunk, chunk->size);
    }
}

void* SmallBlocks::cutSlowly(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - next_) < bytes && !addChunk()) return nullptr;
    if (next_ + bytes > populated_) {
        populate(populated_);
        populated_ += hugePage;
    }
    void* block = next_;
    next_ += bytes;
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    return block;
}

bool SmallBlocks::addChunk() {
    // The rest of the current chunk goes to the free lists rather than being lost.
    while (static_cast<std::size_t>(end_ - next_) >= grain) {
        const std::size_t piece = std::min(static_cast<std::size_t>(end_ - next_), limit);
        ASAN_UNPOISON_MEMORY_REGION(next_, piece);
        release(next_, piece);
        next_ += piece;
    }
    const std::size_t size = std::min(std::max(firstChunk, 2 * lastChunk_), largestChunk);
    void* memory = mapChunk(size);
    if (!memory) return false;
    lastChunk_ = size;
    auto* chunk = static_cast<Chunk*>(memory);
    chunk->next = chunks_;
    chunk->size = size;
    chunks_ = chunk;
    mapped_ += size;
    next_ = static_cast<char*>(memory) + grain * ((sizeof(Chunk) + grain - 1) / grain);
    end_ = static_cast<char*>(memory) + size;
    // A chunk of huge pages has its first one in; a smaller one faults page by page.
    populated_ = size % hugePage == 0 ? static_cast<char*>(memory) + hugePage : end_;
    ASAN_POISON_MEMORY_REGION(next_, static_cast<std::size_t>(end_ - next_));
    return true;
}

}  // namespace qel
