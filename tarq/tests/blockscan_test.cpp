#include "tarq/blockscan.h"

#include <gtest/gtest.h>

#include <string>

namespace qel::tq {
namespace {

// Marks each byte of a message: '.' outside blocks, 'b' in a block's header or data.
std::string marks(const std::string& message) {
    BlockScan scan;
    std::string out;
    for (char c : message) out += scan.outside(static_cast<unsigned char>(c)) ? '.' : 'b';
    return out;
}

TEST(BlockScan, MarksHeadersAndDataOfDefiniteBlocksOnly) {
    const struct {
        const char* message;
        const char* marks;
    } cases[] = {
        {"#14ab\ncd\n", ".bbbbbb.."},      // a line feed inside the data
        {"1,#12\n\n,2\n", "...bbbb..."},  // a block inside a reply
        {"#12ab#11c\n", ".bbbb.bbb."},     // two blocks in a row
        {"#0ab\n", "....."},               // indefinite: ends at the terminator
        {"#H1F\n", "....."},               // a hexadecimal number, not a block
        {"#2x5\n", ".b..."},               // a header broken by a non-digit
        {"#100\n", ".bb.."},               // an empty block
    };
    for (const auto& c : cases) EXPECT_EQ(marks(c.message), c.marks) << c.message;
}

TEST(BlockScan, AHugeAnnouncedLengthOnlyCountsDown) {
    BlockScan scan;
    for (char c : std::string("#9999999999")) scan.outside(static_cast<unsigned char>(c));
    for (int k = 0; k < 100000; ++k) ASSERT_FALSE(scan.outside('\n'));
    scan.reset();
    EXPECT_TRUE(scan.outside('\n'));
}

}  // namespace
}  // namespace qel::tq
