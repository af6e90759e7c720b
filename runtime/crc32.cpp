/*
 * Folds strings, integers, doubles and single bytes into a running CRC-32 one byte at a time,
 * through a 256-entry table built on first use; each result can be passed in as the start value of
 * the next call.
 */
#include "runtime/crc32.h"

#include <cstring>

namespace qel {

namespace {

std::uint32_t table[256];
bool tableBuilt = false;

std::uint32_t fold(std::uint32_t crc, std::uint8_t b) { return (crc >> 8) ^ table[(crc ^ b) & 0xFF]; }

std::uint32_t foldLittleEndian(std::uint32_t crc, std::uint64_t bits, int bytes) {
    crc32InitTable();
    // Shifting the value instead of reading its memory gives the same byte order on every machine:
    // 1 in four bytes folds as 01 00 00 00.
    for (int i = 0; i < bytes; ++i) crc = fold(crc, static_cast<std::uint8_t>(bits >> (8 * i)));
    return crc;
}

}  // namespace

void crc32InitTable() {
    if (tableBuilt) return;
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        // Entry 128 shifts down to 1 in seven steps, and the eighth leaves 0xEDB88320.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    tableBuilt = true;
}

std::uint32_t crc32UpdateStr(std::uint32_t crc, const char* text) {
    crc32InitTable();
    if (!text) return crc;
    for (; *text; ++text) crc = fold(crc, static_cast<std::uint8_t>(*text));
    return crc;
}

std::uint32_t crc32UpdateLong(std::uint32_t crc, std::int32_t value) {
    return foldLittleEndian(crc, static_cast<std::uint32_t>(value), 4);
}

std::uint32_t crc32UpdateDouble(std::uint32_t crc, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return foldLittleEndian(crc, bits, 8);
}

std::uint32_t crc32UpdateByte(std::uint32_t crc, std::uint8_t byte) {
    crc32InitTable();
    return fold(crc, byte);
}

}  // namespace qel
