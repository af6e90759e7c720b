/*
 * Checks intCombine, which applies one integer operation to n elements and writes the answers to a
 * result array. A step of 0 uses the same right operand throughout, and a step of 1 walks along an
 * array of them. Rules are first tried on single pairs, then on arrays long enough to span several
 * groups of intGroupSize elements. On failure the elements before the failing one are already
 * written and the rest stay as they were, also when the result is the left array itself.
 */
#include "values/intarith.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/testsupport/raised.h"
#include "values/tests/intvalues.h"

namespace qel {
namespace {

using ::testing::ElementsAre;

// One element rule: x op v answers `value`, or raises `code` with `message`.
struct Case {
    // Operands and answer are stored as Int32 so one table type serves both widths; check narrows
    // them. When code is not 0, value is ignored and the message is compared instead.
    IntOp op;
    std::int32_t x;
    std::int32_t v;
    std::int32_t value;
    int code;
    const char* message;
};

class IntArith : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }

    template <class T>
    void check(const std::vector<Case>& cases) {
        // Runs each case as an array of one element with step 0. The label built from the
        // operation and both operands identifies a failing row, since all rows share these
        // assertions.
        for (const Case& c : cases) {
            const T x = static_cast<T>(c.x);
            const T v = static_cast<T>(c.v);
            std::int32_t out = -12345;  // wide enough for either result width
            const Raised r = raised([&] { intCombine<T>(c.op, &x, &v, 0, &out, 1, Object::classRecord()); });
            const std::string what = std::to_string(static_cast<int>(c.op)) + ": " + std::to_string(c.x) + ", " +
                                     std::to_string(c.v);
            EXPECT_EQ(r.code, c.code) << what;
            // The order matters: after an error there is no answer to read, and a logical answer
            // fills a whole Int32 even when T is Int16.
            if (c.code != 0) {
                EXPECT_EQ(r.message, c.message) << what;
            } else if (intOpIsLogical(c.op)) {
                EXPECT_EQ(out, c.value) << what;
            } else {
                // Copies only the bytes of T, because an Int16 answer leaves the other two bytes
                // of out at their starting value.
                T got;
                std::memcpy(&got, &out, sizeof got);
                EXPECT_EQ(got, static_cast<T>(c.value)) << what;
            }
            // Clears the error so that the next row starts from a clean state.
            errClear();
        }
    }
};

constexpr const char* overflowPlus = "Numeric data overflow in function +";
constexpr const char* overflowMinus = "Numeric data overflow in function -";
constexpr const char* overflowTimes = "Numeric data overflow in function *";

// The minimum is written as -2147483647 - 1 because 2147483648 does not fit an Int32, so the
// literal would take a wider type before the minus sign is applied.
TEST_F(IntArith, Int32Rules) {
    // Division truncates toward zero and the remainder follows the dividend: -7 / 2 = -3 and the
    // remainder is -1. The minimum divided by -1 overflows, yet its remainder is 0. Negative
    // powers are rounded with halves away from zero: 2 to the -1 is 0.5 and gives 1, while 2 to
    // the -2 is 0.25 and gives 0. A power too large for Int32 raises 403, but one too large even
    // for a double, such as 2 to the 2000, raises 514.
    check<std::int32_t>({
        {IntOp::Add, 2147483646, 1, 2147483647, 0, ""},
        {IntOp::Add, 2147483647, 1, 0, 514, overflowPlus},
        {IntOp::Add, -2147483647 - 1, -1, 0, 514, overflowPlus},
        {IntOp::Subtract, -2147483647 - 1, 1, 0, 514, overflowMinus},
        {IntOp::Subtract, 0, -2147483647 - 1, 0, 514, overflowMinus},
        {IntOp::Multiply, 65536, 65536, 0, 514, overflowTimes},
        {IntOp::Multiply, -65536, 32768, -2147483647 - 1, 0, ""},
        {IntOp::Divide, -7, 2, -3, 0, ""},
        {IntOp::Divide, 7, -2, -3, 0, ""},
        {IntOp::Divide, 7, 2, 3, 0, ""},
        {IntOp::Divide, 5, 0, 0, 511, byZero},
        {IntOp::Divide, -2147483647 - 1, -1, 0, 514, "Numeric data overflow in function /"},
        {IntOp::Modulo, -7, 2, -1, 0, ""},
        {IntOp::Modulo, 7, -2, 1, 0, ""},
        {IntOp::Modulo, 5, 0, 0, 511, byZero},
        {IntOp::Modulo, -2147483647 - 1, -1, 0, 0, ""},
        {IntOp::Power, 0, 0, 1, 0, ""},
        {IntOp::Power, 0, -1, 0, 513, "Zero cannot be raised to a non-positive power (-1)"},
        {IntOp::Power, 2, -1, 1, 0, ""},
        {IntOp::Power, 2, -2, 0, 0, ""},
        {IntOp::Power, -2, -1, -1, 0, ""},
        {IntOp::Power, -3, 3, -27, 0, ""},
        {IntOp::Power, 2, 30, 1073741824, 0, ""},
        {IntOp::Power, -2, 31, -2147483647 - 1, 0, ""},
        {IntOp::Power, 2, 31, 0, 403, "Int32 value is out of range "},
        {IntOp::Power, 10, 10, 0, 403, "Int32 value is out of range "},
        {IntOp::Power, 2, 2000, 0, 514, "Numeric data overflow in function pow"},
        {IntOp::LogicalAnd, 5, 0, 0, 0, ""},
        {IntOp::LogicalAnd, 5, -3, 1, 0, ""},
        {IntOp::LogicalOr, 5, 0, 1, 0, ""},
        {IntOp::LogicalOr, 0, 0, 0, 0, ""},
        {IntOp::LogicalXor, 5, 7, 0, 0, ""},
        {IntOp::LogicalXor, 0, 7, 1, 0, ""},
    });
}

