#include "tarq/blockscan.h"

#include <gtest/gtest.h>

#include <string>

namespace qel::tq {
namespace {

// Where the first message of text ends (its length, or npos), fed in pieces of size piece.
std::size_t messageEnd(const std::string& text, std::size_t piece, bool toEnd) {
    BlockScan scan;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        const std::size_t size = std::min(piece, text.size() - at);
        bool ended = false;
        const std::size_t taken = scan.take(text.data() + at, size, '\n', toEnd, ended);
        if (ended) return at + taken;
        if (taken != size) return std::string::npos - 1;  // bytes refused without an end
    }
    return std::string::npos;
}

TEST(BlockScan, AMessageEndsAtTheFirstTerminatorOutsideEveryBlock) {
    const auto none = std::string::npos;
    const struct {
        const char* text;
        std::size_t streamEnd, endLinkEnd;  // without END, and where the link carries END
    } cases[] = {
        {"#14ab\ncd\nx", 9, 9},        // a line feed inside the data
        {"1,#12\n\n,2\nx", 10, 10},    // a block inside a reply
        {"#12ab#11c\nx", 10, 10},      // two blocks in a row
        {"#0ab\ncd\n", 5, none},       // indefinite: to the terminator, or to END
        {"#H1F\nx", 5, 5},             // a hexadecimal number, not a block
        {"#2x5\nx", 5, 5},             // a header broken by a non-digit
        {"#100\nx", 5, 5},             // an empty block
        {"#15\r\n\r\n\n\nx", 9, 9},    // carriage returns and line feeds as data
        {"ab", none, none},            // not ended yet
    };
    for (const auto& c : cases)
        for (std::size_t piece : {1u, 3u, 64u}) {
            EXPECT_EQ(messageEnd(c.text, piece, false), c.streamEnd) << c.text << " in pieces of " << piece;
            EXPECT_EQ(messageEnd(c.text, piece, true), c.endLinkEnd) << c.text << " in pieces of " << piece;
        }
}

TEST(BlockScan, TellsHowMuchOfADefiniteBlockIsStillToCome) {
    BlockScan scan;
    bool ended = false;
    EXPECT_EQ(scan.take("#3100ab", 7, '\n', true, ended), 7u);
    EXPECT_EQ(scan.dataLeft(), 98u);
    scan.reset();
    EXPECT_EQ(scan.dataLeft(), 0u);
    scan.take("#0", 2, '\n', true, ended);
    EXPECT_TRUE(scan.indefinite());
}

TEST(BlockScan, AHugeAnnouncedLengthOnlyCountsDown) {
    BlockScan scan;
    bool ended = false;
    scan.take("#9999999999", 11, '\n', false, ended);
    EXPECT_EQ(scan.dataLeft(), 999999999u);
    const std::string lines(100000, '\n');
    EXPECT_EQ(scan.take(lines.data(), lines.size(), '\n', false, ended), lines.size());
    EXPECT_FALSE(ended);
    scan.reset();
    EXPECT_EQ(scan.take(lines.data(), lines.size(), '\n', false, ended), 1u);
    EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace qel::tq
