/*
 * Runs a table of function codes through Hal::applyToCount and checks the class and the elements
 * of each answer. Every row makes its own containers, which the loop owns and frees. Integer and
 * real answers are both turned into doubles, so one comparison serves all rows.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "runtime/errors.h"
#include "values/functable.h"
#include "values/hal.h"
#include "values/real.h"
#include "values/tests/intvalues.h"
#include "values/tests/mathtesting.h"

namespace qel {
namespace {

// Built-in calls as the expression language makes them: the first argument is the
// receiver, and the answer is of the class the layer gives.
TEST(MathDispatch, BuiltInsReachTheStatisticsVectorAndMatrixLayers) {
    struct Case {
        FuncCode code;
        // Functions instead of containers, so that nothing is allocated until the row runs. An
        // empty argument marks a call with the receiver alone.
        std::function<Container*()> receiver, argument;  // argument may be empty
        ClassRecord* answerClass;
        // Expected elements, worked by hand. SDEV divides by n - 1: the mean is 5, the squared
        // deviations add up to 32, and sqrt(32 / 7) is 2.138. XCORRELATE slides {1, 0} along {1,
        // 2, 3}, which gives 0, 1, 2, 3.
        std::vector<double> answer;
    } cases[] = {
        {FuncCode::MEDIAN, [] { return realVector({1, 3, 2, 4}); }, {}, Real::classRecord(), {2.5}},
        {FuncCode::MEAN, [] { return shortVector({1, 2, 3, 4}); }, {}, Real::classRecord(), {2.5}},
        {FuncCode::SDEV, [] { return longVector({2, 4, 4, 4, 5, 5, 7, 9}); }, {}, Real::classRecord(),
         {2.138089935299395}},
        {FuncCode::MODE, [] { return longVector({5, 2, 2}); }, {}, LongInt::classRecord(), {2}},
        {FuncCode::MAX, [] { return shortVector({5, -2, 9}); }, {}, Int::classRecord(), {9}},
        {FuncCode::CONVOLVE, [] { return longVector({1, 2, 3}); }, [] { return longVector({1, 1}); },
         LongInt::classRecord(), {1, 3, 5, 3}},
        {FuncCode::XCORRELATE, [] { return shortVector({1, 2, 3}); }, [] { return shortVector({1, 0}); },
         Int::classRecord(), {0, 1, 2, 3}},
        {FuncCode::DET, [] { return realMatrix(2, 2, {1, 2, 3, 4}); }, {}, Real::classRecord(), {-2}},
        {FuncCode::MATMULTIPLY, [] { return realMatrix(1, 2, {1, 2}); }, [] { return realMatrix(2, 1, {3, 4}); },
         Real::classRecord(), {11}},
    };
    for (const Case& c : cases) {
        Value receiver(c.receiver());
        Value argument(c.argument ? c.argument() : nullptr);
        // Borrowed pointers. For a call with one argument the second slot is null and the count of
        // 1 leaves it out.
        Container* args[] = {receiver.get(), argument.get()};
        Value answer(Hal::applyToCount(c.code, args, argument ? 2 : 1));
        ASSERT_TRUE(answer) << funcNameForCode(c.code);
        // The answer must be a new object, since receiver and answer are each owned by a Value of
        // their own.
        EXPECT_NE(answer.get(), receiver.get());
        EXPECT_EQ(answer->class_(), c.answerClass) << funcNameForCode(c.code);
        std::vector<double> got;
        const std::vector<std::int32_t> ints = answer->isReal() ? std::vector<std::int32_t>{} : intsOf(answer.get());
        if (answer->isReal())
            got = reals(answer.get());
        else
            got.assign(ints.begin(), ints.end());
        // Pointwise also fails when the lengths differ, so a missing or extra element shows.
        EXPECT_THAT(got, ::testing::Pointwise(::testing::DoubleNear(1e-12), c.answer)) << funcNameForCode(c.code);
        errClear();
    }
}

}  // namespace
}  // namespace qel
