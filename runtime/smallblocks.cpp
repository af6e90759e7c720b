#include "runtime/smallblocks.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>

namespace qel {

namespace {

// A program that makes few objects maps little; a large read soon reaches chunks that
// are faulted in a step at a time.
constexpr std::size_t firstChunk = 256u << 10;
constexpr std::size_t largestChunk = 16u << 20;
constexpr std::size_t populateStep = 2u << 20;

// Faults in the step at block, which the chunk's bump pointer has reached: one call
// instead of a fault per 4 KB page, and only as far as blocks are cut. Small pages, not
// huge ones: a huge page is cut from the large free blocks a virtual machine hands back to
// its host, and the first touch of each of its pages is paid again there: on huge pages a
// large read a few seconds after the last one took about 1.4 times as long.
void populate(char* block) {
    // Advice only: a kernel without it still gives zeroed pages, one fault at a time.
    ::madvise(block, populateStep, MADV_POPULATE_WRITE);
}

// Maps size bytes, the first step of a chunk of whole steps faulted in. Null when
// nothing can be mapped.
void* mapChunk(std::size_t size) {
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    if (size % populateStep == 0) populate(static_cast<char*>(memory));
    return memory;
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
        populated_ += populateStep;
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
    // A chunk of whole steps has its first one in; a smaller one faults page by page.
    populated_ = size % populateStep == 0 ? static_cast<char*>(memory) + populateStep : end_;
    ASAN_POISON_MEMORY_REGION(next_, static_cast<std::size_t>(end_ - next_));
    return true;
}

}  // namespace qel
