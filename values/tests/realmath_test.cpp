/*
 * Exercises the element-wise layer of real-valued containers: comparison, initialization,
 * arithmetic, logic, concatenation and built-in functions. The tests build operands, run an
 * operation and read the target back as plain numbers. Where an error is expected, the call runs
 * inside a helper that turns it into a code and message. Many tests also read the values after a
 * failure, which pins how far an operation got before it stopped. Tables of cases share one loop,
 * and the loops that provoke errors clear the error state before the next case.
 */
#include "values/realmath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/num.h"
#include "runtime/qdccreate.h"
#include "runtime/testsupport/raised.h"
#include "values/exprop.h"
#include "values/functable.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/tests/valuetesting.h"

namespace qel {

// An Int32 value without any conversion to Real.
class Inconvertible : public LongInt {
    QEL_CLASS(Inconvertible, LongInt)
public:
    // Answering null for every class makes the conversion to Real fail. The tests expect code 464
    // for this in operators and functions and 402 in initWith, and the messages still name the
    // type as Int32.
    Container* as(ClassRecord*) override { return nullptr; }
};
QEL_DEFINE_CLASS(Inconvertible, nullptr);

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The cast is unchecked, so pass only values created as Real. It is needed for methods that are
// called on RealMath itself and not through the generic container interface.
RealMath* math(Container* value) { return static_cast<RealMath*>(value); }

// Starts from a one-element array and then cuts the count to zero, which gives a real vector
// without elements, as opposed to a scalar.
Container* emptyReals() {
    Container* v = realArray({1});
    v->curNumElements(0);
    return v;
}

class RealMathTest : public ::testing::Test {
protected:
    // Tests here raise errors on purpose, so the error state is cleared after each one to keep it
    // from reaching the next.
    void TearDown() override { errClear(); }
};

TEST_F(RealMathTest, ElementComparison) {
    Value r(Real::new_());
    const double one = 1, two = 2;
    // A null pointer counts as smaller than a number: it gives -1 on the left and 1 on the right,
    // while two nulls are equal.
    EXPECT_EQ(r->compareNumExplicitFields(nullptr, nullptr, 1), 0);
    EXPECT_EQ(r->compareNumExplicitFields(nullptr, &one, 1), -1);
    EXPECT_EQ(r->compareNumExplicitFields(&one, nullptr, 1), 1);
    EXPECT_EQ(r->compareNumExplicitFields(&one, &two, 1), -1);
    EXPECT_EQ(r->compareNumExplicitFields(&two, &one, 1), 1);
    EXPECT_EQ(r->compareNumExplicitFields(&two, &two, 0), 0);
    EXPECT_EQ(r->compareNumExplicitFields(&nan, &one, 1), 0);  // unordered counts as equal
}

TEST_F(RealMathTest, AlmostEqualIsRelativeToTheFirstElement) {
    // The tolerance scales with the left operand. 1000 against 1000.00005 differs by 5e-8 of it
    // and passes, while 1000.001 differs by 1e-6 and fails. A zero on the left leaves no room: it
    // equals -0.0 but not 1e-300.
    struct Case {
        std::vector<double> a, b;
        bool equal;
    } cases[] = {
        {{1000}, {1000.00005}, true},  {{1000}, {1000.001}, false},     {{1}, {1.0000001}, false},
        {{0}, {-0.0}, true},           {{0}, {1e-300}, false},          {{1e-300}, {0}, false},
        {{1, 2}, {1, 2.0000001}, true}, {{1, 2}, {1.0000001, 2}, false}, {{-5}, {-5.0000002}, true},
    };
    Value r(Real::new_());
    for (const Case& c : cases) {
        const auto n = static_cast<std::int16_t>(c.a.size());
        EXPECT_EQ(r->almostEqualNumExplicitFields(c.a.data(), c.b.data(), n), c.equal) << c.a[0] << " " << c.b[0];
    }
    const double one = 1, two = 2;
    // With a count of zero nothing is compared, so even 1 and 2 pass. Two null pointers are equal
    // as well, but a null never equals a number.
    EXPECT_TRUE(r->almostEqualNumExplicitFields(&one, &two, 0));
    EXPECT_TRUE(r->almostEqualNumExplicitFields(nullptr, nullptr, 1));
    EXPECT_FALSE(r->almostEqualNumExplicitFields(nullptr, &one, 1));
    EXPECT_FALSE(r->almostEqualNumExplicitFields(&one, nullptr, 1));
}

TEST_F(RealMathTest, WholeValueRelations) {
    Value a(realArray({1, 2, 3})), b(realArray({1, 5})), four(realScalar(4));
    EXPECT_TRUE(a->isLessThan(four.get()));
    // A relation holds only when it holds for every element. In {1, 5} the 5 breaks "less than 4"
    // and the 1 breaks "at least 4", so both answers are false and neither relation may be
    // computed as the negation of the other.
    EXPECT_FALSE(b->isLessThan(four.get()));
    EXPECT_FALSE(b->isGreaterThanOrEqual(four.get()));
    EXPECT_TRUE(four->isGreaterThan(a.get()));
    EXPECT_TRUE(a->isLessThanOrEqual(a.get()));
    EXPECT_TRUE(a->isEqualTo(a.get()));
    // The first elements differ by 5e-8 of their size, which is enough to fail exact equality but
    // not the tolerant one.
    Value near(realArray({1000, 2000})), nearer(realArray({1000.00005, 2000}));
    EXPECT_TRUE(near->almostEqualTo(nearer.get()));
    EXPECT_FALSE(near->isEqualTo(nearer.get()));

    // Int32 operands are converted to Real before comparing, both as an array of equal length and
    // as a scalar held against each element.
    Value int32(longArray({1, 2, 3})), int32Four(longScalar(4));
    EXPECT_TRUE(a->isEqualTo(int32.get()));
    EXPECT_TRUE(a->isLessThan(int32Four.get()));

    // Two elements against three have no pairing, so the comparison raises 416 instead of
    // answering false. A null operand raises 999.
    const Raised shapes = raised([&] { b->isEqualTo(a.get()); });
    EXPECT_EQ(shapes.code, 416);
    const Raised nil = raised([&] { a->isEqualTo(nullptr); });
    EXPECT_EQ(nil.code, 999);
    EXPECT_THAT(nil.message, HasSubstr(" other is nil"));
}

TEST_F(RealMathTest, AnOperandWithoutConversionIsNamedFirst) {
    Value a(realScalar(1));
    Value other(Inconvertible::new_());
    // Member pointers let one loop run the six relations, which must all refuse the operand with
    // the same code and text instead of answering false.
    const auto relations = {&RealMath::isEqualTo,   &RealMath::almostEqualTo,        &RealMath::isLessThan,
                            &RealMath::isGreaterThan, &RealMath::isLessThanOrEqual, &RealMath::isGreaterThanOrEqual};
    for (auto relation : relations) {
        const Raised r = raised([&] { (math(a.get())->*relation)(other.get()); });
        EXPECT_EQ(r.code, 464);
        EXPECT_THAT(r.message, HasSubstr("Unable to convert Int32 to Real"));
    }
}

TEST_F(RealMathTest, ZeroTests) {
    // Both tests ask about all elements, so they are not opposites: {0, 5} is neither zero nor
    // non-zero, and a vector without elements is both, since nothing contradicts either. Negative
    // zero counts as zero and NaN as non-zero.
    struct Case {
        Container* value;
        bool zero, nonZero;
    } cases[] = {{realArray({0, 5}), false, false},
                 {realArray({0, -0.0}), true, false},
                 {realArray({1, -2}), false, true},
                 {emptyReals(), true, true},
                 {realArray({nan}), false, true}};
    for (const Case& c : cases) {
        Value v(c.value);
        EXPECT_EQ(math(v.get())->isZero(), c.zero);
        EXPECT_EQ(math(v.get())->isNonZero(), c.nonZero);
    }
}

TEST_F(RealMathTest, InitWithFillsOrTakesTheShape) {
    Value target(realArray({1, 2, 3}));
    Value seven(realScalar(7));
    // A scalar source fills the existing elements and leaves the receiver its length of three.
    target->initWith(seven.get());
    EXPECT_THAT(reals(target.get()), ElementsAre(7, 7, 7));

    // A scalar receiver instead takes over the shape of a non-scalar source, here two elements
    // together with the mapping set on dimension 1.
    Value scalar(Real::new_());
    Value pair(realArray({2.5, -2.5}));
    pair->atDimPutRange(1, 0, 4);
    scalar->initWith(pair.get());
    EXPECT_TRUE(scalar->isVector());
    EXPECT_TRUE(scalar->isMapped());
    EXPECT_THAT(reals(scalar.get()), ElementsAre(2.5, -2.5));

    Value other(Inconvertible::new_());
    // The source is refused before anything is written, so the sevens from the first fill must
    // still be there.
    const Raised r = raised([&] { target->initWith(other.get()); });
    EXPECT_EQ(r.code, 402);
    EXPECT_THAT(r.message, HasSubstr("Init value must be Real"));
    EXPECT_THAT(reals(target.get()), ElementsAre(7, 7, 7));

    const double nine = 9;
    math(target.get())->initWithScalarValue(&nine);
    EXPECT_THAT(reals(target.get()), ElementsAre(9, 9, 9));
    math(target.get())->initWithRealValue(-1);
    EXPECT_THAT(reals(target.get()), ElementsAre(-1, -1, -1));
}

TEST_F(RealMathTest, SumAndProduct) {
    // Without elements the results are the neutral values, 0 for the sum and 1 for the product.
    // Otherwise the answer is a new Real scalar.
    struct Case {
        Container* value;
        double sum, product;
    } cases[] = {{realArray({1, 2, 3.5}), 6.5, 7}, {emptyReals(), 0, 1}, {realScalar(-4), -4, -4}};
    for (const Case& c : cases) {
        Value v(c.value);
        Value s(math(v.get())->sum()), p(math(v.get())->product());
        EXPECT_EQ(s->class_(), Real::classRecord());
        EXPECT_TRUE(s->isScalar());
        EXPECT_EQ(s->realValue(), c.sum);
        EXPECT_EQ(p->realValue(), c.product);
    }
    // The exact total, 1e308, would fit in a double, but adding from the left overflows at the
    // second element, and that already counts as an error. The product overflows at the same
    // place.
    Value big(realArray({1e308, 1e308, -1e308}));
    // Floating-point flags stay set until cleared. Clearing them first means that an overflow flag
    // found below could only come from sum or product, which must not leave it behind for later
    // code.
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(raisedCode([&] { math(big.get())->sum(); }), 911);
    EXPECT_EQ(raisedCode([&] { math(big.get())->product(); }), 911);
    EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW));
    EXPECT_THAT(reals(big.get()), ElementsAre(1e308, 1e308, -1e308));
}

