/*
 * Pins down how Int32 and Int16 values compare, test for zero, fold into a sum or product, and
 * take over another value's contents. The larger tests are tables: a row holds freshly built
 * containers and the expected outcome, and the loop wraps the containers in Value handles, runs
 * the operation and compares. Where an operation may fail, it runs inside raised, which hands back
 * the error code and message for checking. The recorded error is state shared between cases, so
 * failing cases are followed by errClear before the next one starts. Receivers are inspected after
 * failures too, because a refused operation must not leave them half changed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/intmath.h"
#include "values/longintmath.h"
#include "values/real.h"
#include "values/tests/intvalues.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using Ints = std::vector<std::int32_t>;

class IntCompare : public ::testing::Test {
protected:
    // Runs after each test, so an error recorded by the last check does not carry over into the
    // next test.
    void TearDown() override { errClear(); }
};

TEST_F(IntCompare, ElementComparisonOrdersNullFirst) {
    const std::int16_t s1 = -3, s2 = 7;
    // The smallest Int32 is written as a subtraction because the literal 2147483648 does not fit
    // in a 32-bit int.
    const std::int32_t l1 = -2147483647 - 1, l2 = 2147483647;
    Value shorts(intValue<Int>({0}));
    Value longs(intValue<LongInt>({0}));
    for (Container* v : {shorts.get(), longs.get()}) {
        EXPECT_EQ(v->compareNumExplicitFields(nullptr, nullptr, 1), 0);
        // l1 holds the smallest Int32, so null has to sort below even that, and cannot be treated
        // as a zero element.
        EXPECT_EQ(v->compareNumExplicitFields(nullptr, &l1, 1), -1);
        EXPECT_EQ(v->compareNumExplicitFields(&l1, nullptr, 1), 1);
    }
    EXPECT_EQ(shorts->compareNumExplicitFields(&s1, &s2, 1), -1);
    EXPECT_EQ(shorts->compareNumExplicitFields(&s2, &s1, 1), 1);
    EXPECT_EQ(shorts->compareNumExplicitFields(&s2, &s2, 0), 0);
    // The two extremes rule out ordering by a 32-bit difference: -2147483648 - 2147483647 would
    // wrap to 1 and claim that the smaller value is the larger.
    EXPECT_EQ(longs->compareNumExplicitFields(&l1, &l2, 1), -1);
    EXPECT_EQ(longs->compareNumExplicitFields(&l2, &l1, 1), 1);
    // Integers are almost equal only when equal.
    const std::int32_t five = 5, six = 6;
    EXPECT_TRUE(longs->almostEqualNumExplicitFields(&five, &five, 1));
    EXPECT_FALSE(longs->almostEqualNumExplicitFields(&five, &six, 1));
}

TEST_F(IntCompare, WholeValueRelations) {
    using Relation = std::function<bool(Container*, Container*)>;
    const Relation less = [](Container* a, Container* b) { return a->isLessThan(b); };
    const Relation greaterOrEqual = [](Container* a, Container* b) { return a->isGreaterThanOrEqual(b); };
    const Relation equal = [](Container* a, Container* b) { return a->isEqualTo(b); };
    const Relation almost = [](Container* a, Container* b) { return a->almostEqualTo(b); };
    // A relation holds only if it holds for each pair of elements, with a scalar paired against
    // the whole array. So [1,5] < 4 fails on 5 and [1,5] >= 4 fails on 1: neither relation is the
    // negation of the other. An empty array has no pair that could fail, so it equals 1. The right
    // side is converted to the left side's type first, which turns Real 2.4 into 2 and makes it
    // equal to Int32 2.
    struct Case {
        const char* what;
        Container* a;
        Container* b;
        Relation relation;
        bool holds;
    } cases[] = {
        {"[1,2,3] < 4", longVector({1, 2, 3}), intValue<LongInt>({4}), less, true},
        {"[1,5] < 4", longVector({1, 5}), intValue<LongInt>({4}), less, false},
        {"[1,5] >= 4", longVector({1, 5}), intValue<LongInt>({4}), greaterOrEqual, false},
        {"4 >= [1,4]", intValue<LongInt>({4}), longVector({1, 4}), greaterOrEqual, true},
        {"5 ~= 5", intValue<LongInt>({5}), intValue<LongInt>({5}), almost, true},
        {"5 ~= 6", intValue<LongInt>({5}), intValue<LongInt>({6}), almost, false},
        {"Int32 2 == Real 2.4 (converted)", intValue<LongInt>({2}), realScalar(2.4), equal, true},
        {"Int32 [1,2] == Int16 [1,2]", longVector({1, 2}), shortVector({1, 2}), equal, true},
        {"Int16 [1,2] < Int16 3", shortVector({1, 2}), intValue<Int>({3}), less, true},
        {"empty == 1", intValue<LongInt>({}, {0}), intValue<LongInt>({1}), equal, true},
    };
    for (const Case& c : cases) {
        Value a(c.a), b(c.b);
        EXPECT_EQ(c.relation(a.get(), b.get()), c.holds) << c.what;
    }
}

TEST_F(IntCompare, RelationRefusals) {
    Value pair(longVector({1, 2}));
    Value triple(longVector({1, 2, 3}));
    // Two arrays must agree in size before their elements are compared; unlike a scalar, a
    // two-element array is not stretched to three.
    EXPECT_EQ(raisedCode([&] { pair->isEqualTo(triple.get()); }), 416);
    errClear();

    Raised r = raised([&] { pair->isLessThan(nullptr); });
    EXPECT_EQ(r.code, 999);
    EXPECT_EQ(r.message, "Internal Error:   other is nil");
    errClear();

    // A real that no Int32 can hold has no conversion: the other's type comes first.
    Value huge(realScalar(1e300));
    r = raised([&] { pair->isGreaterThan(huge.get()); });
    EXPECT_EQ(r.code, 464);
    EXPECT_EQ(r.message, "Unable to convert Real to Int32");
}

// Both questions are asked of the whole value: isZero wants nothing but zeros, isNonZero wants no
// zero. {0, 5} therefore answers false to both and an empty array answers true to both, so one
// must not be computed by negating the other.
TEST_F(IntCompare, ZeroTests) {
    struct Case {
        Container* value;
        bool zero;
        bool nonZero;
    } cases[] = {
        {longVector({0, 5}), false, false},
        {longVector({0, 0}), true, false},
        {longVector({3, -5}), false, true},
        {intValue<LongInt>({}, {0}), true, true},
        {shortVector({0, 5}), false, false},
        {shortVector({-1}), false, true},
        {intValue<Int>({}, {0}), true, true},
    };
    for (const Case& c : cases) {
        Value v(c.value);
        // isNonZero is reached through the width's own class, while isZero is called on the
        // container directly. static_cast does no check at run time, so isLongInt has to pick the
        // right branch.
        const bool nonZero = v->isLongInt() ? static_cast<LongIntMath*>(v.get())->isNonZero()
                                            : static_cast<IntMath*>(v.get())->isNonZero();
        EXPECT_EQ(v->isZero(), c.zero) << v->conciseString();
        EXPECT_EQ(nonZero, c.nonZero) << v->conciseString();
    }
}

TEST_F(IntCompare, SumsAndProducts) {
    // The widths check their range at different moments. An Int32 sum is checked at each addition,
    // so 2147483647 + 1 - 1 fails although the total would fit. An Int16 sum is checked only at
    // the end: 30000 + 30000 - 30000 passes through 60000 and still gives 30000. Products are
    // checked as they run in both widths, so 200 * -200 * 0 fails at -40000 before the zero is
    // reached. Empty values give 0 for a sum and 1 for a product.
    struct Case {
        const char* what;
        Container* value;
        bool product;
        // Compared only when a container comes back; rows that expect an error carry 0 here.
        std::int32_t answer;
        int code;
        const char* message;
    } cases[] = {
        {"Int32 sum", longVector({2147483647}), false, 2147483647, 0, ""},
        {"Int32 sum, a running total out of range", longVector({2147483647, 1, -1}), false, 0, 514,
         "Numeric data overflow in function +"},
        {"Int32 sum below range", longVector({-2147483647 - 1, -1}), false, 0, 514,
         "Numeric data overflow in function +"},
        {"Int32 product", longVector({-3, 5, 7}), true, -105, 0, ""},
        {"Int32 product out of range", longVector({65536, 65536, 0}), true, 0, 514,
         "Numeric data overflow in function *"},
        {"Int32 empty sum", intValue<LongInt>({}, {0}), false, 0, 0, ""},
        {"Int32 empty product", intValue<LongInt>({}, {0}), true, 1, 0, ""},
        {"Int16 sum fits at the end", shortVector({30000, 30000, -30000}), false, 30000, 0, ""},
        {"Int16 sum out of range", shortVector({30000, 30000}), false, 0, 403, "Int16 value is out of range "},
        {"Int16 product out of range", shortVector({200, 200}), true, 0, 403, "Int16 value is out of range "},
        {"Int16 running product", shortVector({200, -200, 0}), true, 0, 403, "Int16 value is out of range "},
        {"Int16 product", shortVector({-2, 3}), true, -6, 0, ""},
        {"Int16 empty product", intValue<Int>({}, {0}), true, 1, 0, ""},
    };
    for (const Case& c : cases) {
        Value v(c.value);
        // Taken before the fold, since the receiver must keep its elements whether the fold
        // succeeds or fails.
        const Ints before = intsOf(v.get());
        // Stays null when an error ends the call before the assignment, and the checks on the
        // answer are then skipped.
        Container* answer = nullptr;
        const Raised r = raised([&] {
            if (v->isLongInt()) {
                auto* layer = static_cast<LongIntMath*>(v.get());
                answer = c.product ? layer->product() : layer->sum();
            } else {
                auto* layer = static_cast<IntMath*>(v.get());
                answer = c.product ? layer->product() : layer->sum();
            }
        });
        Value kept(answer);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(intsOf(v.get()), before) << c.what;
        if (answer) {
            EXPECT_TRUE(answer->isScalar());
            // The answer keeps the receiver's class, so an Int16 sum is an Int16 scalar and is not
            // widened to Int32.
            EXPECT_EQ(answer->class_(), v->class_()) << c.what;
            EXPECT_EQ(intsOf(answer), Ints{c.answer}) << c.what;
        }
        errClear();
    }
}

TEST_F(IntCompare, ConvertingCopies) {
    Value three(longVector({1, 2, 3}));
    Value seven(intValue<LongInt>({7}));
    // A scalar source fills the receiver and leaves its shape alone, so three elements become 7,
    // 7, 7.
    three->initWith(seven.get());
    EXPECT_THAT(intsOf(three.get()), ElementsAre(7, 7, 7));
    EXPECT_TRUE(three->isVector());

    Value scalar(intValue<LongInt>({0}));
    Value reals(realArray({2.5, -2.5}));
    // An array source imposes its own shape, turning the scalar into a vector of two. Halves round
    // away from zero: 2.5 gives 3 and -2.5 gives -3.
    scalar->initWith(reals.get());
    EXPECT_THAT(intsOf(scalar.get()), ElementsAre(3, -3));
    EXPECT_EQ(scalar->dimSizeAt(1), 2);

    Value shorts(intValue<Int>({0}, {2, 2}));
    Value longs(longVector({1, -2, 3}));
    // The 2 by 2 shape is replaced by the source's single dimension of three, while the elements
    // narrow from Int32 to Int16.
    shorts->initWith(longs.get());
    EXPECT_THAT(intsOf(shorts.get()), ElementsAre(1, -2, 3));
    EXPECT_TRUE(shorts->isVector());

    const std::int32_t nine = 9;
    // Takes a pointer to a raw element of the receiver's own type instead of a container, and
    // fills the existing shape with it.
    static_cast<LongIntMath*>(three.get())->initWithScalarValue(&nine);
    EXPECT_THAT(intsOf(three.get()), ElementsAre(9, 9, 9));
}

TEST_F(IntCompare, ConvertingCopyFailuresLeaveTheReceiver) {
    // The sources lie just outside the target range where possible: 2147483647.5 is above the
    // largest Int32 and -32769 is one below the smallest Int16. A null source is refused with its
    // own code, 402, instead of being read as zero.
    struct Case {
        const char* what;
        Container* receiver;
        Container* source;
        int code;
        const char* message;
    } cases[] = {
        {"a real beyond Int32", longVector({1, 2}), realScalar(2147483647.5), 403, "Int32 value is out of range "},
        {"a real array beyond Int16", shortVector({1, 2}), realArray({1, 40000}), 403, "Int16 value is out of range "},
        {"an Int32 beyond Int16", shortVector({1, 2}), intValue<LongInt>({-32769}), 403,
         "Int16 value is out of range "},
        {"nothing", longVector({1, 2}), nullptr, 402, "Init value must be Int32 "},
    };
    for (const Case& c : cases) {
        Value receiver(c.receiver), source(c.source);
        const Raised r = raised([&] { receiver->initWith(source.get()); });
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        // Every receiver in the table starts as {1, 2}, so this one expectation serves all rows.
        EXPECT_THAT(intsOf(receiver.get()), ElementsAre(1, 2)) << c.what;
        errClear();
    }
}

}  // namespace
}  // namespace qel
