/*
 * Checks the regression object's fits, error reports and reset of a bad order. Points travel as
 * flat (x, y) lists, which coordsFrom packs into a two-field Coord array for the input; fitted()
 * executes the object and returns the failure, if any, and the outputs are then read by position.
 * Expected results come from curves with known coefficients, from sums worked out in the test, or
 * from numpy in a child process. The last test instead loads a whole program and runs it in three
 * modes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kinds/bivarregr.h"
#include "kinds/tests/handmade.h"
#include "model/rootcontext.h"
#include "values/coord.h"
#include "values/int.h"
#include "values/real.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;
using Points = std::vector<double>;  // (x, y) pairs

// Returns n points as x, f(x), x, f(x) and so on. Each x is computed from its index, so rounding
// errors do not add up along the way: from 0 by 0.5 with n = 20 ends at 9.5.
Points sampled(double from, double step, int n, const std::function<double(double)>& f) {
    Points xy;
    for (int i = 0; i < n; ++i) {
        const double x = from + step * i;
        xy.push_back(x);
        xy.push_back(f(x));
    }
    return xy;
}

// A small, fixed disturbance of each point.
double wobble(int i) { return 0.3 * std::sin(12.9898 * i) + 0.2 * std::cos(78.233 * i * i); }

// The list must hold whole pairs, since the element count is half its size while the loop writes
// each number: {0, 1, 1, 3, 2, 5} becomes 3 elements of 2 fields. Shape and count are set before
// writableBits so that the buffer has room for them. An empty list gives an array of no elements,
// which one of the error cases needs.
Container* coordsFrom(const Points& xy) {
    Coord* value = Coord::new_();
    value->numDims(1);
    value->numExplicitFields(2);
    value->curNumElements(static_cast<std::int32_t>(xy.size() / 2));
    auto* x = static_cast<double*>(value->writableBits());
    for (double v : xy) *x++ = v;
    return value;
}

// What numpy's polyfit finds for the points at each order: its coefficients lowest
// first and then the goodness 1 - SSres/SStot; empty when no python3 with numpy can be run.
std::vector<std::vector<double>> numpyFits(const Points& xy, const std::vector<int>& orders) {
    std::ostringstream script;
    // Seventeen significant digits bring a double back unchanged, so numpy fits the very same
    // points as the object under test.
    script.precision(17);
    script << "import numpy as np\nxy = np.array([";
    for (double v : xy) script << v << ",";
    script << "]).reshape(-1, 2)\nx, y = xy[:, 0], xy[:, 1]\n"
           << "for order in [";
    for (int order : orders) script << order << ",";
    // polyfit returns the highest power first, hence the reversal. repr prints enough digits for
    // the value to be read back exactly.
    script << "]:\n"
           << "    c = np.polyfit(x, y, order)\n"
           << "    r = y - np.polyval(c, x)\n"
           << "    g = 1 - (r @ r) / ((y - y.mean()) @ (y - y.mean()))\n"
           << "    print(' '.join(repr(float(v)) for v in list(c[::-1]) + [g]))\n";
    // The system Python first: the Debian package of numpy is installed for it.
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        // The lone dash makes Python read its program from the here-document, and the quotes
        // around EOF keep the shell from expanding anything in it. Error output is dropped,
        // because a missing interpreter or numpy is an expected outcome.
        const std::string command = std::string(python) + " - 2>/dev/null <<'EOF'\n" + script.str() + "EOF\n";
        FILE* out = popen(command.c_str(), "r");
        // popen starts a shell, so it succeeds even where the interpreter is missing. That case
        // shows up later, in the exit status.
        if (!out) continue;
        std::vector<std::vector<double>> answers;
        for (int order : orders) {
            // An order has order + 1 coefficients, and the goodness follows them: order 2 reads 4
            // numbers.
            std::vector<double> answer(static_cast<std::size_t>(order) + 2);
            for (double& v : answer)
                if (std::fscanf(out, "%lf", &v) != 1) break;
            answers.push_back(answer);
        }
        // Numbers that could not be read stay 0 in the answers, so the answers count only when the
        // script exited with 0. Otherwise the next interpreter is tried.
        if (pclose(out) == 0) return answers;
    }
    return {};
}

class Regression : public HandMade {
protected:
    // Gives the object all three outputs in a fixed order; coeffs() and goodness() below rely on
    // positions 2 and 3. The order matters to the polynomial fit: a linear fit has two
    // coefficients even when 3 is passed.
    BiVarRegr* regression(std::int32_t fit, std::int32_t order = 2) {
        auto* r = made<BiVarRegr>({{"Point List", "InCoords"}},
                                  {{"Fitted Data", "OutCoords"}, {"Coeffs", "Coeffs"}, {"Goodness", "Goodness"}});
        r->fit(fit)->order(order);
        r->preRun();
        return r;
    }
    // A null points leaves the input without a value, which is how the "no value" case is made.
    static Failure fitted(BiVarRegr* r, Container* points) {
        if (points) r->inputAt(1)->newOwnedSignal(points);
        return failureOf([&] { r->execute(); });
    }
    static std::vector<double> coeffs(BiVarRegr* r) { return doublesOf(r->outputAt(2)->signal()); }
    static double goodness(BiVarRegr* r) { return r->outputAt(3)->signal()->realValue(); }
};

// Points on each family's curve give back its coefficients, a goodness of 1 and
// fitted points on the input.
TEST_F(Regression, EachFamilyRecoversItsCoefficients) {
    struct Case {
        const char* what;
        std::int32_t fit, order;
        Points xy;
        std::vector<double> coeffs;
    };
    // The logarithmic and power samples start above x = 0 because those fits take the logarithm of
    // x. The parabola's four points, (-1, 1), (0, 0), (1, 1) and (2, 4), lie on x^2, hence {0, 0,
    // 1}.
    const Case cases[] = {
        {"line", BiVarRegr::linear, 1, sampled(0, 1, 20, [](double x) { return 1.5 + 2.25 * x; }), {1.5, 2.25}},
        {"logarithmic", BiVarRegr::logarithmic, 1, sampled(1, 1, 20, [](double x) { return -0.5 + 3 * std::log(x); }),
         {-0.5, 3}},
        {"exponential", BiVarRegr::exponential, 1, sampled(0, 0.5, 20, [](double x) { return 2 * std::exp(0.3 * x); }),
         {2, 0.3}},
        {"power", BiVarRegr::power, 1, sampled(0.5, 0.5, 20, [](double x) { return 1.7 * std::pow(x, 1.3); }),
         {1.7, 1.3}},
        {"cubic", BiVarRegr::polynomial, 3,
         sampled(-2, 0.2, 21, [](double x) { return 1 - 2 * x + 0.5 * x * x + 0.25 * x * x * x; }),
         {1, -2, 0.5, 0.25}},
        {"parabola through four points", BiVarRegr::polynomial, 2, {-1, 1, 0, 0, 1, 1, 2, 4}, {0, 0, 1}},
        {"line as a polynomial", BiVarRegr::polynomial, 1, sampled(-3, 0.5, 13, [](double x) { return 4 - x; }),
         {4, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BiVarRegr* r = regression(c.fit, c.order);
        ASSERT_EQ(fitted(r, coordsFrom(c.xy)), Failure{});
        const std::vector<double> got = coeffs(r);
        ASSERT_EQ(got.size(), c.coeffs.size());
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c.coeffs[k], 1e-9) << k;
        EXPECT_NEAR(goodness(r), 1, 1e-12);
        const std::vector<double> points = doublesOf(r->outputAt(1)->signal());
        ASSERT_EQ(points.size(), c.xy.size());
        // The bound is absolute near 0 and grows with the value: the line's last y, 44.25, may be
        // off by about 4.5e-8.
        for (std::size_t k = 0; k < points.size(); ++k) EXPECT_NEAR(points[k], c.xy[k], 1e-9 * (1 + std::fabs(c.xy[k])));
    }
}

// With scattered points the goodness of a line is the squared correlation of x and y,
// here computed from the centred sums.
TEST_F(Regression, TheGoodnessOfALineIsTheSquaredCorrelation) {
    Points xy;
    for (int i = 0; i < 40; ++i) {
        xy.push_back(i * 0.25);
        xy.push_back(3 - 0.7 * i * 0.25 + wobble(i));
    }
    double mx = 0, my = 0;
    for (std::size_t k = 0; k < xy.size(); k += 2) {
        // The divisor 40 is the number of points made above; the two must change together.
        mx += xy[k] / 40;
        my += xy[k + 1] / 40;
    }
    double sxx = 0, syy = 0, sxy = 0;
    for (std::size_t k = 0; k < xy.size(); k += 2) {
        sxx += (xy[k] - mx) * (xy[k] - mx);
        syy += (xy[k + 1] - my) * (xy[k + 1] - my);
        sxy += (xy[k] - mx) * (xy[k + 1] - my);
    }
    BiVarRegr* r = regression(BiVarRegr::linear);
    ASSERT_EQ(fitted(r, coordsFrom(xy)), Failure{});
    EXPECT_NEAR(goodness(r), sxy * sxy / (sxx * syy), 1e-12);
    EXPECT_NEAR(coeffs(r)[1], sxy / sxx, 1e-12);
    // A least-squares line passes through the point of means, which gives the intercept once the
    // slope is known.
    EXPECT_NEAR(coeffs(r)[0], my - sxy / sxx * mx, 1e-12);
    // Shows that the points really scatter; on a perfect line the goodness check above would prove
    // little.
    EXPECT_LT(goodness(r), 0.99);
}

// Scattered points against numpy's polyfit: the same coefficients and goodness.
TEST_F(Regression, PolynomialsAgreeWithNumpy) {
    Points xy;
    for (int i = 0; i < 30; ++i) {
        const double x = -1.5 + 0.1 * i;
        xy.push_back(x);
        xy.push_back(0.5 + x - 2 * x * x + 0.3 * x * x * x + wobble(i));
    }
    const std::vector<int> orders = {1, 2, 3, 4};
    const std::vector<std::vector<double>> fits = numpyFits(xy, orders);
    if (fits.empty()) GTEST_SKIP() << "no python3 with numpy";
    // Orders 1 and 2 cannot follow the cubic and no order here follows the disturbance, so the
    // residuals are real and the goodness is a proper test.
    for (std::size_t at = 0; at < orders.size(); ++at) {
        const int order = orders[at];
        const std::vector<double>& expected = fits[at];
        BiVarRegr* r = regression(BiVarRegr::polynomial, order);
        ASSERT_EQ(fitted(r, coordsFrom(xy)), Failure{});
        const std::vector<double> got = coeffs(r);
        ASSERT_EQ(got.size(), static_cast<std::size_t>(order) + 1);
        // The loop runs over the object's own coefficients, which leaves out the last entry of
        // expected, the goodness.
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-9) << order << ":" << k;
        EXPECT_NEAR(goodness(r), expected.back(), 1e-10) << order;
    }
}

// Points at one level: no slope, a goodness of 1.
TEST_F(Regression, LevelPointsFitTheirLevel) {
    // With y = 2 throughout, SStot is 0 and 1 - SSres/SStot would be 0/0, so this goodness needs a
    // rule of its own. It is compared exactly.
    for (const std::int32_t fit : {BiVarRegr::linear, BiVarRegr::polynomial}) {
        BiVarRegr* r = regression(fit, 3);
        ASSERT_EQ(fitted(r, coordsFrom({0, 2, 1, 2, 2, 2, 3, 2, 4, 2})), Failure{});
        std::vector<double> expected(fit == BiVarRegr::linear ? 2 : 4, 0.0);
        expected[0] = 2;
        const std::vector<double> got = coeffs(r);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-12) << fit << ":" << k;
        EXPECT_EQ(goodness(r), 1.0) << fit;
    }
}

TEST_F(Regression, BadInputsRaiseTheirErrors) {
    const std::string unable = "Unable to convert input to 2 field Coordinate";
    const std::string tooFew = "Must have at least 2 data points";
    const std::string empty = "Value  is nil or empty (could be zero-element array) ";
    struct Case {
        const char* what;
        std::int32_t fit, order;
        std::function<Container*()> points;
        Failure failure;
    };
    // One point with order 2 breaks two rules, and the expected 400 shows that the number of
    // points is checked before the order. Three points sharing x = 2 have no spread in x to divide
    // by, hence 511. Four points refuse order 4 and accept order 3. Logarithm failures name the
    // offending coordinate, and a y of -3 gives the same text as a y of 0.
    const Case cases[] = {
        {"no value", BiVarRegr::linear, 2, [] { return nullptr; }, {400, empty, {}}},
        {"a scalar", BiVarRegr::linear, 2, [] { return Coord::new_(); }, {413, "Value must be a 1 dimensional  array", {}}},
        {"three fields", BiVarRegr::linear, 2, [] { return coordsOf({0, 0, 0, 1, 1, 1}, 3); },
         {434, "Value must have 2 field(s)", {unable}}},
        {"no points", BiVarRegr::linear, 2, [] { return coordsFrom({}); }, {400, empty, {tooFew}}},
        {"one point", BiVarRegr::polynomial, 2, [] { return coordsFrom({1, 1}); }, {400, empty, {tooFew}}},
        {"one x", BiVarRegr::linear, 2, [] { return coordsFrom({2, 1, 2, 5, 2, 3}); },
         {511, "Division/Modulo by zero", {}}},
        {"a y of 0, exponential", BiVarRegr::exponential, 2, [] { return coordsFrom({1, 1, 2, 0, 3, 4}); },
         {501, "Function natural log does not allow negative values", {"One of the 'y' values is 0"}}},
        {"a negative y, power", BiVarRegr::power, 2, [] { return coordsFrom({1, 1, 2, -3, 3, 4}); },
         {501, "Function natural log does not allow negative values", {"One of the 'y' values is 0"}}},
        {"a negative x, logarithmic", BiVarRegr::logarithmic, 2, [] { return coordsFrom({1, 1, -2, 3, 3, 4}); },
         {501, "Function natural log does not allow negative values", {"One of the 'x' values is 0"}}},
        {"an x of 0, power", BiVarRegr::power, 2, [] { return coordsFrom({0, 1, 2, 3, 3, 4}); },
         {501, "Function natural log does not allow negative values", {"One of the 'x' values is 0"}}},
        {"order as high as the points", BiVarRegr::polynomial, 4, [] { return coordsFrom({0, 0, 1, 1, 2, 4, 3, 9}); },
         {403, "poly order value is out of range ", {"polynomial order must be < number of points"}}},
        {"order below the points", BiVarRegr::polynomial, 3, [] { return coordsFrom({0, 0, 1, 1, 2, 4, 3, 9}); }, {}},
    };
    for (const Case& c : cases) {
        // A new object for each case keeps one failure from influencing the next.
        BiVarRegr* r = regression(c.fit, c.order);
        EXPECT_EQ(fitted(r, c.points()), c.failure) << c.what;
    }
}

// The order is reset to 1 before 404 is raised; a run with an order below 1 read from a
// file does the same.
TEST_F(Regression, AnOrderBelowOneBecomesOne) {
    // Starts from the helper's default order of 2, so finding 1 afterwards proves the reset.
    BiVarRegr* r = regression(BiVarRegr::polynomial);
    EXPECT_EQ(failureOf([&] { r->order(0); }), (Failure{404, "Numeric value must be positive", {"polynomial fit must be >= 1"}}));
    EXPECT_EQ(r->order(), 1);
    // Writes to the stored number directly, past the check in order(), so the bad value is still
    // there when execute runs.
    r->orderComponent()->shortValue(-2);
    EXPECT_EQ(fitted(r, coordsFrom({0, 0, 1, 1, 2, 4})).code, 404);
    EXPECT_EQ(r->order(), 1);
}

// Without Coeffs and Goodness outputs the fit still runs; without Fitted Data it stops.
TEST_F(Regression, OnlyTheFittedDataOutputIsRequired) {
    // Built without regression(), which would add all three outputs. The points lie on 1 + 2x, so
    // the fitted points equal the input.
    auto* bare = made<BiVarRegr>({{"Point List", "InCoords"}}, {{"Fitted Data", "OutCoords"}});
    bare->preRun();
    EXPECT_EQ(fitted(bare, coordsFrom({0, 1, 1, 3, 2, 5})), Failure{});
    EXPECT_EQ(doublesOf(bare->outputAt(1)->signal()), (std::vector<double>{0, 1, 1, 3, 2, 5}));
    auto* blind = made<BiVarRegr>({{"Point List", "InCoords"}}, {{"Coeffs", "Coeffs"}});
    blind->preRun();
    EXPECT_EQ(fitted(blind, coordsFrom({0, 1, 1, 3})), (Failure{308, "Required output 'OutCoords' is not present", {}}));
    // Here the input itself is absent, which gives 306; an input that is present but has no value
    // gives 400.
    auto* deaf = made<BiVarRegr>({}, {{"Fitted Data", "OutCoords"}});
    EXPECT_EQ(failureOf([&] { deaf->execute(); }), (Failure{306, "Required input 'InCoords' is not present", {}}));
}

TEST_F(Regression, TheHelpAndEquationFollowTheFit) {
    const char* const help[] = {"linear-regression", "logarithmic-regression", "exponential-regression",
                                "power-curve-regression", "polynomial-regression"};
    const char* const equations[] = {"C0 + C1*x", "C0 + C1*log(x)", "C0 * exp(C1*x)", "C0 * x^C1",
                                     "C0+C1*x+C2*x^2 ..."};
    BiVarRegr* r = regression(BiVarRegr::linear);
    // The fit number indexes both tables, so their entries must stay in the order of the fit
    // constants, 0 to 4.
    for (std::int32_t fit = 0; fit < 5; ++fit) {
        r->fit(fit);
        EXPECT_STREQ(r->helpLinkName(), help[fit]);
        EXPECT_STREQ(r->regrEqn(), equations[fit]);
        EXPECT_EQ(r->isPolynomialFit(), fit == BiVarRegr::polynomial);
    }
}

class RegressionRun : public KindRunTest {};

// Six points of the ramp 1, 6, ..., 26 over their indices, fitted by the polynomial of
// order 2 the file's attributes ask for: 1 + 5x + 0x^2, exactly.
TEST_P(RegressionRun, AFitReadFromAttributesRuns) {
    RootContext* program = load("regression.qel");
    ASSERT_NE(program, nullptr);
    // The cast is unchecked: the regression object has to be the first device in the program file.
    auto* r = static_cast<BiVarRegr*>(program->deviceAt(1));
    // Checked before the run, so a setting lost in loading is told apart from a wrong fit.
    EXPECT_EQ(r->fit(), BiVarRegr::polynomial);
    EXPECT_EQ(r->order(), 2);
    const Log log = run(program);
    ASSERT_EQ(log.size(), 2U) << log[0];
    EXPECT_EQ(log[1], "-> stop");
    const std::vector<double> c = doublesOf(r->outputAt(2)->signal());
    ASSERT_EQ(c.size(), 3U);
    EXPECT_NEAR(c[0], 1, 1e-9);
    EXPECT_NEAR(c[1], 5, 1e-9);
    EXPECT_NEAR(c[2], 0, 1e-9);
    EXPECT_NEAR(r->outputAt(3)->signal()->realValue(), 1, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Modes, RegressionRun, ::testing::Values(COMPAT_3X, COMPAT_4X, COMPAT_50), modeName);

}  // namespace
}  // namespace qel
