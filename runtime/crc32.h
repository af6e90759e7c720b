#pragma once

// Running CRC-32 (reflected polynomial 0xEDB88320) in its update form: nothing is
// inverted on entry or exit, so the caller picks the start value and any final
// inversion. Property checksums start from 0xFFFFFFFF.

#include <cstdint>

namespace qel {

void crc32InitTable();
// Bytes up to the terminator; nil folds nothing.
std::uint32_t crc32UpdateStr(std::uint32_t crc, const char* text);
// Multi-byte values are folded least significant byte first.
std::uint32_t crc32UpdateLong(std::uint32_t crc, std::int32_t value);
std::uint32_t crc32UpdateDouble(std::uint32_t crc, double value);
std::uint32_t crc32UpdateByte(std::uint32_t crc, std::uint8_t byte);

}  // namespace qel
