/*
 * Checks how a number typed into a field becomes a legal value: it is moved to the nearest step,
 * kept within the limits and rounded to the digits the step carries. The table drives the whole
 * coercion through linear and logarithmic steps; the second test calls the rounding functions
 * directly.
 */
#include "instio/fieldvalue.h"

#include <gtest/gtest.h>

#include "instio/actiondisplay.h"

namespace qel {
namespace {

TEST(FieldValue, TypedNumbersBecomeTheLegalValueOfTheirStep) {
    // The flag tells logarithmic from linear. The next number is the step size or, for a
    // logarithmic step, the digits kept; the last is the count of steps in a decade.
    const StepSpec two{false, 2, 0}, quarter{false, 0.25, 0}, none{false, 0, 0};
    const StepSpec oneTwoFive{true, 1, 3}, decades{true, 1, 1}, oneThree{true, 1, 2}, thirds{true, 2, 3};
    struct Row {
        bool componentStep;
        StepSpec step;
        double value, lower, upper, expected;
    };
    // Logarithmic steps count from the lower limit: from 2 the decades are 2, 20, 200, so 57 gives
    // 20. With three steps a decade, 30 lies 4.43 steps above 1; step 4 is 21.5, which one digit
    // makes 20.
    const Row rows[] = {
        {true, two, 7, 0, 10, 8},  // half-way rounds up
        {true, two, 12, 0, 10, 10},
        {true, two, -3, 0, 10, 0},
        {false, two, 7, 0, 10, 7},  // a widget's own step only clamps
        {true, quarter, 1.1, 0, 10, 1.0},
        {true, quarter, 0.1, 0, 10, 0.0},
        {true, quarter, 2.3, 0, 10, 2.25},
        {true, none, 3.3, 0, 10, 3.3},
        {true, oneTwoFive, 40, 1, 1000, 50},
        {true, oneTwoFive, 30, 1, 1000, 20},
        {true, oneTwoFive, 80, 1, 1000, 100},
        {true, decades, 57, 2, 1000, 20},
        {true, oneThree, 5, 1, 1000, 3},
        {true, oneThree, 7, 1, 1000, 10},
        // Three steps a decade from 1, two digits: 10^(2/3) is 4.6.
        {true, thirds, 5, 1, 1000, 4.6},
        // Limits out of order, and the special values, leave the number alone.
        {true, two, 7, 10, 0, 7},
        {true, two, actionAuto, 0, 10, actionAuto},
        {true, two, actionInfinite, 0, 10, actionInfinite},
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(coerceFieldValue(r.componentStep, r.step, r.value, r.lower, r.upper), r.expected)
            << r.value << " in " << r.lower << ".." << r.upper;
}

TEST(FieldValue, RoundingKeepsTheDigitsOfTheStep) {
    EXPECT_DOUBLE_EQ(roundToStepDigits(2.2500000001, 0.25), 2.25);
    EXPECT_DOUBLE_EQ(roundToStepDigits(1234, 100), 1200);
    EXPECT_DOUBLE_EQ(roundToStepDigits(0.30000000000000004, 0.1), 0.3);
    EXPECT_DOUBLE_EQ(roundSignificant(-0.0123456, 3), -0.0123);
    EXPECT_DOUBLE_EQ(roundSignificant(123.0, 0), 0.0);
    EXPECT_DOUBLE_EQ(roundSignificant(0.1 + 0.2, 16), 0.1 + 0.2);
}

}  // namespace
}  // namespace qel