// One operator applied in place, the result being the receiver.
struct RealOpCase {
    ExprOp op;
    std::vector<double> left;
    std::optional<std::vector<double>> right;  // nullopt: absent; one element: a scalar
    // Holds the contents of the left operand after the call, for failing cases too. When an error
    // strikes midway, it lists the elements already computed followed by the untouched ones.
    std::vector<double> after;
    int code = 0;
    const char* message = "";
};

// Picks the shape by length: one number becomes a scalar, any other count an array. The element
// count is set before the copy because the copy writes that many doubles straight into the
// container's storage.
Container* valueOf(const std::vector<double>& v) {
    if (v.size() == 1) return realScalar(v[0]);
    Container* c = realArray({0});
    c->curNumElements(static_cast<std::int32_t>(v.size()));
    std::copy(v.begin(), v.end(), static_cast<double*>(c->writableBits()));
    return c;
}

// MODULO keeps the sign of the left operand, so -7.5 by 2 gives -1.5 and 7.5 by -2 gives 1.5. DIV
// cuts towards zero, turning -3.75 into -3. Zero to the power zero is 1.
TEST_F(RealMathTest, ArithmeticInPlace) {
    // Elements are worked on in order up to the first error. {3, 1e200, 5} times {2, 1e200, 2}
    // ends as {6, 1e200, 5}: the first product is stored, the second overflows, and the third is
    // never reached. Results too small for a double are no error and become 0, as with 1e-200
    // squared or 10 to the power -400.
    const RealOpCase cases[] = {
        {ExprOp::ADD, {1, 2}, {{0}}, {1, 2}},
        {ExprOp::ADD, {1, 2}, {{0.5, -1}}, {1.5, 1}},
        {ExprOp::SUBTRACT, {1, 2}, {{0}}, {1, 2}},
        {ExprOp::SUBTRACT, {1, 2}, {{0.5}}, {0.5, 1.5}},
        {ExprOp::MULTIPLY, {1, 2}, {{0}}, {0, 0}},
        {ExprOp::MULTIPLY, {1, 2}, {{1}}, {1, 2}},
        {ExprOp::MULTIPLY, {1e-200}, {{1e-200}}, {0}},
        {ExprOp::MULTIPLY, {1e200}, {{1e200}}, {1e200}, 911, "Floating-point exception"},
        {ExprOp::MULTIPLY, {3, 1e200, 5}, {{2, 1e200, 2}}, {6, 1e200, 5}, 911},
        {ExprOp::ADD, {1.7e308}, {{1.7e308}}, {1.7e308}, 911},
        {ExprOp::DIVIDE, {7.5}, {{0}}, {7.5}, 511, "Division/Modulo by zero"},
        {ExprOp::DIVIDE, {7.5}, {{-0.0}}, {7.5}, 511},
        {ExprOp::DIVIDE, {3, 2}, {{1.5, 0}}, {2, 2}, 511},
        {ExprOp::DIVIDE, {7, 2}, {{2}}, {3.5, 1}},
        {ExprOp::DIVIDE, {1e300}, {{1e-300}}, {1e300}, 911},
        {ExprOp::MODULO, {7.5}, {{2}}, {1.5}},
        {ExprOp::MODULO, {-7.5}, {{2}}, {-1.5}},
        {ExprOp::MODULO, {7.5}, {{-2}}, {1.5}},
        {ExprOp::MODULO, {7.5}, {{0}}, {7.5}, 511},
        {ExprOp::DIV, {7.5}, {{2}}, {3}},
        {ExprOp::DIV, {-7.5}, {{2}}, {-3}},
        {ExprOp::DIV, {7.5, 9}, {{2, 0}}, {3, 9}, 511},
        {ExprOp::EXPON, {-8}, {{3}}, {-512}},
        {ExprOp::EXPON, {-8}, {{0.5}}, {-8}, 512, "non-integer power (0.5)"},
        {ExprOp::EXPON, {0}, {{-2}}, {0}, 513, "non-positive power (-2)"},
        {ExprOp::EXPON, {0}, {{0}}, {1}},
        {ExprOp::EXPON, {4}, {{0.5}}, {2}},
        {ExprOp::EXPON, {2, 3}, {{3, 2}}, {8, 9}},
        {ExprOp::EXPON, {2, -8, 3}, {{2, 0.5, 2}}, {4, -8, 3}, 512},
        {ExprOp::EXPON, {2, 0}, {{0, 0}}, {1, 1}},
        {ExprOp::EXPON, {10}, {{400}}, {10}, 514, "overflow in function pow"},
        {ExprOp::EXPON, {10}, {{-400}}, {0}},
        {ExprOp::EXPON, {5, 6}, {{1}}, {5, 6}},
        // absent operands
        {ExprOp::ADD, {1, 2}, std::nullopt, {1, 2}},
        {ExprOp::MULTIPLY, {1, 2}, std::nullopt, {1, 2}},
        {ExprOp::EXPON, {0, 2}, std::nullopt, {1, 1}},
        {ExprOp::DIVIDE, {1, 2}, std::nullopt, {1, 2}, 511},
        {ExprOp::MODULO, {1, 2}, std::nullopt, {1, 2}, 511},
        {ExprOp::DIV, {1, 2}, std::nullopt, {1, 2}, 511},
    };
    for (const RealOpCase& c : cases) {
        Value left(valueOf(c.left));
        Value right(c.right ? valueOf(*c.right) : nullptr);
        std::feclearexcept(FE_ALL_EXCEPT);
        // The left value is receiver and target at once, so a wrong order of reading and writing
        // an element would show in the result.
        const Raised r = raised([&] { left->executeWithResult(c.op, right.get(), left.get()); });
        const std::string label = std::string(exprOpText(c.op)) + " of " + std::to_string(c.left[0]);
        EXPECT_EQ(r.code, c.code) << label << ": " << r.message;
        EXPECT_THAT(r.message, HasSubstr(c.message)) << label;
        EXPECT_THAT(reals(left.get()), ElementsAreArray(c.after)) << label;
        // An error must be reported through its code alone. A flag left set could make a later,
        // unrelated operation look as if it had overflowed or divided by zero.
        EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO)) << label;
        errClear();
    }
}

