#include "kinds/curveroom.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "runtime/scmemory.h"

namespace qel {

namespace {

constexpr std::size_t hugePage = 2u << 20;

// A room smaller than a huge page could not use one.
bool mapped(std::size_t n) { return n * sizeof(double) >= hugePage; }

// Whole 4 KB pages, as the mapping is made and given back.
std::size_t mappedBytes(std::size_t n) {
    constexpr std::size_t page = 4096;
    return (n * sizeof(double) + page - 1) / page * page;
}

// Zeroed bytes starting on a huge page, advised onto huge pages; null when none can be
// mapped.
void* mapAligned(std::size_t bytes) {
    const std::size_t asked = bytes + hugePage;
    void* raw = ::mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto* start = static_cast<char*>(raw);
    auto* aligned = start + (hugePage - reinterpret_cast<std::uintptr_t>(start) % hugePage) % hugePage;
    auto* end = aligned + bytes;
    if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
    if (end < start + asked) ::munmap(end, static_cast<std::size_t>(start + asked - end));
    // Advice only: without it the room is the same, on small pages.
    ::madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

}  // namespace

double* curveRoomGrown(double* old, std::size_t oldN, std::size_t n) {
    if (!mapped(n)) return static_cast<double*>(sc_recalloc(old, oldN * sizeof(double), n * sizeof(double)));
    auto* room = static_cast<double*>(mapAligned(mappedBytes(n)));
    if (!room) sc_outofmemory();
    if (oldN > 0) std::memcpy(room, old, oldN * sizeof(double));
    curveRoomFree(old, oldN);
    return room;
}

void curveRoomFree(double* room, std::size_t n) {
    if (!room) return;
    if (mapped(n))
        ::munmap(room, mappedBytes(n));
    else
        sc_free(room);
}

}  // namespace qel
