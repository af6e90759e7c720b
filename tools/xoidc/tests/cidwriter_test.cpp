/*
 * Compiles short drivers in memory and checks the CID bytes that come out. compiled() returns the
 * bytes, and the tests read them at offsets from three bases: the preamble, the header behind it
 * and the size table behind that. The table has one 16-bit entry per record, and the records
 * follow in the same order, each opening with a 16-bit id that its table entry does not count.
 * Offsets stored inside a record count from the byte after that id, so a test has to step over the
 * id before using them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "instio/cidformat.h"
#include "tools/xoidc/tests/compiling.h"

namespace qel::xoidc {
namespace {

constexpr std::size_t kHeader = cid::kPreambleSize;
constexpr std::size_t kTable = cid::kPreambleSize + cid::kHeaderSize;

// A failed compile is noted with EXPECT because ASSERT cannot be used in a function that returns a
// value; the caller then goes on with whatever bytes the outcome holds.
std::vector<std::uint8_t> compiled(const std::string& source, CompileOptions options = {}) {
    const Outcome o = compileText(source, options);
    EXPECT_TRUE(o.ok) << o.err;
    return o.compiled.cid;
}

// Copied with memcpy because a double in the file need not be aligned. Eight bytes must be present
// from at onwards, and they are taken in the host's byte order.
double f64At(const std::vector<std::uint8_t>& b, std::size_t at) {
    double d;
    std::memcpy(&d, &b.at(at), sizeof d);
    return d;
}

TEST(XoidcCidFile, ARevisionAloneIsPreambleAndHeader) {
    const auto b = compiled("REVISION 2.0;");
    ASSERT_EQ(b.size(), 128u);
    // A string built from a pointer ends at the first NUL, so equality here also shows that the
    // text is terminated in the file.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "Xo Krm CID");
    EXPECT_EQ(b[cid::kPreambleFormat], 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[cid::kPreambleVersion])), "A.03.00");
    for (std::size_t at = 0; at < 24; ++at) EXPECT_EQ(b[kHeader + at], 0) << at;
    EXPECT_EQ(f64At(b, kHeader + cid::header::kRevision), 2.0);
    // With no EOL statement the line end is 13 10, closed by a zero byte.
    EXPECT_EQ(b[kHeader + cid::header::kEndOfLine], 13);
    EXPECT_EQ(b[kHeader + cid::header::kEndOfLine + 1], 10);
    EXPECT_EQ(b[kHeader + cid::header::kEndOfLine + 2], 0);
}

TEST(XoidcCidFile, EndOfLineAndEoiSettings) {
    // The line end is up to two bytes with zeros behind them, and EOI sets the flag byte to 1. A
    // value too large for a byte keeps its low byte, 266 - 256 = 10, while 1e300 and -1e300 come
    // out as 255 and 0.
    struct Case {
        std::string statement;
        std::vector<std::uint8_t> eol;
        std::uint8_t flags;
    } cases[] = {
        {"EOL 10;", {10, 0, 0}, 0},
        {"EOL;", {0, 0, 0}, 0},
        {"EOL 13 10 EOI;", {13, 10, 0}, 1},
        {"EOL 266 EOI;", {10, 0, 0}, 1},
        {"EOL 1e300 -1e300;", {255, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        const auto b = compiled("REVISION 3.1;\n" + c.statement);
        ASSERT_EQ(b.size(), 128u);
        EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + kHeader + cid::header::kEndOfLine,
                                            b.begin() + kHeader + cid::header::kEndOfLine + 3),
                  c.eol)
            << c.statement;
        EXPECT_EQ(b[kHeader + cid::header::kFlags], c.flags) << c.statement;
    }
}

TEST(XoidcCidFile, AnIntegerComponentIsOneRecord) {
    const auto b = compiled("REVISION 2.0;\nCOMPONENT LEVEL; TYPE INTEGER; INITIAL -3; END COMPONENT;");
    // One record means one table entry of 2 bytes, then the record's own 2-byte id; the body
    // starts after both.
    const std::size_t body = kTable + 2 + 2;
    ASSERT_EQ(b.size(), body + 136 + 6);
    // 136 bytes of fixed fields, then "LEVEL" with its NUL, 6 bytes. The id is left out of this
    // size, and the same 142 is expected in the header's byte count below.
    EXPECT_EQ(u16At(b, kTable), 136 + 6);
    EXPECT_EQ(u16At(b, kTable + 2), 1);
    EXPECT_EQ(u16At(b, body), 0xF07A);
    EXPECT_EQ(b[body + cid::component::kType], cid::kInteger);
    EXPECT_EQ(u16At(b, body + cid::component::kName), 136);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[body + 136])), "LEVEL");
    EXPECT_EQ(static_cast<std::int16_t>(u16At(b, body + cid::component::kInitial)), -3);
    EXPECT_EQ(f64At(b, body + cid::component::kIntegerRange + cid::range::kLow + cid::kOperandValue), -32768.0);
    EXPECT_EQ(u16At(b, kHeader + cid::header::kComponents), 1);
    EXPECT_EQ(u16At(b, kHeader + cid::header::kPositiveCount), 1);
    EXPECT_EQ(u16At(b, kHeader + cid::header::kPositiveBytes), 142);
    EXPECT_EQ(u16At(b, kHeader + cid::header::kFirstComponent), 1);
    EXPECT_EQ(u16At(b, kHeader + cid::header::kFirstSaved), 1);
}

TEST(XoidcCidFile, AStringCarriesItsValueAreaAndInitialText) {
    const auto b = compiled("REVISION 2.0;\nCOMPONENT S; TYPE STRING 10; INITIAL ab; END COMPONENT;");
    const std::size_t body = kTable + 4;
    // The value area starts at 54 + 2 = 56 and takes 10 characters plus a NUL, so the initial text
    // starts at 56 + 11 = 67. "AB" with its NUL adds 3, which makes 70.
    ASSERT_EQ(u16At(b, kTable), 54 + 2 + 11 + 3);
    EXPECT_EQ(u16At(b, body + cid::component::kMaxLength), 10);
    EXPECT_EQ(u16At(b, body + cid::component::kInitial), 56);
    EXPECT_EQ(u16At(b, body + cid::component::kInitialText), 67);
    for (std::size_t at = 56; at < 67; ++at) EXPECT_EQ(b[body + at], 0);
    // The unquoted ab in the source is stored in upper case.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[body + 67])), "AB");
}

TEST(XoidcCidFile, LargeArrayAreasCountInBlocks) {
    struct Case {
        std::string type;
        std::uint32_t blockSize;
        std::uint16_t entry;
    } cases[] = {
        {"IARRAY 35000", 2, 35000},
        {"IARRAY 2 16000", 0, 64000},
        {"RARRAY 100 100", 2, 40000},
    };
    // A table entry has 16 bits, so an area above 65535 bytes is counted in blocks: 35000 integers
    // of 2 bytes are 70000 bytes, or 35000 blocks of 2. The 2 by 16000 array needs 64000 bytes,
    // which fits, so its block size stays 0 and the entry is in bytes.
    for (const Case& c : cases) {
        const auto b = compiled("REVISION 2.0;\nCOMPONENT W; TYPE " + c.type + "; END COMPONENT;");
        EXPECT_EQ(b[kHeader + cid::header::kBlockSize] | (b[kHeader + cid::header::kBlockSize + 1] << 8), c.blockSize)
            << c.type;
        EXPECT_EQ(u16At(b, kHeader + cid::header::kArrayAreas), 1) << c.type;
        EXPECT_EQ(u16At(b, kTable + 2), c.entry) << c.type;
        // Skips two table entries (4 bytes), the component's id (2) and its body. Only the id of
        // the array area is there, as the file ends right behind it: the entry gives a size to
        // reserve, not bytes that are stored.
        const std::size_t area = kTable + 4 + 2 + u16At(b, kTable);
        EXPECT_EQ(u16At(b, area), 2) << c.type;
        EXPECT_EQ(area + 2, b.size()) << c.type;
    }
}

TEST(XoidcCidFile, PanelListsTakeNegativeIdsAndComeAfterTheOthers) {
    const auto b = compiled(
        "REVISION 2.0;\nCOMPONENT B; TYPE INTEGER; SET ACTIONS; TRIGGER; END ACTIONS; END COMPONENT;\n"
        "PANEL P; BUTTON B; HIT ACTIONS; CLEAR; END ACTIONS; END BUTTON; END PANEL;");
    EXPECT_EQ(u16At(b, kHeader + cid::header::kActionLists), 1);
    EXPECT_EQ(u16At(b, kHeader + cid::header::kPanelLists), 1);
    EXPECT_EQ(u16At(b, kHeader + cid::header::kControls), 2);
    // The two controls and the panel's action list together.
    EXPECT_EQ(u16At(b, kHeader + cid::header::kNegativeCount), 3);
    // Records: component 1, list 2, panel list -3 ... the ids in file order.
    std::vector<std::int16_t> ids;
    // Five table entries come before the first record. Each step adds 2 for the id and the size
    // from the matching entry, so a wrong size would throw off the later ids and the end position
    // checked last.
    std::size_t at = kTable + 2 * 5;
    for (int i = 0; i < 5; ++i) {
        ids.push_back(static_cast<std::int16_t>(u16At(b, at)));
        at += 2 + u16At(b, kTable + 2 * static_cast<std::size_t>(i));
    }
    EXPECT_EQ(ids, (std::vector<std::int16_t>{1, 2, -3, -1, -2}));
    EXPECT_EQ(at, b.size());
}

TEST(XoidcCidFile, ListNamesOnlyWithTheOption) {
    const std::string source = "REVISION 2.0;\nACTIONS RESET CLEAR; END ACTIONS;";
    const auto plain = compiled(source);
    EXPECT_EQ(u16At(plain, kTable + 4), 0);
    CompileOptions named;
    named.write.listNames = true;
    const auto b = compiled(source, named);
    const std::size_t body = kTable + 4;
    // A list's body has 4 bytes ahead of its code. The name goes behind the code, so its offset is
    // codeLength + 4, and the record grows by 6 for "RESET" and its NUL.
    const std::size_t codeLength = u16At(plain, kTable) - 4;
    EXPECT_EQ(u16At(b, body + 2), codeLength + 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[body + 4 + codeLength])), "RESET");
    EXPECT_EQ(u16At(b, kTable), u16At(plain, kTable) + 6);
}

TEST(XoidcCidFile, DebugMarkersPrecedeTheTableAndEachRecord) {
    CompileOptions marked;
    marked.write.debugMarkers = true;
    const auto b = compiled("REVISION 2.0;\nACTIONS A CLEAR; END ACTIONS;", marked);
    // The markers shift what follows: "**" at 128, the single table entry at 130, "**" at 132, and
    // the record's id at 134.
    EXPECT_EQ(b[128], '*');
    EXPECT_EQ(b[129], '*');
    EXPECT_EQ(b[132], '*');
    EXPECT_EQ(b[133], '*');
    EXPECT_EQ(u16At(b, 134), 1);
}

TEST(XoidcCidFile, ForwardReferencesKeepTheIdOfTheirFirstMention) {
    const auto b = compiled(
        "REVISION 2.0;\nACTIONS A X = 1; END ACTIONS;\nCOMPONENT Y; TYPE INTEGER; END COMPONENT;\n"
        "COMPONENT X; TYPE INTEGER; END COMPONENT;");
    // A is 1, X 2 at its mention in A, Y 3; the components come in declaration order.
    const std::size_t first = kTable + 6;
    EXPECT_EQ(u16At(b, first), 3);
    EXPECT_EQ(u16At(b, first + 2 + cid::component::kNext), 2);
    EXPECT_EQ(u16At(b, kHeader + cid::header::kFirstComponent), 3);
}

}  // namespace
}  // namespace qel::xoidc