TEST_F(RealMathTest, LogicalOperatorsAnswerInt32) {
    // Any value other than zero is true, NaN included, and -0.0 is false. A missing right operand
    // acts as false: AND then gives zeros, while OR and XOR give the truth of the left side. LNOT
    // works on the left side alone.
    struct Case {
        ExprOp op;
        std::vector<double> left;
        std::optional<std::vector<double>> right;
        std::vector<std::int32_t> after;
    } cases[] = {
        {ExprOp::AND, {0.5}, {{2}}, {1}},
        {ExprOp::AND, {0.5, 0}, {{2, 3}}, {1, 0}},
        {ExprOp::OR, {0}, {{-0.0}}, {0}},
        {ExprOp::OR, {0, 0}, {{0, 4}}, {0, 1}},
        {ExprOp::XOR, {3}, {{0}}, {1}},
        {ExprOp::XOR, {3, 3}, {{2, 0}}, {0, 1}},
        {ExprOp::AND, {1, 2}, std::nullopt, {0, 0}},
        {ExprOp::OR, {0, 2}, std::nullopt, {0, 1}},
        {ExprOp::XOR, {0, 2}, std::nullopt, {0, 1}},
        {ExprOp::LNOT, {0, 0.25, -0.0}, std::nullopt, {1, 0, 1}},
        {ExprOp::OR, {nan}, {{0}}, {1}},
    };
    for (const auto& c : cases) {
        Value left(valueOf(c.left));
        Value right(c.right ? valueOf(*c.right) : nullptr);
        // The result begins as a scalar and must take on the receiver's dimensions, which the last
        // check of the loop compares.
        Value result(LongInt::new_());
        left->executeWithResult(c.op, right.get(), result.get());
        EXPECT_THAT(longs(result.get()), ElementsAreArray(c.after)) << exprOpText(c.op);
        EXPECT_EQ(result->numDims(), left->numDims());
    }
}

