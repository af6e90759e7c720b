#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "editor/xygraticule.h"
#include "editor/xytracesummary.h"
#include "kinds/tracecurve.h"

namespace qel {
namespace {

using Run = TraceSummary::Run;
using Axis = TraceSummary::Axis;

// Every point converted and the neighbours on one column joined: what the summary must find.
std::vector<Run> everyPoint(const TraceCurve& xs, const TraceCurve& ys, const Axis& x, const Axis& y) {
    std::vector<Run> runs;
    for (std::int32_t j = 0; j < xs.size(); ++j) {
        const std::int16_t px = x.pixel(xs.at(j)), py = y.pixel(ys.at(j));
        if (!runs.empty() && runs.back().x == px) {
            Run& r = runs.back();
            r.last = py;
            r.lo = std::min(r.lo, py);
            r.hi = std::max(r.hi, py);
        } else {
            runs.push_back({px, py, py, py, py});
        }
    }
    return runs;
}

double noise(int i) { return static_cast<double>((static_cast<unsigned>(i) * 1103515245u + 12345u) >> 8 & 0xffff) / 65536; }

struct CurveShape {
    const char* name;
    std::function<double(int, int)> x, y;
};

const CurveShape shapes[] = {
    {"x in order", [](int i, int n) { return double(i) / n; },
     [](int i, int) { return std::sin(i * 0.01) + 0.3 * noise(i); }},
    // Many points on one x: a column's end falls inside a stretch of equal values.
    {"steps of equal x", [](int i, int) { return double(i / 700); }, [](int i, int) { return noise(i) * 2 - 1; }},
    {"x in order with infinities at the ends",
     [](int i, int n) { return i == 0 ? -HUGE_VAL : i == n - 1 ? HUGE_VAL : double(i) / n; },
     [](int i, int) { return i % 5000 == 3 ? HUGE_VAL : std::cos(i * 0.003); }},
    {"x back and forth", [](int i, int n) { return std::abs(std::fmod(6.0 * i / n, 2.0) - 1); },
     [](int i, int) { return noise(i); }},
    {"NaN among the y", [](int i, int n) { return double(i) / n; },
     [](int i, int) { return i % 3001 == 9 ? std::nan("") : std::sin(i * 0.002); }},
    {"NaN among the x", [](int i, int n) { return i % 4099 == 1 ? std::nan("") : double(i) / n; },
     [](int i, int) { return noise(i); }},
};

struct Scale {
    const char* name;
    Axis x, y;
};

// Screen y grows downward, so the y scales are negative as a plot's are.
const Scale scales[] = {
    {"whole curve on 300 columns", {300, 10, linearMap}, {-200, 250, linearMap}},
    {"x reversed", {-300, 310, linearMap}, {-200, 250, linearMap}},
    {"zoomed in, most points off the plot", {40000, -12000, linearMap}, {-2000, 250, linearMap}},
    {"zoomed out to a few columns", {3, 10, linearMap}, {-20, 25, linearMap}},
    {"fewer points than columns", {2e6, -5e5, linearMap}, {-200, 250, linearMap}},
    {"logarithmic x", {100, 300, logMap}, {200, 50, linearMap}},
};

// Points arriving in uneven pieces, so that part-full runs are made again as the curve grows.
void fill(TraceSummary& s, TraceCurve& xs, TraceCurve& ys, const CurveShape& shape, int n) {
    const int pieces[] = {1, 16, 17, 4095, 300};
    int i = 0;
    for (int k = 0; i < n; ++k) {
        const int end = std::min(n, i + pieces[k % 5] * (k + 1));
        for (; i < end; ++i) xs.append(shape.x(i, n)), ys.append(shape.y(i, n));
        s.extend(xs, ys, i);
    }
}

// The summary's runs against every point's, and its limits against every value's, NaN left out.
void expectAsEveryPoint(const TraceSummary& s, const TraceCurve& xs, const TraceCurve& ys, const Axis& x,
                        const Axis& y) {
    std::vector<Run> runs;
    s.columnRuns(xs, ys, x, y, runs);
    const std::vector<Run> expected = everyPoint(xs, ys, x, y);
    ASSERT_EQ(runs.size(), expected.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const Run a = runs[r], e = expected[r];
        ASSERT_TRUE(a.x == e.x && a.first == e.first && a.last == e.last && a.lo == e.lo && a.hi == e.hi)
            << "run " << r << " on column " << e.x << ": " << a.x << ' ' << a.first << ' ' << a.last << ' ' << a.lo
            << ' ' << a.hi << " against " << e.first << ' ' << e.last << ' ' << e.lo << ' ' << e.hi;
    }
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL}, got[4];
    for (std::int32_t j = 0; j < xs.size(); ++j)
        for (int k = 0; k < 2; ++k) {
            const double v = (k == 0 ? xs : ys).at(j);
            if (!std::isnan(v)) lo[k] = std::min(lo[k], v), hi[k] = std::max(hi[k], v);
        }
    ASSERT_TRUE(s.limits(&got[0], &got[1], &got[2], &got[3]));
    EXPECT_EQ(got[0], lo[0]);
    EXPECT_EQ(got[1], hi[0]);
    EXPECT_EQ(got[2], lo[1]);
    EXPECT_EQ(got[3], hi[1]);
}

TEST(TraceSummary, ColumnRunsAreThoseOfEveryPointConverted) {
    // The last run part full, every run and block whole, the last run whole in a part block, one part run.
    for (const int n : {70001, 4096, 4112, 15}) {
        for (const CurveShape& shape : shapes) {
            TraceCurve xs, ys;
            TraceSummary s;
            fill(s, xs, ys, shape, n);
            for (const Scale& scale : scales) {
                SCOPED_TRACE(std::string(shape.name) + ", " + scale.name + ", " + std::to_string(n) + " points");
                expectAsEveryPoint(s, xs, ys, scale.x, scale.y);
            }
        }
    }
}

// Halves round away from zero; what lies past the drawable range is clipped to it, or
// saturated to 32 bits unclipped; infinities and NaN go to the edges.
TEST(TraceSummary, ValuesRoundHalfAwayFromZero) {
    const Axis a{1, 0, linearMap};
    const struct {
        double v;
        std::int32_t clipped, unclipped;
    } cases[] = {
        {0.5, 1, 1},
        {-0.5, -1, -1},
        {0.49999999999999994, 0, 0},
        {-0.49999999999999994, 0, 0},
        {2.5, 3, 3},
        {-2.5, -3, -3},
        {15999.4, 15999, 15999},
        {1e9 + 0.5, 16000, 1000000001},
        {2147483646.5, 16000, 2147483647},
        {-2147483647.5, -16000, -2147483647 - 1},
        {1e300, 16000, 2147483647},
        {-1e300, -16000, -2147483647 - 1},
        {-HUGE_VAL, -16000, -16000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a.pixelAt(c.v, true), c.clipped) << c.v;
        EXPECT_EQ(a.pixelAt(c.v, false), c.unclipped) << c.v;
    }
    EXPECT_EQ(a.pixel(std::nan("")), -16000);
}

// Points whose x goes back after many in order: the columns follow them there.
TEST(TraceSummary, PointsGoingBackAfterManyInOrderAreFollowed) {
    TraceCurve xs, ys;
    TraceSummary s;
    const int n = 20000;
    for (int i = 0; i < n; ++i) xs.append(double(i) / n), ys.append(noise(i));
    s.extend(xs, ys, n);
    xs.append(0.25), ys.append(0.5);
    xs.append(0.9), ys.append(0.1);
    s.extend(xs, ys, n + 2);
    for (const Scale& scale : scales) {
        SCOPED_TRACE(scale.name);
        expectAsEveryPoint(s, xs, ys, scale.x, scale.y);
    }
}

// Ys on half pixels, both signs: each column's ends and extremes round away from zero as
// every point's conversion does.
TEST(TraceSummary, YsOnHalfPixelsRoundAsEveryPoint) {
    TraceCurve xs, ys;
    TraceSummary s;
    const int n = 20000;
    for (int i = 0; i < n; ++i) xs.append(double(i) / n), ys.append((i % 41 - 20) + 0.25);
    s.extend(xs, ys, n);
    const Axis x{300, 10, linearMap};
    for (const Axis& y : {Axis{2, 0, linearMap}, Axis{-2, 0, linearMap}}) {
        SCOPED_TRACE(y.scale);
        expectAsEveryPoint(s, xs, ys, x, y);
    }
}

// One curve drawn on axes in turn, each differing from the one before in one thing only
// (logarithmic, moved by half a column, reversed, the first again): no column's edge
// found for one is taken for another's.
TEST(TraceSummary, ColumnsFollowEachAxisInTurn) {
    TraceCurve xs, ys;
    TraceSummary s;
    const int n = 20000;
    for (int i = 0; i < n; ++i) xs.append(1 + double(i) / n), ys.append(noise(i));
    s.extend(xs, ys, n);
    const Axis y{-200, 250, linearMap};
    const Axis axes[] = {{300, 10, linearMap}, {300, 10, logMap}, {300, 10.5, linearMap},
                         {-300, 10.5, linearMap}, {300, 10, linearMap}};
    for (const Axis& x : axes) {
        SCOPED_TRACE(std::to_string(x.scale) + " " + std::to_string(x.offset) + " " + std::to_string(x.map));
        expectAsEveryPoint(s, xs, ys, x, y);
    }
}

// Points on a column's edge and one bit either side of it: where values are compared
// instead of converted, each must still land on the column its conversion gives.
TEST(TraceSummary, PointsOnAColumnsEdgeLandOnTheirOwnColumn) {
    const struct {
        const char* name;
        Axis x;
        int from, to;  // the columns whose edges are taken
    } axes[] = {
        {"halves on the edges", {4, 0.5, linearMap}, -40, 40},
        {"x reversed, halves on the edges", {-4, 0.5, linearMap}, -40, 40},
        {"large values a column apart", {0.25, -4.25e8, linearMap}, -40, 40},
        {"logarithmic x", {100, 300, logMap}, -40, 40},
        {"logarithmic x reversed", {-100, 300, logMap}, -40, 40},
        {"the drawable range's ends", {1, 0, linearMap}, 15980, 16000},
        {"the drawable range's ends reversed", {-1, 0, linearMap}, -16000, -15980},
    };
    const Axis y{-200, 250, linearMap};
    for (const auto& a : axes) {
        SCOPED_TRACE(a.name);
        std::vector<double> values = {HUGE_VAL, -HUGE_VAL};
        for (int c = a.from; c <= a.to; ++c) {
            const double edge = a.x.lastValueOn(static_cast<std::int16_t>(c));
            for (const double v : {std::nextafter(edge, -HUGE_VAL), edge, edge, std::nextafter(edge, HUGE_VAL)})
                values.push_back(v);
        }
        std::sort(values.begin(), values.end());
        TraceCurve xs, ys;
        TraceSummary s;
        for (std::size_t i = 0; i < values.size(); ++i) xs.append(values[i]), ys.append(noise(int(i)));
        s.extend(xs, ys, xs.size());
        expectAsEveryPoint(s, xs, ys, a.x, y);
    }
}

}  // namespace
}  // namespace qel
