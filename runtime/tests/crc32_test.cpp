/*
 * Checks the running CRC-32 updates for text, bytes, integers and doubles against known values,
 * bytewise folding and zlib. The caller starts from all ones and inverts the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <zlib.h>

#include "runtime/crc32.h"

namespace qel {
namespace {

TEST(Crc32, KnownTextGivesThePublishedCheckValueAfterTheCallersInversions) {
    EXPECT_EQ(~crc32UpdateStr(0xFFFFFFFFu, "123456789"), 0xCBF43926u);
}

TEST(Crc32, EmptyAndNilTextsLeaveTheCrcAlone) {
    EXPECT_EQ(crc32UpdateStr(0x12345678u, ""), 0x12345678u);
    EXPECT_EQ(crc32UpdateStr(0x12345678u, nullptr), 0x12345678u);
}

TEST(Crc32, ValuesFoldLeastSignificantByteFirst) {
    std::uint32_t bytewise = 0xFFFFFFFFu;
    for (std::uint8_t b : {1, 2, 3, 4}) bytewise = crc32UpdateByte(bytewise, b);
    EXPECT_EQ(crc32UpdateLong(0xFFFFFFFFu, 0x04030201), bytewise);

    // -2.5 is 0xC004000000000000 in IEEE 754.
    std::uint32_t expected = 0xFFFFFFFFu;
    for (std::uint8_t b : {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0}) expected = crc32UpdateByte(expected, b);
    const double value = -2.5;
    EXPECT_EQ(crc32UpdateDouble(0xFFFFFFFFu, value), expected);
}

TEST(Crc32, AgreesWithZlibOverArbitraryBytesInPieces) {
    std::string data;
    // The values run from 1 to 255 and are never 0, since a zero byte would end the C string
    // early. For i = 7, 259 % 255 + 1 gives 5.
    for (int i = 1; i < 300; ++i) data += static_cast<char>((i * 37) % 255 + 1);
    std::uint32_t crc = 0xFFFFFFFFu;
    crc = crc32UpdateStr(crc, data.substr(0, 100).c_str());
    crc = crc32UpdateStr(crc, data.substr(100).c_str());
    const auto z = ::crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    // zlib inverts at both ends itself, so only our result needs the final inversion.
    EXPECT_EQ(~crc, z);
}

}  // namespace
}  // namespace qel