TEST_F(RealMathTest, ScalarFormsTakeADouble) {
    Value x(realArray({1, 2, 4}));
    // The same target serves all the calls below. The first one turns it from a scalar into three
    // elements, and each later one has to replace the previous values, not combine with them.
    Value out(Real::new_());
    math(x.get())->addRealResult(1, out.get());
    EXPECT_THAT(reals(out.get()), ElementsAre(2, 3, 5));
    math(x.get())->subtractRealResult(0, out.get());
    EXPECT_THAT(reals(out.get()), ElementsAre(1, 2, 4));
    math(x.get())->multiplyByRealResult(3, out.get());
    EXPECT_THAT(reals(out.get()), ElementsAre(3, 6, 12));
    math(x.get())->divideByRealResult(4, out.get());
    EXPECT_THAT(reals(out.get()), ElementsAre(0.25, 0.5, 1));
    math(x.get())->moduloByRealResult(3, out.get());
    EXPECT_THAT(reals(out.get()), ElementsAre(1, 2, 1));
    // The quotients are cut to whole numbers: 1/3 and 2/3 become 0, and 4/3 becomes 1.
    math(x.get())->divByValueResult(3, out.get());
    EXPECT_THAT(reals(out.get()), ElementsAre(0, 0, 1));
    math(x.get())->exponByRealResult(0, out.get());
    EXPECT_THAT(reals(out.get()), ElementsAre(1, 1, 1));
    // With a separate target the receiver is only read, even after seven operations.
    EXPECT_THAT(reals(x.get()), ElementsAre(1, 2, 4));

    Value truth(LongInt::new_());
    math(x.get())->logicalAndRealResult(0, truth.get());
    EXPECT_THAT(longs(truth.get()), ElementsAre(0, 0, 0));
    math(x.get())->logicalOrRealResult(0, truth.get());
    EXPECT_THAT(longs(truth.get()), ElementsAre(1, 1, 1));
    math(x.get())->logicalXorRealResult(1, truth.get());
    EXPECT_THAT(longs(truth.get()), ElementsAre(0, 0, 0));
}

