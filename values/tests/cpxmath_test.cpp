/*
 * Checks operators, comparisons, truth values and functions on rectangular and polar complex
 * containers, from single elements up to transforms, sorting and magnitude counts. Operators enter
 * through Hal::executeWith and functions through applyArgsCount; some cases cast to CpxMath or
 * PcxMath and call a method directly, passing the container that takes the result last. Both kinds
 * are read back as pairs, meaning real and imaginary part for one and magnitude and phase for the
 * other. Cases that expect an error skip the fixture's helpers, which free operands only after a
 * normal return.
 */
#include "values/cpxmath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/complex.h"
#include "values/cpxarith.h"
#include "values/exprop.h"
#include "values/functable.h"
#include "values/hal.h"
#include "values/longint.h"
#include "values/pcomplex.h"
#include "values/real.h"
#include "values/runsession.h"
#include "values/trigmode.h"
#include "values/tests/complexvalues.h"
#include "values/tests/intvalues.h"

namespace qel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using std::numbers::pi;

// The helpers take ownership of the containers they are given and hand back an owned answer, so a
// case can build its operands inside the call.
class ComplexMaths : public ::testing::Test {
protected:
    // The angle unit is session state that outlives a case. RealAnswers switches it to 2, and
    // resetting it here keeps later phases in radians even when an expectation has failed.
    void TearDown() override {
        runSession().angleUnit = 1;
        errClear();
    }
    // An operator may answer one of its operands, reused in place, or a new container. Only the
    // operands that are not the answer are freed, so the caller ends up with exactly one thing to
    // own. Left and right must be different containers, or the same one would be freed twice; a
    // unary operator passes null on the right.
    static Value run(ExprOp op, Container* left, Container* right) {
        Container* result = Hal::executeWith(op, left, right);
        if (left && left != result) left->free();
        if (right && right != result) right->free();
        return Value(result);
    }
    // The function applied to the value, which it may answer itself.
    static Value apply(FuncCode code, Container* value, std::vector<Container*> more = {}) {
        // The extra arguments are freed without a check, so this suits only functions that never
        // answer one of them. The receiver is compared first, because in-place functions answer
        // it.
        Container* answer = value->applyArgsCount(code, more.data(), static_cast<int>(more.size()));
        if (answer != value) value->free();
        for (Container* m : more) m->free();
        return Value(answer);
    }
};

TEST_F(ComplexMaths, OperatorsThroughTheDispatcher) {
    // By hand: (1+2i)(3+4i) = 3 - 8 + (4+6)i = -5+10i, and (3-i)i = 1+3i. Small whole numbers keep
    // the products exact, so the pairs can be compared without a tolerance.
    Value product = run(ExprOp::MULTIPLY, complexArray({{1, 2}, {3, -1}}), complexArray({{3, 4}, {0, 1}}));
    EXPECT_EQ(product->class_(), Complex::classRecord());
    EXPECT_THAT(pairs(product.get()), ElementsAre(Pair(-5, 10), Pair(1, 3)));
    // A real left operand is promoted; a scalar against an array is expanded.
    Value sum = run(ExprOp::ADD, realScalar(1), complexArray({{1, 1}, {2, 2}}));
    EXPECT_THAT(pairs(sum.get()), ElementsAre(Pair(2, 1), Pair(3, 2)));
    // 1/i = -i.
    Value quotient = run(ExprOp::DIVIDE, complexScalar(1, 0), complexScalar(0, 1));
    EXPECT_THAT(pairs(quotient.get()), ElementsAre(Pair(0, -1)));
    // Polar beats rectangular.
    Value mixed = run(ExprOp::MULTIPLY, complexScalar(0, 2), polarScalar(1, pi / 2));
    // 2i becomes 2 at phase pi/2, and adding the other phase of pi/2 gives pi. A phase of exactly
    // pi stays pi and is not turned into -pi.
    EXPECT_EQ(mixed->class_(), PComplex::classRecord());
    EXPECT_THAT(pairs(mixed.get()), ElementsAre(Pair(2, pi)));
    // Parts near the top of the range are no overflow while each stays finite.
    Value large = run(ExprOp::MULTIPLY, complexArray({{1e308, 1e308}}), complexScalar(1, 0));
    EXPECT_THAT(pairs(large.get()), ElementsAre(Pair(1e308, 1e308)));
    // The real 3 matches the pair (3, 0), and the comparison answers an integer, not a complex
    // value.
    Value equal = run(ExprOp::EQ, complexScalar(3, 0), realScalar(3));
    EXPECT_THAT(longs(equal.get()), ElementsAre(1));
}

