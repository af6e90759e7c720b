/*
 * Exercises the functions a real container applies by function code: elementwise mathematics,
 * trigonometry, combinatorics, searches, calendar arithmetic and bit operations. Most tests are
 * tables of inputs and expected results that go through the fixture's call helper. Many functions
 * overwrite the receiver, which is then read back; others answer a new container, which the test
 * puts into a Value so that it is released. The angle unit and the suppression of mathematical
 * errors are shared state, so the fixture restores them after each test.
 */
#include "values/realfuncs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/qdccreate.h"
#include "runtime/testsupport/raised.h"
#include "values/functable.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/tests/valuetesting.h"
#include "values/runsession.h"
#include "values/trigmode.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using std::numbers::pi;
constexpr double inf = std::numeric_limits<double>::infinity();

Container* vec(std::initializer_list<double> v) { return realArray(v); }

class RealFuncs : public ::testing::Test {
protected:
    // The tables give angles in radians.
    void SetUp() override { runSession().angleUnit = 1; }
    // Restores what individual tests change, also when a test stops early, since a leftover angle
    // unit or suppressed errors would alter the results of later tests.
    void TearDown() override {
        runSession().angleUnit = 1;
        errorState.mathErrorsSuppressed = false;
        errClear();
    }

    // The receiver's answer; the arguments stay the test's.
    static Container* call(Container* receiver, FuncCode code, std::vector<Container*> args = {}) {
        // The arguments are passed as borrowed pointers. The answer can be the receiver itself, so
        // it may be put into a Value only for functions that make a new container; otherwise one
        // object would have two owners.
        return receiver->applyArgsCount(code, args.data(), static_cast<int>(args.size()));
    }
};

TEST_F(RealFuncs, ElementFunctionsInPlace) {
    struct Case {
        FuncCode code;
        std::vector<double> in, out;
    };
    // Some rows guard edges. 0.49999999999999994 is the largest double below 0.5, and adding 0.5
    // before taking the floor would wrongly give 1. The hyperbolic cotangent of 0 is the largest
    // double, not infinity. The factorial rounds its argument first, so 4.6 counts as 5 and gives
    // 120.
    const Case cases[] = {
        {FuncCode::ABS, {-2.5, 0, 3}, {2.5, 0, 3}},
        {FuncCode::SIGNOF, {-7, -0.0, 0.1}, {-1, 0, 1}},
        {FuncCode::ROUND, {-2.5, 2.5, -0.4, 1.49, 0.49999999999999994}, {-3, 3, -0.0, 1, 0}},
        {FuncCode::FLOOR, {-2.5, 2.5}, {-3, 2}},
        {FuncCode::CEIL, {-2.5, 2.5}, {-2, 3}},
        {FuncCode::INTPART, {-2.7, 2.7}, {-2, 2}},
        {FuncCode::FRACPART, {-2.75, 2.75}, {-0.75, 0.75}},
        {FuncCode::ORDINAL, {1.5}, {1.5}},
        {FuncCode::IM, {1.5, 2}, {0, 0}},
        {FuncCode::SQ, {-3, 0.5}, {9, 0.25}},
        {FuncCode::SQRT, {16, 2.25}, {4, 1.5}},
        {FuncCode::CUBERT, {-27, 8}, {-3, 2}},
        {FuncCode::RECIP, {4, -0.5}, {0.25, -2}},
        {FuncCode::LOG, {1, std::exp(2.0)}, {0, 2}},
        {FuncCode::LOG10, {1000, 0.01}, {3, -2}},
        {FuncCode::EXP, {0, 1}, {1, std::exp(1.0)}},
        {FuncCode::EXP10, {3, -1}, {1000, 0.1}},
        {FuncCode::COTH, {0, 1}, {1.7976931348623157e308, 1 / std::tanh(1.0)}},
        {FuncCode::ACOSH, {1}, {0}},
        {FuncCode::ACOTH, {3}, {0.5 * std::log(2.0)}},
        {FuncCode::ACOT, {0, 1}, {pi / 2, pi / 4}},
        {FuncCode::GAMMA, {5, 0.5, -0.5}, {24, std::sqrt(pi), -2 * std::sqrt(pi)}},
        {FuncCode::FACTORIAL, {0, 4.6, 10}, {1, 120, 3628800}},
        {FuncCode::ERF, {0, 10}, {0, 1}},
        {FuncCode::ERFC, {10, -10}, {0, 2}},
        {FuncCode::J0, {0}, {1}},
        {FuncCode::I0, {0}, {1}},
        {FuncCode::K1, {2}, {0.13986588181652243}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(funcNameForCode(c.code));
        Value x(wrap(qdcCreateDouble1DArray(static_cast<std::int32_t>(c.in.size()), c.in.data())));
        // These functions work in place, so the answer is the receiver and must not be released a
        // second time.
        EXPECT_EQ(call(x.get(), c.code), x.get());
        const std::vector<double> got = reals(x.get());
        ASSERT_EQ(got.size(), c.out.size());
        // The tolerance is relative for large results and absolute for small ones: about 3.6e-6
        // for 3628800, but 1e-12 for 0.
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.out[i], 1e-12 * std::max(1.0, std::fabs(c.out[i])));
    }
}

