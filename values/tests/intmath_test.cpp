/*
 * Fixes the rules of integer arithmetic, logic, shifts and concatenation for the Int32 and Int16
 * layers, including what is left in the result when an operation fails. Most operator rules are
 * rows handed to run, which builds the operands, calls executeWithResult and checks code, message
 * and resulting elements. Other tests call the layer methods directly to reach bitwise operators,
 * separate results and operand conversion, and one goes through Hal, where operands of different
 * widths meet. Elements are computed and stored in order, so an array operation that fails midway
 * keeps the results before the failing element.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/exprop.h"
#include "values/functable.h"
#include "values/hal.h"
#include "values/intmath.h"
#include "values/longintmath.h"
#include "values/real.h"
#include "values/tests/intvalues.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using Ints = std::vector<std::int32_t>;

// A scalar holds one element; vectors are written as lists of two or more, or marked.
struct Operand {
    Ints elements;
    bool vector = false;
};

Operand scalar(std::int32_t v) { return {{v}, false}; }
// Marks the list as a vector whatever its length, so even one element would not turn into a
// scalar.
Operand intVector(Ints v) { return {std::move(v), true}; }

Container* make(bool shorts, const Operand& o) {
    // An empty size list makes a scalar; a vector gets one dimension, as long as its element list.
    const std::vector<std::int32_t> sizes = o.vector ? Ints{static_cast<std::int32_t>(o.elements.size())} : Ints{};
    return shorts ? intValue<Int>(o.elements, sizes) : intValue<LongInt>(o.elements, sizes);
}

// One operator applied as the dispatcher does: arithmetic into the left operand,
// logical operators into a new Int32 value.
struct OpCase {
    // Sets the width of both operands; rows that mix widths belong in the dispatcher test.
    bool shorts;
    ExprOp op;
    Operand left;
    // nullopt reaches the operator as a null operand, which is different from an operand of zero.
    std::optional<Operand> right;
    // Checked after errors too. {1, 2147483647} + {1, 1} must leave {2, 2147483647}: the first sum
    // is stored, and the second overflows before its element is touched.
    Ints expected;  // the result's elements afterwards
    // Rows that leave out the code and message expect success.
    int code = 0;
    const char* message = "";
};

constexpr const char* plusOverflow = "Numeric data overflow in function +";
constexpr const char* minusOverflow = "Numeric data overflow in function -";
constexpr const char* timesOverflow = "Numeric data overflow in function *";

class IntOperators : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }

    void run(const std::vector<OpCase>& cases) {
        for (const OpCase& c : cases) {
            Value left(make(c.shorts, c.left));
            Value right(c.right ? make(c.shorts, *c.right) : nullptr);
            // This is a range test on the enumerators, so it depends on their order: an operator
            // added between LNOT and AND would be treated as logical here.
            const bool logical = c.op >= ExprOp::LNOT && c.op <= ExprOp::AND;
            // Logical operators get a new Int32 as their result even when the operands are Int16.
            Value fresh(logical ? LongInt::new_() : nullptr);
            // For the other operators the left operand is also the result, so its old elements are
            // overwritten while the operation runs.
            Container* result = logical ? fresh.get() : left.get();
            const Raised r = raised([&] { left->executeWithResult(c.op, right.get(), result); });
            // The label reads the first left element, so a row must give the left operand at least
            // one. Empty operands are tested separately below.
            const std::string what = std::string(c.shorts ? "Int16 op " : "Int32 op ") + exprOpText(c.op) + " on " +
                                     std::to_string(c.left.elements[0]);
            EXPECT_EQ(r.code, c.code) << what;
            EXPECT_EQ(r.message, c.message) << what;
            EXPECT_EQ(intsOf(result), c.expected) << what;
            errClear();
        }
    }
};

// Division truncates toward zero and the remainder takes the sign of the left operand: -7 / 2 is
// -3 with remainder -1, and -3 * 2 - 1 is -7 again. A negative power is rounded to the nearest
// integer with halves away from zero, so 2 ^ -1 = 0.5 gives 1 and -2 ^ -1 gives -1. 10 ^ 10 is
// reported as out of range, 403, not as an overflow. Logical operators see any nonzero element as
// true, so 5 XOR 7 is 0.
TEST_F(IntOperators, Int32Rules) {
    run({
        {false, ExprOp::ADD, scalar(2147483647), scalar(1), {2147483647}, 514, plusOverflow},
        {false, ExprOp::SUBTRACT, scalar(-2147483647 - 1), scalar(1), {-2147483647 - 1}, 514, minusOverflow},
        {false, ExprOp::MULTIPLY, scalar(65536), scalar(65536), {65536}, 514, timesOverflow},
        {false, ExprOp::ADD, intVector({1, 2147483647}), intVector({1, 1}), {2, 2147483647}, 514, plusOverflow},
        {false, ExprOp::MULTIPLY, intVector({1, 2, 3}), scalar(2), {2, 4, 6}},
        {false, ExprOp::DIVIDE, scalar(-7), scalar(2), {-3}},
        {false, ExprOp::DIVIDE, scalar(7), scalar(-2), {-3}},
        {false, ExprOp::DIV, scalar(7), scalar(2), {3}},
        {false, ExprOp::MODULO, scalar(-7), scalar(2), {-1}},
        {false, ExprOp::MODULO, scalar(7), scalar(-2), {1}},
        {false, ExprOp::DIVIDE, scalar(5), scalar(0), {5}, 511, byZero},
        {false, ExprOp::MODULO, scalar(5), scalar(0), {5}, 511, byZero},
        {false, ExprOp::DIVIDE, intVector({4, 6}), intVector({2, 0}), {2, 6}, 511, byZero},
        {false, ExprOp::EXPON, scalar(0), scalar(0), {1}},
        {false, ExprOp::EXPON, scalar(0), scalar(-1), {0}, 513, "Zero cannot be raised to a non-positive power (-1)"},
        {false, ExprOp::EXPON, scalar(2), scalar(-1), {1}},
        {false, ExprOp::EXPON, scalar(-2), scalar(-1), {-1}},
        {false, ExprOp::EXPON, scalar(10), scalar(10), {10}, 403, "Int32 value is out of range "},
        {false, ExprOp::EXPON, scalar(-3), scalar(3), {-27}},
        {false, ExprOp::EXPON, intVector({2, 3}), intVector({3, 2}), {8, 9}},
        {false, ExprOp::AND, scalar(5), scalar(0), {0}},
        {false, ExprOp::OR, scalar(5), scalar(0), {1}},
        {false, ExprOp::XOR, scalar(5), scalar(7), {0}},
        {false, ExprOp::AND, intVector({0, 2, 3}), intVector({1, 0, -4}), {0, 0, 1}},
        {false, ExprOp::XOR, intVector({0, 2, 3}), scalar(1), {1, 0, 0}},
        {false, ExprOp::LNOT, intVector({0, 3}), std::nullopt, {1, 0}},
        {false, ExprOp::SUBTRACT, scalar(3), scalar(7), {-4}},
    });
}

// C++ computes Int16 operands as int, so 200 * 200 = 40000 raises nothing by itself and the layer
// has to check the result against 32767. Powers differ from Int32 in two ways: 2 ^ -1 gives 0
// instead of 1, and a result that is too large, such as 2 ^ 15 = 32768, is an overflow, 514,
// instead of 403. 2 ^ 14 = 16384 still fits.
TEST_F(IntOperators, Int16Rules) {
    run({
        {true, ExprOp::ADD, scalar(32767), scalar(1), {32767}, 514, plusOverflow},
        {true, ExprOp::MULTIPLY, scalar(200), scalar(200), {200}, 514, timesOverflow},
        {true, ExprOp::SUBTRACT, scalar(-32768), scalar(1), {-32768}, 514, minusOverflow},
        {true, ExprOp::ADD, intVector({30000, -5}), intVector({-30000, 5}), {0, 0}},
        {true, ExprOp::DIVIDE, scalar(-7), scalar(2), {-3}},
        {true, ExprOp::DIV, scalar(7), scalar(2), {3}},
        {true, ExprOp::MODULO, scalar(-7), scalar(2), {-1}},
        {true, ExprOp::DIVIDE, scalar(5), scalar(0), {5}, 511, byZero},
        {true, ExprOp::MODULO, scalar(5), scalar(0), {5}, 511, byZero},
        {true, ExprOp::DIVIDE, intVector({4, 6}), intVector({2, 0}), {2, 6}, 511, byZero},
        {true, ExprOp::EXPON, scalar(2), scalar(-1), {0}},
        {true, ExprOp::EXPON, scalar(-2), scalar(-1), {0}},
        {true, ExprOp::EXPON, scalar(2), scalar(14), {16384}},
        {true, ExprOp::EXPON, scalar(2), scalar(15), {2}, 514, "Numeric data overflow in function ^"},
        {true, ExprOp::EXPON, scalar(0), scalar(-1), {0}, 513, "Zero cannot be raised to a non-positive power (-1)"},
    });
}

// No single number can replace a missing operand. Addition, subtraction and multiplication keep
// the left elements, so {1, -2} stays {1, -2} even under multiplication. A power behaves as if the
// exponent were 0 and gives ones. Division and modulo report division by zero and change nothing.
// The logical operators read the operand as false: AND gives zeros, while OR and XOR give the
// truth of the left elements.
TEST_F(IntOperators, AnAbsentOperandCopiesFillsOrRefuses) {
    run({
        {false, ExprOp::ADD, intVector({1, -2}), std::nullopt, {1, -2}},
        {false, ExprOp::SUBTRACT, intVector({1, -2}), std::nullopt, {1, -2}},
        {false, ExprOp::MULTIPLY, intVector({1, -2}), std::nullopt, {1, -2}},
        {false, ExprOp::DIVIDE, intVector({1, -2}), std::nullopt, {1, -2}, 511, byZero},
        {false, ExprOp::MODULO, intVector({1, -2}), std::nullopt, {1, -2}, 511, byZero},
        {false, ExprOp::EXPON, intVector({0, -2}), std::nullopt, {1, 1}},
        {false, ExprOp::AND, intVector({1, 0}), std::nullopt, {0, 0}},
        {false, ExprOp::OR, intVector({5, 0}), std::nullopt, {1, 0}},
        {false, ExprOp::XOR, intVector({-5, 0}), std::nullopt, {1, 0}},
        {true, ExprOp::ADD, intVector({1, -2}), std::nullopt, {1, -2}},
        {true, ExprOp::EXPON, intVector({7, 0}), std::nullopt, {1, 1}},
        {true, ExprOp::DIV, intVector({7, 0}), std::nullopt, {7, 0}, 511, byZero},
    });
}

TEST_F(IntOperators, DispatchRefusals) {
    // For the Int16 AND, run supplies an Int32 result, which the Int16 layer refuses as a target
    // before it looks at the operator.
    run({
        {true, ExprOp::AND, scalar(5), scalar(0), {0}, 999,
         "Internal Error:  target is not integer ... unable to coerce"},
        {false, ExprOp::EQ, scalar(5), scalar(0), {5}, 999, "Internal Error:  unsupported function 11"},
        {false, ExprOp::UMINUS, scalar(5), std::nullopt, {5}, 999, "Internal Error:  unsupported function 108"},
    });
    Value shorts(intValue<Int>({5}));
    Value other(intValue<Int>({0}));
    // With an Int16 result the target is accepted, and the same operator is now refused as
    // unsupported.
    const Raised r = raised([&] { shorts->executeWithResult(ExprOp::AND, other.get(), shorts.get()); });
    EXPECT_EQ(r.code, 999);
    EXPECT_EQ(r.message, "Internal Error:  unsupported function 23");

    for (bool isShort : {false, true}) {
        // A size list of {0} makes an array without elements. Adding a scalar to it is an error in
        // both widths, 400, and does not quietly give another empty array.
        Value empty(isShort ? intValue<Int>({}, {0}) : intValue<LongInt>({}, {0}));
        Value one(isShort ? intValue<Int>({1}) : intValue<LongInt>({1}));
        EXPECT_EQ(raisedCode([&] { empty->executeWithResult(ExprOp::ADD, one.get(), empty.get()); }), 400);
        errClear();
    }
}

TEST_F(IntOperators, Int16BitwiseAndShifts) {
    // Results are cut to 16 bits and read as signed: -1 XOR 0x00FF leaves 0xFF00, which is -256,
    // and 1 shifted left by 15 is -32768 with no overflow error. Counts beyond the width are
    // allowed: a left shift by 16 gives 0, and a right shift by 20 leaves only the sign, -1 for -1
    // and 0 for 300.
    struct Case {
        // A pointer to member lets one loop run methods that share this signature.
        IntMath* (IntMath::*op)(Container*, Container*);
        std::int32_t x;
        std::int32_t v;
        std::int32_t expected;
        int code;
    } cases[] = {
        {&IntMath::bitAndResult, 0x0F0F, 0x00FF, 0x000F, 0},
        {&IntMath::bitInOrResult, 0x0F00, 0x00F0, 0x0FF0, 0},
        {&IntMath::bitExOrResult, -1, 0x00FF, -256, 0},
        {&IntMath::leftShiftResult, 1, 15, -32768, 0},
        {&IntMath::leftShiftResult, 16384, 1, -32768, 0},
        {&IntMath::leftShiftResult, 1, 16, 0, 0},
        {&IntMath::rightShiftResult, -8, 1, -4, 0},
        {&IntMath::rightShiftResult, -1, 20, -1, 0},
        {&IntMath::rightShiftResult, 300, 20, 0, 0},
        {&IntMath::leftShiftResult, 1, -1, 1, 404},
        {&IntMath::rightShiftResult, 1, -1, 1, 404},
    };
    for (const Case& c : cases) {
        Value x(intValue<Int>({c.x}));
        Value v(intValue<Int>({c.v}));
        auto* receiver = static_cast<IntMath*>(x.get());
        // The parentheses around receiver->*c.op are required, since a call binds tighter than
        // ->*. Here x is both receiver and result, so a refused count must leave it as it was.
        EXPECT_EQ(raisedCode([&] { (receiver->*c.op)(v.get(), x.get()); }), c.code) << c.x << " " << c.v;
        EXPECT_EQ(intsOf(x.get()), Ints{c.expected}) << c.x << " " << c.v;
        if (c.code == 404) {
            // The explanation is found in the information lines, not in the message.
            EXPECT_EQ(errorInfoLines(), std::vector<std::string>{"Shift value must be positive"});
        }
        errClear();
    }
    // An array of counts stops at its first negative count.
    Value x(shortVector({1, 1, 1}));
    Value counts(shortVector({2, -1, 3}));
    EXPECT_EQ(raisedCode([&] { static_cast<IntMath*>(x.get())->leftShiftResult(counts.get(), x.get()); }), 404);
    // 1 << 2 stored 4, then the count -1 raised the error, so the last two elements keep their 1
    // and the count 3 is never used.
    EXPECT_THAT(intsOf(x.get()), ElementsAre(4, 1, 1));
}

TEST_F(IntOperators, AnotherResultTakesTheReceiversShapeAndLeavesTheReceiver) {
    Value x(longVector({3, 4}));
    // These constants include the neutral cases, adding 0, multiplying by 1 and raising to the
    // power 1. The elements do not change there, but they must still be written to the separate
    // result.
    for (std::int32_t v : {0, 1, 2}) {
        // Starts as a scalar with an unrelated element, so both the vector shape and the elements
        // have to come from the operation. The three calls below reuse it, each replacing what the
        // last one left.
        Value result(intValue<LongInt>({99}));
        auto* receiver = static_cast<LongIntMath*>(x.get());
        receiver->addInt32Result(v, result.get());
        // The extra parentheses keep the macro from splitting the braced list at its comma.
        EXPECT_EQ(intsOf(result.get()), (Ints{3 + v, 4 + v}));
        receiver->multiplyByInt32Result(v, result.get());
        EXPECT_EQ(intsOf(result.get()), (Ints{3 * v, 4 * v}));
        receiver->exponByInt32Result(v, result.get());
        EXPECT_EQ(intsOf(result.get()), (Ints{v == 0 ? 1 : v == 1 ? 3 : 9, v == 0 ? 1 : v == 1 ? 4 : 16}));
        EXPECT_TRUE(result->isVector());
    }
    EXPECT_THAT(intsOf(x.get()), ElementsAre(3, 4));

    Value real(realScalar(1));
    // The target's type is checked even when the operand is null and there is nothing to add.
    EXPECT_EQ(raised([&] { static_cast<LongIntMath*>(x.get())->addResult(nullptr, real.get()); }).message,
              "Internal Error:  target is not integer ... unable to coerce");
}

TEST_F(IntOperators, OperandsConvertToTheLayer) {
    Value x(longVector({1, 2}));
    // The operand is rounded before the addition: 0.6 becomes 1 and -1.5 becomes -2, giving 1 + 1
    // = 2 and 2 - 2 = 0. Rounding the exact sum 0.5 afterwards would have given 1 for the second
    // element.
    Value reals(realArray({0.6, -1.5}));
    static_cast<LongIntMath*>(x.get())->addResult(reals.get(), x.get());
    EXPECT_THAT(intsOf(x.get()), ElementsAre(2, 0));

    Value shorts(shortVector({1, 2}));
    // 40000 exceeds the largest Int16, 32767, so converting the operand fails, 464, before any sum
    // is formed.
    Value big(intValue<LongInt>({40000}));
    const Raised r = raised([&] { static_cast<IntMath*>(shorts.get())->addResult(big.get(), shorts.get()); });
    EXPECT_EQ(r.code, 464);
    EXPECT_EQ(r.message, "Unable to convert operand to Int16");
}

TEST_F(IntOperators, ArrayOperandsMustHaveTheReceiversShape) {
    // Both arrays hold the same six elements, but 2 by 3 against 3 by 2 is refused: the dimensions
    // must agree, not just the element count.
    Value a(intValue<LongInt>({1, 2, 3, 4, 5, 6}, {2, 3}));
    Value b(intValue<LongInt>({1, 2, 3, 4, 5, 6}, {3, 2}));
    EXPECT_EQ(raisedCode([&] { a->executeWithResult(ExprOp::ADD, b.get(), a.get()); }), 416);
    errClear();

    // Mappings count for arithmetic, not for the logical operators.
    Value p(longVector({1, 0}));
    Value q(longVector({1, 1}));
    for (Container* v : {p.get(), q.get()}) v->atDimPutMapping(1, QDC_LINEAR);
    // The vectors have equal length and differ only in the upper end of their range, 10 against
    // 20, which is enough to refuse the addition.
    p->atDimPutRange(1, 0, 10);
    q->atDimPutRange(1, 0, 20);
    EXPECT_EQ(raisedCode([&] { p->executeWithResult(ExprOp::ADD, q.get(), p.get()); }), 416);
    errClear();
    Value truth(LongInt::new_());
    // The new scalar result takes on the two-element shape: {1, 0} AND {1, 1} gives {1, 0}.
    EXPECT_EQ(raisedCode([&] { p->executeWithResult(ExprOp::AND, q.get(), truth.get()); }), 0);
    EXPECT_THAT(intsOf(truth.get()), ElementsAre(1, 0));
}

// The rules hold for values combined the way formulas combine them.
TEST_F(IntOperators, ThroughTheDispatcher) {
    // The wider operand decides the arithmetic: Int16 -32768 minus an Int32 1 succeeds, because
    // -32769 fits in Int32. With two Int16 operands the narrow limit stays, so 2 * 20000 = 40000
    // overflows.
    struct Case {
        ExprOp op;
        Container* left;
        Container* right;
        int code;
        const char* message;
    } cases[] = {
        {ExprOp::ADD, intValue<LongInt>({2147483647}), intValue<LongInt>({1}), 514, plusOverflow},
        {ExprOp::MULTIPLY, intValue<Int>({2}), shortVector({1, 20000}), 514, timesOverflow},
        {ExprOp::SUBTRACT, intValue<Int>({-32768}), intValue<LongInt>({1}), 0, ""},
        {ExprOp::MODULO, longVector({5, 6}), intValue<Int>({0}), 511, byZero},
    };
    for (const Case& c : cases) {
        Container* answer = nullptr;
        const Raised r = raised([&] { answer = Hal::executeWith(c.op, c.left, c.right); });
        EXPECT_EQ(r.code, c.code) << exprOpText(c.op);
        EXPECT_EQ(r.message, c.message) << exprOpText(c.op);
        for (Container* v : {c.left, c.right}) v->free();
        // The answer may be one of the operands, which were released just above; releasing it a
        // second time has to be avoided. On an error it is still null.
        if (answer && answer != c.left && answer != c.right) answer->free();
        errClear();
    }
    Value most(intValue<Int>({-32768}));
    // 32768 does not fit in Int16. On this route the failure carries the overflow message of
    // subtraction.
    const Raised r = raised([&] { Hal::applyTo(FuncCode::NEGATE, most.get()); });
    EXPECT_EQ(r.code, 514);
    EXPECT_EQ(r.message, minusOverflow);
}

class IntConcat : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

TEST_F(IntConcat, JoinsElementsIntoAVector) {
    Value x(longVector({1, 2}));
    Value three(intValue<LongInt>({3}));
    // The receiver is also the result, so the vector grows in place from two elements to three.
    x->concatResult(three.get(), x.get());
    EXPECT_THAT(intsOf(x.get()), ElementsAre(1, 2, 3));

    Value empty(intValue<LongInt>({}, {0}));
    Value four(longVector({4}));
    empty->concatResult(four.get(), empty.get());
    EXPECT_THAT(intsOf(empty.get()), ElementsAre(4));

    Value twice(shortVector({5, -6}));
    // Receiver, operand and result are one container here, so its two original elements must
    // survive the growth long enough to be copied again.
    twice->concatResult(twice.get(), twice.get());
    EXPECT_THAT(intsOf(twice.get()), ElementsAre(5, -6, 5, -6));

    Value into(shortVector({}));
    Value reals(realArray({1.4, 2.6}));
    // With a separate result the receiver keeps its elements. The reals are rounded to the
    // receiver's type on the way, 1.4 to 1 and 2.6 to 3.
    twice->concatResult(reals.get(), into.get());
    EXPECT_THAT(intsOf(into.get()), ElementsAre(5, -6, 5, -6, 1, 3));
    EXPECT_THAT(intsOf(twice.get()), ElementsAre(5, -6, 5, -6));

    Value alone(longVector({7}));
    // A null operand contributes no elements.
    alone->concatResult(nullptr, alone.get());
    EXPECT_THAT(intsOf(alone.get()), ElementsAre(7));
}

TEST_F(IntConcat, RefusesOtherResults) {
    Value x(longVector({1, 2}));
    Value real(realArray({0}));
    // The result must have the receiver's class. A Real array is refused even though there is no
    // operand to append.
    Raised r = raised([&] { x->concatResult(nullptr, real.get()); });
    EXPECT_EQ(r.code, 999);
    EXPECT_EQ(r.message, "Internal Error:  source and target not same. ");
    errClear();

    Value scalar(intValue<LongInt>({1}));
    // A scalar of the right class is still refused, because the joined elements need a
    // one-dimensional array to go into.
    r = raised([&] { x->concatResult(nullptr, scalar.get()); });
    EXPECT_EQ(r.code, 413);
    EXPECT_EQ(r.message, "Value must be a 1 dimensional  array");
}

TEST_F(IntConcat, AMappedVectorGrowsByItsStep) {
    Value x(longVector({1, 2}));
    x->atDimPutMapping(1, QDC_LINEAR);
    // A range of 0 to 2 over two elements means a step of 1. Appending one element keeps that step
    // and moves the upper limit to 3; keeping the limit at 2 would shift the positions of the
    // existing elements.
    x->atDimPutRange(1, 0, 2);
    Value three(intValue<LongInt>({3}));
    x->concatResult(three.get(), x.get());
    EXPECT_THAT(intsOf(x.get()), ElementsAre(1, 2, 3));
    EXPECT_DOUBLE_EQ(x->upperLimitAtDim(1), 3);
}

}  // namespace
}  // namespace qel