// Int16 differs from Int32 in its powers: 2 to the -1 gives 0 and not 1, and 2 to the 15, which is
// 32768, raises 514 and not 403.
TEST_F(IntArith, Int16Rules) {
    // Left shifts drop bits without an error: 1 shifted by 15 lands in the sign bit and gives
    // -32768, and a shift of 16 or more gives 0. Right shifts keep the sign, so -8 by 1 is -4 and
    // -1 by 20 stays -1. A negative count raises 404. The bit operations work on the two's
    // complement form: -1 exclusive-or 0x00FF is 0xFF00, which reads as -256.
    check<std::int16_t>({
        {IntOp::Add, 32767, 1, 0, 514, overflowPlus},
        {IntOp::Add, 32766, 1, 32767, 0, ""},
        {IntOp::Subtract, -32768, 1, 0, 514, overflowMinus},
        {IntOp::Multiply, 200, 200, 0, 514, overflowTimes},
        {IntOp::Multiply, -128, 256, -32768, 0, ""},
        {IntOp::Divide, -7, 2, -3, 0, ""},
        {IntOp::Divide, -32768, -1, 0, 514, "Numeric data overflow in function /"},
        {IntOp::Modulo, -7, 2, -1, 0, ""},
        {IntOp::Modulo, 5, 0, 0, 511, byZero},
        {IntOp::Power, 2, -1, 0, 0, ""},
        {IntOp::Power, -2, -1, 0, 0, ""},
        {IntOp::Power, 2, 14, 16384, 0, ""},
        {IntOp::Power, -2, 15, -32768, 0, ""},
        {IntOp::Power, 2, 15, 0, 514, "Numeric data overflow in function ^"},
        {IntOp::Power, 0, -3, 0, 513, "Zero cannot be raised to a non-positive power (-3)"},
        {IntOp::BitAnd, 0x0F0F, 0x00FF, 0x000F, 0, ""},
        {IntOp::BitInOr, 0x0F00, 0x00F0, 0x0FF0, 0, ""},
        {IntOp::BitExOr, -1, 0x00FF, -256, 0, ""},
        {IntOp::LeftShift, 1, 15, -32768, 0, ""},
        {IntOp::LeftShift, 16384, 1, -32768, 0, ""},
        {IntOp::LeftShift, -1, 8, -256, 0, ""},
        {IntOp::LeftShift, 1, 16, 0, 0, ""},
        {IntOp::LeftShift, 1, 40, 0, 0, ""},
        {IntOp::RightShift, -8, 1, -4, 0, ""},
        {IntOp::RightShift, -1, 20, -1, 0, ""},
        {IntOp::RightShift, 32767, 31, 0, 0, ""},
        {IntOp::LeftShift, 1, -1, 0, 404, "Numeric value must be positive"},
        {IntOp::RightShift, 1, -1, 0, 404, "Numeric value must be positive"},
    });
}

