/*
 * Checks how ArbWaveGen turns coordinates into evenly spaced waveform samples, first on devices
 * made by hand, then in a loaded program in each compatibility mode. In the handmade tests builder
 * sets the sample count and runs preRun, and built supplies the points, executes and returns the
 * failure, an empty Failure meaning success. Sample i of n lies at the first x plus i times span /
 * n, so the last point's x is not sampled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/arbwavegen.h"
#include "kinds/tests/handmade.h"
#include "model/rootcontext.h"
#include "values/real.h"
#include "values/waveform.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class ArbWaveform : public HandMade {
protected:
    ArbWaveGen* builder(std::int32_t points) {
        auto* b = made<ArbWaveGen>({{"Points", "InCoords"}}, {{"Arb WF", "arbWF"}});
        b->numPoints(points);
        b->preRun();
        return b;
    }
    // A null argument leaves the input without a signal, which is how the "no value" case is made.
    static Failure built(ArbWaveGen* b, Container* points) {
        if (points) b->inputAt(1)->newOwnedSignal(points);
        return failureOf([&] { b->execute(); });
    }
};

TEST_F(ArbWaveform, ThePolylineIsResampledOverItsXRange) {
    struct Case {
        Container* points;
        std::int32_t n;
        std::vector<double> samples;
        double span;
    };
    // In the second row x runs from 2 to 6, so four samples fall at 2, 3, 4 and 5, and the last is
    // halfway down from 5 to 1: 3. In the row with 8 samples the repeated point takes sample 5, at
    // x 1.25, and gives 3 where the final slope alone would give 2.25.
    const Case cases[] = {
        {coordsOf({0, 0, 1, 1}), 4, {0, 0.25, 0.5, 0.75}, 1},
        {coordsOf({2, 5, 4, 5, 6, 1}), 4, {5, 5, 5, 3}, 4},
        // The vertical first step stands for one sample, its upper end.
        {coordsOf({0, 0, 0, 5, 10, 10}), 10, {5, 5.5, 6, 6.5, 7, 7.5, 8, 8.5, 9, 9.5}, 10},
        // Equal neighbours in x pass; their step takes the next sample whatever its position.
        {coordsOf({0, 1, 1, 3, 1, 3, 2, 0}), 4, {1, 2, 3, 3}, 2},
        {coordsOf({0, 1, 1, 3, 1, 3, 2, 0}), 8, {1, 1.5, 2, 2.5, 3, 3, 1.5, 0.75}, 2},
        {coordsOf({-1, 0, 3, 8}), 1, {0}, 4},
    };
    for (const Case& c : cases) {
        ArbWaveGen* b = builder(c.n);
        ASSERT_EQ(built(b, c.points), Failure{});
        auto* wave = static_cast<Waveform*>(b->outputAt(1)->signal());
        EXPECT_EQ(doublesOf(wave), c.samples);
        // A waveform's time axis starts at 0 and keeps the span of the points.
        EXPECT_EQ(wave->timebase(), c.span);
        EXPECT_EQ(wave->mappingAtDim(1), 1);
    }
}

// An array stands for the points (index, element).
TEST_F(ArbWaveform, AnArrayIsReadAsPointsOverItsIndices) {
    auto* ys = static_cast<Real*>(Real::new_());
    ys->numDims(1);
    ys->curNumElements(3);
    // The elements 0, 4, 0 stand for (0,0), (1,4), (2,0); four samples over a span of 2 are 0.5
    // apart, giving 0, 2, 4, 2.
    for (std::int32_t i = 0; i < 3; ++i) ys->realValueAt(i == 1 ? 4.0 : 0.0, i);
    ArbWaveGen* b = builder(4);
    ASSERT_EQ(built(b, ys), Failure{});
    EXPECT_EQ(doublesOf(b->outputAt(1)->signal()), (std::vector<double>{0, 2, 4, 2}));
}

TEST_F(ArbWaveform, BadPointsRaiseTheirErrors) {
    const std::string unable = "Unable to convert input to 2 field Coordinate";
    struct Case {
        const char* what;
        Container* points;
        std::int32_t n;
        Failure failure;
    };
    const Case cases[] = {
        {"no value", nullptr, 4, {400, "Value  is nil or empty (could be zero-element array) ", {}}},
        {"three fields", coordsOf({0, 0, 0, 1, 1, 1}, 3), 4, {434, "Value must have 2 field(s)", {unable}}},
        {"one point", coordsOf({0, 1}), 4,
         {402, "Input Coord List value must be size > 1 ",
          {"Must have at least 2 coordinates to determine waveform time span"}}},
        {"no points", coordsOf({}), 4,
         {402, "Input Coord List value must be size > 1 ",
          {"Must have at least 2 coordinates to determine waveform time span"}}},
        {"x falls back", coordsOf({1, 0, 0, 1}), 4, {463, "Input coordinates are not monotonic over 'X'", {}}},
        {"no samples", coordsOf({0, 0, 1, 1}), 0, {402, "Num Points value must be > 0 ", {}}},
        {"all x equal", coordsOf({3, 1, 3, 2}), 4,
         {403, "Mapping limit value is out of range ", {"Lower limit (x1,y) value must be < upper limit (x2,y) value"}}},
    };
    for (const Case& c : cases) {
        // A new device for each row, so no signal or result is carried over from the row before.
        ArbWaveGen* b = builder(c.n);
        EXPECT_EQ(built(b, c.points), c.failure) << c.what;
    }
    // The one vertical step is written before the range is refused.
    ArbWaveGen* b = builder(4);
    // The failure itself is covered by the table above; what counts here is the output left
    // behind, whose first sample is 2, the upper end of the step from 1 to 2.
    built(b, coordsOf({3, 1, 3, 2}));
    EXPECT_EQ(doublesOf(b->outputAt(1)->signal())[0], 2);
}

TEST_F(ArbWaveform, PreRunWantsItsInputAndOutput) {
    // The messages name the missing pin by its tag, InCoords or arbWF, not by the name the user
    // sees.
    auto* noInput = made<ArbWaveGen>({}, {{"Arb WF", "arbWF"}});
    EXPECT_EQ(failureOf([&] { noInput->preRun(); }).message, "Required input InCoords is not present");
    auto* noOutput = made<ArbWaveGen>({{"Points", "InCoords"}}, {});
    EXPECT_EQ(failureOf([&] { noOutput->preRun(); }).message, "Required output arbWF is not present");
}

class ArbWaveformRun : public KindRunTest {};

// An Allocate Array ramp 0, 2, 4, 6, 8 is read as the points (i, 2i).
TEST_P(ArbWaveformRun, ARampBecomesAWaveform) {
    RootContext* program = load("arbwave.qel");
    ASSERT_NE(program, nullptr);
    const Log log = run(program);
    ASSERT_EQ(log.size(), 2U) << log[0];
    EXPECT_EQ(log[1], "-> stop");
    Container* wave = program->deviceAt(1)->outputAt(1)->signal();
    // The points run from (0,0) to (4,8), so eight samples are 0.5 apart in x and rise by 1 each,
    // ending at 7 for x 3.5.
    EXPECT_EQ(doublesOf(wave), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(static_cast<Waveform*>(wave)->timebase(), 4);
}

INSTANTIATE_TEST_SUITE_P(Modes, ArbWaveformRun, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