TEST_F(ComplexMaths, OperatorErrors) {
    // With polar set, the pairs are magnitude and phase, so {0, 2} is a zero divisor whatever its
    // phase.
    struct Case {
        ExprOp op;
        bool polar;
        Pair left, right;
        int code;
    };
    // Dividing by zero and overflowing in a division are separate errors: 1e10 / 1e-300 would be
    // 1e310, beyond a double, and gives 514 instead of 511. The product 1e300 * 1e300 overflows as
    // 403. Modulo and the ordering operators are refused with 440 for complex operands, whatever
    // their values.
    const Case cases[] = {
        {ExprOp::DIVIDE, false, {1, 1}, {0, 0}, 511},
        {ExprOp::DIVIDE, true, {1, 1}, {0, 2}, 511},
        {ExprOp::DIVIDE, true, {1e10, 0}, {1e-300, 0}, 514},
        {ExprOp::MULTIPLY, false, {1e300, 1e300}, {1e300, 0}, 403},
        {ExprOp::MODULO, false, {1, 1}, {1, 1}, 440},
        {ExprOp::LT, false, {1, 1}, {1, 1}, 440},
        {ExprOp::GE, true, {1, 1}, {1, 1}, 440},
    };
    for (const Case& c : cases) {
        // Each pair is doubled so that the operands are arrays of two elements, not scalars.
        Container* l = c.polar ? polarArray({c.left, c.left}) : complexArray({c.left, c.left});
        Container* r = c.polar ? polarArray({c.right, c.right}) : complexArray({c.right, c.right});
        EXPECT_EQ(raisedCode([&] { Hal::executeWith(c.op, l, r); }), c.code) << static_cast<int>(c.op);
        errClear();
        // The operator raised and handed nothing back, so both operands still belong to the loop.
        l->free();
        r->free();
    }
    // The zero base of an array power has no logarithm.
    Value base(complexArray({{0, 0}})), exponent(complexArray({{2, 0}}));
    // The whole Raised record is kept because the message matters too: it has to name the
    // operation as well as carry the code.
    const Raised power = raised([&] { Hal::executeWith(ExprOp::EXPON, base.get(), exponent.get()); });
    EXPECT_EQ(power.code, 500);
    EXPECT_THAT(power.message, HasSubstr("Exponentiation"));
}

TEST_F(ComplexMaths, PolarProductsAreNormalised) {
    Value a(polarArray({{2, pi / 2}}));
    // The phases add to pi/2 + pi = 3pi/2, which is brought back into range by subtracting 2pi,
    // giving -pi/2.
    const double unit[2] = {1, pi}, two[2] = {2, pi};
    auto* m = static_cast<PcxMath*>(a.get());
    Value r1(polarArray({{0, 0}}));
    // The product goes into r1 and leaves the receiver alone, so the second product starts again
    // from 2 at pi/2. Had the first overwritten it, the second phase would come out as pi/2. The
    // temporary Value lives until the end of the statement, long enough for the call.
    m->multiplyByResult(Value(polarScalar(unit[0], unit[1])).get(), r1.get());
    expectNear(pairs(r1.get()), {{2, -pi / 2}});
    m->multiplyByResult(Value(polarScalar(two[0], two[1])).get(), r1.get());
    expectNear(pairs(r1.get()), {{4, -pi / 2}});
    // Only the magnitude makes a polar operand zero.
    Value b(polarArray({{3, 0.5}}));
    // Receiver and result are the same container here. A zero addend must leave the pair bit for
    // bit as it was, with no round trip through rectangular form that could disturb 0.5.
    static_cast<PcxMath*>(b.get())->addResult(Value(polarScalar(0, 1.2)).get(), b.get());
    EXPECT_THAT(pairs(b.get()), ElementsAre(Pair(3, 0.5)));
    // 1 at phase 0 and 1 at phase pi are +1 and -1. They cancel to exactly (0, 0) only if the
    // conversion gives no tiny imaginary part at pi.
    Value s(polarArray({{1, 0}, {1, pi}}));
    Value total(static_cast<PcxMath*>(s.get())->sum());
    EXPECT_THAT(pairs(total.get()), ElementsAre(Pair(0, 0)));
}