TEST_F(RealMathTest, ResultsOfTheWrongFamilyAreRefused) {
    Value x(realArray({1, 2}));
    Value real(Real::new_()), int32(LongInt::new_());
    // Takes any callable and checks that it raises 999 with the given text. Logical operators
    // accept only an integer target and arithmetic only a real one; a null target is refused in
    // the same way.
    const auto refused = [](auto body, const char* text) {
        const Raised r = raised(body);
        EXPECT_EQ(r.code, 999);
        EXPECT_THAT(r.message, HasSubstr(text));
    };
    refused([&] { x->executeWithResult(ExprOp::AND, x.get(), real.get()); },
            "target is not integer ... unable to coerce");
    refused([&] { x->executeWithResult(ExprOp::LNOT, nullptr, real.get()); },
            "target is not integer ... unable to coerce");
    refused([&] { math(x.get())->logicalOrRealResult(1, real.get()); }, "target is not integer");
    refused([&] { x->executeWithResult(ExprOp::ADD, x.get(), int32.get()); },
            "target is not real ... unable to coerce");
    refused([&] { math(x.get())->addRealResult(1, int32.get()); }, "target is not real ... unable to coerce");
    refused([&] { math(x.get())->exponResult(nullptr, nullptr); }, "target is not real");
    refused([&] { x->executeWithResult(ExprOp::EQ, x.get(), x.get()); }, "unsupported function 11");
    // x was itself the target of the last refused call, so this shows that the refusal comes
    // before any write.
    EXPECT_THAT(reals(x.get()), ElementsAre(1, 2));
}

