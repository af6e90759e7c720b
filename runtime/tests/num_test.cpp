/*
 * Checks the numeric helpers and the clock against worked values, many of them at the edges:
 * wrap-around, overflow, zero divisors, denormals, infinities and NaN. Most tests walk a table of
 * inputs and expected results. The random generator keeps state between calls, so its tests seed
 * it before drawing. The floating-point flags also persist, so their test clears them before and
 * after and reads each raise through checkedCode().
 */
#include "runtime/num.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"

namespace qel {
namespace {

// The largest finite double, which numAbsDiff answers in place of a difference it guards against.
constexpr double M = 1.7976931348623157e308;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Num, RandomSequenceFollowsTheLinearCongruence) {
    // Seed 1 gives the state 214013 + 2531011 = 2745024, whose upper half is 41, the first draw.
    // The draws that follow continue from that state.
    numSeedRandom(1);
    EXPECT_EQ(numRandomUnit(), 41 / 32768.0);
    const int next[] = {18467, 6334, 26500, 19169};
    for (int draw : next) EXPECT_EQ(numRandom(), draw);

    numSeedRandom(1);
    EXPECT_EQ(numRandomHigh(), 41 << 16);
    EXPECT_EQ(numRandomSigned(), 2 * 18467 - 32768);

    // The state wraps modulo 2^32 and the draw takes bits 16 to 30 only.
    numSeedRandom(-1);
    // Unsigned arithmetic makes the wrap well defined. Seed -1 is 0xFFFFFFFF, so the state becomes
    // 2531011 - 214013 = 2316998 and the draw is 35.
    const unsigned state = 0xFFFFFFFFu * 214013u + 2531011u;
    EXPECT_EQ(numRandom(), static_cast<int>((state >> 16) & 0x7FFF));
}

TEST(Num, RandomScalingsStayInRange) {
    numSeedRandom(12345);
    for (int i = 0; i < 10000; ++i) {
        const double u = numRandomUnit();
        EXPECT_TRUE(u >= 0 && u < 1);
        const int s = numRandomSigned();
        // Draws run from 0 to 32767; doubling one and taking off 32768 gives even numbers from
        // -32768 to 32766.
        EXPECT_TRUE(s >= -32768 && s <= 32766 && s % 2 == 0);
    }
}

TEST(Num, AbsDiffGuardsAgainstOverflow) {
    struct Case {
        double a, b, expected;
    };
    // The guard also answers M for some differences that would fit: 2e306 and -2e306 are only
    // 4e306 apart. Below it the true difference comes back, as with -1e306 and 1e306.
    const Case cases[] = {
        {2e306, -2e306, M},  {0, 1e307, 1e307},   {0, -1e307, M},      {-2e306, 2e306, M},
        {3, 5, 2},           {5, 3, 2},           {-1e306, 1e306, 2e306},
        {2e306, 3e306, -1e306},   // case 1 keeps the sign of a - b
        {-2e306, -3e306, -1e306},  // case 2 likewise for b - a
        {1e306, 1.5e308, 1.5e308 - 1e306}, {-1.7e306, 1.79e308, M},
        {-1e306, -2e306, 1e306},          {-1e306, -1.5e308, M},  // case 4 measures against b + L
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(numAbsDiff(c.a, c.b), c.expected) << c.a << " " << c.b;
    }
}

TEST(Num, AlmostEqual) {
    struct Case {
        double a, b, tolerance;
        bool expected;
    };
    // The tolerance is relative and its limit counts as equal: 2 and 1 differ by 1, which against
    // 2 is 0.5, so 0.5 passes and 0.49 fails. Zero matches no other value here, not even 1e-300 at
    // tolerance 1.
    const Case cases[] = {
        {0, 1e-300, 1e-6, false}, {0, 0, 0, true},          {1, 1.0000005, 1e-6, true},
        {1, 1.000002, 1e-6, false}, {-0.0, 0, 0, true},     {1e-300, 0, 1, false},
        {inf, inf, 1e-6, true},   // NaN quotient counts as equal
        {2, 1, 0.5, true},        {2, 1, 0.49, false},      {-2, -2.0000001, 1e-7, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numAlmostEqual(c.a, c.b, c.tolerance), c.expected) << c.a << " " << c.b;
    }
    // The third argument is a floor: 1e-12 and -1e-12 lie within 1e-9 and are equal even at
    // relative tolerance 0. Beyond the floor the relative tolerance decides.
    EXPECT_TRUE(numAlmostEqualFloor(1e-12, -1e-12, 1e-9, 0));
    EXPECT_FALSE(numAlmostEqualFloor(1e-12, -1e-12, 1e-13, 0.1));
    EXPECT_FALSE(numAlmostEqualFloor(1e-12, 2e-9, 1e-9, 1e-3));
    EXPECT_TRUE(numAlmostEqualFloor(1, 1.0000001, 1e-9, 1e-6));
    EXPECT_TRUE(numAlmostEqualFloor(nan, 1, 0, 0));
}

TEST(Num, SmallHelpers) {
    EXPECT_EQ(numFmodSafe(7, 3), 1);
    EXPECT_EQ(numFmodSafe(-7, 3), -1);
    EXPECT_EQ(numFmodSafe(7, 0), 7);
    EXPECT_EQ(numPow10(3), 1000);
    EXPECT_DOUBLE_EQ(numPow10(-2.5), 0.0031622776601683794);
    EXPECT_EQ(numMaxDouble(), M);
    EXPECT_EQ(numMinDouble(), 2.2250738585072014e-308);

    // The result is the position of the highest set bit, so 255 gives 7 and 256 gives 8. Zero,
    // negative numbers and values from 1 << 30 give 0.
    const std::pair<int, int> widths[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {255, 7}, {256, 8},
                                          {(1 << 30) - 1, 29}, {1 << 30, 0}, {-1, 0}, {-(1 << 30), 0}};
    for (const auto& [n, width] : widths) EXPECT_EQ(numBitWidth(n), width) << n;
}

TEST(Num, SIPrefixes) {
    const std::pair<int, const char*> cases[] = {
        {0, ""},    {3, "k"},    {6, "M"},   {9, "G"},   {12, "T"},   {15, "P"},  {-3, "m"},
        {-6, "u"},  {-9, "n"},   {-12, "p"}, {-15, "f"}, {18, "E18"}, {1, "E1"}, {-18, "E-18"},
    };
    for (const auto& [exponent, text] : cases) EXPECT_STREQ(numSIPrefix(exponent), text) << exponent;
}

TEST(Num, CheckedValuesMarkNonFiniteAndDenormal) {
    const double marker = 9.9e37;
    EXPECT_EQ(numCheckedDouble(inf), marker);
    EXPECT_EQ(numCheckedDouble(-inf), marker);
    EXPECT_EQ(numCheckedDouble(nan), marker);
    EXPECT_EQ(numCheckedDouble(marker), marker);
    // The smallest negative denormal becomes the positive marker, so its sign is lost, while the
    // smallest normal double on the next line passes unchanged.
    EXPECT_EQ(numCheckedDouble(-4.9e-324), marker);
    EXPECT_EQ(numCheckedDouble(2.2250738585072014e-308), 2.2250738585072014e-308);
    EXPECT_EQ(numCheckedDouble(-0.0), 0.0);
    EXPECT_EQ(numCheckedDouble(-1.5), -1.5);

    EXPECT_EQ(numCheckedFloat(std::numeric_limits<float>::infinity()), marker);
    EXPECT_EQ(numCheckedFloat(std::numeric_limits<float>::quiet_NaN()), marker);
    // As a double this value would be normal, so the denormal check has to look at the float
    // before it is widened.
    EXPECT_EQ(numCheckedFloat(std::numeric_limits<float>::denorm_min()), marker);
    EXPECT_EQ(numCheckedFloat(0.5f), 0.5);
}

// Runs the check and returns the code it raised, or 0 if it raised none. The error is cleared in
// the handler so that the next call starts afresh.
int checkedCode() {
    int code = 0;
    escGuard(numCheckFloatingPoint, [&](int raised) {
        code = raised;
        errClear();
    });
    return code;
}

TEST(Num, FloatingPointFlagsRaise911Once) {
    std::feclearexcept(FE_ALL_EXCEPT);
    // Volatile operands keep the compiler from working out the results itself, which could leave
    // the run-time flags unset.
    volatile double zero = 0;
    volatile double big = 1e308;
    EXPECT_EQ(checkedCode(), 0);

    volatile double quotient = 1.0 / zero;
    EXPECT_TRUE(std::isinf(quotient));
    EXPECT_EQ(checkedCode(), 911);
    EXPECT_EQ(checkedCode(), 0);  // the check cleared the flag

    volatile double product = big * 10;
    EXPECT_TRUE(std::isinf(product));
    EXPECT_EQ(checkedCode(), 911);

    volatile double tiny = 1e-308;
    volatile double underflow = tiny * tiny;
    EXPECT_EQ(underflow, 0);
    EXPECT_EQ(checkedCode(), 0);  // underflow is no fault
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(Clock, ScalesAndBusyWait) {
    const double unix = clockUnixSeconds();
    EXPECT_GT(unix, 1.6e9);  // after 2020
    EXPECT_NEAR(unix * 1000, std::round(unix * 1000), 1e-3);  // millisecond steps
    const double epoch = clockEpochSeconds();
    const double unixAfter = clockUnixSeconds();
    // The epoch reading was taken between the two Unix readings, so less the offset it must fall
    // between them. Doubles of this size are about 8e-6 apart, well within the 1e-4 allowed.
    EXPECT_GE(epoch - 62135769600.0, unix - 1e-4);
    EXPECT_LE(epoch - 62135769600.0, unixAfter + 1e-4);

    const double start = clockUnixSeconds();
    clockBusyWait(0.02);
    EXPECT_GE(clockUnixSeconds() - start, 0.02);
    // Zero and negative waits must return; there is nothing to check but that the test goes on.
    clockBusyWait(0);
    clockBusyWait(-1);
}

}  // namespace
}  // namespace qel
