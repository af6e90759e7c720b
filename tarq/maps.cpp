/*
 * Keeps a table, shared by all sessions and guarded by one mutex, of reserved address ranges that
 * stand for places on a bus. addMap() reserves a range and records it under its start address; the
 * lookups turn a map and offset, or a bare address, into a bus place through placeIn(). Ranges are
 * released singly or for a whole session.
 */
#include "tarq/maps.h"

#include <sys/mman.h>

#include <iterator>
#include <map>
#include <mutex>

namespace qel::tq {
namespace {

constexpr std::size_t registerBytes = 64;

struct Map {
    std::int32_t id;
    std::int32_t space;
    std::uint32_t page, pages;
    std::size_t bytes;
};

std::mutex lock;
std::map<std::uintptr_t, Map>& maps() {
    static std::map<std::uintptr_t, Map> all;
    return all;
}

bool placeIn(const Map& m, std::uint64_t offset, BusPlace& place) {
    if (offset >= m.bytes) return false;
    place.id = m.id;
    place.space = m.space == mapRegisters ? 16 : 0;
    // A memory map starts at its page: page 2 and offset 16 give 2 * 65536 + 16 = 131088. addMap()
    // bounds page + pages, so the result fits 32 bits.
    place.offset = static_cast<std::uint32_t>(m.space == mapRegisters ? offset : std::uint64_t{m.page} * pageBytes + offset);
    place.room = static_cast<std::uint32_t>(m.bytes - offset);
    return true;
}

}  // namespace

void* addMap(std::int32_t id, std::int32_t space, std::uint32_t page, std::uint32_t pages) {
    std::size_t bytes = 0;
    // pages is tested before it is subtracted, so maxMapPages - pages cannot wrap; with 256 pages
    // only page 0 passes.
    if (space == mapRegisters)
        bytes = registerBytes;
    else if (space == mapMemory && pages > 0 && pages <= maxMapPages && page <= maxMapPages - pages)
        bytes = std::size_t{pages} * pageBytes;
    else
        return nullptr;
    void* at = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED) return nullptr;
    const std::lock_guard<std::mutex> hold(lock);
    maps()[reinterpret_cast<std::uintptr_t>(at)] = {id, space, page, pages, bytes};
    return at;
}

bool removeMap(std::int32_t id, const void* map, std::int32_t space, std::uint32_t page, std::uint32_t pages) {
    std::size_t bytes = 0;
    {
        const std::lock_guard<std::mutex> hold(lock);
        const auto at = maps().find(reinterpret_cast<std::uintptr_t>(map));
        if (at == maps().end()) return false;
        const Map& m = at->second;
        if (m.id != id || m.space != space || (space == mapMemory && (m.page != page || m.pages != pages))) return false;
        // The size is copied because the erase ends the life of m. The entry goes before munmap: a
        // freed address may be handed to a new map at once, and a later erase would then drop that
        // map's entry.
        bytes = m.bytes;
        maps().erase(at);
    }
    ::munmap(const_cast<void*>(map), bytes);
    return true;
}

void removeMaps(std::int32_t id) {
    const std::lock_guard<std::mutex> hold(lock);
    for (auto at = maps().begin(); at != maps().end();) {
        if (at->second.id != id) {
            ++at;
            continue;
        }
        ::munmap(reinterpret_cast<void*>(at->first), at->second.bytes);
        at = maps().erase(at);
    }
}

bool placeInMap(std::int32_t id, const void* map, std::uint32_t offset, BusPlace& place) {
    const std::lock_guard<std::mutex> hold(lock);
    const auto at = maps().find(reinterpret_cast<std::uintptr_t>(map));
    return at != maps().end() && at->second.id == id && placeIn(at->second, offset, place);
}

bool placeOfAddress(const void* address, BusPlace& place) {
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    const std::lock_guard<std::mutex> hold(lock);
    // upper_bound finds the first map starting after the address, so the one before it is the only
    // candidate; placeIn() refuses an address past its end.
    auto at = maps().upper_bound(a);
    if (at == maps().begin()) return false;
    at = std::prev(at);
    return placeIn(at->second, a - at->first, place);
}

}  // namespace qel::tq
