/*
 * Checks the vector operations of the integer classes: linear and logarithmic ramps, convolution
 * and cross-correlation. Ramps fill the receiver in place through a cast to IntVMath or LIntVMath,
 * while CONVOLVE and XCORRELATE are mostly called by function code through applyArgsCount and give
 * a separate vector. That vector has the class of the signal, and its length is one less than the
 * lengths of signal and filter together.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/functable.h"
#include "values/intvmath.h"
#include "values/lintvmath.h"
#include "values/tests/intvalues.h"
#include "values/tests/mathtesting.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Ints = std::vector<std::int32_t>;

class IntVectorMaths : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

TEST_F(IntVectorMaths, Ramps) {
    // From 0 to 3 over five elements the exact points are 0, 0.75, 1.5, 2.25 and 3; Int drops the
    // fractions and LongInt rounds them. The LongInt row from 0 to 0.5 shows its ends rounded
    // first: 0, 0.5, 1 become 0, 1, 1.
    struct Case {
        bool shorts, logarithmic;
        double start, stop;
        std::int32_t n;
        Ints expected;
    } cases[] = {
        {true, false, 0, 3, 5, {0, 0, 1, 2, 3}},
        {false, false, 0, 3, 5, {0, 1, 2, 2, 3}},
        {false, false, 0, 3, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
        {false, false, 0, 3, 4, {0, 1, 2, 3}},
        {false, false, 3, 0, 8, {3, 3, 2, 2, 1, 1, 0, 0}},
        {false, false, -1.5, 1.5, 4, {-2, -1, 1, 2}},
        // The rounded ends span five integers, more than the four elements.
        {false, false, -0.5, 2.5, 4, {-1, 1, 2, 3}},
        {false, false, 0, 0.5, 3, {0, 1, 1}},
        {true, false, 7, 7, 3, {7, 7, 7}},
        {true, false, 2, 9, 1, {2}},
        {true, true, 1, 1000, 4, {1, 10, 100, 1000}},
        {false, true, 1, 100, 3, {1, 10, 100}},
        {false, true, 2, 8, 3, {2, 4, 8}},
    };
    for (const Case& c : cases) {
        Value v(c.shorts ? shortVector(Ints(c.n)) : longVector(Ints(c.n)));
        if (c.shorts) {
            auto* layer = static_cast<IntVMath*>(v.get());
            c.logarithmic ? layer->logRampFromTo(c.start, c.stop) : layer->rampFromTo(c.start, c.stop);
        } else {
            auto* layer = static_cast<LIntVMath*>(v.get());
            c.logarithmic ? layer->logRampFromTo(c.start, c.stop) : layer->rampFromTo(c.start, c.stop);
        }
        EXPECT_EQ(intsOf(v.get()), c.expected) << c.shorts << " " << c.start << " " << c.stop << " " << c.n;
    }
}

TEST_F(IntVectorMaths, RampsRefuseValuesOutOfRange) {
    Value longs(longVector({9, 9}));
    const Raised r = raised([&] { static_cast<LIntVMath*>(longs.get())->rampFromTo(0, 3e9); });
    EXPECT_EQ(r.code, 403);
    EXPECT_THAT(r.message, HasSubstr("Int32"));
    // The first element is stored before the second one fails, so a refused ramp leaves the
    // receiver partly filled; the old 9 remains where it stopped.
    EXPECT_THAT(intsOf(longs.get()), ElementsAre(0, 9));
    errClear();

    Value shorts(shortVector({9, 9, 9}));
    const Raised s = raised([&] { static_cast<IntVMath*>(shorts.get())->rampFromTo(0, 40000); });
    EXPECT_EQ(s.code, 403);
    EXPECT_THAT(s.message, HasSubstr("Int16"));
    EXPECT_THAT(intsOf(shorts.get()), ElementsAre(0, 20000, 9));
    errClear();

    Value scalar(intValue<LongInt>({1}));
    EXPECT_EQ(raisedCode([&] { static_cast<LIntVMath*>(scalar.get())->rampFromTo(0, 1); }), 413);
}

TEST_F(IntVectorMaths, ConvolutionAndCorrelationAgainstDirectSums) {
    struct Case {
        FuncCode code;
        // Signal and filter of n and m elements give n + m - 1 sums. Correlation is convolution
        // with the filter reversed: {1, 0} acts as {0, 1} and turns {1, 2, 3} into {0, 1, 2, 3}.
        Ints x, b, expected;
    } cases[] = {
        {FuncCode::CONVOLVE, {1, 2, 3}, {1, 1}, {1, 3, 5, 3}},
        {FuncCode::XCORRELATE, {1, 2, 3}, {1, 1}, {1, 3, 5, 3}},
        {FuncCode::XCORRELATE, {1, 2, 3}, {1, 0}, {0, 1, 2, 3}},
        {FuncCode::CONVOLVE, {1, 2, 3}, {1, 0}, {1, 2, 3, 0}},
        {FuncCode::CONVOLVE, {2, -1, 4, 0}, {3, 1, -2}, {6, -1, 7, 6, -8, 0}},
        {FuncCode::XCORRELATE, {2, -1, 4, 0}, {3, 1, -2}, {-4, 4, -3, 1, 12, 0}},
        {FuncCode::CONVOLVE, {5}, {-3}, {-15}},
    };
    for (const bool shorts : {false, true}) {
        for (const Case& c : cases) {
            // The filter is Int32 in both passes, so the Int16 signal also meets a filter of
            // another class; the result still takes the signal's class.
            Value x(shorts ? shortVector(c.x) : longVector(c.x)), b(longVector(c.b));
            Container* args[] = {b.get()};
            Value r(x->applyArgsCount(c.code, args, 1));
            EXPECT_EQ(r->class_(), x->class_());
            EXPECT_TRUE(r->isVector());
            EXPECT_EQ(intsOf(r.get()), c.expected) << funcNameForCode(c.code) << " " << shorts;
            EXPECT_EQ(intsOf(b.get()), c.b);
        }
    }
}

TEST_F(IntVectorMaths, ConvolutionSumsWrapInTheElementWidth) {
    Value shorts(shortVector({30000, 30000})), two(shortVector({2}));
    Container* args[] = {two.get()};
    Value r(shorts->applyArgsCount(FuncCode::CONVOLVE, args, 1));
    // Each sum is 30000 * 2 = 60000, which does not fit 16 bits and is stored as 60000 - 65536 =
    // -5536.
    EXPECT_THAT(intsOf(r.get()), ElementsAre(-5536, -5536));

    Value longs(longVector({2147483647, 1})), pair(longVector({1, 1}));
    Container* args2[] = {pair.get()};
    Value s(longs->applyArgsCount(FuncCode::CONVOLVE, args2, 1));
    // The middle sum is 2147483647 + 1, which wraps to the lowest Int32.
    EXPECT_THAT(intsOf(s.get()), ElementsAre(2147483647, -2147483647 - 1, 1));
}

TEST_F(IntVectorMaths, ConvolutionResultTakesTheStretchedMapping) {
    Value x(longVector({1, 2, 3, 4})), b(longVector({1, 1}));
    x->atDimPutRange(1, 0, 4);  // step 1
    // The step is 1 here too, as it must match the signal's; the offset of 10 leaves no trace in
    // the result, which starts at 0 and covers five elements.
    b->atDimPutRange(1, 10, 12);
    Container* args[] = {b.get()};
    Value r(x->applyArgsCount(FuncCode::CONVOLVE, args, 1));
    ASSERT_TRUE(r->isMapped());
    EXPECT_EQ(r->mappingAtDim(1), 1);
    EXPECT_EQ(r->lowerLimitAtDim(1), 0);
    EXPECT_EQ(r->upperLimitAtDim(1), 5);

    Value logX(longVector({1, 2})), plain(longVector({1}));
    logX->atDimPutMapping(1, 2);
    logX->atDimPutRange(1, 1, 100);  // one decade a step
    Container* args2[] = {plain.get()};
    Value lr(logX->applyArgsCount(FuncCode::CONVOLVE, args2, 1));
    EXPECT_EQ(lr->mappingAtDim(1), 2);
    // The one-element filter keeps the length at 2, so the upper limit stays 1 * 10 * 10 = 100.
    EXPECT_DOUBLE_EQ(lr->upperLimitAtDim(1), 100);

    Value other(longVector({1, 1}));
    other->atDimPutRange(1, 0, 4);  // step 2
    Container* args3[] = {other.get()};
    // Four elements over 0 to 4 have step 1 and two elements have step 2; the unequal steps raise
    // 452.
    EXPECT_EQ(raisedCode([&] { x->applyArgsCount(FuncCode::CONVOLVE, args3, 1); }), 452);
    errClear();
    other->atDimPutMapping(1, 2);
    // The ranges are as before, but the different kind of mapping is what gets reported, as 451.
    EXPECT_EQ(raisedCode([&] { x->applyArgsCount(FuncCode::CONVOLVE, args3, 1); }), 451);
}

TEST_F(IntVectorMaths, ConvolutionErrors) {
    struct Case {
        bool shorts;
        Container* filter;
        int code;
        const char* message;
    };
    Value realFilter(realVector({1, 2}));
    const Case cases[] = {
        {false, longVector({1, 2, 3}), 500, "Filter size must be <= signal size"},
        {true, longVector({1, 2, 3}), 500, "Filter size must be <= signal size"},
        {false, intValue<LongInt>({4}), 413, ""},
        {false, longVector({}), 400, ""},
        {true, longVector({}), 400, ""},
        {false, Real::new_(), 413, ""},
    };
    for (const Case& c : cases) {
        Value filter(c.filter);
        // Two elements, so the three-element filters are too long, while the other rows fail on
        // the filter's shape or emptiness.
        Value x(c.shorts ? shortVector({1, 2}) : longVector({1, 2}));
        Container* args[] = {filter.get()};
        const Raised r = raised([&] { x->applyArgsCount(FuncCode::CONVOLVE, args, 1); });
        EXPECT_EQ(r.code, c.code) << c.message;
        EXPECT_THAT(reported(r), HasSubstr(c.message));
        errClear();
    }
    Value x(longVector({1, 2}));
    Value wrongResult(Real::new_());
    // Called directly on the layer, because there the caller supplies the result container; one of
    // class Real is refused for an integer signal.
    EXPECT_EQ(raisedCode([&] { static_cast<LIntVMath*>(x.get())->convolveWithResult(x.get(), wrongResult.get()); }),
              999);
}

}  // namespace
}  // namespace qel
