/*
 * Wraps the C heap so that running out of memory becomes a raised error instead of a null answer.
 * The ordinary functions call the raw ones, which also run the countdown for test failures, and
 * turn a null into sc_outofmemory. Small blocks take a separate route by size, so their owners
 * must pass the same size when freeing as when allocating. The reserve block is shared state: it
 * is taken once by sc_reservememory and given up on the first failure.
 */
#include "runtime/scmemory.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "runtime/errors.h"
#include "runtime/smallblockheaps.h"

#if defined(__SANITIZE_ADDRESS__)
#define QEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_ASAN 1
#endif
#endif

namespace qel {

namespace {

void* reserveBlock = nullptr;
long allocationsBeforeFailure = -1;

// A negative count fails nothing and is left alone. With 2, two allocations pass while the count
// drops to 0, the third fails, and the count ends at -1, so the failure happens once.
bool failureDue() { return allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0; }

// Reverses a value in place; p need not be aligned.
template <class T, class Swap>
T swapInPlace(void* p, Swap swap) {
    T v;
    // Copying through a local value avoids a misaligned load or store.
    std::memcpy(&v, p, sizeof v);
    v = swap(v);
    std::memcpy(p, &v, sizeof v);
    return v;
}

#if !defined(QEL_ASAN)
// Made before any code runs, so that no allocation asks whether it exists yet, and left
// standing at exit by the union's empty destructor: objects are freed from destructors
// of statics too.
union Heap {
    constexpr Heap() : shared() {}
    ~Heap() {}
    SmallBlockHeaps shared;
};
// constinit makes the build fail if the heap would need code at start-up to initialise it.
constinit Heap heap;

SmallBlockHeaps& smallBlocks() { return heap.shared; }

void checkSmallSize(void*, std::size_t) {}
#else
// A block freed with another size than it was made with would be filed under the
// wrong class outside the sanitizer builds.
void checkSmallSize(void* block, std::size_t size) {
    // Under AddressSanitizer this answers the size that was asked for, not a rounded one, so an
    // exact comparison works.
    const std::size_t made = malloc_usable_size(block);
    if (made == size) return;
    std::fprintf(stderr, "FATAL: a block of %zu bytes freed as %zu bytes\n", made, size);
    std::abort();
}
#endif

}  // namespace

void sc_reservememory() {
    // A second call while the reserve is held changes nothing; after a release, a call takes a new
    // one.
    if (reserveBlock) return;
    reserveBlock = std::malloc(64000);
    if (!reserveBlock) reserveBlock = std::malloc(32000);
    if (!reserveBlock) errNumber(910);
}

void sc_releasereserve() {
    std::free(reserveBlock);
    reserveBlock = nullptr;
}

bool sc_reserveheld() { return reserveBlock != nullptr; }

long sc_failallocationafter(long n) { return std::exchange(allocationsBeforeFailure, n); }

void sc_outofmemory() {
    // The reserve goes back before the error is raised, so that handling the error has memory to
    // work with.
    sc_releasereserve();
    errNumber(910);
}

void* sc_malloc(std::size_t size) {
    if (size == 0) return nullptr;
    void* block = sc_rawmalloc(size);
    // Size 0 was answered above, so null here means a failed allocation.
    if (!block) sc_outofmemory();
    return block;
}

void* sc_calloc(std::size_t count, std::size_t size) {
    if (count == 0 || size == 0) return nullptr;
    // calloc answers null when count times size overflows, so that case is raised as running out
    // too.
    void* block = sc_rawcalloc(count, size);
    if (!block) sc_outofmemory();
    return block;
}

void* sc_realloc(void* block, std::size_t size) {
    if (!block) return sc_malloc(size);
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    void* moved = sc_rawrealloc(block, size);
    // When this raises, the old block is untouched and still belongs to the caller.
    if (!moved) sc_outofmemory();
    return moved;
}

void* sc_recalloc(void* block, std::size_t oldSize, std::size_t newSize) {
    if (!block) return sc_calloc(newSize, 1);
    if (newSize == 0) {
        std::free(block);
        return nullptr;
    }
    if (newSize <= oldSize) {
        // Shrinking keeps the block and clears the part given up: from 100 to 40 bytes, bytes 40
        // to 99 become zero.
        std::memset(static_cast<char*>(block) + newSize, 0, oldSize - newSize);
        return block;
    }
    void* moved = sc_realloc(block, newSize);
    std::memset(static_cast<char*>(moved) + oldSize, 0, newSize - oldSize);
    return moved;
}

void* sc_free(void* block) {
    std::free(block);
    return nullptr;
}

void* sc_smallalloc(std::size_t size) {
#if !defined(QEL_ASAN)
    if (size > 0 && size <= SmallBlocks::limit) {
        // This route bypasses the raw functions, so it has to run the test countdown itself.
        void* block = failureDue() ? nullptr : smallBlocks().allocate(size);
        if (!block) sc_outofmemory();
        return block;
    }
#endif
    return sc_calloc(1, size);
}

void sc_smallblocksowner() {
#if !defined(QEL_ASAN)
    smallBlocks().owner();
#endif
}

void* sc_smallfree(void* block, std::size_t size) {
    if (!block) return nullptr;
    checkSmallSize(block, size);
#if !defined(QEL_ASAN)
    if (size <= SmallBlocks::limit) {
        smallBlocks().release(block, size);
        return nullptr;
    }
#endif
    return sc_free(block);
}

void* sc_smallrecalloc(void* block, std::size_t oldSize, std::size_t newSize) {
    if (!block) return sc_smallalloc(newSize);
    if (newSize == 0) return sc_smallfree(block, oldSize);
    checkSmallSize(block, oldSize);
#if !defined(QEL_ASAN)
    // If either size is small, the block may have to change heap or size class, so it is copied
    // rather than reallocated. Allocating before freeing leaves the old block whole if the
    // allocation raises, and bytes past the old size are zero because sc_smallalloc clears them.
    if (oldSize <= SmallBlocks::limit || newSize <= SmallBlocks::limit) {
        void* moved = sc_smallalloc(newSize);
        std::memcpy(moved, block, std::min(oldSize, newSize));
        sc_smallfree(block, oldSize);
        return moved;
    }
#endif
    // Reallocated even to shrink, so that the block is exactly the size freed later.
    void* moved = sc_realloc(block, newSize);
    if (newSize > oldSize) std::memset(static_cast<char*>(moved) + oldSize, 0, newSize - oldSize);
    return moved;
}

// A request for 0 bytes is answered before the countdown is asked, so it does not use up a test
// failure.
void* sc_rawmalloc(std::size_t size) { return size == 0 || failureDue() ? nullptr : std::malloc(size); }

void* sc_rawcalloc(std::size_t count, std::size_t size) {
    return count == 0 || size == 0 || failureDue() ? nullptr : std::calloc(count, size);
}

void* sc_rawrealloc(void* block, std::size_t size) {
    if (!block) return sc_rawmalloc(size);
    if (size == 0) {
        // Null here means the block was freed; null from the last line means failure, and the
        // caller still owns the block.
        std::free(block);
        return nullptr;
    }
    return failureDue() ? nullptr : std::realloc(block, size);
}

void* sc_memmove(void* dst, const void* src, std::ptrdiff_t n) {
    // The count is signed, so a zero or negative one moves nothing.
    if (n > 0 && dst != src) std::memmove(dst, src, static_cast<std::size_t>(n));
    return dst;
}

void* sc_memcpy(void* dst, const void* src, std::size_t n) { return std::memcpy(dst, src, n); }

void* sc_memset(void* dst, int c, std::size_t n) { return std::memset(dst, c, n); }

std::uint16_t sc_swap16(void* p) {
    return swapInPlace<std::uint16_t>(p, [](std::uint16_t v) { return __builtin_bswap16(v); });
}

std::uint32_t sc_swap32(void* p) {
    return swapInPlace<std::uint32_t>(p, [](std::uint32_t v) { return __builtin_bswap32(v); });
}

std::uint64_t sc_swap64(void* p) {
    return swapInPlace<std::uint64_t>(p, [](std::uint64_t v) { return __builtin_bswap64(v); });
}

void sc_swap4(void* p) { sc_swap32(p); }

std::size_t sc_fread(void* buffer, std::size_t size, std::size_t count, std::FILE* stream) {
    return std::fread(buffer, size, count, stream);
}

std::size_t sc_fwrite(const void* buffer, std::size_t size, std::size_t count, std::FILE* stream) {
    return std::fwrite(buffer, size, count, stream);
}

int sc_fgetslen(char* buffer, int size, std::FILE* stream) {
    if (size <= 0) return 0;
    if (!std::fgets(buffer, size, stream)) {
        // End of file and a read error both leave an empty text, so the caller can use the buffer
        // without checking first.
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<int>(std::strlen(buffer));
}

long sc_heapsize() { return 0; }

long sc_heapsizeexact() { return 0; }

}  // namespace qel

void* qelMalloc(std::size_t size) { return qel::sc_malloc(size); }

void* qelRealloc(void* block, std::size_t size) { return qel::sc_realloc(block, size); }

void qelFree(void* block) { qel::sc_free(block); }
