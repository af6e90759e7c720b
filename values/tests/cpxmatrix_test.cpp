/*
 * Checks determinants, inverses, identity, products, minors, cofactors and left division for
 * complex matrices, both through the function table and by calling the matrix functions directly.
 * Expected answers come from hand calculation or from multiplying a result back to the matrix it
 * should reproduce. Inverse and identity overwrite their receiver, while determinants, products,
 * minors and cofactors come back as new containers that the case must own. Polar matrices go
 * through the function table, which answers them in polar form.
 */
#include "values/cpxmatrix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"
#include "values/complex.h"
#include "values/cpxarith.h"
#include "values/functable.h"
#include "values/pcomplex.h"
#include "values/tests/complexvalues.h"

namespace qel {
namespace {

using std::numbers::pi;

class ComplexMatrices : public ::testing::Test {
protected:
    void TearDown() override { errClear(); }
};

// [[1+i, 2], [3, 4-i]]: determinant (1+i)(4-i) - 6 = -1 + 3i.
Container* sample() { return matrixOf(complexScalar(0, 0), 2, 2, {{1, 1}, {2, 0}, {3, 0}, {4, -1}}); }

TEST_F(ComplexMatrices, DeterminantAndInverse) {
    Value m(sample());
    Value det(m->applyArgsCount(FuncCode::DET, nullptr, 0));
    expectNear(pairs(det.get()), {{-1, 3}});
    // The inverse replaces the elements of its receiver, so a second copy of the sample is built
    // and m stays available for the check.
    Value inverse(sample());
    inverse->applyArgsCount(FuncCode::INVERSE, nullptr, 0);
    // The inverse times the matrix is the identity.
    Value product(cpxMatProduct(m.get(), false, inverse.get(), m.get()));
    expectNear(pairs(product.get()), {{1, 0}, {0, 0}, {0, 0}, {1, 0}});
    // Both rows are equal, so the determinant is (1+i)(2+2i) - (2+2i)(1+i) = 0. It cancels
    // exactly, and the inverse then has nothing to divide by.
    Value singular(matrixOf(complexScalar(0, 0), 2, 2, {{1, 1}, {2, 2}, {1, 1}, {2, 2}}));
    Value zero(singular->applyArgsCount(FuncCode::DET, nullptr, 0));
    EXPECT_EQ(pairs(zero.get())[0], Pair(0, 0));
    EXPECT_EQ(raisedCode([&] { singular->applyArgsCount(FuncCode::INVERSE, nullptr, 0); }), 911);
}

TEST_F(ComplexMatrices, PolarMatricesComputeThroughRectangularForm) {
    // The sample in polar form.
    std::vector<Pair> polar;
    for (Pair z : {Pair(1, 1), Pair(2, 0), Pair(3, 0), Pair(4, -1)}) polar.emplace_back(std::abs(z), std::arg(z));
    Value m(matrixOf(polarScalar(0, 0), 2, 2, {polar[0], polar[1], polar[2], polar[3]}));
    Value det(m->applyArgsCount(FuncCode::DET, nullptr, 0));
    // The determinant -1+3i has magnitude sqrt(1 + 9).
    expectNear(pairs(det.get()), {{std::sqrt(10.0), std::atan2(3.0, -1.0)}});
    m->applyArgsCount(FuncCode::INVERSE, nullptr, 0);
    // The inverse must be stored as proper polar pairs, with no negative magnitudes and with
    // phases within pi of zero.
    for (const Pair& e : pairs(m.get())) {
        EXPECT_GE(e.real(), 0);
        EXPECT_LE(std::fabs(e.imag()), pi);
    }
    // The first element of a 2x2 inverse is the opposite corner over the determinant, (4-i) /
    // (-1+3i). Its magnitude is sqrt(17 / 10), about 1.304.
    const Pair want = Pair(4, -1) / Pair(-1, 3);
    EXPECT_NEAR(pairs(m.get())[0].real(), std::abs(want), 1e-12);
}

TEST_F(ComplexMatrices, IdentityProductMinorCofactor) {
    Value id(matrixOf(complexScalar(0, 0), 3, 3, {}));
    id->applyArgsCount(FuncCode::IDENTITY, nullptr, 0);
    expectNear(pairs(id.get()), {{1, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}});
    Value a(matrixOf(complexScalar(0, 0), 2, 3, {{1, 0}, {0, 1}, {2, 0}, {0, 0}, {1, 0}, {0, -1}}));
    Value b(matrixOf(complexScalar(0, 0), 3, 2, {{1, 0}, {0, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 0}}));
    // The last two arguments are the factors in order. A 2x3 by a 3x2 matrix gives 2x2, and its
    // first element is 1*1 + i*0 + 2*i = 1+2i.
    Value ab(cpxMatProduct(a.get(), false, a.get(), b.get()));
    EXPECT_EQ(ab->dimSizeAt(1), 2);
    EXPECT_EQ(ab->dimSizeAt(2), 2);
    expectNear(pairs(ab.get()), {{1, 2}, {2, 1}, {1, 0}, {1, -1}});
    Value m3(matrixOf(complexScalar(0, 0), 3, 3,
                      {{2, 0}, {1, 0}, {0, 0}, {1, 1}, {3, 0}, {1, 0}, {0, 0}, {2, 0}, {4, 0}}));
    // Rows and columns count from 0. Without row 0 and column 0 the rest is [[3, 1], [2, 4]], with
    // determinant 12 - 2 = 10.
    Value minor(cpxMatMinor(m3.get(), false, 0, 0));
    expectNear(pairs(minor.get()), {{10, 0}});
    // Row 0 and column 1 add to an odd number, so the cofactor is the negated minor: 4+4i becomes
    // -4-4i.
    Value cofactor(cpxMatCofactor(m3.get(), false, 0, 1));
    Value minor01(cpxMatMinor(m3.get(), false, 0, 1));
    expectNear(pairs(cofactor.get()), {-pairs(minor01.get())[0]});
}

TEST_F(ComplexMatrices, DivisionFromTheLeft) {
    // inverse(A) x B solves A X = B.
    Value b(matrixOf(complexScalar(0, 0), 2, 1, {{1, 0}, {0, 1}}));
    Container* a = sample();
    // The receiver is the right-hand side and the argument is the matrix to be inverted. Both b
    // and solution own what they hold, so this relies on the answer being a new container.
    Container* x = b->applyArgsCount(FuncCode::MATDIVIDE, &a, 1);
    Value solution(x);
    Value back(cpxMatProduct(a, false, a, x));
    a->free();
    expectNear(pairs(back.get()), {{1, 0}, {0, 1}});
}

TEST_F(ComplexMatrices, ShapeErrors) {
    Value wide(matrixOf(complexScalar(0, 0), 2, 3, {}));
    Value vector(complexArray({{1, 0}, {2, 0}}));
    Value m3(matrixOf(complexScalar(0, 0), 3, 3, {}));
    Value polar(matrixOf(polarScalar(0, 0), 2, 2, {}));
    // The two identity cases differ: a 2x3 matrix has the wrong shape, while a vector is no matrix
    // at all.
    EXPECT_EQ(raisedCode([&] { cpxMatIdentity(wide.get(), false); }), 420);
    EXPECT_EQ(raisedCode([&] { cpxMatIdentity(vector.get(), false); }), 413);
    EXPECT_EQ(raisedCode([&] { cpxMatProduct(wide.get(), false, wide.get(), wide.get()); }), 421);
    // Row 3 is one past the end of a 3x3 matrix.
    EXPECT_EQ(raisedCode([&] { cpxMatMinor(m3.get(), false, 3, 0); }), 431);
    // With the flag false, a polar matrix is refused with 413.
    EXPECT_EQ(raisedCode([&] { cpxMatDeterminantOf(polar.get(), false); }), 413);
}

}  // namespace
}  // namespace qel