TEST_F(RealMathTest, OperandShapesAndConversions) {
    Value x(realArray({1, 2})), three(realArray({1, 2, 3}));
    EXPECT_EQ(raisedCode([&] { x->executeWithResult(ExprOp::ADD, three.get(), x.get()); }), 416);

    // Arithmetic also compares mappings, the logical operations only sizes.
    Value mapped(realArray({1, 1}));
    // Both arrays have two elements, but their dimensions are mapped to 0..10 and 0..20. That
    // difference alone makes ADD fail with 416, while AND goes through.
    mapped->atDimPutRange(1, 0, 10);
    x->atDimPutRange(1, 0, 20);
    EXPECT_EQ(raisedCode([&] { x->executeWithResult(ExprOp::ADD, mapped.get(), x.get()); }), 416);
    Value truth(LongInt::new_());
    x->executeWithResult(ExprOp::AND, mapped.get(), truth.get());
    EXPECT_THAT(longs(truth.get()), ElementsAre(1, 1));

    Value other(Inconvertible::new_());
    const Raised r = raised([&] { x->executeWithResult(ExprOp::SUBTRACT, other.get(), x.get()); });
    EXPECT_EQ(r.code, 464);
    EXPECT_THAT(r.message, HasSubstr("Unable to convert operand to Real"));

    Value empty(emptyReals());
    // A receiver without elements raises 400, both with an array operand and in the form that
    // takes a plain double.
    EXPECT_EQ(raisedCode([&] { empty->executeWithResult(ExprOp::ADD, x.get(), empty.get()); }), 400);
    EXPECT_EQ(raisedCode([&] { math(empty.get())->addRealResult(1, empty.get()); }), 400);
    EXPECT_THAT(reals(x.get()), ElementsAre(1, 2));
}

TEST_F(RealMathTest, AResultOfItsOwnIsShapedLikeTheReceiver) {
    Value x(realArray({1, 2, 3}));
    x->atDimPutRange(1, 0, 3);
    Value y(realArray({1, 1, 1}));
    // The mapping has to match the one on x, since arithmetic refuses operands whose mappings
    // differ. The target has none of its own and picks it up from the receiver.
    y->atDimPutRange(1, 0, 3);
    Value out(Real::new_());
    x->executeWithResult(ExprOp::SUBTRACT, y.get(), out.get());
    EXPECT_THAT(reals(out.get()), ElementsAre(0, 1, 2));
    EXPECT_TRUE(out->isMapped());
    EXPECT_THAT(reals(x.get()), ElementsAre(1, 2, 3));
}