TEST_F(IntArith, PowerOverflowLeavesNoFloatingPointFlag) {
    const std::int32_t x = 10;
    const std::int32_t e = 400;
    std::int32_t out = 0;
    // 10 to the 400 is beyond the range of a double, so computing it can set the overflow flag.
    // Clearing first makes sure that a flag found afterwards was left by intCombine.
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(raisedCode([&] { intCombine<std::int32_t>(IntOp::Power, &x, &e, 0, &out, 1, Object::classRecord()); }),
              514);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW), 0);
}

TEST_F(IntArith, NegativeShiftExplainsItself) {
    const std::int16_t x = 1;
    const std::int16_t v = -2;
    std::int16_t out = 0;
    EXPECT_EQ(raisedCode([&] { intCombine<std::int16_t>(IntOp::LeftShift, &x, &v, 0, &out, 1, Object::classRecord()); }),
              404);
    // The information line is kept apart from the error message: the message speaks of a numeric
    // value, and this line says that the shift is meant.
    EXPECT_EQ(errorInfoLines(), std::vector<std::string>{"Shift value must be positive"});
}

TEST_F(IntArith, ArraysStopAtTheFirstFailingElementInPlace) {
    std::vector<std::int32_t> x = {1, 2147483647, 5};
    const std::vector<std::int32_t> ones = {1, 1, 1};
    EXPECT_EQ(raisedCode([&] {
                  // The result array is x itself. 1 + 1 is stored, the maximum + 1 raises, and the
                  // last element keeps its 5 instead of becoming 6.
                  intCombine<std::int32_t>(IntOp::Add, x.data(), ones.data(), 1, x.data(), 3, Object::classRecord());
              }),
              514);
    EXPECT_THAT(x, ElementsAre(2, 2147483647, 5));

    std::vector<std::int16_t> y = {4, 6, 8};
    const std::vector<std::int16_t> divisors = {2, 0, 2};
    EXPECT_EQ(raisedCode([&] {
                  // The same holds for division: 4 / 2 is stored as 2, the zero divisor stops the
                  // run, and the final 8 is not halved.
                  intCombine<std::int16_t>(IntOp::Divide, y.data(), divisors.data(), 1, y.data(), 3,
                                           Object::classRecord());
              }),
              511);
    EXPECT_THAT(y, ElementsAre(2, 6, 8));
}

TEST_F(IntArith, ScalarOperandAppliesToEveryElementAndLogicalResultsAreInt32) {
    const std::vector<std::int32_t> x = {0, 3, -4};
    const std::int32_t v = 2;
    std::vector<std::int32_t> r(3);
    // With step 0 the address of a single number is enough, as the operand pointer does not
    // advance.
    intCombine<std::int32_t>(IntOp::Multiply, x.data(), &v, 0, r.data(), 3, Object::classRecord());
    EXPECT_THAT(r, ElementsAre(0, 6, -8));

    const std::vector<std::int16_t> shorts = {0, 3, -4};
    const std::vector<std::int16_t> others = {1, 0, -1};
    // Logical answers take four bytes each even for Int16 operands, so the result needs Int32
    // room. The 99s show that each element is really overwritten.
    std::vector<std::int32_t> truth(3, 99);
    intCombine<std::int16_t>(IntOp::LogicalOr, shorts.data(), others.data(), 1, truth.data(), 3,
                             Object::classRecord());
    EXPECT_THAT(truth, ElementsAre(1, 1, 1));
    intCombine<std::int16_t>(IntOp::LogicalAnd, shorts.data(), others.data(), 1, truth.data(), 3,
                             Object::classRecord());
    EXPECT_THAT(truth, ElementsAre(0, 0, 1));
}

