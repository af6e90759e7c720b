/*
 * Checks determinants and inverses of square matrices stored row by row in flat arrays, with real,
 * complex and polar elements. The inverses are written over their input, so the tests keep a copy
 * wherever they multiply back to the identity. A singular matrix has determinant 0 but raises 911
 * when inverted; a real determinant out of range raises 514 or 515, or returns the limit value
 * while math errors are suppressed.
 */
#include "values/matroutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

class MatRoutines : public ::testing::Test {
protected:
    void TearDown() override {
        errorState.mathErrorsSuppressed = false;
        errClear();
    }
};

TEST_F(MatRoutines, RealDeterminants) {
    struct Case {
        std::vector<double> m;
        double det;
    };
    // The empty matrix has determinant 1, the empty product. {0, 1, 1, 0} has a zero in the first
    // pivot place, so it needs a row exchange, which turns the sign.
    const Case cases[] = {
        {{}, 1},
        {{-2.5}, -2.5},
        {{1, 2, 2, 4}, 0},
        {{0, 1, 1, 0}, -1},
        {{2, 0, 0, 4}, 8},
        {{0, 0, 0, 0}, 0},
        {{2, -1, 0, -1, 2, -1, 0, -1, 2}, 4},
        {{1, 2, 3, 4, 5, 6, 7, 8, 10}, -3},
        // Rows given in column order would give a different sign here: 1*1*1 - ...
        {{0, 2, 0, 0, 0, 3, 5, 0, 0}, 30},
    };
    for (const Case& c : cases) {
        // The order comes from the element count: 9 elements give 3, none give 0.
        const int n = static_cast<int>(std::lround(std::sqrt(c.m.size())));
        // The function gets a copy, and comparing it afterwards shows that the input is not
        // written to.
        std::vector<double> copy = c.m;
        EXPECT_NEAR(realMatDeterminant(copy.data(), n), c.det, 1e-12) << n;
        EXPECT_EQ(copy, c.m);
    }
    const double singular[] = {1, 2, 2, 4};
    // The zero must be positive. The comparisons above cannot tell, since -0.0 equals 0.
    EXPECT_EQ(std::signbit(realMatDeterminant(singular, 2)), false);
}

TEST_F(MatRoutines, LargeDeterminantsKeepTheirScaleOrReport) {
    // 60 diagonal elements of 1e10: 1e600 overflows, 1e-600 underflows.
    const int n = 60;
    // In fits, 30 elements of 1e10 and 30 of 1e-10 cancel to 1, so a determinant within range must
    // come out even though its factors vary widely.
    std::vector<double> big(n * n, 0.0), small(n * n, 0.0), fits(n * n, 0.0);
    for (int i = 0; i < n; ++i) {
        big[i * n + i] = 1e10;
        small[i * n + i] = 1e-10;
        fits[i * n + i] = i % 2 ? 1e10 : 1e-10;
    }
    EXPECT_NEAR(realMatDeterminant(fits.data(), n), 1, 1e-9);
    EXPECT_EQ(raisedCode([&] { realMatDeterminant(big.data(), n); }), 514);
    EXPECT_EQ(raisedCode([&] { realMatDeterminant(small.data(), n); }), 515);
    // The same two calls now return infinity and 0 instead of raising.
    errorState.mathErrorsSuppressed = true;
    EXPECT_EQ(realMatDeterminant(big.data(), n), std::numeric_limits<double>::infinity());
    EXPECT_EQ(realMatDeterminant(small.data(), n), 0);
}

TEST_F(MatRoutines, RealInverse) {
    std::vector<double> diag = {2, 0, 0, 4};
    realMatInverse(diag.data(), 2);
    // Exact comparison is possible because 0.5 and 0.25 have exact binary forms.
    EXPECT_EQ(diag, (std::vector<double>{0.5, 0, 0, 0.25}));

    // Not symmetric, so a missed transposition shows.
    const std::vector<double> a = {4, 7, 2, 2, 6, 1, 1, 3, 5};
    std::vector<double> inv = a;
    realMatInverse(inv.data(), 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += a[i * 3 + k] * inv[k * 3 + j];
            EXPECT_NEAR(s, i == j ? 1 : 0, 1e-12) << i << "," << j;
        }
}