// Compiled code rounds with the same rule, so a zero must come out with its own sign.
TEST_F(RealFuncs, RoundKeepsTheSignOfZero) {
    Value x(vec({0.0, -0.0, 0.3, -0.3}));
    call(x.get(), FuncCode::ROUND);
    const std::vector<double> got = reals(x.get());
    ASSERT_EQ(got.size(), 4u);
    // The sign bits are compared because 0.0 == -0.0 is true and would hide a lost sign. Here -0.3
    // has to become -0.0.
    EXPECT_EQ(std::vector<bool>({std::signbit(got[0]), std::signbit(got[1]), std::signbit(got[2]), std::signbit(got[3])}),
              std::vector<bool>({false, true, false, true}));
}

TEST_F(RealFuncs, ErrorsNameTheFunctionAndKeepEarlierElements) {
    struct Case {
        FuncCode code;
        std::vector<double> in;
        int error;
        const char* text;  // in the message or the information lines
        std::vector<double> after;
    };
    // Elements are handled in order and work stops at the first error. For the reciprocal of {2,
    // 0, 4} the first is already 0.5, while the failing 0 and the 4 after it keep their values.
    // Factorials fail in three ways: -1 is not allowed, 3e9 does not fit an Int32, and 171 gives a
    // result beyond the largest double.
    const Case cases[] = {
        {FuncCode::LOG, {0}, 500, "Natural log of 0 is undefined", {0}},
        {FuncCode::LOG, {-0.0}, 500, "Natural log of 0 is undefined", {-0.0}},
        {FuncCode::LOG, {-1}, 500, "function log", {-1}},
        {FuncCode::LOG10, {10, 0}, 500, "Common log of 0 is undefined", {1, 0}},
        {FuncCode::SQRT, {4, -1}, 500, "function sqrt", {2, -1}},
        {FuncCode::EXP, {1000}, 514, "function exp", {1000}},
        {FuncCode::EXP, {-1000}, 515, "function exp", {-1000}},
        {FuncCode::COSH, {1000}, 514, "function cosh", {1000}},
        {FuncCode::ASIN, {2}, 500, "function asin", {2}},
        {FuncCode::RECIP, {2, 0, 4}, 511, "Division/Modulo by zero", {0.5, 0, 4}},
        {FuncCode::COT, {0}, 500, "cotangent of 0 is undefined", {0}},
        {FuncCode::ACOSH, {0.5}, 500, "Range is >= 1", {0.5}},
        {FuncCode::ATANH, {1}, 500, "Range is in -1 to 1 exclusive", {1}},
        {FuncCode::ACOTH, {-1}, 500, "Range is outside of -1 to 1", {-1}},
        {FuncCode::GAMMA, {200}, 514, "function gamma", {200}},
        {FuncCode::GAMMA, {-3}, 500, "function gamma", {-3}},
        {FuncCode::FACTORIAL, {-1}, 501, "Function factorial does not allow", {-1}},
        {FuncCode::FACTORIAL, {3e9}, 403, "Int32 value is out of range", {3e9}},
        {FuncCode::FACTORIAL, {171}, 514, "factorial", {171}},
        {FuncCode::K0, {0}, 404, "must be positive", {0}},
        {FuncCode::Y0, {0}, 500, "function y0", {0}},
        {FuncCode::Y1, {-1}, 500, "function y1", {-1}},
        {FuncCode::CONJ, {1}, 440, "Real", {1}},
        {FuncCode::IFFT, {1}, 440, "Real", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(funcNameForCode(c.code));
        Value x(wrap(qdcCreateDouble1DArray(static_cast<std::int32_t>(c.in.size()), c.in.data())));
        const Raised r = raised([&] { call(x.get(), c.code); });
        EXPECT_EQ(r.code, c.error);
        std::string all = r.message;
        for (const std::string& line : errorInfoLines()) all += "\n" + line;
        EXPECT_THAT(all, HasSubstr(c.text));
        const std::vector<double> got = reals(x.get());
        // Comparing the vectors alone would accept 0 in place of -0.0, so the signs are checked
        // separately.
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(std::signbit(got[i]), std::signbit(c.after[i]));
        EXPECT_EQ(got, c.after);
        errClear();
    }
}

TEST_F(RealFuncs, SuppressedMathErrorsLeaveTheLibraryAnswer) {
    // With errors suppressed the same inputs no longer raise: exp(1000) leaves infinity and the
    // square root of -1 leaves NaN in the receiver.
    errorState.mathErrorsSuppressed = true;
    Value x(vec({1000, -1}));
    call(x.get(), FuncCode::EXP);
    EXPECT_EQ(reals(x.get())[0], inf);
    Value y(vec({-1}));
    call(y.get(), FuncCode::SQRT);
    EXPECT_TRUE(std::isnan(reals(y.get())[0]));
}

TEST_F(RealFuncs, AngleUnitsOfTheRunningContext) {
    struct Case {
        std::int16_t mode;
        FuncCode code;
        double in, out;
    };
    // Mode 1 is radians, mode 2 has 180 to the half circle and mode 3 has 200. Direct functions
    // convert their argument, as in sin(100) = 1 for mode 3; inverse functions convert their
    // result, as in acos(-1) = 200.
    const Case cases[] = {
        {2, FuncCode::SIN, 90, 1},   {2, FuncCode::COS, 180, -1},  {3, FuncCode::SIN, 100, 1},
        {2, FuncCode::ASIN, 1, 90},  {3, FuncCode::ACOS, -1, 200}, {2, FuncCode::ATAN, 1, 45},
        {1, FuncCode::TAN, pi / 4, 1}, {2, FuncCode::COT, 45, 1},  {2, FuncCode::ACOT, 1, 45},
    };
    for (const Case& c : cases) {
        runSession().angleUnit = c.mode;
        Value x(realScalar(c.in));
        call(x.get(), c.code);
        EXPECT_NEAR(reals(x.get())[0], c.out, 1e-12) << funcNameForCode(c.code) << " mode " << c.mode;
    }
    runSession().angleUnit = 1;
    Value y(vec({1, -1, 0}));
    Value x(vec({0, 0, -1}));
    // The receiver is y and the argument is x, so the pair (0, -1) lies on the negative x axis and
    // gives pi.
    call(y.get(), FuncCode::ATAN2, {x.get()});
    EXPECT_THAT(reals(y.get()), ElementsAre(pi / 2, -pi / 2, pi));
    runSession().angleUnit = 2;
    Value y2(realScalar(1));
    Value x2(realScalar(1));
    call(y2.get(), FuncCode::ATAN2, {x2.get()});
    // Both coordinates are plain numbers, so the unit applies to the resulting angle alone.
    EXPECT_DOUBLE_EQ(reals(y2.get())[0], 45);
}

TEST_F(RealFuncs, Combinatorics) {
    struct Case {
        FuncCode code;
        double n, r, out;
    };
    // Arguments are rounded to integers first: 4.6 and 0.4 become 5 and 0, and there is one way to
    // choose nothing. PERM of 5 and 2 is 5 * 4 = 20.
    const Case cases[] = {
        {FuncCode::PERM, 5, 5, 120}, {FuncCode::PERM, 5, 2, 20},    {FuncCode::PERM, 7, 0, 1},
        {FuncCode::COMB, 5, 2, 10},  {FuncCode::BINOMIAL, 52, 5, 2598960}, {FuncCode::COMB, 4.6, 0.4, 1},
    };
    for (const Case& c : cases) {
        Value n(realScalar(c.n));
        Value r(realScalar(c.r));
        call(n.get(), c.code, {r.get()});
        EXPECT_EQ(reals(n.get())[0], c.out) << funcNameForCode(c.code) << "(" << c.n << ", " << c.r << ")";
    }
    struct Failure {
        FuncCode code;
        double n, r;
        int error;
        const char* line;
    };
    // The pair -5 and -6 is in the right order, so only the test for negative numbers can refuse
    // it. PERM of 200 and 180 is 200! / 20!, far beyond the largest double. Equal arguments are
    // allowed, as the row with 5 and 5 above shows.
    const Failure failures[] = {
        {FuncCode::PERM, 5, 6, 500, "First argument must be > second argument"},
        {FuncCode::COMB, 5, -1, 500, "Negative numbers are not allowed"},
        {FuncCode::BINOMIAL, -5, -6, 500, "Negative numbers are not allowed"},
        {FuncCode::PERM, 200, 180, 514, "factorial"},
        {FuncCode::PERM, 3e9, 1, 403, "Int32"},
    };
    for (const Failure& f : failures) {
        Value n(realScalar(f.n));
        Value r(realScalar(f.r));
        const Raised raisedError = raised([&] { call(n.get(), f.code, {r.get()}); });
        EXPECT_EQ(raisedError.code, f.error) << funcNameForCode(f.code);
        std::string all = raisedError.message;
        for (const std::string& line : errorInfoLines()) all += "\n" + line;
        EXPECT_THAT(all, HasSubstr(f.line));
        errClear();
    }
    Value n(realScalar(5));
    // A missing argument is reported with an error of its own before there is anything to
    // calculate.
    EXPECT_EQ(raisedCode([&] { call(n.get(), FuncCode::PERM, {}); }), 464);
}

TEST_F(RealFuncs, ArgumentsGoInStepWithTheReceiver) {
    Value x(vec({1, 5, 9}));
    Value limits(vec({2, 2, 10}));
    call(x.get(), FuncCode::CLIPUPPER, {limits.get()});
    // The limits are taken pairwise: 1 stays below 2, 5 is cut to 2, and 9 stays below 10.
    EXPECT_THAT(reals(x.get()), ElementsAre(1, 2, 9));
    // A scalar argument serves for all elements of the receiver.
    Value low(realScalar(3));
    call(x.get(), FuncCode::CLIPLOWER, {low.get()});
    EXPECT_THAT(reals(x.get()), ElementsAre(3, 3, 9));
    // An array argument shorter than the receiver is refused, not read past its end.
    Value shortLimits(vec({1, 2}));
    EXPECT_EQ(raisedCode([&] { call(x.get(), FuncCode::CLIPUPPER, {shortLimits.get()}); }), 416);
    Value y(vec({2, 3}));
    Value yArg(realScalar(3));
    call(y.get(), FuncCode::BETA, {yArg.get()});
    // B(2, 3) is 1! * 2! / 4! = 2 / 24 = 1 / 12. The scalar 3 is again used for both elements.
    EXPECT_NEAR(reals(y.get())[0], 1.0 / 12, 1e-15);
    Value bad(realScalar(-1));
    Value z(realScalar(1));
    EXPECT_EQ(raisedCode([&] { call(z.get(), FuncCode::BETA, {bad.get()}); }), 404);
    // The orders come from an Int32 array, so arguments need not be real, and each element gets
    // its own order.
    Value orders(longArray({0, 1, 2}));
    Value xs(vec({1, 1, 1}));
    call(xs.get(), FuncCode::JN, {orders.get()});
    EXPECT_THAT(reals(xs.get()), ElementsAre(::j0(1.0), ::jn(1, 1.0), ::jn(2, 1.0)));
    // The function of the second kind has no finite value at 0, so the argument is refused.
    Value ys(vec({0}));
    Value order(longScalar(2));
    EXPECT_EQ(raisedCode([&] { call(ys.get(), FuncCode::YN, {order.get()}); }), 404);
}

TEST_F(RealFuncs, Poly) {
    Value x(vec({2, -1, 0}));
    Value c(vec({1, 2, 3}));
    call(x.get(), FuncCode::POLY, {c.get()});
    // Coefficients start with the constant term: for 2 the result is 1 + 2 * 2 + 3 * 4 = 17.
    EXPECT_THAT(reals(x.get()), ElementsAre(17, 2, 1));
    Value y(realScalar(2));
    Value none(vec({1}));
    // Setting the element count to 0 makes an empty coefficient list, which is refused with a
    // different error than a missing argument.
    none->curNumElements(0);
    EXPECT_EQ(raisedCode([&] { call(y.get(), FuncCode::POLY, {none.get()}); }), 400);
    EXPECT_EQ(raisedCode([&] { call(y.get(), FuncCode::POLY, {}); }), 464);
}

TEST_F(RealFuncs, IndexAndPosition) {
    struct Case {
        FuncCode code;
        std::vector<double> x;
        double from, thru;  // thru < from: unmapped
        double answer;
    };
    // Among equal extremes the first one wins, so {3, 7, 7} gives index 1. MINX and MAXX answer
    // positions on the mapped axis, or the index when there is no mapping. A mapped vector of one
    // element spans its whole range, giving 0 for the minimum and 10 for the maximum. An empty
    // vector gives 0.
    const Case cases[] = {
        {FuncCode::MININDEX, {3, 1, 1}, 0, -1, 1},
        {FuncCode::MAXINDEX, {3, 7, 7}, 0, -1, 1},
        {FuncCode::MINX, {5, 2, 9}, 0, 3, 1},
        {FuncCode::MAXX, {5, 2, 9}, 0, 3, 2},
        {FuncCode::MAXX, {4}, 0, 10, 10},
        {FuncCode::MINX, {4}, 0, 10, 0},
        {FuncCode::MINX, {5, 2, 9}, 0, -1, 1},
        {FuncCode::MAXINDEX, {}, 0, -1, 0},
    };
    for (const Case& c : cases) {
        Value x(wrap(qdcCreateDouble1DArray(static_cast<std::int32_t>(c.x.size()), c.x.data())));
        if (c.thru > c.from) x->atDimPutRange(1, c.from, c.thru);
        // The answer is a new container here, so it gets an owner of its own.
        Value answer(call(x.get(), c.code));
        const bool index = c.code == FuncCode::MININDEX || c.code == FuncCode::MAXINDEX;
        // Index functions answer an Int32, position functions a real.
        EXPECT_EQ(index ? answer->isLongInt() : answer->isReal(), true);
        EXPECT_EQ(answer->realValue(), c.answer) << funcNameForCode(c.code);
    }
    Value scalar(realScalar(1));
    // A scalar has no index to report and is refused, unlike the empty vector above.
    EXPECT_EQ(raisedCode([&] { call(scalar.get(), FuncCode::MININDEX); }), 502);
}

TEST_F(RealFuncs, CalendarFunctions) {
    Value days(vec({15, 31}));
    Value months(vec({6, 2}));
    Value years(realScalar(2021));
    // Days and months are paired by element and the single year serves for both. The receiver
    // holds the days and the dates come back in a new container.
    Value dates(call(days.get(), FuncCode::DMYTODATE, {months.get(), years.get()}));
    ASSERT_TRUE(dates->isReal());
    struct Field {
        FuncCode code;
        std::vector<double> expected;
    };
    // 31 February is taken as 3 March; 15 June 2021 was a Tuesday.
    for (const Field& f : {Field{FuncCode::WDAY, {2, 3}}, Field{FuncCode::MDAY, {15, 3}},
                           Field{FuncCode::MONTH, {6, 3}}, Field{FuncCode::YEAR, {2021, 2021}}}) {
        // The field functions overwrite their receiver, so each gets a fresh copy of the dates.
        Value copy(wrap(qdcCreateDouble1DArray(2, reals(dates.get()).data())));
        call(copy.get(), f.code);
        EXPECT_EQ(reals(copy.get()), f.expected) << funcNameForCode(f.code);
    }
    Value zero(realScalar(0));
    Value one(realScalar(1));
    const Raised r = raised([&] { call(zero.get(), FuncCode::DMYTODATE, {one.get(), years.get()}); });
    EXPECT_EQ(r.code, 401);
    EXPECT_THAT(r.message, HasSubstr("Value 0 out of bounds (valid range = [1..31])"));
    errClear();
    Value thirteen(realScalar(13));
    EXPECT_EQ(raisedCode([&] { call(one.get(), FuncCode::DMYTODATE, {thirteen.get(), years.get()}); }), 401);
    // Dates count seconds, 86400 to a day. This one is 2147483000 days, just inside the Int32
    // range, which at about 365.24 days a year is beyond the year 5879000.
    Value latest(realScalar(2147483000.0 * 86400));
    call(latest.get(), FuncCode::YEAR);
    EXPECT_GT(reals(latest.get())[0], 5879000);
    // The year is not checked: the last one still gives its date.
    Value lastYear(longScalar(2147483647));
    // The same container serves as day and month, which works because the receiver is left
    // unchanged.
    Value date(call(one.get(), FuncCode::DMYTODATE, {one.get(), lastYear.get()}));
    EXPECT_GT(reals(date.get())[0], 6.7e16);
    // 1e16 seconds are about 1.16e11 days, too many for an Int32, so the year cannot be worked
    // out.
    Value far(realScalar(1e16));
    EXPECT_EQ(raisedCode([&] { call(far.get(), FuncCode::YEAR); }), 403);

    Value h(vec({1, 0}));
    Value m(vec({2, 30}));
    Value s(realScalar(36));
    Value secs(call(h.get(), FuncCode::HMSTOSEC, {m.get(), s.get()}));
    // 1 * 3600 + 2 * 60 + 36 = 3756, and 30 * 60 + 36 = 1836. The latter is 0.51 of an hour, as
    // checked below.
    EXPECT_THAT(reals(secs.get()), ElementsAre(3756, 1836));
    Value hours(call(h.get(), FuncCode::HMSTOHOUR, {m.get(), s.get()}));
    EXPECT_NEAR(reals(hours.get())[1], 0.51, 1e-15);
    EXPECT_EQ(raisedCode([&] { call(h.get(), FuncCode::HMSTOSEC, {m.get()}); }), 464);
}

TEST_F(RealFuncs, BitFunctionsGoThroughInt32) {
    Value x(vec({12, 5}));
    Value mask(realScalar(10));
    Value answer(call(x.get(), FuncCode::BITAND, {mask.get()}));
    ASSERT_TRUE(answer->isLongInt());
    // In binary 1100 and 1010 share only the 8, while 0101 and 1010 share nothing.
    EXPECT_THAT(longs(answer.get()), ElementsAre(8, 0));
    // The answer is a separate Int32 container, so the real receiver keeps its values and can be
    // used again below.
    EXPECT_THAT(reals(x.get()), ElementsAre(12, 5));
    Value cmpl(call(x.get(), FuncCode::BITCMPL));
    // The complement of n is -n - 1 in 32-bit two's complement, so 12 gives -13.
    EXPECT_THAT(longs(cmpl.get()), ElementsAre(-13, -6));
    // 1e20 has no Int32 counterpart, so the call fails with the error for an unsuitable argument
    // instead of calculating with a cut-off number.
    Value huge(realScalar(1e20));
    Value zero(realScalar(0));
    const Raised r = raised([&] { call(huge.get(), FuncCode::BIT, {zero.get()}); });
    EXPECT_EQ(r.code, 464);
    EXPECT_THAT(r.message, HasSubstr("Int32 for function"));
}

TEST_F(RealFuncs, OtherCodesGoToTheSuperclass) {
    Value x(vec({1, 2}));
    // The total size is the number of elements and comes back as a new container that the test has
    // to release.
    Value total(call(x.get(), FuncCode::TOTSIZE));
    EXPECT_EQ(total->longValue(), 2);
}

}  // namespace
}  // namespace qel