// Puts one overflowing element at a chosen position and checks that it raises there, for both
// steps, in place and into a separate array.
template <class T>
void overflowAnywhereInAGroup() {
    constexpr std::int32_t G = intGroupSize;
    constexpr T high = std::numeric_limits<T>::max(), low = std::numeric_limits<T>::min();
    // Each big value leaves the range of T with its operand, while the small fill values do not.
    // For Int16, -32768 * -1 = 32768 is the closest miss, one above the maximum.
    const struct {
        IntOp op;
        T operand;
        T big;
        const char* message;
    } ops[] = {{IntOp::Add, 2, high, "+"},
               {IntOp::Subtract, 2, low, "-"},
               {IntOp::Multiply, -3, low, "*"},
               {IntOp::Multiply, -1, low, "*"},  // one past the top
               {IntOp::Multiply, 2, low, "*"}};
    // Three full groups and two elements left over, so that both the grouped work and the
    // remainder are reached.
    const std::int32_t n = 3 * G + 2;
    // Covers the start, middle and end of a group, the start of the next, and both leftover
    // elements.
    const std::int32_t positions[] = {0, G / 2, G - 1, G, 2 * G - 1, 3 * G, n - 1};
    for (const auto& o : ops)
        for (int step : {0, 1})
            for (bool inPlace : {false, true})
                for (std::int32_t at : positions) {
                    std::vector<T> x(n);
                    // Fills with -3 to 3, which stay in range under all the operations above.
                    for (std::int32_t i = 0; i < n; ++i) x[i] = static_cast<T>(i % 7 - 3);
                    x[at] = o.big;
                    const std::vector<T> before = x;
                    // All operands are equal, so steps 0 and 1 must give the same answers and one
                    // expectation serves both.
                    const std::vector<T> operand(n, o.operand);
                    std::vector<T> separate(n, 77);
                    T* result = inPlace ? x.data() : separate.data();
                    // What the result must still hold from the failing element onward: the
                    // original numbers in place, or 77 in a separate array.
                    const std::vector<T> untouched = inPlace ? before : separate;
                    const Raised r = raised(
                        [&] { intCombine<T>(o.op, x.data(), operand.data(), step, result, n, Object::classRecord()); });
                    const std::string what = std::to_string(sizeof(T) * 8) + " bits, op " +
                                             std::to_string(static_cast<int>(o.op)) + " step " + std::to_string(step) +
                                             (inPlace ? " in place" : "") + " at " + std::to_string(at);
                    EXPECT_EQ(r.code, 514) << what;
                    EXPECT_NE(r.message.find(o.message), std::string::npos) << what;
                    for (std::int32_t i = 0; i < n; ++i) {
                        // Worked out in 64 bits, where neither width can overflow, so the expected
                        // numbers do not depend on the code under test.
                        const std::int64_t a = before[i], b = o.operand;
                        const std::int64_t done = o.op == IntOp::Add ? a + b : o.op == IntOp::Subtract ? a - b : a * b;
                        // Elements before the failing one must hold finished answers. The failing
                        // one and those after it must be untouched, even within the same group.
                        ASSERT_EQ(result[i], i < at ? static_cast<T>(done) : untouched[i]) << what << ", element " << i;
                    }
                    errClear();
                }
}

TEST_F(IntArith, OverflowAnywhereInAGroupRaisesAtThatElementAndWritesNothingAfterIt) {
    overflowAnywhereInAGroup<std::int32_t>();
    overflowAnywhereInAGroup<std::int16_t>();
}

TEST_F(IntArith, GroupsAtTheEdgesOfTheRangeDoNotOverflow) {
    constexpr std::int32_t G = intGroupSize;
    const std::int32_t n = 2 * G + 3;
    std::vector<std::int32_t> x(n), y(n);
    for (std::int32_t i = 0; i < n; ++i) {
        // Alternates the two extremes and pairs each with a number that moves it inward or keeps
        // it in range: the maximum with -1, the minimum with 1. Paired the other way, every sum
        // would overflow.
        x[i] = i % 2 ? INT32_MAX : INT32_MIN;
        y[i] = i % 2 ? -1 : 1;
    }
    std::vector<std::int32_t> negated(n), sum(n), difference(n), product(n);
    for (std::int32_t i = 0; i < n; ++i) negated[i] = -y[i];
    intCombine<std::int32_t>(IntOp::Add, x.data(), y.data(), 1, sum.data(), n, Object::classRecord());
    // Subtracting the negated operand must equal the addition: the maximum - 1, and the minimum -
    // (-1).
    intCombine<std::int32_t>(IntOp::Subtract, x.data(), negated.data(), 1, difference.data(), n, Object::classRecord());
    intCombine<std::int32_t>(IntOp::Multiply, x.data(), y.data(), 1, product.data(), n, Object::classRecord());
    for (std::int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(sum[i], i % 2 ? INT32_MAX - 1 : INT32_MIN + 1) << i;
        EXPECT_EQ(difference[i], sum[i]) << i;
        // The maximum times -1 is one above the minimum, and the minimum times 1 is unchanged. A
        // group must not be refused merely because its operands are extreme.
        EXPECT_EQ(product[i], i % 2 ? -INT32_MAX : INT32_MIN) << i;
    }
}

}  // namespace
}  // namespace qel
