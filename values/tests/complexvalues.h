#pragma once

// Helpers of the complex value tests: values made from lists of pairs and read back.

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

}  // namespace qel