TEST_F(MatRoutines, SingularInverseRaises911AndKeepsTheMatrix) {
    // The second row is twice the first. The matrix must come back unchanged, so no half-done
    // elimination may be left in it.
    std::vector<double> m = {1, 2, 2, 4};
    EXPECT_EQ(raisedCode([&] { realMatInverse(m.data(), 2); }), 911);
    EXPECT_EQ(m, (std::vector<double>{1, 2, 2, 4}));
    // Here the second column is twice the first.
    std::vector<std::complex<double>> c = {{1, 1}, {2, 2}, {1, 0}, {2, 0}};
    EXPECT_EQ(raisedCode([&] { cpxMatInverse(c.data(), 2); }), 911);
}

TEST_F(MatRoutines, ComplexDeterminantAndInverse) {
    using C = std::complex<double>;
    const std::vector<C> a = {{1, 2}, {0, 1}, {3, 0}, {2, -1}};
    const C det = cpxMatDeterminant(a.data(), 2);
    // (1 + 2i)(2 - i) is 4 + 3i and i * 3 is 3i, so the determinant is 4.
    const C expected = a[0] * a[3] - a[1] * a[2];
    EXPECT_NEAR(det.real(), expected.real(), 1e-12);
    EXPECT_NEAR(det.imag(), expected.imag(), 1e-12);
    // A zero diagonal again forces an exchange, and the sign must follow it in the complex routine
    // too.
    const std::vector<C> swap = {{0, 0}, {1, 0}, {1, 0}, {0, 0}};
    EXPECT_EQ(cpxMatDeterminant(swap.data(), 2), C(-1, 0));

    std::vector<C> inv = a;
    cpxMatInverse(inv.data(), 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // Row i of a times column j of the inverse, whose elements lie at j and 2 + j.
            const C s = a[i * 2] * inv[j] + a[i * 2 + 1] * inv[2 + j];
            EXPECT_NEAR(std::abs(s - C(i == j ? 1 : 0)), 0, 1e-12);
        }
}

TEST_F(MatRoutines, PolarDeterminantAndInverse) {
    constexpr double pi = 3.141592653589793;
    // diag(2 @ pi/2, 3 @ pi): the determinant 6 @ -pi/2, the inverse diag(0.5 @ -pi/2, 1/3 @ pi).
    std::vector<PolarPair> m = {{2, pi / 2}, {0, 0}, {0, 0}, {3, pi}};
    // Magnitudes multiply and phases add: pi / 2 + pi is 3 * pi / 2, which is brought back into
    // range as -pi / 2. In the inverse the phase -pi likewise appears as pi.
    const PolarPair det = pcxMatDeterminant(m.data(), 2);
    EXPECT_NEAR(det.mag, 6, 1e-14);
    EXPECT_NEAR(det.phase, -pi / 2, 1e-14);
    pcxMatInverse(m.data(), 2);
    EXPECT_NEAR(m[0].mag, 0.5, 1e-15);
    EXPECT_NEAR(m[0].phase, -pi / 2, 1e-15);
    EXPECT_NEAR(m[3].mag, 1.0 / 3, 1e-15);
    EXPECT_NEAR(m[3].phase, pi, 1e-15);
    EXPECT_EQ(m[1].mag, 0);
    // In plain numbers 1, 2, -1, -2: the second row is the first one negated.
    std::vector<PolarPair> singular = {{1, 0}, {2, 0}, {1, pi}, {2, pi}};
    EXPECT_EQ(pcxMatDeterminant(singular.data(), 2).mag, 0);
    EXPECT_EQ(raisedCode([&] { pcxMatInverse(singular.data(), 2); }), 911);
}

}  // namespace
}  // namespace qel
