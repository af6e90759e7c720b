/*
 * Checks realCombine, which adds, subtracts or multiplies arrays of doubles, with special
 * attention to the edges of its groups of realGroupSize elements. One test plants a single
 * overflowing element and requires an error, correct results before it and untouched memory from
 * it onwards. The other sends infinities and NaN through and requires that no error is raised. The
 * operand is used with step 0 and step 1, and the result may be the input array itself.
 */
#include "values/realarith.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

constexpr std::int32_t G = realGroupSize;

class RealArith : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

// Plain reference calculation for one element, against which the results are compared.
double apply(RealOp op, double a, double b) {
    return op == RealOp::Add ? a + b : op == RealOp::Subtract ? a - b : a * b;
}

// An operand that every small element survives and that overflows with `big`.
struct Overflow {
    RealOp op;
    double operand;
    double big;
};

TEST_F(RealArith, OverflowAnywhereInAGroupRaisesAtThatElementAndWritesNothingAfterIt) {
    const Overflow ops[] = {{RealOp::Add, DBL_MAX, DBL_MAX},
                            {RealOp::Subtract, -DBL_MAX, DBL_MAX},
                            {RealOp::Multiply, 1e200, 1e200}};
    // Three whole groups and a tail of two elements. The positions cover the start, middle and end
    // of a group as well as both elements of the tail.
    const std::int32_t n = 3 * G + 2;
    const std::int32_t positions[] = {0, G / 2, G - 1, G, 2 * G - 1, 3 * G, n - 1};
    for (const Overflow& o : ops)
        for (int step : {0, 1})
            for (bool inPlace : {false, true})
                for (std::int32_t at : positions) {
                    std::vector<double> x(n);
                    // Small values from -2.5 to 1.5. Added to DBL_MAX they are lost in rounding,
                    // and multiplied by 1e200 they stay in range, so the planted element alone
                    // overflows.
                    for (std::int32_t i = 0; i < n; ++i) x[i] = i % 5 - 2.5;
                    x[at] = o.big;
                    const std::vector<double> before = x;
                    const std::vector<double> operand(n, o.operand);
                    std::vector<double> separate(n, -7);
                    double* result = inPlace ? x.data() : separate.data();
                    const std::vector<double> untouched = inPlace ? before : separate;
                    // Cleared beforehand, so that a flag found after the call must come from the
                    // call. Detecting the overflow may not leave the flag set.
                    std::feclearexcept(FE_ALL_EXCEPT);
                    const int code = raisedCode(
                        [&] { realCombine(o.op, x.data(), operand.data(), step, result, n, Object::classRecord()); });
                    const std::string what = "op " + std::to_string(static_cast<int>(o.op)) + " step " +
                                             std::to_string(step) + (inPlace ? " in place" : "") + " at " +
                                             std::to_string(at);
                    EXPECT_EQ(code, 911) << what;
                    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO), 0) << what;
                    for (std::int32_t i = 0; i < n; ++i) {
                        // The overflowing element itself counts as untouched: it keeps its input
                        // when working in place, or the filler -7 otherwise.
                        const double want = i < at ? apply(o.op, before[i], o.operand) : untouched[i];
                        ASSERT_EQ(result[i], want) << what << ", element " << i;
                    }
                    errClear();
                }
}

TEST_F(RealArith, NonFiniteOperandsInAGroupAreNoOverflow) {
    const std::int32_t n = 3 * G + 1;
    for (RealOp op : {RealOp::Add, RealOp::Subtract, RealOp::Multiply}) {
        std::vector<double> x(n, 3);
        // An infinite result from an infinite operand is exact and must not be mistaken for
        // overflow, even though both end up as infinity.
        x[1] = INFINITY;
        x[G] = -INFINITY;
        x[2 * G + G / 2 + 1] = NAN;
        const std::vector<double> operand(n, 2);
        std::vector<double> out(n);
        EXPECT_EQ(raisedCode([&] { realCombine(op, x.data(), operand.data(), 1, out.data(), n, Object::classRecord()); }),
                  0);
        for (std::int32_t i = 0; i < n; ++i) {
            const double want = apply(op, x[i], 2);
            // NaN compares unequal even to itself, so it needs its own check.
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(out[i])) << i;
            else
                EXPECT_EQ(out[i], want) << i;
        }
    }
}

}  // namespace
}  // namespace qel
