/*
 * Checks the scalar math functions against the standard library, known constants and exact
 * identities, and checks how they report errors. A failing call either raises a code with the
 * function's name in the message or, while errorState.mathErrorsSuppressed is set, returns a
 * proposed value. That flag is shared state, so tests switch it on just around the calls that need
 * it and TearDown switches it off again.
 */
#include "values/mathfuncs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

using ::testing::HasSubstr;

using std::numbers::pi;

class MathFuncs : public ::testing::Test {
protected:
    void TearDown() override {
        errorState.mathErrorsSuppressed = false;
        errClear();
    }
};

TEST_F(MathFuncs, ErfAndErfcAgainstTheLibrary) {
    for (double x : {0.0, 1e-8, 0.1, 0.49, 0.5, 0.75, 1.0, 2.0, 3.5, 6.0, 9.99}) {
        SCOPED_TRACE(x);
        // The symmetries for -x are compared exactly, while the values themselves are allowed a
        // rounding error.
        EXPECT_NEAR(mathErf(x), std::erf(x), 1e-15);
        EXPECT_EQ(mathErf(-x), -mathErf(x));
        // The bound is absolute plus relative. Near 0 the relative part dominates; at 6, where
        // erfc is about 2e-17, only the absolute part still counts.
        EXPECT_NEAR(mathErfc(x), std::erfc(x), 1e-15 + 1e-13 * std::erfc(x));
        EXPECT_EQ(mathErfc(-x), 2 - mathErfc(x));
    }
    // From 10 on the answers are the exact limits, although the true erfc(10) is tiny but not
    // zero.
    EXPECT_EQ(mathErf(10), 1);
    EXPECT_EQ(mathErf(-10), -1);
    EXPECT_EQ(mathErfc(10), 0);
    EXPECT_EQ(mathErfc(-12), 2);
    // A stale errno is planted to show that the call clears it.
    errno = 5;
    mathErf(1);
    EXPECT_EQ(errno, 0);
}