TEST_F(ComplexMaths, NeutralAndZeroOperands) {
    // Adding (-0, +0) leaves a -0 part as it was.
    Value a(complexArray({{-0.0, 1}}));
    auto* m = static_cast<CpxMath*>(a.get());
    m->addResult(Value(complexScalar(-0.0, 0)).get(), a.get());
    // The sign bit is tested because -0.0 == 0.0 would hold for either sign.
    EXPECT_TRUE(std::signbit(pairs(a.get())[0].real()));
    // Any base to the power zero is one, zero included.
    Value z(complexArray({{0, 0}, {2, 3}}));
    // The base is overwritten with its own power, so the zero exponent must be handled for each
    // element before any logarithm of the base is needed.
    static_cast<CpxMath*>(z.get())->exponResult(Value(complexScalar(0, 0)).get(), z.get());
    EXPECT_THAT(pairs(z.get()), ElementsAre(Pair(1, 0), Pair(1, 0)));
    // The exponent has magnitude 0 and phase 2, and still counts as zero. The answer 1 carries
    // phase 0, not the old phase 1.
    Value p(polarArray({{5, 1}}));
    static_cast<PcxMath*>(p.get())->exponResult(Value(polarScalar(0, 2)).get(), p.get());
    EXPECT_THAT(pairs(p.get()), ElementsAre(Pair(1, 0)));
}

TEST_F(ComplexMaths, ElementComparisons) {
    // The new value serves only to reach the comparison methods; the elements compared are passed
    // by address.
    Value c(Complex::new_());
    struct Case {
        Pair a, b;
        int compare;
        bool almost;
    };
    // Zero means that both parts are equal. (3,4) and (5,0) both have magnitude 5 but differ, and
    // give 1 in either order, so the result is not a full ordering. Almost-equality accepts 1
    // against 1 + 1e-8, yet not an imaginary part of 1e-9 against exactly 0.
    const Case cases[] = {
        {{3, 4}, {5, 0}, 1, false}, {{5, 0}, {3, 4}, 1, false},     {{1, 0}, {1, 0}, 0, true},
        {{1, 0}, {1, 1e-9}, 1, false}, {{1, 1}, {1 + 1e-8, 1}, -1, true}, {{0, 1}, {2, 0}, -1, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c->compareNumExplicitFields(&k.a, &k.b, 2), k.compare) << k.a << k.b;
        EXPECT_EQ(c->almostEqualNumExplicitFields(&k.a, &k.b, 2), k.almost) << k.a << k.b;
    }
    Value p(PComplex::new_());
    // Polar pairs of equal magnitude but different phase follow the same rule: unequal, with 1 in
    // both orders.
    const Pair x{1, 1}, y{1, 0};
    EXPECT_EQ(p->compareNumExplicitFields(&x, &x, 2), 0);
    EXPECT_EQ(p->compareNumExplicitFields(&x, &y, 2), 1);
    EXPECT_EQ(p->compareNumExplicitFields(&y, &x, 2), 1);
}

