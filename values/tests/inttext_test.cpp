/*
 * Checks the conversion between Int32 values and their text in decimal, binary, octal and
 * hexadecimal. Formatting takes a base code from 0 to 3 and a field width; the readers are given
 * bare digits, without the #B, #Q or #H prefix that formatting writes. Negative numbers in the
 * three prefixed bases appear as their 32-bit two's complement pattern, which the readers turn
 * back into the negative number.
 */
#include "values/inttext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

class IntText : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
    static const Object* source() { return Object::classRecord(); }
};

TEST_F(IntText, FormatsInTheFourBases) {
    struct Case {
        std::int32_t value;
        int base;
        // Counts the prefix as well: -1 in binary needs 2 + 32 = 34 characters, so width 34 holds
        // it and 33 yields three stars. Binary digits come in groups of four, so 5 becomes 0101
        // and 256 takes twelve digits.
        int width;
        const char* text;
    } cases[] = {
        {255, 0, 10, "255"},
        {-42, 0, 10, "-42"},
        {123456, 0, 5, "***"},
        {12345, 0, 5, "12345"},
        {5, 1, 34, "#B0101"},
        {0, 1, 34, "#B0000"},
        {255, 1, 34, "#B11111111"},
        {256, 1, 34, "#B000100000000"},
        {-1, 1, 34, "#B11111111111111111111111111111111"},
        {-1, 1, 33, "***"},
        {255, 2, 13, "#Q377"},
        {-1, 2, 13, "#Q37777777777"},
        {8, 2, 4, "#Q10"},
        {8, 2, 3, "***"},
        {255, 3, 10, "#Hff"},
        {-1, 3, 10, "#Hffffffff"},
        {-2147483647 - 1, 3, 10, "#H80000000"},
        {-2147483647 - 1, 0, 11, "-2147483648"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(conFormatInt(c.value, c.base, c.width, source())), c.text)
            << c.value << " base " << c.base;
    }
}

TEST_F(IntText, UnknownBaseIsRefused) {
    const Raised r = raised([] { conFormatInt(1, 4, 10, source()); });
    EXPECT_EQ(r.code, 999);
    EXPECT_EQ(r.message, "Internal Error:  Unknown notation");
}

TEST_F(IntText, ReadsBinaryDigits) {
    // Inside the number a character that is not a binary digit counts as a 0, so 1x1 reads as 101,
    // that is 5. Leading white space is skipped and a minus sign negates the result.
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"101", 5},
        {"-101", -5},
        {"\t\n101", 5},
        {"1x1", 5},
        {"", 0},
        {"10000000000000000000000000000000", -2147483647 - 1},
        {"11111111111111111111111111111111", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(conDeformatBinary(c.text, source()), c.value) << c.text;
}

TEST_F(IntText, BinaryTextOfMoreThan32DigitsIsAnOverflow) {
    // One digit more than an Int32 has bits; 32 digits are still accepted and may give a negative
    // value.
    const std::string text(33, '1');
    EXPECT_EQ(raisedCode([&] { conDeformatBinary(text.c_str(), source()); }), 514);
    EXPECT_EQ(errorInfoLines(), std::vector<std::string>{"Binary digit string contains > 32 digits"});
}

TEST_F(IntText, ReadsOctalAndHexadecimal) {
    EXPECT_EQ(conDeformatOctal("377", source()), 255);
    // Octal reading stops at the first character that is no octal digit, so 17x gives 1 * 8 + 7 =
    // 15, whereas binary reading goes on past one.
    EXPECT_EQ(conDeformatOctal(" 17x", source()), 15);
    EXPECT_EQ(conDeformatOctal("37777777777", source()), -1);
    EXPECT_EQ(conDeformatHex("ff", source()), 255);
    EXPECT_EQ(conDeformatHex("0x1F", source()), 31);
    EXPECT_EQ(conDeformatHex("00X0a", source()), 10);
    EXPECT_EQ(conDeformatHex("FFFFFFFF", source()), -1);
    EXPECT_EQ(conDeformatHex("0", source()), 0);
    EXPECT_EQ(conDeformatHex("000", source()), 0);
}

TEST_F(IntText, UnreadableTextNamesTheBase) {
    struct Case {
        std::int32_t (*read)(const char*, const Object*);
        const char* text;
        const char* message;
    } cases[] = {
        {conDeformatOctal, "9", "Unable to convert 9 to octal"},
        {conDeformatOctal, "", "Unable to convert  to octal"},
        {conDeformatHex, "xg", "Unable to convert xg to hex"},
        {conDeformatHex, "", "Unable to convert  to hex"},
    };
    for (const Case& c : cases) {
        const Raised r = raised([&] { c.read(c.text, source()); });
        EXPECT_EQ(r.code, 464) << c.text;
        EXPECT_EQ(r.message, c.message);
        errClear();
    }
}

}  // namespace
}  // namespace qel
