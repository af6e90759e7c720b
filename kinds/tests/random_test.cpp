/*
 * Tests the random number, seed and noise objects against the generator they share. numSeedRandom
 * resets that generator and each draw moves it on, so a test that expects a given sequence seeds
 * just before drawing it. The first fixture builds single objects by hand and executes them
 * directly; the second loads a whole program and runs it in three modes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "kinds/random.h"
#include "kinds/tests/handmade.h"
#include "kinds/vnoisegen.h"
#include "model/rootcontext.h"
#include "runtime/num.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/waveform.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

class Randoms : public HandMade {
protected:
    RandomValue* number(double lo, double hi) {
        auto* r = made<RandomValue>({}, {{"Result", nullptr}});
        r->lowerLimit(&std::as_const(lo))->upperLimit(&std::as_const(hi));
        r->preRun();
        return r;
    }
    static double draw(RandomValue* r) {
        r->execute();
        return r->outputAt(1)->signal()->realValue();
    }
    void seed(Container* value) {
        auto* s = made<RandomSeed>({{"Seed", nullptr}}, {});
        s->inputAt(1)->newOwnedSignal(value);
        s->execute();
    }
    VNoiseGen* noise(double amplitude, std::int32_t n, double span) {
        auto* g = made<VNoiseGen>({}, {{"noise WF", nullptr}});
        g->amplitude(&std::as_const(amplitude))->numPoints(n)->interval(&std::as_const(span));
        g->preRun();
        return g;
    }
};

// Draws lie on the generator's grid of 2^-15, scaled into the limits.
TEST_F(Randoms, NumbersLieWithinTheirLimits) {
    struct Case {
        double lo, hi;
    };
    // Reversed limits count down from lo: with {10, 2} a unit draw of 0.25 gives x = 8 and u = (8
    // - 10) / (2 - 10) = 0.25, so 10 can occur but 2 cannot.
    for (const Case c : {Case{0, 1}, Case{-3, 5}, Case{5, 5}, Case{10, 2}}) {
        RandomValue* r = number(c.lo, c.hi);
        for (int k = 0; k < 2000; ++k) {
            const double x = draw(r);
            // Equal limits make this 0/0, a NaN, so u must not be used before the check below.
            const double u = (x - c.lo) / (c.hi - c.lo);
            if (c.lo == c.hi) {
                ASSERT_EQ(x, c.lo);
                continue;
            }
            ASSERT_GE(u, 0) << c.lo << " " << c.hi;
            ASSERT_LT(u, 1) << c.lo << " " << c.hi;
            ASSERT_NEAR(u * 32768, std::round(u * 32768), 1e-9) << x;
        }
    }
}

// A Random Seed object reproduces the sequence that seeding the generator directly
// gives; a Real seeds with its integer value.
TEST_F(Randoms, ASeedReproducesTheSequence) {
    RandomValue* r = number(0, 1);
    // Twenty draws move the shared generator on, so each call needs a fresh seed first.
    const auto drawn = [&] {
        std::vector<double> values;
        for (int k = 0; k < 20; ++k) values.push_back(draw(r));
        return values;
    };
    numSeedRandom(42);
    const std::vector<double> reference = drawn();
    seed(static_cast<LongInt*>(LongInt::new_())->longValue(42));
    EXPECT_EQ(drawn(), reference);
    seed(static_cast<Real*>(Real::new_())->realValue(42.0));
    EXPECT_EQ(drawn(), reference);
    // A seed object that reset the generator to one fixed state would pass the checks above; 43
    // shows that the value counts.
    seed(static_cast<LongInt*>(LongInt::new_())->longValue(43));
    EXPECT_NE(drawn(), reference);
}

TEST_F(Randoms, ASeedWithoutAValueIsRefused) {
    auto* s = made<RandomSeed>({{"Seed", nullptr}}, {});
    EXPECT_EQ(failureOf([&] { s->execute(); }).code, 400);
}

// Uniform on [-A, A): mean 0 and variance A^2/3, in steps of A/16384.
TEST_F(Randoms, NoiseIsUniformOverTwiceItsAmplitude) {
    const double a = 3;
    const std::int32_t n = 200000;
    numSeedRandom(7);
    VNoiseGen* g = noise(a, n, 2);
    ASSERT_EQ(failureOf([&] { g->execute(); }), Failure{});
    const std::vector<double> x = doublesOf(g->outputAt(1)->signal());
    ASSERT_EQ(x.size(), static_cast<std::size_t>(n));
    const double mean = std::accumulate(x.begin(), x.end(), 0.0) / n;
    double variance = 0;
    for (double v : x) variance += (v - mean) * (v - mean);
    variance /= n - 1;
    // Five standard errors of each estimate.
    EXPECT_NEAR(mean, 0, 5 * a / std::sqrt(3.0 * n));
    // The variance of a sample variance is about (m4 - s^4)/n. Here m4 = A^4/5 and s^4 = A^4/9,
    // which differ by 4A^4/45. With A = 3 and n = 200000 the bound is about 0.03 around 3.
    EXPECT_NEAR(variance, a * a / 3, 5 * a * a * std::sqrt(4.0 / 45 / n));
    EXPECT_GE(*std::min_element(x.begin(), x.end()), -a);
    EXPECT_LT(*std::max_element(x.begin(), x.end()), a);
    for (double v : x) ASSERT_NEAR(v * 16384 / a, std::round(v * 16384 / a), 1e-9) << v;
    EXPECT_EQ(static_cast<Waveform*>(g->outputAt(1)->signal())->timebase(), 2);
}

TEST_F(Randoms, TheSameSeedGivesTheSameNoise) {
    VNoiseGen* g = noise(1, 64, 1);
    std::vector<std::vector<double>> runs;
    // One object runs three times; its samples are copied into runs before the next execute can
    // overwrite them.
    for (int seedValue : {11, 11, 12}) {
        numSeedRandom(seedValue);
        g->execute();
        runs.push_back(doublesOf(g->outputAt(1)->signal()));
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_NE(runs[0], runs[2]);
}

// What each bad setting raises, and the length the waveform is left with (8 before).
TEST_F(Randoms, BadNoiseSettingsRaiseTheirErrors) {
    struct Case {
        double amplitude, span;
        std::int32_t n;
        Failure failure;
        std::int32_t size;
    };
    // The sizes show the order of the checks: a bad amplitude or count is refused while the
    // waveform still has 8 points, a bad span after it has been resized to 20. The last row holds
    // the smallest amplitude and count that are accepted.
    const Case cases[] = {
        {-1, 1, 20, {402, "Amplitude value must be >= 0 ", {}}, 8},
        {std::nan(""), 1, 20, {402, "Amplitude value must be >= 0 ", {}}, 8},
        {1, 1, 0, {402, "Num Points value must be > 0 ", {}}, 8},
        {1, 0, 20, {402, "Time Span value must be > 0 ", {}}, 20},
        {0, 1, 1, {}, 1},
    };
    for (const Case& c : cases) {
        VNoiseGen* g = noise(1, 8, 1);
        g->execute();
        g->amplitude(&c.amplitude)->numPoints(c.n)->interval(&c.span);
        EXPECT_EQ(failureOf([&] { g->execute(); }), c.failure) << c.amplitude << " " << c.n << " " << c.span;
        EXPECT_EQ(g->outputAt(1)->signal()->size(), c.size);
    }
    // Amplitude 0 gives zeros.
    VNoiseGen* g = noise(0, 5, 1);
    g->execute();
    // Vector comparison takes -0.0 as equal to 0.0, so zeros of either sign pass.
    EXPECT_EQ(doublesOf(g->outputAt(1)->signal()), std::vector<double>(5, 0.0));
}

class RandomRun : public KindRunTest {};

// Random Seed 42, then a Random Number in [5, 10), then 8 samples of noise of amplitude
// 2: the same numbers in every mode.
TEST_P(RandomRun, ASeededProgramDrawsTheSameNumbersInEveryMode) {
    // The expected values are drawn in the order the program draws them: one for the number, then
    // eight for the noise.
    numSeedRandom(42);
    const double number = 5 + numRandomUnit() * 5;
    std::vector<double> noise;
    for (int k = 0; k < 8; ++k) noise.push_back(((numRandomUnit() - 0.5) * 2) * 2.0);
    // Moves the generator away from 42, so the program matches only if its own seed object resets
    // the generator.
    numSeedRandom(1);

    RootContext* program = load("random.qel");
    ASSERT_NE(program, nullptr);
    const Log log = run(program);
    ASSERT_EQ(log.size(), 3U) << log[0];
    EXPECT_EQ(log[2], "-> stop");
    EXPECT_EQ(program->deviceAt(2)->outputAt(1)->signal()->realValue(), number);
    EXPECT_EQ(doublesOf(program->deviceAt(4)->outputAt(1)->signal()), noise);
}

INSTANTIATE_TEST_SUITE_P(Modes, RandomRun, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