TEST_F(ComplexMaths, TruthOfElements) {
    // One zero among nonzero elements makes both answers false, because isNonZero and isZero each
    // speak for the whole array. Neither is the negation of the other.
    Value c(complexArray({{1, 0}, {0, 0}}));
    EXPECT_FALSE(static_cast<CpxMath*>(c.get())->isNonZero());
    EXPECT_FALSE(c->isZero());
    // An element is true if either part is nonzero, so (0, 2) negates to 0. A NaN real part beside
    // a zero imaginary part counts as false and negates to 1.
    Value nots = run(ExprOp::LNOT, complexArray({{0, 0}, {0, 2}, {std::nan(""), 0}}), nullptr);
    EXPECT_THAT(longs(nots.get()), ElementsAre(1, 0, 1));
    // A polar element's phase counts: (0, 1) is neither zero nor false.
    Value p(polarArray({{0, 1}}));
    EXPECT_FALSE(p->isZero());
    EXPECT_TRUE(static_cast<PcxMath*>(p.get())->isNonZero());
    Value pnot = run(ExprOp::LNOT, polarArray({{0, 1}, {2, 0}, {0, 0}}), nullptr);
    EXPECT_THAT(longs(pnot.get()), ElementsAre(0, 0, 1));
}

// Multiplying by i moves a real value x to the pair (0, x). The receiver cannot hold pairs, so the
// answer must be a separate container with the same number of dimensions.
TEST_F(ComplexMaths, JOfARealOrIntegerIsANewComplex) {
    struct Case {
        const char* what;
        std::function<Container*()> make;
        std::vector<Pair> expected;
    };
    const Case cases[] = {
        {"Real scalar", [] { return realScalar(2.5); }, {{0, 2.5}}},
        {"Real array", [] { return realArray({1.5, -2}); }, {{0, 1.5}, {0, -2}}},
        {"Int32 array", [] { return longArray({3, -1}); }, {{0, 3}, {0, -1}}},
        {"Int16 array", [] { return shortVector({-4, 5}); }, {{0, -4}, {0, 5}}},
        {"Int32 matrix", [] { return intValue<LongInt>({1, 2, 3, 4}, {2, 2}); }, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}},
    };
    for (const Case& c : cases) {
        Value x(c.make());
        // Values are taken before the call and compared afterwards, so an answer built by changing
        // the receiver would show up.
        const std::vector<double> before = reals(x->as(Real::classRecord()));
        Value j(x->applyArgsCount(FuncCode::J, nullptr, 0));
        // Stops the case here if the answer is not complex, because pairs below reads the elements
        // as pairs.
        ASSERT_TRUE(j->isComplex()) << c.what;
        EXPECT_NE(j.get(), x.get()) << c.what;
        EXPECT_EQ(j->numDims(), x->numDims()) << c.what;
        EXPECT_EQ(pairs(j.get()), c.expected) << c.what;
        EXPECT_EQ(reals(x->as(Real::classRecord())), before) << c.what;
    }
}

