/*
 * Checks that doubles and Int32 values narrow to Int32 and Int16 with the range test applied after
 * rounding. Conversions that may fail run inside raised or raisedCode, which hand back the error
 * that was reported, and the error state is cleared afterwards so that no failure carries over
 * into a later check.
 */
#include "values/intrange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "runtime/classrecord.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

class IntRange : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
    static const Object* source() { return Object::classRecord(); }
};

TEST_F(IntRange, RealsRoundHalfAwayFromZeroIntoRange) {
    struct Case {
        double x;
        std::int32_t int32;  // 0 when the conversion fails
        // The two widths fail separately: 32767.5 rounds to 32768, which Int32 holds and Int16
        // does not, while 32767.4 rounds to 32767 and fits both.
        bool int32Fails;
        std::int16_t int16;
        bool int16Fails;
    } cases[] = {
        {2.5, 3, false, 3, false},
        {-2.5, -3, false, -3, false},
        {2.4999, 2, false, 2, false},
        {32767.4, 32767, false, 32767, false},
        {32767.5, 32768, false, 0, true},
        {-32768.4, -32768, false, -32768, false},
        {-32768.5, -32769, false, 0, true},
        {2147483647.4, 2147483647, false, 0, true},
        {2147483647.5, 0, true, 0, true},
        {-2147483648.4, -2147483647 - 1, false, 0, true},
        {-2147483648.5, 0, true, 0, true},
        {std::nan(""), 0, true, 0, true},
    };
    for (const Case& c : cases) {
        // Starts at 0 so that a conversion that raises before the assignment leaves the 0 that
        // failing rows expect.
        std::int32_t i32 = 0;
        const Raised r32 = raised([&] { i32 = conRealToInt32(c.x, source()); });
        EXPECT_EQ(r32.code, c.int32Fails ? 403 : 0) << c.x;
        EXPECT_EQ(r32.message, c.int32Fails ? "Int32 value is out of range " : "") << c.x;
        EXPECT_EQ(i32, c.int32) << c.x;
        std::int16_t i16 = 0;
        const Raised r16 = raised([&] { i16 = conRealToInt16(c.x, source()); });
        EXPECT_EQ(r16.code, c.int16Fails ? 403 : 0) << c.x;
        EXPECT_EQ(r16.message, c.int16Fails ? "Int16 value is out of range " : "") << c.x;
        EXPECT_EQ(i16, c.int16) << c.x;
        errClear();
    }
}

TEST_F(IntRange, Int32NarrowsToInt16WithinRange) {
    EXPECT_EQ(conInt32ToInt16(-32768, source()), -32768);
    EXPECT_EQ(conInt32ToInt16(32767, source()), 32767);
    // 32768 and -32769 lie one step outside the Int16 range; the two calls above sit exactly on
    // its ends.
    EXPECT_EQ(raisedCode([] { conInt32ToInt16(32768, source()); }), 403);
    EXPECT_EQ(raisedCode([] { conInt32ToInt16(-32769, source()); }), 403);
}

}  // namespace
}  // namespace qel
