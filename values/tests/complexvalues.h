#pragma once

// Helpers of the complex value tests: values made from lists of pairs and read back.

#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "runtime/qdc.h"
#include "values/tests/valuetesting.h"

namespace qel {

using Pair = std::complex<double>;

inline Container* complexArray(std::initializer_list<Pair> v) {
    return wrap(qdcCreateComplex1DArray(static_cast<std::int32_t>(v.size()), reinterpret_cast<const double*>(std::data(v))));
}

inline Container* polarArray(std::initializer_list<Pair> v) {
    return wrap(qdcCreatePComplex1DArray(static_cast<std::int32_t>(v.size()), reinterpret_cast<const double*>(std::data(v))));
}

inline Container* complexScalar(double a, double b) { return wrap(qdcCreateComplexScalar(a, b)); }
inline Container* polarScalar(double a, double b) { return wrap(qdcCreatePComplexScalar(a, b)); }

// A rows x columns matrix of the form of the model scalar, filled row by row.
inline Container* matrixOf(Container* scalar, std::int32_t rows, std::int32_t columns, std::initializer_list<Pair> v) {
    scalar->numDims(2);
    scalar->curNumElements(rows, columns);
    auto* x = static_cast<Pair*>(scalar->writableBits());
    for (const Pair& p : v) *x++ = p;
    return scalar;
}

inline std::vector<Pair> pairs(const Container* value) { return elementsOf<Pair>(value); }

// Pairs equal within TOL in each part.
inline void expectNear(const std::vector<Pair>& got, const std::vector<Pair>& want, double tol = 1e-12) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].real(), want[i].real(), tol) << i;
        EXPECT_NEAR(got[i].imag(), want[i].imag(), tol) << i;
    }
}

// A pair equal to another within TOLERANCE in each part.
inline void expectNear(Pair got, Pair want, double tolerance = 1e-14) {
    EXPECT_NEAR(got.real(), want.real(), tolerance) << got << " vs " << want;
    EXPECT_NEAR(got.imag(), want.imag(), tolerance) << got << " vs " << want;
}

}  // namespace qel