TEST_F(MathFuncs, LogGammaWithItsSign) {
    // The logarithm loses the sign of gamma, so it is given apart. Gamma(-0.5) is -2 * sqrt(pi),
    // hence log(2 * sqrt(pi)) with sign -1. The sign changes at each negative integer: -1.5 gives
    // 1, -2.5 gives -1.
    struct Case {
        double x, logAbs;
        int sign;
    };
    const Case cases[] = {
        {1, 0, 1},
        {2, 0, 1},
        {0.5, std::log(std::sqrt(pi)), 1},
        {5, std::log(24.0), 1},
        {7.5, std::lgamma(7.5), 1},
        {8.5, std::lgamma(8.5), 1},
        {171.2, std::lgamma(171.2), 1},
        {1e10, std::lgamma(1e10), 1},
        {-0.5, std::log(2 * std::sqrt(pi)), -1},
        {-1.5, std::lgamma(-1.5), 1},
        {-2.5, std::lgamma(-2.5), -1},
        {-9.5, std::lgamma(-9.5), 1},
        {-10.5, std::lgamma(-10.5), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Starts at 0, which is no valid sign, so a call that does not write it is caught.
        int sign = 0;
        // Relative for large results, absolute below 1, because the logarithm is 0 at 1 and 2.
        EXPECT_NEAR(mathLogGamma(c.x, &sign), c.logAbs, 1e-13 * std::max(1.0, std::fabs(c.logAbs)));
        EXPECT_EQ(sign, c.sign);
    }
}

TEST_F(MathFuncs, LogGammaReportsPolesNaNAndOverflow) {
    // Here proposed is what the function returns once raising is suppressed. For 3e305 the
    // logarithm would be about 2.1e308, just above DBL_MAX, so that row is an overflow (514) and
    // not a bad argument (500).
    struct Case {
        double x;
        int code;
        double proposed;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0, 500, DBL_MAX},
        {-3, 500, DBL_MAX},
        {std::numeric_limits<double>::quiet_NaN(), 500, std::numeric_limits<double>::quiet_NaN()},
        {inf, 500, inf},
        {3e305, 514, DBL_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const Raised r = raised([&] { mathLogGamma(c.x); });
        EXPECT_EQ(r.code, c.code);
        EXPECT_THAT(r.message, HasSubstr("gamma"));
        errorState.mathErrorsSuppressed = true;
        const double got = mathLogGamma(c.x);
        errorState.mathErrorsSuppressed = false;
        // NaN is unequal even to itself and needs its own test.
        if (std::isnan(c.proposed)) EXPECT_TRUE(std::isnan(got));
        else EXPECT_EQ(got, c.proposed);
    }
}

TEST_F(MathFuncs, SmallOwnFunctions) {
    EXPECT_EQ(mathAcot(0), pi / 2);
    // Negative zero must give the same answer as zero; a plain atan(1 / x) would give -pi / 2
    // here.
    EXPECT_EQ(mathAcot(-0.0), pi / 2);
    EXPECT_DOUBLE_EQ(mathAcot(1), pi / 4);
    // Exactly 0, although 1 / DBL_MAX is still a nonzero subnormal number.
    EXPECT_EQ(mathAcot(DBL_MAX), 0);
    EXPECT_DOUBLE_EQ(mathAcot(-2), std::atan(-0.5));
    EXPECT_EQ(mathCoth(0), DBL_MAX);
    EXPECT_DOUBLE_EQ(mathCoth(1), 1 / std::tanh(1));

    // The product of the integers from the second argument up to the first: 4 * 5 is 20 for (5,
    // 4). An empty range, as in (3, 5) or (0, 1), gives 1.
    EXPECT_EQ(mathIntProduct(5, 1), 120);
    EXPECT_EQ(mathIntProduct(5, 4), 20);
    EXPECT_EQ(mathIntProduct(0, 1), 1);
    EXPECT_EQ(mathIntProduct(3, 5), 1);
    EXPECT_DOUBLE_EQ(mathIntProduct(170, 1), std::tgamma(171.0));
    // 170! is the largest factorial that fits a double. Both failures name the factorial, whatever
    // lower bound was passed.
    const Raised over = raised([] { mathIntProduct(171, 1); });
    EXPECT_EQ(over.code, 514);
    EXPECT_THAT(over.message, HasSubstr("factorial"));
    const Raised negative = raised([] { mathIntProduct(-2, 1); });
    EXPECT_EQ(negative.code, 501);
    EXPECT_THAT(negative.message, HasSubstr("factorial"));
}

TEST_F(MathFuncs, LibraryBackedFunctions) {
    EXPECT_EQ(mathFactorial(0), 1);
    EXPECT_EQ(mathFactorial(10), 3628800);
    EXPECT_EQ(mathBinom(5, 2), 10);
    EXPECT_EQ(mathBinom(52, 5), 2598960);
    EXPECT_EQ(mathBinom(7, 0), 1);
    // Beta(2, 3) is 1! * 2! / 4!, that is 2 / 24.
    EXPECT_DOUBLE_EQ(mathBeta(2, 3), 1.0 / 12);
    EXPECT_NEAR(mathBesselI0(1), 1.2660658777520082, 1e-15);
    EXPECT_NEAR(mathBesselI1(-1), -0.5651591039924851, 1e-15);
    EXPECT_NEAR(mathBesselK0(1), 0.42102443824070834, 1e-15);
    EXPECT_NEAR(mathBesselK1(2), 0.13986588181652243, 1e-15);
    EXPECT_NEAR(mathAiryAi(0), 0.3550280538878172, 1e-15);
    EXPECT_NEAR(mathAiryBi(1), 1.2074235949528713, 1e-14);
    EXPECT_EQ(mathBesselK0(800), 0);  // underflows quietly
    EXPECT_DOUBLE_EQ(mathCbrt(-27), -3);
    EXPECT_DOUBLE_EQ(mathAcosh(1), 0);

    // The name is the word expected in the message. The lambdas capture nothing and so convert to
    // plain function pointers.
    struct Overflow {
        const char* name;
        double (*compute)();
    };
    const Overflow overflows[] = {
        {"factorial", [] { return mathFactorial(171); }},
        {"binomial", [] { return mathBinom(2000, 1000); }},
        {"i0", [] { return mathBesselI0(800); }},
        {"Bi", [] { return mathAiryBi(200); }},
    };
    for (const Overflow& o : overflows) {
        const Raised r = raised([&] { o.compute(); });
        EXPECT_EQ(r.code, 514) << o.name;
        EXPECT_THAT(r.message, HasSubstr(o.name));
    }
}

TEST_F(MathFuncs, ReportErrorProposesByKind) {
    errorState.mathErrorsSuppressed = true;
    // Indexed by kind; entry 0 only fills the place, as the loop starts at 1. Kind 7 gives the
    // first argument back, here 7.25.
    const double values[] = {0, 0, std::numeric_limits<double>::infinity(), DBL_MAX, -DBL_MAX, 5, -5, 7.25, 1};
    for (int kind = 1; kind <= 8; ++kind)
        EXPECT_EQ(mathReportError("f", 7.25, 0, MathPrecision::Double, kind, 1), values[kind]) << kind;
    // Kinds outside 1 to 8 propose NaN.
    EXPECT_TRUE(std::isnan(mathReportError("f", 1, 0, MathPrecision::Double, 0, 1)));
    EXPECT_TRUE(std::isnan(mathReportError("f", 1, 0, MathPrecision::Double, 12, 1)));
    // The precision chooses the limit: kind 3 is DBL_MAX for Double and FLT_MAX for Single.
    EXPECT_EQ(mathReportError("f", 1, 0, MathPrecision::Single, 3, 1), FLT_MAX);
    errorState.mathErrorsSuppressed = false;
    EXPECT_EQ(mathReportError("f", 1, 0, MathPrecision::Double, 1, 0), 0);  // nothing to report
    struct Case {
        int type, code;
    };
    // The last argument of mathReportError selects the code raised, and types 1 and 2 share 500.
    // Type 6, tested below, raises nothing.
    for (Case c : {Case{1, 500}, Case{2, 500}, Case{3, 514}, Case{4, 515}, Case{5, 403}}) {
        const Raised r = raised([&] { mathReportError("sqrt", -1, 0, MathPrecision::Double, 0, c.type); });
        EXPECT_EQ(r.code, c.code) << c.type;
        EXPECT_THAT(r.message, HasSubstr("sqrt"));
    }
    EXPECT_EQ(raisedCode([] { mathReportError("f", 1, 0, MathPrecision::Double, 1, 6); }), 0);
}

}  // namespace
}  // namespace qel