TEST_F(RealMathTest, Concatenation) {
    Value a(realArray({1, 2})), three(realScalar(3));
    // Using the receiver as the target appends in place, and the scalar adds a single element.
    math(a.get())->concatResult(three.get(), a.get());
    EXPECT_THAT(reals(a.get()), ElementsAre(1, 2, 3));

    Value empty(emptyReals()), four(realArray({4, 5}));
    math(empty.get())->concatResult(four.get(), empty.get());
    EXPECT_THAT(reals(empty.get()), ElementsAre(4, 5));

    Value twice(realArray({6, 7}));
    // Receiver, operand and target are one object here. The length to append has to be fixed
    // before the target grows, and the source must still be readable afterwards, for the result to
    // be exactly two copies.
    math(twice.get())->concatResult(twice.get(), twice.get());
    EXPECT_THAT(reals(twice.get()), ElementsAre(6, 7, 6, 7));

    Value apart(realArray({0}));
    // A null operand adds nothing, so the target becomes a copy of the receiver. Whatever a
    // separate target held before is dropped, here the 0 and then the first result.
    math(a.get())->concatResult(nullptr, apart.get());
    EXPECT_THAT(reals(apart.get()), ElementsAre(1, 2, 3));
    math(a.get())->concatResult(a.get(), apart.get());
    EXPECT_THAT(reals(apart.get()), ElementsAre(1, 2, 3, 1, 2, 3));
    EXPECT_THAT(reals(a.get()), ElementsAre(1, 2, 3));

    Value int32(longArray({1}));
    Raised r = raised([&] { math(a.get())->concatResult(three.get(), int32.get()); });
    EXPECT_EQ(r.code, 999);
    EXPECT_THAT(r.message, HasSubstr("source and target not same. "));
    // The target is the scalar operand itself. It is refused with 413, whereas a scalar Real
    // target of an arithmetic operator is reshaped to fit.
    r = raised([&] { math(a.get())->concatResult(three.get(), three.get()); });
    EXPECT_EQ(r.code, 413);
    Value other(Inconvertible::new_());
    r = raised([&] { math(a.get())->concatResult(other.get(), a.get()); });
    EXPECT_EQ(r.code, 464);
    EXPECT_THAT(reals(a.get()), ElementsAre(1, 2, 3));
}

TEST_F(RealMathTest, BuiltInFunctionsOfTheLayer) {
    Value x(realArray({3, -1, 2}));
    Value total(x->applyArgsCount(FuncCode::SUM, nullptr, -1));
    EXPECT_EQ(total->realValue(), 4);
    Value product(x->applyArgsCount(FuncCode::PRODUCT, nullptr, -1));
    EXPECT_EQ(product->realValue(), -6);
    // NEGATE changes the elements in place and returns the receiver itself, unlike SUM and PRODUCT
    // above, whose results are separate values held by their own Value.
    EXPECT_EQ(x->applyArgsCount(FuncCode::NEGATE, nullptr, -1), x.get());
    EXPECT_THAT(reals(x.get()), ElementsAre(-3, 1, -2));

    // A direction of zero sorts descending; none, or any other, ascending.
    Value zero(longScalar(0)), one(realScalar(1));
    Container* descending[] = {zero.get()};
    Container* ascending[] = {one.get()};
    x->applyArgsCount(FuncCode::SORT, descending, 1);
    EXPECT_THAT(reals(x.get()), ElementsAre(1, -2, -3));
    x->applyArgsCount(FuncCode::SORT, nullptr, -1);
    EXPECT_THAT(reals(x.get()), ElementsAre(-3, -2, 1));
    // Sorting in descending order first makes sure that the ascending call has something to
    // change.
    x->applyArgsCount(FuncCode::SORT, descending, 1);
    x->applyArgsCount(FuncCode::SORT, ascending, 1);
    EXPECT_THAT(reals(x.get()), ElementsAre(-3, -2, 1));

    Value total3(x->applyArgsCount(FuncCode::TOTSIZE, nullptr, -1));  // left to the common layer
    EXPECT_THAT(longs(total3.get()), ElementsAre(3));
    // The spectrum of three real numbers has only two independent bins, as the third is the
    // conjugate of the second.
    Value bins(x->applyArgsCount(FuncCode::FFT, nullptr, -1));  // the vector layer's, as complex bins
    EXPECT_EQ(bins->evaltype(), EVAL_COMPLEX);
    EXPECT_EQ(bins->curNumElements(), 2);
}

