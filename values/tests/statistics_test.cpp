/*
 * Checks the statistics and histograms of numeric vectors by building a value from plain doubles,
 * sending it a function code and comparing the answer or the raised error. The tests are driven by
 * tables whose rows name the element type, the elements and the expected outcome. vectorOf turns a
 * row's elements into a vector of the wanted type, and classOf gives the class the answer must
 * have. Most requests go through applyArgsCount; one test calls the integer methods directly,
 * because there the range of the integer type still applies. Rows that raise are run under raised,
 * and the error is cleared before the next row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/functable.h"
#include "values/real.h"
#include "values/realstats.h"
#include "values/tests/intvalues.h"
#include "values/tests/mathtesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

enum class Kind { Real, Int32, Int16 };

// Integer kinds go through a conversion of each double to int32, which cuts off a fraction, so
// rows for them must hold whole numbers within the range of their type. The caller owns the
// vector.
Container* vectorOf(Kind kind, const std::vector<double>& v) {
    if (kind == Kind::Real) return realVector(v);
    const std::vector<std::int32_t> ints(v.begin(), v.end());
    return kind == Kind::Int16 ? shortVector(ints) : longVector(ints);
}

// Int16 is the default branch, so a kind added to the enum without a case here would be taken for
// Int16.
ClassRecord* classOf(Kind kind) {
    switch (kind) {
    case Kind::Real: return Real::classRecord();
    case Kind::Int32: return LongInt::classRecord();
    default: return Int::classRecord();
    }
}

class Statistics : public ::testing::Test {
protected:
    // Several tests end with a raised error still recorded; clearing it here keeps it out of the
    // next test.
    void TearDown() override { errClear(); }
};

// The class of an answer can depend on the count: the Int16 median of {7} is an element and stays
// Int16, while that of {4, 1} is 2.5 and must be Real. In a tie the mode is the smaller value, so
// {3, 1, 3, 1} gives 1, yet {3, 1, 2}, where nothing repeats, gives 3. Variance divides by n - 1:
// the eight SDEV elements have mean 5 and squared deviations adding to 32, hence the root of 32/7.
// A single element has variance 0 instead of a division by zero.
TEST_F(Statistics, ScalarStatisticsOfEachType) {
    struct Case {
        Kind kind;
        FuncCode code;
        std::vector<double> elements;
        double expected;
        Kind answer;  // the class of the answer
    } cases[] = {
        {Kind::Real, FuncCode::MEDIAN, {1, 3, 2, 4}, 2.5, Kind::Real},
        {Kind::Real, FuncCode::MEDIAN, {5, -1, 3}, 3, Kind::Real},
        {Kind::Int16, FuncCode::MEDIAN, {7}, 7, Kind::Int16},
        {Kind::Int16, FuncCode::MEDIAN, {4, 1}, 2.5, Kind::Real},
        {Kind::Int32, FuncCode::MEDIAN, {9}, 9, Kind::Real},
        {Kind::Real, FuncCode::MODE, {3, 1, 2}, 3, Kind::Real},
        {Kind::Real, FuncCode::MODE, {3, 1, 3, 1}, 1, Kind::Real},
        {Kind::Int32, FuncCode::MODE, {5, 2, 2}, 2, Kind::Int32},
        {Kind::Int16, FuncCode::MODE, {4, 9, 9, 4, 4}, 4, Kind::Int16},
        {Kind::Int16, FuncCode::MODE, {-3}, -3, Kind::Int16},
        {Kind::Real, FuncCode::VARI, {1, 2, 3, 4}, 1.6666666666666667, Kind::Real},
        {Kind::Real, FuncCode::VARI, {42}, 0, Kind::Real},
        {Kind::Int32, FuncCode::VARI, {42}, 0, Kind::Real},
        {Kind::Int32, FuncCode::VARI, {1, 2, 3, 4}, 1.6666666666666667, Kind::Real},
        {Kind::Real, FuncCode::SDEV, {2, 4, 4, 4, 5, 5, 7, 9}, std::sqrt(32.0 / 7), Kind::Real},
        {Kind::Real, FuncCode::MEAN, {1, 2, 3.5}, 6.5 / 3, Kind::Real},
        {Kind::Int16, FuncCode::MEAN, {-32768, -32768}, -32768, Kind::Real},
        {Kind::Real, FuncCode::RMS, {3, -4}, std::sqrt(12.5), Kind::Real},
        {Kind::Int32, FuncCode::RMS, {100000, -100000}, 100000, Kind::Real},
        {Kind::Real, FuncCode::MIN, {2, -7, 5, -7}, -7, Kind::Real},
        {Kind::Int32, FuncCode::MAX, {2, -7, 5}, 5, Kind::Int32},
        {Kind::Int16, FuncCode::MIN, {2, -7, 5}, -7, Kind::Int16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << funcNameForCode(c.code) << " of kind " << static_cast<int>(c.kind));
        Value v(vectorOf(c.kind, c.elements));
        // A median is easiest found by sorting, so the elements are kept to show that the
        // receiver's own order is left alone. Only Real vectors are compared.
        const std::vector<double> before = c.kind == Kind::Real ? reals(v.get()) : std::vector<double>{};
        Value answer(v->applyArgsCount(c.code, nullptr, 0));
        // Even for a single element the answer must be a new object and not the receiver itself.
        ASSERT_NE(answer.get(), v.get());
        EXPECT_EQ(answer->class_(), classOf(c.answer));
        EXPECT_TRUE(answer->isScalar());
        EXPECT_DOUBLE_EQ(answer->realValue(), c.expected);
        if (c.kind == Kind::Real) {
            EXPECT_EQ(reals(v.get()), before);
        }
    }
}

// The four elements are taken as one list across the rows: sorted they are 1, 2, 3, 4, and the
// middle two average 2.5.
TEST_F(Statistics, StatisticsTakeEveryElementOfAMatrix) {
    Value m(realMatrix(2, 2, {4, 1, 3, 2}));
    Value median(m->applyArgsCount(FuncCode::MEDIAN, nullptr, 0));
    EXPECT_EQ(median->realValue(), 2.5);
}

// Empty vectors raise 400, and results too large for a double raise 516 naming the calculation.
// Two maximal doubles overflow in their sum, and 1e200 overflows when squared. A standard
// deviation reports the variance, the step in which it overflows.
TEST_F(Statistics, Errors) {
    const double big = std::numeric_limits<double>::max();
    struct Case {
        Kind kind;
        FuncCode code;
        std::vector<double> elements;
        int error;
        const char* message;
    } cases[] = {
        {Kind::Real, FuncCode::MEDIAN, {}, 400, ""},
        {Kind::Real, FuncCode::MODE, {}, 400, ""},
        {Kind::Int16, FuncCode::MODE, {}, 400, ""},
        {Kind::Int32, FuncCode::MEDIAN, {}, 400, ""},
        {Kind::Int32, FuncCode::MIN, {}, 400, ""},
        {Kind::Real, FuncCode::VARI, {}, 400, ""},
        {Kind::Real, FuncCode::MEAN, {big, big}, 516, "calculation of mean"},
        {Kind::Real, FuncCode::MEAN, {-big, -big}, 516, "calculation of mean"},
        {Kind::Real, FuncCode::VARI, {big, -big}, 516, "calculation of variance"},
        {Kind::Real, FuncCode::SDEV, {1e200, -1e200, 0}, 516, "calculation of variance"},
        {Kind::Real, FuncCode::RMS, {1e200, 1}, 516, "calculation of rms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << funcNameForCode(c.code) << " of kind " << static_cast<int>(c.kind));
        Value v(vectorOf(c.kind, c.elements));
        const Raised r = raised([&] { v->applyArgsCount(c.code, nullptr, 0); });
        EXPECT_EQ(r.code, c.error);
        // An empty expected message is found in any text, so the rows for 400 check only the code.
        EXPECT_THAT(r.message, HasSubstr(c.message));
        errClear();
    }
}

// Sent directly, the integer methods answer in Real but raise 403 when the result lies outside
// their own integer type. Int16 {0, 1000} has variance 2 * 500 * 500 / 1 = 500000, above 32767,
// while {0, 100} gives 5000 and fits. The rms of -32768 is 32768, one too many. Only the result
// counts, not the steps to it: the mean of two 32767s passes though their sum does not fit, as
// does the deviation of three equal large Int32 values.
TEST_F(Statistics, IntegerStatisticsSentDirectlyCheckTheirRange) {
    struct Case {
        Kind kind;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        Container* (*op)(Container*);
        std::vector<double> elements;
        double expected;  // NaN: 403 with the type name
        const char* type;
    } cases[] = {
        {Kind::Int16, [](Container* v) { return static_cast<IntStats*>(v)->variance(); }, {0, 1000}, NAN, "Int16"},
        {Kind::Int16, [](Container* v) { return static_cast<IntStats*>(v)->variance(); }, {0, 100}, 5000, ""},
        {Kind::Int16, [](Container* v) { return static_cast<IntStats*>(v)->sdev(); }, {0, 100}, std::sqrt(5000.0), ""},
        {Kind::Int16, [](Container* v) { return static_cast<IntStats*>(v)->mean(); }, {32767, 32767}, 32767, ""},
        {Kind::Int16, [](Container* v) { return static_cast<IntStats*>(v)->rms(); }, {-32768}, NAN, "Int16"},
        {Kind::Int32, [](Container* v) { return static_cast<LongIntStats*>(v)->variance(); },
         {-2000000000, 2000000000}, NAN, "Int32"},
        {Kind::Int32, [](Container* v) { return static_cast<LongIntStats*>(v)->rms(); },
         {-2147483647 - 1, -2147483647 - 1}, NAN, "Int32"},
        {Kind::Int32, [](Container* v) { return static_cast<LongIntStats*>(v)->sdev(); },
         {2000000001, 2000000001, 2000000001}, 0, ""},
        {Kind::Int32, [](Container* v) { return static_cast<LongIntStats*>(v)->mean(); }, {1, 2}, 1.5, ""},
    };
    for (const Case& c : cases) {
        Value v(vectorOf(c.kind, c.elements));
        // NaN marks a row that must raise. It needs isnan, since NaN compares unequal even to
        // itself.
        if (std::isnan(c.expected)) {
            const Raised r = raised([&] { c.op(v.get()); });
            EXPECT_EQ(r.code, 403) << c.elements[0];
            EXPECT_THAT(r.message, HasSubstr(c.type));
            errClear();
            continue;
        }
        Value answer(c.op(v.get()));
        EXPECT_EQ(answer->class_(), Real::classRecord());
        EXPECT_DOUBLE_EQ(answer->realValue(), c.expected) << c.elements[0];
    }
}

TEST_F(Statistics, BuiltInIntegerVarianceWorksOnReals) {
    // Sent as a built-in function, an Int16 variance is that of the converted value.
    Value v(shortVector({0, 1000}));
    // The same elements raise 403 when variance is called on IntStats directly; here 500000 comes
    // back.
    Value answer(v->applyArgsCount(FuncCode::VARI, nullptr, 0));
    EXPECT_EQ(answer->realValue(), 500000);
}

// One row of the histogram table: the function, its elements, the three arguments in the order
// they are passed, and either the expected counts or the expected error.
struct Histogram {
    FuncCode code;
    std::vector<double> elements;
    double lower, upper, step;
    std::vector<double> bins;  // empty: error
    int error = 0;
    const char* message = "";
};

// The bin count is the width over the step, rounded up: 0 to 10 by 3 gives four bins. A value on
// an inner edge belongs to the bin above it, but the upper limit itself is counted in the last
// bin, so {0, 5, 10, 11} by 5 gives {1, 2}. Values outside the limits and NaN are not counted.
// Logarithmic steps are in decades: from 1 to 100 by 1, the values 1 and 5 fall in the first bin
// and 10, 99 and 100 in the second.
TEST_F(Statistics, Histograms) {
    const Histogram cases[] = {
        {FuncCode::MAGDIST, {0, 5, 10, 11}, 0, 10, 5, {1, 2}},
        {FuncCode::MAGDIST, {0, 2.9, 3, 9.5, 10, -1}, 0, 10, 3, {2, 1, 0, 2}},
        {FuncCode::MAGDIST, {NAN, 1}, 0, 2, 1, {0, 1}},
        {FuncCode::LOGMAGDIST, {1, 5, 10, 99, 100, 1000}, 1, 100, 1, {2, 3}},
        {FuncCode::LOGMAGDIST, {1, 10, 100}, 1, 1000, 2, {2, 1}},
        {FuncCode::MAGDIST, {1}, 0, 10, 5, {}, 411},
        {FuncCode::MAGDIST, {1, 2}, 10, 10, 5, {}, 500, "Upper value must be > lower value"},
        {FuncCode::MAGDIST, {1, 2}, 0, 10, 0, {}, 500, "Step value must be > 0"},
        {FuncCode::MAGDIST, {1, 2}, 0, 10, NAN, {}, 500, "Step value must be > 0"},
        {FuncCode::MAGDIST, {1, 2}, 0, 10, 1e-300, {}, 403, "Int32"},
        {FuncCode::LOGMAGDIST, {1, 2}, 0, 10, 1, {}, 500, "Lower value must be > 0"},
        {FuncCode::LOGMAGDIST, {1, 2}, 10, -1, 1, {}, 500, "Upper value must be > 0"},
        {FuncCode::LOGMAGDIST, {1, 2}, 10, 1, 1, {}, 500, "Upper value must be > lower value"},
        {FuncCode::LOGMAGDIST, {1, 2}, 1, 10, -1, {}, 500, "Log step value must be > 0"},
    };
    for (const Histogram& c : cases) {
        SCOPED_TRACE(testing::Message() << funcNameForCode(c.code) << " " << c.lower << " " << c.upper << " "
                                        << c.step);
        // Error 411 is the one for a scalar, so that row's only element is sent as a scalar and
        // not as a vector of one.
        Value v(c.error == 411 ? realScalar(c.elements[0]) : vectorOf(Kind::Real, c.elements));
        Value a(realScalar(c.lower)), b(realScalar(c.upper)), w(realScalar(c.step));
        Container* args[] = {a.get(), b.get(), w.get()};
        // The refused arguments include a NaN step, which a test for step <= 0 would let through,
        // and a step of 1e-300, which asks for more bins than an Int32 can count. For the
        // logarithmic form a limit that is not positive is reported before limits in the wrong
        // order.
        if (c.error) {
            const Raised r = raised([&] { v->applyArgsCount(c.code, args, 3); });
            EXPECT_EQ(r.code, c.error);
            EXPECT_THAT(reported(r), HasSubstr(c.message));
            errClear();
            continue;
        }
        Value bins(v->applyArgsCount(c.code, args, 3));
        EXPECT_TRUE(bins->isVector());
        EXPECT_EQ(reals(bins.get()), c.bins);
    }
}

// The upper limit given as a vector of two raises 410, although the other arguments are valid.
TEST_F(Statistics, HistogramLimitsMustBeScalars) {
    Value v(realArray({1, 2})), a(realScalar(0)), b(realArray({5, 6})), w(realScalar(1));
    Container* args[] = {a.get(), b.get(), w.get()};
    EXPECT_EQ(raisedCode([&] { v->applyArgsCount(FuncCode::MAGDIST, args, 3); }), 410);
    // Int32 values are counted as reals; Int16 values have no histograms.
    Value ints(longVector({1, 2, 2})), b2(realScalar(2));
    Container* args2[] = {a.get(), b2.get(), w.get()};
    Value bins(ints->applyArgsCount(FuncCode::MAGDIST, args2, 3));
    // With limits 0 and 2 and step 1, the value 1 and both 2s land in the second bin, because 2 is
    // the upper limit.
    EXPECT_THAT(reals(bins.get()), ElementsAre(0, 3));
    Value shorts(shortVector({1}));
    EXPECT_EQ(raisedCode([&] { shorts->applyArgsCount(FuncCode::MAGDIST, args2, 3); }), 440);
}

}  // namespace
}  // namespace qel
