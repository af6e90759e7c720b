#pragma once

// Windows onto a VXI instrument's bus spaces. The bus is not in this process: a map is a
// reserved address range nothing may touch (every access faults), which the peeks and
// pokes look up to find the session, the space and the bus offset behind an address.

#include <cstddef>
#include <cstdint>

namespace qel::tq {

// Map spaces of tq_map: the instrument's A16 registers and its A24/A32 memory.
inline constexpr std::int32_t mapRegisters = 3, mapMemory = 4;
inline constexpr std::uint32_t pageBytes = 65536;
// Most pages one map may span: a whole 16 MB window.
inline constexpr std::uint32_t maxMapPages = 256;

struct BusPlace {
    std::int32_t id = 0;
    int space = 0;              // 16 registers, 0 memory (the link knows which)
    std::uint32_t offset = 0;   // from the start of the space
    std::uint32_t room = 0;     // bytes of the map from there on
};

// A new map of a session's space; null when the arguments do not describe one.
void* addMap(std::int32_t id, std::int32_t space, std::uint32_t page, std::uint32_t pages);
// False when the session holds no such map.
bool removeMap(std::int32_t id, const void* map, std::int32_t space, std::uint32_t page, std::uint32_t pages);
void removeMaps(std::int32_t id);
// The place of offset inside a session's map; false when the map is not the session's or
// the offset lies outside it.
bool placeInMap(std::int32_t id, const void* map, std::uint32_t offset, BusPlace& place);
// The place an address of any map stands for; false for an address in none.
bool placeOfAddress(const void* address, BusPlace& place);

}  // namespace qel::tq
