/*
 * Tests the pulse generator object through the waveform on its first output. Most tests fill a
 * Settings, let the fixture build a generator from it, execute it, and compare the samples or the
 * failure with values worked out by hand. Pulse trains and bursts are judged by where the wave
 * rises, which risesOf finds, because single samples near an edge depend on the sampling. The last
 * test loads a saved program and runs it in several compatibility modes, expecting the same burst
 * pattern as the one built by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

#include "kinds/tests/handmade.h"
#include "kinds/vpulsegen.h"
#include "model/rootcontext.h"
#include "runtime/memstream.h"
#include "values/enum.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/waveform.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// The times of the samples where the wave first rises above the middle of two levels.
std::vector<double> risesOf(const std::vector<double>& x, double dt, double middle) {
    // A sample exactly on the middle counts as low. Samples 0, 0, 1, 2 taken 0.25 apart with
    // middle 1 give one rise, at 0.75. A wave already high at its first sample gives no rise
    // there, as the search compares with the sample before.
    std::vector<double> times;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i] > middle && x[i - 1] <= middle) times.push_back(static_cast<double>(i) * dt);
    return times;
}

// The defaults are valid and make one pulse, as the period of 1 is far longer than the span of
// 0.02. A test changes just the members it is about. The burst rate and count have no effect until
// burstMode is "ON".
struct Settings {
    double frequency = 1, width = 0.005, delay = 0, rise = 1e-06, fall = 1e-06, low = 0, high = 1;
    const char* thresholds = "0%-100%";
    const char* burstMode = "OFF";
    double burstRate = 150;
    std::int32_t burstCount = 2, points = 256;
    double span = 0.02;
};

class PulseGenerator : public HandMade {
protected:
    // Builds a generator with no inputs and one output pin, copies the settings into it and calls
    // preRun, leaving execute to the test so that failures can be caught there. Settings changed
    // on the object afterwards are seen by the next execute.
    VPulseGen* generator(const Settings& s) {
        auto* g = made<VPulseGen>({}, {{"pulse WF", nullptr}});
        g->frequency()->realValue(s.frequency);
        g->pulseWidth()->realValue(s.width);
        g->pulseDelay()->realValue(s.delay);
        g->riseTime()->realValue(s.rise);
        g->fallTime()->realValue(s.fall);
        g->low()->realValue(s.low);
        g->high()->realValue(s.high);
        g->thresholds()->strValue(s.thresholds);
        g->burstMode()->strValue(s.burstMode);
        g->burstRate()->realValue(s.burstRate);
        g->burstCount()->longValue(s.burstCount);
        g->numPoints()->longValue(s.points);
        g->interval()->realValue(s.span);
        g->preRun();
        return g;
    }
    // Output pins are counted from 1. Call it after a successful execute, which is what puts the
    // waveform on the pin.
    static std::vector<double> samples(VPulseGen* g) { return doublesOf(g->outputAt(1)->signal()); }
};

// One pulse of width 0.005 at 0 over 0.02: the first sample is the lead-in's low, the
// edges of 1e-06 fall between samples.
TEST_F(PulseGenerator, TheDefaultObjectIsOnePulseAtTheStart) {
    VPulseGen* g = generator({});
    ASSERT_EQ(failureOf([&] { g->execute(); }), Failure{});
    const std::vector<double> x = samples(g);
    ASSERT_EQ(x.size(), 256U);
    EXPECT_STREQ(g->outputAt(1)->signal()->name(), "Pulse");
    // The step is 7.8125e-05, so the pulse's end at 0.005 falls on sample 64.
    const double dt = 0.02 / 256;
    EXPECT_EQ(x[0], 0.0);
    for (std::size_t i = 1; i < x.size(); ++i) {
        const double t = static_cast<double>(i) * dt;
        // Half a step is left open on either side of the falling edge: samples 1 to 63 must be
        // high and 65 onward low, while sample 64, on the edge itself, is not checked.
        if (t < 0.005 - dt / 2) {
            EXPECT_EQ(x[i], 1.0) << i;
        } else if (t > 0.005 + dt / 2) {
            EXPECT_EQ(x[i], 0.0) << i;
        }
    }
}

// Times that are multiples of 1/4 fall on the samples exactly: after the lead-in up to
// the delay, each pulse has one sample half way up, three at the top, one half way down.
TEST_F(PulseGenerator, EdgesOnTheSamplesAreInterpolated) {
    // The step is 4/16 = 0.25. The rise starts at the delay, sample 1, passes 1 at sample 2 and
    // reaches 2 at sample 3; the fall runs from sample 5 to 7. The width of 1 is thus measured
    // between the half-way points, samples 2 and 6. The period of 2 repeats this 8 samples later.
    Settings s;
    s.frequency = 0.5;
    s.width = 1;
    s.delay = 0.25;
    s.rise = s.fall = 0.5;
    s.high = 2;
    s.points = 16;
    s.span = 4;
    VPulseGen* g = generator(s);
    ASSERT_EQ(failureOf([&] { g->execute(); }), Failure{});
    EXPECT_EQ(samples(g), (std::vector<double>{0, 0, 1, 2, 2, 2, 1, 0, 0, 0, 1, 2, 2, 2, 1, 0}));
}

// Fifty pulses of 0.005 a second: each trapezoid's area is its width, so the mean is
// width times frequency, up to a sample's worth per edge.
TEST_F(PulseGenerator, APulseTrainHasItsRateAndDutyCycle) {
    // The period is 0.02 and the last pulse starts at 0.002 + 49 * 0.02 = 0.982, so all 50 fit in
    // the span of 1 despite the delay.
    Settings s;
    s.frequency = 50;
    s.rise = s.fall = 1e-4;
    s.delay = 0.002;
    s.low = -1;
    s.high = 3;
    s.points = 10000;
    s.span = 1;
    VPulseGen* g = generator(s);
    ASSERT_EQ(failureOf([&] { g->execute(); }), Failure{});
    const std::vector<double> x = samples(g);
    const double dt = 1e-4;
    // The middle of the levels -1 and 3 is 1. The edge is one step long, so its half-way point
    // lies 0.5e-4 after the pulse's start, which is the offset expected below.
    const std::vector<double> rises = risesOf(x, dt, 1);
    ASSERT_EQ(rises.size(), 50U);
    for (std::size_t k = 0; k < rises.size(); ++k)
        EXPECT_NEAR(rises[k], 0.002 + 0.02 * static_cast<double>(k) + 0.5e-4, 1.5 * dt) << k;
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
    // The wave is high for 0.005 * 50 = 0.25 of the time, so the mean is -1 + 4 * 0.25 = 0. The
    // tolerance allows one sample of full swing for each of the 100 edges: 0.04.
    EXPECT_NEAR(mean, -1 + 4 * 0.005 * 50, 4 * 50 * 2 * dt);
    // Interpolated edges must stay between the two levels, with no overshoot.
    for (double v : x) {
        ASSERT_GE(v, -1);
        ASSERT_LE(v, 3);
    }
}

// Bursts of two, 0.001 apart, ten a second... at 100 a second over 0.05.
TEST_F(PulseGenerator, BurstsRepeatAtTheirRateWithinEachPeriod) {
    // The period is 0.01 and the pulses of a burst are 0.001 apart. The default count of 2 gives
    // ten pulses in the five periods of the span, each 0.0002 wide, or four samples.
    Settings s;
    s.burstMode = "ON";
    s.frequency = 100;
    s.burstRate = 1000;
    s.width = 0.0002;
    s.points = 1000;
    s.span = 0.05;
    VPulseGen* g = generator(s);
    ASSERT_EQ(failureOf([&] { g->execute(); }), Failure{});
    const std::vector<double> rises = risesOf(samples(g), 0.05 / 1000, 0.5);
    const double starts[] = {0, 0.001, 0.01, 0.011, 0.02, 0.021, 0.03, 0.031, 0.04, 0.041};
    ASSERT_EQ(rises.size(), std::size(starts));
    for (std::size_t k = 0; k < rises.size(); ++k) {
        // The rise must come after the pulse's start, where the wave is still low, and within two
        // steps of it, 0.0001.
        EXPECT_GT(rises[k], starts[k]) << k;
        EXPECT_LE(rises[k], starts[k] + 2 * 0.05 / 1000) << k;
    }
    // No pulse at all when a burst has none.
    g->burstCount()->longValue(0);
    // The same object is executed again without another preRun, so the changed count must take
    // effect at execute. The old waveform must be replaced by one of the same size, all at the low
    // level.
    ASSERT_EQ(failureOf([&] { g->execute(); }), Failure{});
    EXPECT_EQ(samples(g), std::vector<double>(1000, 0.0));
}

// Runs a table of changes to the default settings, each with the exact failure expected: code,
// message and further lines. Code 402 is for a single value out of range and 314 for values that
// do not fit together. An empty Failure means the settings must be accepted.
TEST_F(PulseGenerator, BadSettingsRaiseTheirErrors) {
    const std::string missed = "This combination may cause pulses to be missed.";
    const std::string turnOff = "Select new values or turn off 'Error On Aliasing' in the Properties dialog box.";
    // The message takes at most 50 characters of its argument.
    const auto lineOf = [](const char* settings) {
        // The longest argument here has 55 characters, so its final "Span." is cut off and the
        // message ends in two spaces: the one left after "Time" and the one added here.
        return "Invalid combination of parameters: " + std::string(settings).substr(0, 50) + " ";
    };
    struct Case {
        const char* what;
        std::function<void(Settings&)> change;
        Failure failure;
    };
    // The edge cases turn on thresholds. At 0%-100% edges of 0.004 give half-sums of 0.004, below
    // the width 0.0045. At 10%-90% the same 0.004 covers 80% of the edge, so the full edge is
    // 0.005 and is refused; at 20%-80%, 0.003 over 60% also makes 0.005.
    const Case cases[] = {
        {"no points", [](Settings& s) { s.points = 0; }, {402, "Num Points value must be > 0 ", {}}},
        {"no span", [](Settings& s) { s.span = 0; }, {402, "Time Span value must be > 0 ", {}}},
        {"no rise", [](Settings& s) { s.rise = 0; }, {402, "Rise Time value must be > 0 ", {}}},
        {"negative width", [](Settings& s) { s.width = -1; }, {402, "Pulse Width value must be > 0 ", {}}},
        {"negative delay", [](Settings& s) { s.delay = -1; }, {402, "Pulse Delay value must be > 0 ", {}}},
        {"no fall", [](Settings& s) { s.fall = 0; }, {402, "Fall Time value must be > 0 ", {}}},
        {"no frequency", [](Settings& s) { s.frequency = 0; }, {402, "Frequency value must be > 0 ", {}}},
        {"no burst rate", [](Settings& s) { s.burstMode = "ON"; s.burstRate = 0; },
         {402, "Burst Rep Rate value must be > 0 ", {}}},
        {"burst rate unused", [](Settings& s) { s.burstRate = 0; }, {}},
        {"zero width", [](Settings& s) { s.width = 0; },
         {314, lineOf("Rise Time, Fall Time & Pulse Width."),
          {"(total Rise Time)/2+(total Fall Time)/2 must be < Pulse Width."}}},
        {"wider than the period", [](Settings& s) { s.frequency = 100; s.width = 0.02; },
         {314, lineOf("Pulse Width & Frequency."), {"Total Pulse Width must be < Pulse Period."}}},
        {"wider than the burst spacing", [](Settings& s) { s.burstMode = "ON"; s.burstRate = 300; },
         {314, lineOf("Pulse Width & Burst Rep Rate."), {"Total Pulse Width must be < Burst Period."}}},
        {"burst longer than the period", [](Settings& s) {
             // Twenty pulses at the default rate of 150 have 19 gaps of 1/150, about 0.127 in all,
             // which is longer than the period of 0.1.
             s.burstMode = "ON"; s.burstCount = 20; s.frequency = 10; s.width = 0.001; },
         {314, lineOf("Burst Count, Burst Rep Rate & Frequency."), {"Total Burst Period must be < Rep Period."}}},
        {"aliasing", [](Settings& s) { s.points = 10; s.span = 1; s.frequency = 5; s.width = 0.01; },
         {314, lineOf("Frequency, Num Points, and Time Span."),
          {"This combination causes aliasing in the generated waveform.", turnOff}}},
        {"narrower than two samples", [](Settings& s) { s.points = 100; s.span = 1; s.width = 0.001; },
         {314, lineOf("Pulse Width, Num Points, and Time Span."), {missed, turnOff}}},
        {"bursts closer than two samples", [](Settings& s) {
             // Pulses 0.03 wide start 0.05 apart, leaving a gap of 0.02, just two samples of 0.01.
             // The width itself is three samples, so the width check does not answer first.
             s.burstMode = "ON"; s.burstRate = 20; s.width = 0.03; s.points = 100; s.span = 1; },
         {314, lineOf("Pulse Width, Burst Rep Rate, Num Points, and Time Span."), {missed, turnOff}}},
        // Rise and fall of 0.004 between thresholds: the full edges grow past the width.
        {"edges within the width", [](Settings& s) { s.rise = s.fall = 0.004; s.width = 0.0045; }, {}},
        {"10%-90% edges", [](Settings& s) { s.rise = s.fall = 0.004; s.width = 0.0045; s.thresholds = "10%-90%"; },
         {314, lineOf("Rise Time, Fall Time & Pulse Width."),
          {"(total Rise Time)/2+(total Fall Time)/2 must be < Pulse Width."}}},
        {"20%-80% edges", [](Settings& s) { s.rise = s.fall = 0.003; s.width = 0.0045; s.thresholds = "20%-80%"; },
         {314, lineOf("Rise Time, Fall Time & Pulse Width."),
          {"(total Rise Time)/2+(total Fall Time)/2 must be < Pulse Width."}}},
    };
    // Settings and generator are new for each case, so one change cannot carry over into the next.
    for (const Case& c : cases) {
        Settings s;
        c.change(s);
        VPulseGen* g = generator(s);
        EXPECT_EQ(failureOf([&] { g->execute(); }), c.failure) << c.what;
    }
}

// Uses the settings that the table above refuses as narrower than two samples. With errorOnAlias
// off they must run and still give all 100 samples; their values are not checked, since a pulse of
// 0.001 can fall between samples 0.01 apart.
TEST_F(PulseGenerator, SamplingChecksCanBeTurnedOff) {
    Settings s;
    s.points = 100;
    s.span = 1;
    s.width = 0.001;
    VPulseGen* g = generator(s);
    g->errorOnAlias(false);
    EXPECT_EQ(failureOf([&] { g->execute(); }), Failure{});
    EXPECT_EQ(g->outputAt(1)->signal()->size(), 100);
}

// The documentation lists every setting after the pins.
TEST_F(PulseGenerator, TheDocumentationListsTheSettings) {
    VPulseGen* g = generator({});
    // Turned off so that the listing has to show a value that differs from the default, "no".
    g->errorOnAlias(false);
    Owned<MemStream> out(MemStream::new_());
    g->documentTo(out.get());
    const std::string text = out->readBuffer();
    // The lines may stand in any order. The newline is part of the search, so " Frequency: 1" does
    // not match a longer number such as 10.
    for (const char* line : {" Frequency: 1\n", " Pulse width: 0.005 sec\n", " Pulse delay: 0 sec\n",
                             " Thresholds: 0%-100%\n", " Rise time: 1E-006 sec\n", " High: 1\n", " Low:  0\n",
                             " Burst mode: OFF\n", " Burst count: 2 pulses\n", " Burst repeat rate: 150\n",
                             " Time span: 0.02 sec\n", " Num points: 256\n", " Error On Alias: no\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// The fixture for programs read from a file, run once for each compatibility mode named at the
// end.
class PulseGeneratorRun : public KindRunTest {};

// The saved burst settings (10%-90% edges, levels -1 and 2) run to the same pulses in
// every mode.
TEST_P(PulseGeneratorRun, ASavedBurstGeneratorRuns) {
    RootContext* program = load("pulsegen.qel");
    ASSERT_NE(program, nullptr);
    const Log log = run(program);
    ASSERT_EQ(log.size(), 2U) << log[0];
    // Devices are counted from 0 but output pins from 1.
    const std::vector<double> x = doublesOf(program->deviceAt(0)->outputAt(1)->signal());
    ASSERT_EQ(x.size(), 1000U);
    const std::vector<double> rises = risesOf(x, 0.05 / 1000, 0.5);
    const double starts[] = {0, 0.001, 0.01, 0.011, 0.02, 0.021, 0.03, 0.031, 0.04, 0.041};
    ASSERT_EQ(rises.size(), std::size(starts));
    // Stricter than the hand-built burst test: the first sample above the middle must come exactly
    // one step of 5e-05 after the pulse's start, with 1e-12 left for rounding.
    for (std::size_t k = 0; k < rises.size(); ++k) EXPECT_NEAR(rises[k], starts[k] + 0.05 / 1000, 1e-12) << k;
    // The edges of 5e-05 in all are one sample long: one sample half way up.
    EXPECT_EQ(x[0], -1);
    // Sample 1 lies at 5e-05, where the full edge ends, so it is already at the high level.
    EXPECT_EQ(x[1], 2);
    EXPECT_EQ(*std::max_element(x.begin(), x.end()), 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, PulseGeneratorRun, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
