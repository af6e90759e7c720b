/*
 * Checks the matrix functions of real containers: determinants, minors, inverses, products,
 * division, identity and sums. Small matrices written row by row keep the expected numbers easy to
 * work out by hand. Calls go either through the generic function dispatch or straight to the typed
 * methods, and both reach the same rules on shape. Some functions overwrite their receiver and
 * others return a new value, so several tests read the operands again afterwards.
 */
#include "values/realmmath.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/functable.h"
#include "values/real.h"
#include "values/tests/intvalues.h"
#include "values/tests/mathtesting.h"

namespace qel {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::Pointwise;
using Reals = std::vector<double>;

// An unchecked cast: the value must be a Real, though it need not be a matrix, since the methods
// check the shape themselves.
RealMMath* mmath(Container* value) { return static_cast<RealMMath*>(value); }

class RealMatrixMaths : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

TEST_F(RealMatrixMaths, DeterminantsAgainstCofactorExpansion) {
    struct Case {
        std::int32_t n;
        Reals m;
        double det;
    } cases[] = {
        {1, {-7}, -7},
        {2, {1, 2, 3, 4}, -2},
        {2, {4, 7, 2, 6}, 10},
        {3, {2, 0, 1, 1, 3, 2, 1, 1, 2}, 6},
        {3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
        {4, {1, 0, 2, -1, 3, 0, 0, 5, 2, 1, 4, -3, 1, 0, 5, 0}, 30},
    };
    for (const Case& c : cases) {
        Value m(realMatrix(c.n, c.n, c.m));
        Value det(m->applyArgsCount(FuncCode::DET, nullptr, 0));
        // The comparison allows a small error because the calculation may round. This matters most
        // for the singular 1 to 9 matrix, whose exact determinant is 0.
        EXPECT_NEAR(det->realValue(), c.det, 1e-9) << c.n;
        EXPECT_EQ(reals(m.get()), c.m);
        // Expansion along row 0 by the cofactors.
        if (c.n < 2) continue;
        // Row 0 is the first n numbers of the data. For {1, 2, 3, 4} the cofactors are 4 and -3,
        // so the sum is 1*4 + 2*(-3) = -2, the same as the determinant.
        double expansion = 0;
        for (std::int32_t j = 0; j < c.n; ++j) {
            Value cofactor(mmath(m.get())->cofactorOfMatrixAt(0, j));
            expansion += c.m[j] * cofactor->realValue();
        }
        EXPECT_NEAR(expansion, c.det, 1e-9) << c.n;
    }
}

TEST_F(RealMatrixMaths, MinorsAndCofactors) {
    Value m(realMatrix(2, 2, {1, 2, 3, 4}));
    Value three(longScalar(3)), zero(longScalar(0)), one(longScalar(1));
    // The arguments are row and column, counted from zero. Striking row 0 and column 1 leaves 3 as
    // the minor, and the odd index sum flips the sign for the cofactor, -3.
    Container* at01[] = {zero.get(), one.get()};
    Value cofactor(m->applyArgsCount(FuncCode::COFACTOR, at01, 2));
    EXPECT_EQ(cofactor->realValue(), -3);
    Value minor(m->applyArgsCount(FuncCode::MINOR, at01, 2));
    EXPECT_EQ(minor->realValue(), 3);
    Value m3(realMatrix(3, 3, {2, 0, 1, 1, 3, 2, 1, 1, 2}));
    Value minor11(mmath(m3.get())->minorOfMatrixAt(1, 1));
    EXPECT_NEAR(minor11->realValue(), 3, 1e-12);
    Value cofactor12(mmath(m3.get())->cofactorOfMatrixAt(1, 2));
    EXPECT_NEAR(cofactor12->realValue(), -2, 1e-12);
}

TEST_F(RealMatrixMaths, Inverses) {
    struct Case {
        std::int32_t n;
        Reals m, inverse;
    } cases[] = {
        {1, {4}, {0.25}},
        {2, {4, 7, 2, 6}, {0.6, -0.7, -0.2, 0.4}},
        {3, {2, 0, 1, 1, 3, 2, 1, 1, 2}, {4.0 / 6, 1.0 / 6, -0.5, 0, 0.5, -0.5, -1.0 / 3, -1.0 / 3, 1}},
    };
    for (const Case& c : cases) {
        Value m(realMatrix(c.n, c.n, c.m));
        // INVERSE overwrites the matrix and returns the receiver. For {4, 7, 2, 6} the determinant
        // is 10, so the inverse is {6, -7, -2, 4} divided by 10.
        EXPECT_EQ(m->applyArgsCount(FuncCode::INVERSE, nullptr, 0), m.get());
        EXPECT_THAT(reals(m.get()), Pointwise(DoubleNear(1e-12), c.inverse)) << c.n;
    }
    // The second row is twice the first, so the determinant is 0. The error must come before the
    // receiver is overwritten.
    Value singular(realMatrix(2, 2, {1, 2, 2, 4}));
    EXPECT_EQ(raisedCode([&] { mmath(singular.get())->inverseOf(); }), 911);
    EXPECT_THAT(reals(singular.get()), ElementsAre(1, 2, 2, 4));
}

TEST_F(RealMatrixMaths, Products) {
    Value a(realMatrix(2, 3, {1, 2, 3, 4, 5, 6})), b(realMatrix(3, 2, {7, 8, 9, 10, 11, 12}));
    Container* args[] = {b.get()};
    // The first element is 1*7 + 2*9 + 3*11 = 58. The result takes its rows from the left matrix
    // and its columns from the right one.
    Value p(a->applyArgsCount(FuncCode::MATMULTIPLY, args, 1));
    EXPECT_EQ(p->numDims(), 2);
    EXPECT_EQ(p->dimSizeAt(1), 2);
    EXPECT_EQ(p->dimSizeAt(2), 2);
    EXPECT_THAT(reals(p.get()), ElementsAre(58, 64, 139, 154));

    // The result form adds to what the result holds; a result of another shape is
    // resized and cleared first.
    Value sum(realMatrix(2, 2, {1, 1, 1, 1}));
    mmath(a.get())->matrixProdOfMultByResult(a.get(), b.get(), sum.get());
    EXPECT_THAT(reals(sum.get()), ElementsAre(59, 65, 140, 155));
    Value other(realMatrix(1, 1, {100}));
    mmath(a.get())->matrixProdOfMultByResult(a.get(), b.get(), other.get());
    EXPECT_THAT(reals(other.get()), ElementsAre(58, 64, 139, 154));

    // An Int32 matrix is accepted as the right operand, and the product is still Real.
    Value ints(intValue<LongInt>({1, 0, 0, 1, 1, 1}, {3, 2}));
    Container* intArgs[] = {ints.get()};
    Value q(a->applyArgsCount(FuncCode::MATMULTIPLY, intArgs, 1));
    EXPECT_THAT(reals(q.get()), ElementsAre(4, 5, 10, 11));
    EXPECT_EQ(raisedCode([&] { a->applyArgsCount(FuncCode::MATMULTIPLY, args + 0, 0); }), 400);
    errClear();
    // Multiplying 2 by 3 with itself fails with 421, because the three columns on the left do not
    // match the two rows on the right.
    Container* same[] = {a.get()};
    EXPECT_EQ(raisedCode([&] { a->applyArgsCount(FuncCode::MATMULTIPLY, same, 1); }), 421);
}

TEST_F(RealMatrixMaths, DivisionMultipliesByTheInverseOfTheDenominator) {
    Value a(realMatrix(2, 2, {1, 2, 3, 4})), b(realMatrix(2, 2, {4, 7, 2, 6}));
    Container* args[] = {b.get()};
    Value q(a->applyArgsCount(FuncCode::MATDIVIDE, args, 1));
    // inverse(b) . a with inverse(b) = (0.6 -0.7; -0.2 0.4)
    EXPECT_THAT(reals(q.get()), Pointwise(DoubleNear(1e-12), Reals{-1.5, -1.6, 1, 1.2}));
    // Although the inverse function works in place, division must leave the denominator as it was,
    // and the numerator too.
    EXPECT_THAT(reals(b.get()), ElementsAre(4, 7, 2, 6));
    EXPECT_THAT(reals(a.get()), ElementsAre(1, 2, 3, 4));
}

TEST_F(RealMatrixMaths, IdentityAndSums) {
    Value one(realMatrix(1, 1, {5}));
    one->applyArgsCount(FuncCode::IDENTITY, nullptr, 0);
    EXPECT_THAT(reals(one.get()), ElementsAre(1));
    Value three(realMatrix(3, 3, {9, 9, 9, 9, 9, 9, 9, 9, 9}));
    mmath(three.get())->identityMatrixOf();
    EXPECT_THAT(reals(three.get()), ElementsAre(1, 0, 0, 0, 1, 0, 0, 0, 1));

    Value m(realMatrix(2, 3, {1, 2, 3, 4, 5, 6}));
    // Indexes start at zero: row 1 adds 4 + 5 + 6, and column 2 adds 3 + 6. An index equal to the
    // row count or below zero raises 431.
    Value row(mmath(m.get())->sumOfRow(1)), column(mmath(m.get())->sumOfCol(2));
    EXPECT_EQ(row->realValue(), 15);
    EXPECT_EQ(column->realValue(), 9);
    EXPECT_EQ(raisedCode([&] { mmath(m.get())->sumOfRow(2); }), 431);
    errClear();
    EXPECT_EQ(raisedCode([&] { mmath(m.get())->sumOfCol(-1); }), 431);
}

TEST_F(RealMatrixMaths, ShapeChecks) {
    Value oblong(realMatrix(2, 3, {1, 2, 3, 4, 5, 6})), vector(realVector({1, 2, 3})), square(realMatrix(2, 2, {}));
    Value empty(realMatrix(0, 0, {})), ints(intValue<LongInt>({1, 2, 3, 4}, {2, 2}));
    // Each kind of misfit has its own code: 420 for a matrix that is not square, 413 for a value
    // that is no matrix at all, and 400 for one without elements.
    struct Case {
        Container* value;
        FuncCode code;
        int error;
    } cases[] = {
        {oblong.get(), FuncCode::DET, 420},     {oblong.get(), FuncCode::INVERSE, 420},
        {oblong.get(), FuncCode::IDENTITY, 420}, {vector.get(), FuncCode::DET, 413},
        {empty.get(), FuncCode::DET, 400},      {vector.get(), FuncCode::INVERSE, 413},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(raisedCode([&] { c.value->applyArgsCount(c.code, nullptr, 0); }), c.error)
            << funcNameForCode(c.code);
        errClear();
    }
    EXPECT_EQ(raisedCode([&] { mmath(oblong.get())->minorOfMatrixAt(0, 0); }), 420);
    errClear();
    EXPECT_EQ(raisedCode([&] { mmath(vector.get())->minorOfMatrixAt(0, 0); }), 413);
    errClear();
    // The matrix is square, so the shape passes and only the column index 2 is out of range.
    EXPECT_EQ(raisedCode([&] { mmath(square.get())->minorOfMatrixAt(0, 2); }), 431);
    errClear();
    // Two dimensions are not enough for this check: a square Int32 matrix is refused with the same
    // code as a vector.
    EXPECT_EQ(raisedCode([&] { RealMMath::realMatrixCheck(ints.get()); }), 413);
}

}  // namespace
}  // namespace qel
