/*
 * Checks how image specifiers are turned into bytes. An image starts with a 16-bit size of its
 * records and a one-byte item count, so the first record is at offset 3 and the next one follows
 * after the size the first gives for itself. fieldsAt() decodes one record and expectFields()
 * compares it field by field, so that a failure names the field. Text that is not a specifier must
 * yield no image at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/xoidc/image.h"

namespace qel::xoidc {
namespace {

// An item record as its fields: size, width, kind, radix, sign, fill, exponent, count,
// digits before and after.
struct Fields {
    int size, width;
    char kind, radix, sign, fill, exponent;
    int count, before, after;
};

Fields fieldsAt(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Low byte first. at() throws if a record is shorter than its fields, so the test fails
    // instead of reading past the end.
    auto u16 = [&](std::size_t p) { return b.at(at + p) | (b.at(at + p + 1) << 8); };
    // The width is converted to a signed value because -1 marks an item without a fixed width;
    // left unsigned it would read as 65535. The other 16-bit fields stay unsigned.
    return {u16(0),
            static_cast<std::int16_t>(u16(2)),
            static_cast<char>(b.at(at + 4)),
            static_cast<char>(b.at(at + 5)),
            static_cast<char>(b.at(at + 6)),
            static_cast<char>(b.at(at + 7)),
            static_cast<char>(b.at(at + 8)),
            u16(10),
            b.at(at + 12),
            b.at(at + 13)};
}

void expectFields(const Fields& got, const Fields& want, const std::string& text) {
    EXPECT_EQ(got.size, want.size) << text;
    EXPECT_EQ(got.width, want.width) << text;
    EXPECT_EQ(got.kind, want.kind) << text;
    EXPECT_EQ(got.radix, want.radix) << text;
    EXPECT_EQ(got.sign, want.sign) << text;
    EXPECT_EQ(got.fill, want.fill) << text;
    EXPECT_EQ(got.exponent, want.exponent) << text;
    EXPECT_EQ(got.count, want.count) << text;
    EXPECT_EQ(got.before, want.before) << text;
    EXPECT_EQ(got.after, want.after) << text;
}

// The width is the number of characters printed: D.DDESZZ takes 1 + 1 + 2 for the number and 4 for
// the exponent, 8 in all. A bare E also takes 4, so SZZZ.DDE gives 7 + 4 = 11. DIGITS adds one to
// the digit count, which stops at 16, so 20 DIGITS gives 17. Repeat counts add up with single
// letters: 3DD is 4 digits.
TEST(XoidcImage, CompilesOneItemSpecifiers) {
    struct Case {
        std::string text;
        Fields want;
    } cases[] = {
        {"3 DIGITS", {16, 4, 'D', '.', 0, 0, 0, 0, 3, 0}},
        {"20 DIGITS", {16, 17, 'D', '.', 0, 0, 0, 0, 16, 0}},
        {"D.DDESZZ", {16, 8, 'N', '.', 0, 'D', 'G', 0, 1, 2}},
        {"SZZZ.DDE", {16, 11, 'N', '.', 'S', 'Z', 'E', 0, 3, 2}},
        {"M3*RDESZ", {16, 9, 'N', ',', 'M', '*', 'F', 0, 3, 1}},
        {"D D D . 2D ESZZZ", {16, 11, 'N', '.', 0, 'D', 'H', 0, 3, 2}},
        {"3DD", {16, 4, 'N', 0, 0, 'D', 0, 0, 4, 0}},
        {"K", {16, -1, 'K', '.', 0, 0, 0, 0, 0, 0}},
        {"-K", {16, -1, 'k', '.', 0, 0, 0, 0, 0, 0}},
        {"H", {16, -1, 'H', ',', 0, 0, 0, 0, 0, 0}},
        {"#", {16, -1, '#', 0, 0, 0, 0, 0, 0, 0}},
        {"4A", {16, 4, 'A', 0, 0, 0, 0, 4, 0, 0}},
        {"XXX", {16, 3, 'X', 0, 0, 0, 0, 3, 0, 0}},
        {"8b", {16, 8, 2, 0, 0, 0, 0, 8, 0, 0}},
        {"\"ABC\"", {18, 3, 'S', 0, 0, 0, 0, 3, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto image = compileImage(c.text);
        ASSERT_TRUE(image.has_value()) << c.text;
        ASSERT_EQ(image->bytes.size(), 3u + static_cast<std::size_t>(c.want.size)) << c.text;
        EXPECT_EQ(image->bytes[0] | (image->bytes[1] << 8), c.want.size) << c.text;
        EXPECT_EQ(image->bytes[2], 1) << c.text;
        expectFields(fieldsAt(image->bytes, 3), c.want, c.text);
        EXPECT_EQ(image->width, c.want.width) << c.text;
    }
}

// The comma inside the quotes does not split the item, so there are two items and not three. The
// text starts 14 bytes into its record, which is 14 + 3 + 1 = 18 bytes long with the NUL, and K's
// record follows. One item without a fixed width makes the total -1, whatever the others add up
// to.
TEST(XoidcImage, LiteralTextFollowsItsRecord) {
    const auto image = compileImage("\"A,B\",K");
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->bytes[2], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image->bytes[3 + 14])), "A,B");
    EXPECT_EQ(image->bytes[3 + 18 + 4], 'K');
    EXPECT_EQ(image->width, -1);
}

TEST(XoidcImage, TotalWidthAddsTheItems) {
    const auto image = compileImage("3X,2D");
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->bytes[2], 2);
    EXPECT_EQ(image->width, 5);
    // 19 is the 3 leading bytes plus the 16 of the first record.
    expectFields(fieldsAt(image->bytes, 19), {16, 2, 'N', 0, 0, 'D', 0, 0, 2, 0}, "2D");
}

TEST(XoidcImage, RefusesWhatIsNotASpecifier) {
    // The last entry has the same form as literals accepted above but holds two of 40 characters
    // each, so it is refused for its size and not its syntax.
    for (const char* text : {"", "DD.Z", "ES", "D.DES", "DEE", "D.D.D", "DDZ", "3S", "3K", "K3", "D,", ".",
                             "\"open", "3", "AD", "Q", "SD.DDESZZZZ", "DD.DDE,5", "3DIGITSX",
                             "\"0123456789012345678901234567890123456789\",\"0123456789012345678901234567890123456789\""}) {
        EXPECT_FALSE(compileImage(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace qel::xoidc