TEST_F(RealMathTest, RandomizeBetweenTheGivenLimits) {
    Value x(realArray({0, 0, 0}));
    // Seeding again with the same number replays the sequence, so the loop can predict each
    // element. This works only if the function draws exactly one number per element, in element
    // order.
    numSeedRandom(3);
    x->applyArgsCount(FuncCode::RANDOMIZE, nullptr, -1);
    numSeedRandom(3);
    for (double v : reals(x.get())) EXPECT_EQ(v, numRandomUnit());

    Value low(longScalar(-5)), high(realScalar(5));
    Container* limits[] = {low.get(), high.get()};
    numSeedRandom(3);
    x->applyArgsCount(FuncCode::RANDOMIZE, limits, 2);
    numSeedRandom(3);
    // Each draw is stretched as low + unit * (high - low), here -5 + unit * 10. The comparison is
    // exact, so the same formula must be used on both sides. The limits may be of different number
    // types.
    for (double v : reals(x.get())) EXPECT_EQ(v, -5 + numRandomUnit() * 10);

    Value pair(realArray({1, 2}));
    Container* notScalar[] = {pair.get(), high.get()};
    EXPECT_EQ(raisedCode([&] { x->applyArgsCount(FuncCode::RANDOMIZE, notScalar, 2); }), 410);
    Value other(Inconvertible::new_());
    Container* inconvertible[] = {low.get(), other.get()};
    const Raised r = raised([&] { x->applyArgsCount(FuncCode::RANDOMIZE, inconvertible, 2); });
    EXPECT_EQ(r.code, 464);
    EXPECT_THAT(r.message, HasSubstr("Unable to convert Int32 to Real"));
}

TEST_F(RealMathTest, Decibels) {
    // TODB computes prefix * log10(x / ref), so 1000 with reference 10 and prefix 10 gives 20.
    // FROMDB reverses it as ref * 10^(x / prefix): 20 with reference 2 and prefix 20 gives 20. A
    // zero divisor raises 511, a ratio that is not positive 404, and an overflowing power 514.
    struct Case {
        FuncCode code;
        std::vector<double> x, ref, prefix, after;
        int error = 0;
    } cases[] = {
        {FuncCode::TODB, {100, 1000}, {1}, {10}, {20, 30}},
        {FuncCode::TODB, {100, 1000}, {1, 10}, {20, 10}, {40, 20}},
        {FuncCode::TODB, {100, 1000}, {0}, {10}, {100, 1000}, 511},
        {FuncCode::TODB, {100, -1}, {1}, {10}, {20, -1}, 404},
        {FuncCode::TODB, {0}, {1}, {10}, {0}, 404},
        {FuncCode::FROMDB, {20, 30}, {1}, {10}, {100, 1000}},
        {FuncCode::FROMDB, {20, 30}, {2, 1}, {20, 10}, {20, 1000}},
        {FuncCode::FROMDB, {20}, {1}, {0}, {20}, 511},
        {FuncCode::FROMDB, {4000}, {1}, {10}, {4000}, 514},
    };
    for (const Case& c : cases) {
        Value x(valueOf(c.x)), ref(valueOf(c.ref)), prefix(valueOf(c.prefix));
        Container* args[] = {ref.get(), prefix.get()};
        const Raised r = raised([&] { x->applyArgsCount(c.code, args, 2); });
        EXPECT_EQ(r.code, c.error) << c.x[0] << ": " << r.message;
        const std::vector<double> after = reals(x.get());
        // Stops the test when the lengths differ, since the loop below indexes both vectors by the
        // same position.
        ASSERT_EQ(after.size(), c.after.size());
        for (std::size_t i = 0; i < after.size(); ++i) EXPECT_DOUBLE_EQ(after[i], c.after[i]) << c.x[0];
        errClear();
    }
    Value x(realArray({1, 2})), ref(realScalar(1)), other(Inconvertible::new_());
    Container* noPrefix[] = {ref.get(), other.get()};
    Raised r = raised([&] { x->applyArgsCount(FuncCode::TODB, noPrefix, 2); });
    EXPECT_EQ(r.code, 464);
    EXPECT_THAT(r.message, HasSubstr("Unable to convert Prefix to Real"));
    // Passing a count of 1 still ends in 464, so FROMDB does not fall back on a default prefix.
    r = raised([&] { x->applyArgsCount(FuncCode::FROMDB, noPrefix, 1); });
    EXPECT_EQ(r.code, 464);
    Value three(realArray({1, 2, 3}));
    // The reference is a scalar and fits any length, but a prefix of two elements cannot be paired
    // with three values.
    Container* tooFew[] = {ref.get(), x.get()};
    EXPECT_EQ(raisedCode([&] { three->applyArgsCount(FuncCode::TODB, tooFew, 2); }), 416);
}

}  // namespace
}  // namespace qel