TEST_F(ComplexMaths, SumProductAndInverseTransformLengths) {
    // An array is made with one element and then cut to none.
    Value empty(complexArray({{1, 1}}));
    empty->curNumElements(0);
    // Summing no elements raises 400, while the product of no elements is the neutral value 1.
    EXPECT_EQ(raisedCode([&] { static_cast<CpxMath*>(empty.get())->sum(); }), 400);
    Value one(static_cast<CpxMath*>(empty.get())->product());
    EXPECT_THAT(pairs(one.get()), ElementsAre(Pair(1, 0)));
    struct Case {
        bool polar;
        Pair last;
        int length;
    };
    // Three bins can come from 4 or 5 samples, and the last bin decides. If it is real the length
    // is 2 * (3 - 1) = 4, otherwise one more. A negative zero still counts as real, but 1e-300
    // does not. In polar form the phases pi and -pi are real, and 3 is not.
    const Case cases[] = {
        {false, {2, 0}, 4}, {false, {2, -0.0}, 4}, {false, {2, 1e-300}, 5},
        {true, {2, pi}, 4}, {true, {2, -pi}, 4},   {true, {2, 3}, 5},
    };
    for (const Case& k : cases) {
        Value bins(k.polar ? polarArray({{4, 0}, {1, 0}, k.last}) : complexArray({{4, 0}, {1, 0}, k.last}));
        Value real(bins->applyArgsCount(FuncCode::IFFT, nullptr, 0));
        EXPECT_EQ(real->curNumElements(), k.length) << k.last;
    }
    // Forward and back: the bins of (1, 2, 3, 4) give the samples again.
    Value bins(complexArray({{10, 0}, {-2, 2}, {-2, 0}}));
    Value samples(bins->applyArgsCount(FuncCode::IFFT, nullptr, 0));
    const auto x = reals(samples.get());
    // The loop below indexes four samples, so a wrong length must end the case first.
    ASSERT_EQ(x.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(x[static_cast<std::size_t>(i)], i + 1, 1e-12);
}

TEST_F(ComplexMaths, RootsAndLogarithmsOfNegativeReals) {
    struct Case {
        FuncCode code;
        bool polar;
        Pair in, out;
    };
    // Negative reals take the principal value: the cube root of -8 is 2 at phase pi/3, that is (1,
    // sqrt 3), and not -2. The polar logarithm of 1 at pi is 0 + i pi, which becomes magnitude pi
    // at phase pi/2. Squaring 2 at phase 3 gives phase 6, which is wrapped to 6 - 2pi, about
    // -0.283.
    const Case cases[] = {
        {FuncCode::SQRT, false, {-4, 0}, {0, 2}},
        {FuncCode::SQRT, true, {4, pi}, {2, pi / 2}},
        {FuncCode::LOG, false, {-1, 0}, {0, pi}},
        {FuncCode::LOG, true, {1, pi}, {pi, pi / 2}},
        {FuncCode::LOG10, false, {10, 0}, {1, 0}},
        {FuncCode::LOG10, false, {0, 10}, {1, pi / 2 * 0.4342944819032518}},
        {FuncCode::CUBERT, false, {-8, 0}, {1, std::sqrt(3.0)}},
        {FuncCode::EXP10, false, {0, 1}, {std::cos(1.0), std::sin(1.0)}},
        {FuncCode::RECIP, true, {4, 1}, {0.25, -1}},
        {FuncCode::CONJ, true, {2, 1}, {2, -1}},
        {FuncCode::SQ, true, {2, 3}, {4, 6 - 2 * pi}},
        {FuncCode::NEGATE, false, {1, -2}, {-1, 2}},
        {FuncCode::TAN, false, {0, 0}, {0, 0}},
    };
    for (const Case& k : cases) {
        Value v = apply(k.code, k.polar ? polarScalar(k.in.real(), k.in.imag()) : complexScalar(k.in.real(), k.in.imag()));
        expectNear(pairs(v.get()), {k.out});
    }
}

TEST_F(ComplexMaths, SingularPointsRaise) {
    struct Case {
        FuncCode code;
        bool polar;
        Pair in;
        int error;
    };
    // Zero is judged by both parts in rectangular form, where -0.0 counts as zero, but by
    // magnitude alone in polar form. Logarithms of zero raise 500 and reciprocals 511. The
    // arctangent fails with 911 at i and at -i, the latter written in polar form as 1 at -pi/2.
    const Case cases[] = {
        {FuncCode::RECIP, false, {0, -0.0}, 511}, {FuncCode::RECIP, true, {0, 1}, 511},
        {FuncCode::LOG, false, {0, 0}, 500},      {FuncCode::LOG10, true, {0, 2}, 500},
        {FuncCode::ACOT, false, {0, 0}, 511},     {FuncCode::ACOTH, true, {0, 0}, 511},
        {FuncCode::COT, false, {0, 0}, 511},      {FuncCode::ATAN, false, {0, 1}, 911},
        {FuncCode::ATAN, true, {1, -pi / 2}, 911}, {FuncCode::COTH, false, {0, 0}, 511},
    };
    for (const Case& k : cases) {
        Value v(k.polar ? polarScalar(k.in.real(), k.in.imag()) : complexScalar(k.in.real(), k.in.imag()));
        EXPECT_EQ(raisedCode([&] { v->applyArgsCount(k.code, nullptr, 0); }), k.error)
            << funcNameForCode(k.code) << k.in;
        errClear();
    }
    Value z(complexScalar(0, 0));
    // The error has two texts: the raised message names the function, and the information lines
    // hold the detail with the offending value. The lines are read before anything clears the
    // error.
    const Raised log = raised([&] { z->applyArgsCount(FuncCode::LOG, nullptr, 0); });
    EXPECT_THAT(log.message, HasSubstr("log"));
    EXPECT_THAT(errorInfoLines(), ::testing::Contains("Natural log of (0,0) is undefined"));
}

TEST_F(ComplexMaths, RealAnswers) {
    // Phases of an array are made continuous from one element to the next. Alone, (-1, 0) has
    // phase pi, but after -pi/2 that would be a jump of 3pi/2, so 2pi is taken off and the answer
    // is -pi.
    Value phase = apply(FuncCode::PHASE, complexArray({{0, -1}, {-1, 0}}));
    EXPECT_THAT(reals(phase.get()), ElementsAre(-pi / 2, -pi));
    // With no jump to remove, the same element keeps its phase of pi.
    Value twice = apply(FuncCode::PHASE, complexArray({{-1, 0}, {-1, 0}}));
    EXPECT_THAT(reals(twice.get()), ElementsAre(pi, pi));
    // The continuity step must also work in the chosen unit: -90 is followed by -180, not 180.
    runSession().angleUnit = 2;
    Value degrees = apply(FuncCode::PHASE, complexArray({{0, -1}, {-1, 0}}));
    EXPECT_THAT(reals(degrees.get()), ElementsAre(-90, -180));
    Value mags = apply(FuncCode::ABS, polarArray({{2, 1}, {3, -1}}));
    EXPECT_THAT(reals(mags.get()), ElementsAre(2, 3));
    // 2 at phase -pi/2 lies on the imaginary axis, and the part is exactly -2.
    Value ims = apply(FuncCode::IM, polarArray({{2, -pi / 2}}));
    EXPECT_THAT(reals(ims.get()), ElementsAre(-2));
}

TEST_F(ComplexMaths, DecibelsOfMagnitudesKeepThePhase) {
    // 20 log10(m / 10): a magnitude below the reference gives a negative polar magnitude.
    Value p = apply(FuncCode::TODB, polarArray({{1, 0.5}, {100, -1}}), {realScalar(10), realScalar(20)});
    // 20 log10(1 / 10) = -20 and 20 log10(100 / 10) = 20, each with its phase untouched.
    expectNear(pairs(p.get()), {{-20, 0.5}, {20, -1}});
    // The rectangular pair (0, 100) has magnitude 100, or 40 dB against a reference of 1. Its
    // direction is kept, so the 40 ends up in the imaginary part.
    Value c = apply(FuncCode::TODB, complexArray({{0, 100}}), {realScalar(1), realScalar(20)});
    expectNear(pairs(c.get()), {{0, 40}});
}

TEST_F(ComplexMaths, SortFunctionDirectionAndField) {
    // A zero direction sorts descending, any other ascending.
    Value down = apply(FuncCode::SORT, complexArray({{1, 3}, {2, 1}, {3, 2}}), {longScalar(0), longScalar(1)});
    // Field 1 is the imaginary part, running 3, 2, 1. Whole pairs move together.
    EXPECT_THAT(pairs(down.get()), ElementsAre(Pair(1, 3), Pair(3, 2), Pair(2, 1)));
    Value up = apply(FuncCode::SORT, polarArray({{3, 1}, {1, 3}, {2, 2}}), {longScalar(1), longScalar(0)});
    EXPECT_THAT(pairs(up.get()), ElementsAre(Pair(1, 3), Pair(2, 2), Pair(3, 1)));
    Value v(complexArray({{1, 3}, {2, 1}}));
    // One direction scalar serves both failing calls, so it is freed only at the end.
    Container* direction = longScalar(1);
    EXPECT_EQ(raisedCode([&] { v->applyArgsCount(FuncCode::SORT, &direction, 1); }), 611);
    EXPECT_THAT(errorInfoLines(), ::testing::Contains("Sort field is REQUIRED for Complex number sort"));
    errClear();
    // Field numbers are 0 and 1, so 2 is just out of range.
    Container* both[2] = {direction, longScalar(2)};
    EXPECT_EQ(raisedCode([&] { v->applyArgsCount(FuncCode::SORT, both, 2); }), 401);
    both[1]->free();
    direction->free();
}

TEST_F(ComplexMaths, SortFieldsByName) {
    // Names are matched without regard to case, but only those of the receiver's own form: MAG is
    // refused for a rectangular array and REAL for a polar one. An empty name is an error, not a
    // default field.
    const struct {
        bool polar;
        const char* field;
        int code;
        std::vector<Pair> ascending;
    } cases[] = {
        {false, "real", 0, {{1, 3}, {2, 1}, {3, 2}}},  {false, "Imag", 0, {{2, 1}, {3, 2}, {1, 3}}},
        {true, "MAG", 0, {{1, 3}, {2, 1}, {3, 2}}},    {true, "phase", 0, {{2, 1}, {3, 2}, {1, 3}}},
        {false, "MAG", 640, {}},                       {true, "REAL", 640, {}},
        {false, "", 640, {}},
    };
    for (const auto& c : cases) {
        Value v(c.polar ? polarArray({{3, 2}, {1, 3}, {2, 1}}) : complexArray({{3, 2}, {1, 3}, {2, 1}}));
        Container* args[2] = {longScalar(1), textScalar(c.field)};
        // A code of 0 means that nothing was raised. The call's answer is dropped, and v itself is
        // read afterwards because the sort works in place.
        const Raised r = raised([&] { v->applyArgsCount(FuncCode::SORT, args, 2); });
        EXPECT_EQ(r.code, c.code) << c.field;
        if (c.code == 0)
            expectNear(pairs(v.get()), c.ascending);
        else
            EXPECT_THAT(r.message, HasSubstr(c.polar ? "MAG or PHASE" : "REAL or IMAG")) << c.field;
        for (Container* a : args) a->free();
        errClear();
    }
}

TEST_F(ComplexMaths, MagnitudeDistributionsCountTheMagnitudes) {
    // Magnitudes 0, 5, 10 and 13 of the rectangular pairs; the polar ones are given.
    for (bool polar : {false, true}) {
        // apply takes ownership of this array, so each pass of the loop builds its own.
        Container* value = polar ? polarArray({{0, 1}, {5, -2}, {10, 3}, {13, 0}})
                                 : complexArray({{0, 0}, {3, 4}, {-6, 8}, {5, 12}});
        // Bins 5 wide from 0 to 10 give two counts. Magnitude 0 falls in the first, 5 and 10 in
        // the second because the upper limit is included, and 13 is left out.
        Value lin = apply(FuncCode::MAGDIST, value, {realScalar(0), realScalar(10), realScalar(5)});
        EXPECT_EQ(lin->class_(), Real::classRecord());
        EXPECT_THAT(reals(lin.get()), ElementsAre(1, 2)) << polar;
    }
    Value log = apply(FuncCode::LOGMAGDIST, complexArray({{1, 0}, {0, 10}, {-100, 0}}),
                      {realScalar(1), realScalar(1000), realScalar(2)});
    // Magnitudes 1 and 10 are counted in the first bin and 100 in the second; signs and directions
    // do not matter.
    EXPECT_THAT(reals(log.get()), ElementsAre(2, 1));
    // The Real function's own checks hold: the receiver must be an array.
    Value scalar(complexScalar(1, 1));
    // The call raises, so the limits are not handed to apply but freed here afterwards.
    Container* limits[3] = {realScalar(0), realScalar(10), realScalar(5)};
    EXPECT_EQ(raisedCode([&] { scalar->applyArgsCount(FuncCode::MAGDIST, limits, 3); }), 411);
    for (Container* a : limits) a->free();
}

}  // namespace
}  // namespace qel
