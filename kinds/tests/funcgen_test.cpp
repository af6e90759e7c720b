/*
 * Compares the samples a VFuncGen leaves on output 1 with shapes computed separately, as functions
 * of the fraction of a period. The HandMade tests build the generator directly, set it through
 * chained setters, call execute() and read the output; the parameterised test loads a program and
 * runs it in three modes. failureOf turns a raised error into a value the tests can compare, with
 * a default Failure standing for none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kinds/tests/handmade.h"
#include "kinds/vfuncgen.h"
#include "model/rootcontext.h"
#include "values/waveform.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// The fraction of a period in [0, 1).
double fraction(double cycles) { return cycles - std::floor(cycles); }

// Each shape over one period, written from its definition rather than from the angle.
double squareShape(double p) { return p < 0.5 ? 1 : -1; }
// Three straight pieces that meet at the joins: p = 0.25 gives 1, 0.5 gives 0 and 0.75 gives -1,
// so a sample near a join is not sensitive to rounding.
double triangleShape(double p) { return p < 0.25 ? 4 * p : p < 0.75 ? 2 - 4 * p : 4 * p - 4; }
// Rises from 0 towards 1, drops to -1 at p = 0.5 and rises back to 0. The jump is therefore in
// mid-period, and the shape is continuous where one period meets the next.
double rampShape(double p) { return p < 0.5 ? 2 * p : 2 * p - 2; }

class FunctionGenerator : public HandMade {
protected:
    // Calls preRun() before handing the object out, since the tests call execute() themselves.
    // Output 1 already holds its container at this point, as the refill test relies on.
    VFuncGen* generator() {
        auto* g = made<VFuncGen>({}, {{"Func", nullptr}});
        g->preRun();
        return g;
    }
    // Returns the generator, so that further setters or execute() can follow in the same
    // expression.
    static VFuncGen* set(VFuncGen* g, const double f, const double span, std::int32_t n) {
        return g->frequency(&f)->interval(&span)->numPoints(n);
    }
};

// 3.7 cycles over 101 samples never lands a sample on a jump of the square or the ramps.
TEST_F(FunctionGenerator, ShapesFollowTheirClosedForms) {
    // The phase is given twice, once in the generator's units and once in periods, so the expected
    // value does not depend on the generator's own unit conversion. For example, 450 gradians is
    // 450/400 = 1.125 periods, which fraction() brings down to 0.125.
    struct Case {
        VFuncGen::Function function;
        std::int32_t units;   // 1 radians, 2 degrees, 3 gradians
        double phase;         // in those units
        double cyclesOfPhase;  // the same phase in periods
        std::function<double(double)> shape;
    };
    const double twoPi = 2 * M_PI;
    const Case cases[] = {
        {VFuncGen::sine, 2, 0, 0, [&](double p) { return std::sin(twoPi * p); }},
        {VFuncGen::cosine, 2, 30, 30.0 / 360, [&](double p) { return std::cos(twoPi * p); }},
        {VFuncGen::sine, 1, -2.5, -2.5 / twoPi, [&](double p) { return std::sin(twoPi * p); }},
        {VFuncGen::square, 2, -90, -0.25, squareShape},
        {VFuncGen::square, 3, 450, 450.0 / 400, squareShape},
        {VFuncGen::triangle, 1, 1, 1 / twoPi, triangleShape},
        {VFuncGen::triangle, 2, -400, -400.0 / 360, triangleShape},
        {VFuncGen::posRamp, 3, 50, 50.0 / 400, rampShape},
        {VFuncGen::negRamp, 2, 0, 0, [](double p) { return -rampShape(p); }},
        {VFuncGen::dcOnly, 2, 77, 0, [](double) { return 0.0; }},
    };
    // Without a phase, sample i lies at 3.7*i/101 periods. A multiple of half a period would need
    // 37*i to be a multiple of 505, which within 0..100 holds for i = 0 alone, where the ramps are
    // continuous. Changing these numbers or a phase can put a sample on a jump, where rounding
    // decides the sign.
    const double f = 3.7, span = 1, amplitude = 2, offset = 0.5;
    const std::int32_t n = 101;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.function) + " phase " + std::to_string(c.phase));
        // A new generator for each case, so no setting carries over from the one before.
        VFuncGen* g = set(generator(), f, span, n);
        g->function(c.function)->phaseUnits(c.units)->phaseShift(&c.phase)->amplitude(&amplitude)->dcOffset(&offset);
        ASSERT_EQ(failureOf([&] { g->execute(); }), Failure{});
        const std::vector<double> got = doublesOf(g->outputAt(1)->signal());
        ASSERT_EQ(got.size(), static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            // Sample i is taken at i*span/n, so the last one falls a step short of the span. For
            // the square at -90 degrees, sample 0 is at fraction(-0.25) = 0.75, where the shape is
            // -1, giving 2*-1 + 0.5 = -1.5. The constant ignores amplitude and phase and is the
            // offset alone.
            const double expected = c.function == VFuncGen::dcOnly
                                        ? offset
                                        : amplitude * c.shape(fraction(f * i * span / n + c.cyclesOfPhase)) + offset;
            EXPECT_NEAR(got[static_cast<std::size_t>(i)], expected, 1e-12) << "sample " << i;
        }
    }
}

// A new object: a cosine of 200 cycles over 0.02, 256 samples on that time axis.
TEST_F(FunctionGenerator, TheDefaultObjectIsACosineOf256Samples) {
    VFuncGen* g = generator();
    ASSERT_EQ(failureOf([&] { g->execute(); }), Failure{});
    auto* wave = static_cast<Waveform*>(g->outputAt(1)->signal());
    ASSERT_EQ(wave->size(), 256);
    EXPECT_EQ(wave->timebase(), 0.02);
    const std::vector<double> got = doublesOf(wave);
    EXPECT_EQ(got[0], 1.0);
    // 200 * 0.02 makes 4 periods in 256 samples, or 64 samples each: sample 32 is expected at -1
    // and sample 64 back at 1.
    for (std::int32_t i = 0; i < 256; ++i) EXPECT_NEAR(got[i], std::cos(2 * M_PI * 200 * i * 0.02 / 256), 1e-12);
    EXPECT_EQ(g->phaseUnits(), 2);
}

// The same container stays on the output, resized in place.
TEST_F(FunctionGenerator, RefillsTheWaveformItKeepsOnItsOutput) {
    VFuncGen* g = generator();
    // Taken before the first execute(), so the comparison below covers two fills, the second with
    // a different size and time span.
    Container* first = g->outputAt(1)->signal();
    g->execute();
    set(g, 10, 2, 64)->execute();
    EXPECT_EQ(g->outputAt(1)->signal(), first);
    EXPECT_EQ(first->size(), 64);
    EXPECT_EQ(static_cast<Waveform*>(first)->timebase(), 2);
}

TEST_F(FunctionGenerator, BadSettingsRaiseTheirErrors) {
    const std::string alias1 = "This combination causes aliasing in the generated waveform.";
    const std::string alias2 = "Select new values or turn off 'Error On Aliasing' in the Properties dialog box.";
    struct Case {
        const char* what;
        double f, span;
        std::int32_t n;
        VFuncGen::Function function;
        Failure failure;
    };
    // The sampling rate n/span has to exceed twice the frequency: with f = 100 and span = 1, 200
    // samples are refused and 201 accepted. A constant is exempt from that rule but not from the
    // one on a zero frequency. The NaN row matters because NaN compares false with everything, so
    // a test written as span <= 0 would let it through.
    const Case cases[] = {
        {"no points", 1, 1, 0, VFuncGen::sine, {402, "Num Points value must be > 0 ", {}}},
        {"negative points", 1, 1, -5, VFuncGen::sine, {402, "Num Points value must be > 0 ", {}}},
        {"zero span", 1, 0, 10, VFuncGen::sine, {402, "Time Span value must be > 0 ", {}}},
        {"NaN span", 1, std::nan(""), 10, VFuncGen::sine, {402, "Time Span value must be > 0 ", {}}},
        {"zero frequency", 0, 1, 10, VFuncGen::sine, {402, "Frequency value must be > 0 ", {}}},
        {"zero frequency, constant", 0, 1, 10, VFuncGen::dcOnly, {402, "Frequency value must be > 0 ", {}}},
        {"rate twice the frequency", 100, 1, 200, VFuncGen::square,
         {314, "Invalid combination of parameters: Frequency, Num Points & Time Span. ", {alias1, alias2}}},
        {"aliasing constant", 100, 1, 200, VFuncGen::dcOnly, {}},
        {"just above twice", 100, 1, 201, VFuncGen::sine, {}},
    };
    for (const Case& c : cases) {
        VFuncGen* g = set(generator(), c.f, c.span, c.n)->function(c.function);
        EXPECT_EQ(failureOf([&] { g->execute(); }), c.failure) << c.what;
    }
}

// The samples are written before the aliasing check refuses them; without the check
// they stand.
TEST_F(FunctionGenerator, AliasingCheckCanBeTurnedOff) {
    for (const bool check : {true, false}) {
        VFuncGen* g = set(generator(), 100, 1, 200)->function(VFuncGen::sine)->errorOnAlias(check);
        // A code of 0 means nothing was raised. These settings sit exactly on the refused limit,
        // 200 samples for 100 cycles.
        EXPECT_EQ(failureOf([&] { g->execute(); }).code, check ? 314 : 0);
        EXPECT_EQ(g->outputAt(1)->signal()->size(), 200) << check;
    }
}

TEST_F(FunctionGenerator, AnOrdinalThatIsNoFunctionIsRefused) {
    VFuncGen* g = generator();
    // The setter itself raises, before any execute(), and the function stays the cosine a new
    // object starts with.
    EXPECT_EQ(failureOf([&] { g->function(7); }).code, 405);
    EXPECT_EQ(g->function(), VFuncGen::cosine);
}

class FunctionGeneratorRun : public KindRunTest {};

// A Text on the Function input picks the shape; every mode gives the same samples.
TEST_P(FunctionGeneratorRun, AFunctionInputSwitchesTheShape) {
    RootContext* program = load("funcgen.qel");
    ASSERT_NE(program, nullptr);
    const Log log = run(program);
    // One line from the program and the closing "-> stop". The samples are compared below from the
    // output itself, at full precision, not from the logged text.
    ASSERT_EQ(log.size(), 2U) << log[0] << errorState.errorMessageBuffer;
    EXPECT_EQ(log[1], "-> stop");
    auto* g = static_cast<VFuncGen*>(program->deviceAt(1));
    // The run leaves the shape it used as the object's own setting, where it can be read back.
    EXPECT_EQ(g->function(), VFuncGen::triangle);
    const std::vector<double> got = doublesOf(g->outputAt(1)->signal());
    ASSERT_EQ(got.size(), 101U);
    // 30 degrees ahead, amplitude 2, offset 0.5.
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], 2 * triangleShape(fraction(3.7 * static_cast<double>(i) / 101 + 30.0 / 360)) + 0.5, 1e-12)
            << i;
}

INSTANTIATE_TEST_SUITE_P(Modes, FunctionGeneratorRun, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
