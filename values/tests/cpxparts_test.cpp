/*
 * Checks the conversions between rectangular and polar parts, above all that values on or very
 * near an axis come out without rounding residue.
 */
#include "values/cpxparts.h"

#include <gtest/gtest.h>
#include <numbers>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

using std::numbers::pi;

TEST(CpxParts, PhaseNearTheAxes) {
    struct Case {
        double re, im, phase;
    };
    // An imaginary part of 1e-20 beside 1 counts as lying on the axis and gives exactly 0. A
    // negative real gives pi even with -0.0, where atan2 would give -pi.
    const Case cases[] = {
        {0, 0, 0},        {-0.0, 0, 0},      {0, 2, pi / 2},    {0, -2, -pi / 2},
        {-1, 1e-20, pi},  {1, 1e-20, 0},     {1, -1e20, -pi / 2}, {-1, 0, pi},
        {-1, -0.0, pi},   {1, 1, pi / 4},    {-1, -1, -3 * pi / 4},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(cpxPhase(c.re, c.im), c.phase) << c.re << "," << c.im;
}

TEST(CpxParts, PolarPartsAreExactOnTheAxes) {
    struct Case {
        double mag, phase, re, im;
    };
    const Case cases[] = {
        {2, 0, 2, 0},           {2, pi, -2, 0},       {2, -pi, -2, 0},     {2, pi / 2, 0, 2},
        {2, -pi / 2, 0, -2},    {2, 2 * pi, 2, 0},    {-2, 0, -2, 0},      {2, 5 * pi / 2, 0, 2},
    };
    // Exact comparison is deliberate, since a plain 2 * cos(pi / 2) leaves about 1e-16.
    for (const Case& c : cases) {
        EXPECT_EQ(pcxRealPart(c.mag, c.phase), c.re) << c.mag << "@" << c.phase;
        EXPECT_EQ(pcxImagPart(c.mag, c.phase), c.im) << c.mag << "@" << c.phase;
    }
    EXPECT_DOUBLE_EQ(pcxRealPart(2, pi / 3), 1);
    // A phase as large as 2e10 is refused, not reduced.
    EXPECT_EQ(raisedCode([] { pcxRealPart(1, 2e10); }), 403);
    errClear();
}

}  // namespace
}  // namespace qel
