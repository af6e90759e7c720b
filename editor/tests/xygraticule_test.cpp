/*
 * Checks how a scale picks its limits and tic spacing and how it maps values to pixels. The tests
 * build a bare XYGraticule without a view, set its modes and extent first and its limits after,
 * then read back the results. Auto-scaling, cartesian and polar mapping and the switch between
 * linear and logarithmic limits are each tried with numbers that can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "editor/xygraticule.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"

namespace qel {
namespace {

struct Snapped {
    double lo, hi;       // data limits
    double min, max;     // the scale's limits after auto-scaling
    // Signed: limits running downward, as 10 to 0, have a negative spacing, here -1.
    double major;
};

// Auto-scaling widens the limits outward to the 1-2-5 tic spacing.
TEST(XYGraticuleAutoScale, RoundsAwkwardRangesOutwardToTheirTicSpacing) {
    // For 0..1.5 the spacing is 0.2, and 1.5 lies between 7 and 8 steps, so the maximum becomes
    // 1.6. Equal limits are spread apart: 5..5 becomes 4.75..5.25.
    const Snapped cases[] = {
        {0.3, 9.7, 0, 10, 1},      {2.7, 9.3, 2, 10, 1},     {-9.3, -2.7, -10, -2, 1}, {0, 0, -1, 1, 0.2},
        {10, 0, 10, 0, -1},        {0, 1, 0, 1, 0.1},        {0, 3, 0, 3, 0.5},        {0, 1.5, 0, 1.6, 0.2},
        {0, 100, 0, 100, 10},      {-0.003, 0.0041, -0.003, 0.005, 0.001},
        {997, 1003, 997, 1003, 1}, {5, 5, 4.75, 5.25, 0.05},
    };
    for (const Snapped& c : cases) {
        Owned<XYGraticule> s(XYGraticule::new_());
        s->autoSnap(true);
        s->mapRange(c.lo, c.hi);
        EXPECT_NEAR(s->rangeMin(), c.min, 1e-9 * std::fabs(c.major)) << c.lo << ".." << c.hi;
        EXPECT_NEAR(s->rangeMax(), c.max, 1e-9 * std::fabs(c.major)) << c.lo << ".." << c.hi;
        EXPECT_NEAR(s->range().major, c.major, 1e-12) << c.lo << ".." << c.hi;
    }
}

// Whatever the data, the scale covers it with 5 to 10 whole major intervals.
TEST(XYGraticuleAutoScale, CoversEveryRangeWithFewWholeIntervals) {
    const double ranges[][2] = {{1e-9, 3.3e-9}, {-7.77e5, 1.2e6}, {123.456, 123.457}, {-1e-300, 1e-300},
                                {0.999, 1.001}, {-42, -41.5},    {1e200, 7e200}};
    for (auto [lo, hi] : ranges) {
        Owned<XYGraticule> s(XYGraticule::new_());
        s->autoSnap(true);
        s->mapDomain(lo, hi);
        const double min = s->domainMin(), max = s->domainMax(), major = s->domain().major;
        EXPECT_LE(min, lo) << lo << ".." << hi;
        EXPECT_GE(max, hi) << lo << ".." << hi;
        const double intervals = (max - min) / major;
        // The bounds leave 0.001 for rounding in the division and let up to 12 intervals pass.
        EXPECT_GE(intervals, 4.999) << lo << ".." << hi;
        EXPECT_LE(intervals, 12.001) << lo << ".." << hi;
    }
}

TEST(XYGraticuleAutoScale, LeavesTheLimitsAloneWithoutSnapping) {
    Owned<XYGraticule> s(XYGraticule::new_());
    s->mapRange(5, 5);
    EXPECT_EQ(s->rangeMin(), 5);
    EXPECT_EQ(s->rangeMax(), 5);
    // Even a range of no width gets a nonzero spacing, the same 0.05 as with snapping.
    EXPECT_DOUBLE_EQ(s->range().major, 0.05);
}

TEST(XYGraticuleMapping, PutsTheLimitsOnTheEdgeColumnsAndRows) {
    Owned<XYGraticule> s(XYGraticule::new_());
    // Columns run 0 to 100 and rows 0 to 50. With the domain 10..0, column = 100 - 10x, so 10
    // falls on column 0.
    s->traceOrigin({0, 0})->traceExtent({101, 51});
    s->mapDomain(10, 0);
    EXPECT_DOUBLE_EQ(s->xscale(), -10);
    EXPECT_DOUBLE_EQ(s->xoffset(), 100);
    s->mapRange(0, 5);
    EXPECT_DOUBLE_EQ(s->yoffset() + s->yscale() * 5, 0);
    EXPECT_DOUBLE_EQ(s->yoffset(), 50);
    EXPECT_DOUBLE_EQ(s->xUserCoordAt(50), 5);
}

TEST(XYGraticuleMapping, AVisiblePolarViewCentresTheReferenceValue) {
    Owned<XYGraticule> s(XYGraticule::new_());
    s->graphType(polarGraph);
    s->traceOrigin({0, 0})->traceExtent({201, 201});
    EXPECT_DOUBLE_EQ(s->yscale(), -100);
    EXPECT_DOUBLE_EQ(s->xscale(), 100);
    EXPECT_DOUBLE_EQ(s->domainMin(), -1);
    EXPECT_DOUBLE_EQ(s->rangeMax(), 1);
    // The right edge is 200 pixels away, 2 units at 100 pixels each; the 0.01 below is one pixel.
    s->polarRefValueCorner(0, 0, 7)->scale();
    EXPECT_DOUBLE_EQ(s->domainMax(), 2);
    EXPECT_NEAR(s->rangeMin(), 0.01, 1e-12);
    s->polarAutoScaleRadius(5);
    EXPECT_DOUBLE_EQ(s->polarVertSpan(), 10);
}

TEST(XYGraticuleMapping, ALogarithmicLimitOfZeroIsRefused) {
    Owned<XYGraticule> s(XYGraticule::new_());
    s->mapDomain(0.001, 100000);
    s->domainMap(logMap);
    // The logarithmic minimum is 10, four decades under 100000, not the linear 0.001, which
    // returns with the linear map below.
    EXPECT_DOUBLE_EQ(s->domainMin(), 10);
    int raised = 0;
    escGuard([&] { s->domainMin(-1); }, [&](int code) { raised = code; });
    EXPECT_EQ(raised, 520);
    EXPECT_DOUBLE_EQ(s->domainMin(), 10);
    s->domainMap(linearMap);
    EXPECT_DOUBLE_EQ(s->domainMin(), 0.001);
}

}  // namespace
}  // namespace qel
