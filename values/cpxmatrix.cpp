/*
 * Runs matrix algebra on two-dimensional complex containers stored row by row as interleaved
 * pairs. Arguments are checked for form and shape first, with errors raised through the receiver.
 * Products are summed directly in the result's block, while determinants and inverses copy the
 * pairs into a vector for the numeric routines and wrap or write back what comes out. A cofactor
 * builds on a minor, and a minor on the determinant of a reduced matrix.
 */
#include "values/cpxmatrix.h"

#include <vector>

#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "values/container.h"
#include "values/containerdoubles.h"
#include "values/cpxarith.h"
#include "values/cpxcontainers.h"
#include "values/cpxparts.h"
#include "values/matroutines.h"

namespace qel {

namespace {

void matrixCheck(const Container* self, bool polar, const Container* value) {
    // A nil value fails here as a wrong form, so the dimension test never dereferences it.
    const bool ofForm = value && (polar ? value->isPComplex() : value->isComplex());
    if (!ofForm || value->numDims() != 2) self->errorNumberWithIntWithStr(413, 2, polar ? "PComplex" : "Complex");
}

// Answers the order n, at least 1. The form check comes first because the size reads assume two
// dimensions; a non-square matrix raises 420 and an empty one 400.
std::int32_t squareCheck(const Container* self, bool polar, const Container* value) {
    matrixCheck(self, polar, value);
    if (value->dimSizeAt(1) != value->dimSizeAt(2)) self->errorNumber(420);
    if (value->dimSizeAt(1) == 0) self->errorNumber(400);
    return value->dimSizeAt(1);
}

Container* newMatrix(bool polar, std::int32_t rows, std::int32_t columns) {
    // Owned keeps hold of the matrix until release() hands it to the caller, so an error in
    // between does not leak it.
    Owned<Container> m(newCpxScalar(polar, 0, 0));
    m->numDims(2);
    m->curNumElements(rows, columns);
    // cpxMatProduct relies on these zeros as the start of each running sum.
    m->zeroDataBlock();
    return m.release();
}

// Indices count from zero, unlike the dimension numbers given to dimSizeAt.
void checkIndices(const Container* self, std::int32_t n, std::int32_t row, std::int32_t column) {
    if (row < 0 || row >= n || column < 0 || column >= n) self->errorNumber(431);
}

}  // namespace

void cpxMatIdentity(Container* self, bool polar) {
    const std::int32_t n = squareCheck(self, polar, self);
    self->zeroDataBlock();
    // Writing only the first part serves both forms, since (1, 0) is one as a rectangular and as a
    // polar pair. With n = 3 the second diagonal element starts at double 8.
    for (std::int32_t i = 0; i < n; ++i) writableDoubles(self)[2 * (i * n + i)] = 1;
}

Container* cpxMatProduct(Container* self, bool polar, Container* a, Container* b) {
    // These checks repeat those in cpxMatProductInto because the sizes of a and b are read before
    // that call.
    matrixCheck(self, polar, a);
    matrixCheck(self, polar, b);
    Owned<Container> r(newMatrix(polar, a->dimSizeAt(1), b->dimSizeAt(2)));
    cpxMatProductInto(self, polar, a, b, r.get());
    return r.release();
}

Container* cpxMatProductInto(Container* self, bool polar, Container* a, Container* b, Container* r) {
    for (Container* m : {a, b, r}) matrixCheck(self, polar, m);
    const std::int32_t rows = a->dimSizeAt(1), inner = a->dimSizeAt(2), columns = b->dimSizeAt(2);
    if (inner != b->dimSizeAt(1)) self->errorNumber(421);
    if (r->dimSizeAt(1) != rows || r->dimSizeAt(2) != columns) r->curNumElements(rows, columns);
    // The pointers are taken after any reshape, so out refers to the block in its final size.
    const double* x = writableDoubles(a);
    const double* y = writableDoubles(b);
    double* out = writableDoubles(r);
    for (std::int32_t i = 0; i < rows; ++i)
        for (std::int32_t j = 0; j < columns; ++j) {
            double* sum = out + 2 * (i * columns + j);
            for (std::int32_t k = 0; k < inner; ++k) {
                const double* p = x + 2 * (i * inner + k);
                const double* q = y + 2 * (k * columns + j);
                if (polar) {
                    // Each polar step multiplies magnitudes and adds phases, then sums through the
                    // rectangular form.
                    const PolarPair t = pcxAdd({sum[0], sum[1]}, pcxMultiply({p[0], p[1]}, {q[0], q[1]}));
                    sum[0] = t.mag, sum[1] = t.phase;
                } else {
                    const Cpx t = cpxAdd({sum[0], sum[1]}, cpxMultiply({p[0], p[1]}, {q[0], q[1]}));
                    sum[0] = t.real(), sum[1] = t.imag();
                }
            }
        }
    if (polar) normalizeAll(r);
    return r;
}

Container* cpxMatMinor(Container* self, bool polar, std::int32_t row, std::int32_t column) {
    const std::int32_t n = squareCheck(self, polar, self);
    checkIndices(self, n, row, column);
    // Removing the only row and column leaves an empty determinant, which is 1. Without this case
    // squareCheck would raise 400 for the empty matrix. The indices have been checked by now, even
    // for order 1.
    if (n == 1) return newCpxScalar(polar, 1, 0);
    Owned<Container> rest(newMatrix(polar, n - 1, n - 1));
    const double* x = writableDoubles(self);
    double* out = writableDoubles(rest.get());
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j)
            if (i != row && j != column) {
                *out++ = x[2 * (i * n + j)];
                *out++ = x[2 * (i * n + j) + 1];
            }
    return cpxMatDeterminantOf(rest.get(), polar);
}

Container* cpxMatDeterminantOf(Container* self, bool polar) {
    const std::int32_t n = squareCheck(self, polar, self);
    const double* x = writableDoubles(self);
    if (polar) {
        // The routine gets a copy, so the receiver's elements stay unchanged. Widening n before
        // multiplying keeps the count from overflowing 32 bits, which would happen from n = 46341.
        std::vector<PolarPair> m(static_cast<std::size_t>(n) * n);
        for (std::size_t i = 0; i < m.size(); ++i) m[i] = {x[2 * i], x[2 * i + 1]};
        PolarPair d = pcxMatDeterminant(m.data(), n);
        pcxNormalize(d.mag, d.phase);
        return newCpxScalar(true, d.mag, d.phase);
    }
    std::vector<Cpx> m(static_cast<std::size_t>(n) * n);
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = {x[2 * i], x[2 * i + 1]};
    const Cpx d = cpxMatDeterminant(m.data(), n);
    return newCpxScalar(false, d.real(), d.imag());
}

Container* cpxMatCofactor(Container* self, bool polar, std::int32_t row, std::int32_t column) {
    Owned<Container> minor(cpxMatMinor(self, polar, row, column));
    // The sign alternates like a chessboard: (0, 0) and (1, 1) keep the minor, (0, 1) negates it.
    if ((row + column) % 2 == 0) return minor.release();
    double* v = writableDoubles(minor.get());
    // A polar minor negates its magnitude and keeps its phase.
    v[0] = -v[0];
    if (!polar) v[1] = -v[1];
    return minor.release();
}

// Replaces the receiver's elements with the inverse. The work is done on a copy and written back
// only at the end, so an error raised by the numeric routine leaves the receiver as it was.
void cpxMatInverseOf(Container* self, bool polar) {
    const std::int32_t n = squareCheck(self, polar, self);
    double* x = writableDoubles(self);
    const std::size_t count = static_cast<std::size_t>(n) * n;
    if (polar) {
        std::vector<PolarPair> m(count);
        for (std::size_t i = 0; i < count; ++i) m[i] = {x[2 * i], x[2 * i + 1]};
        pcxMatInverse(m.data(), n);
        for (std::size_t i = 0; i < count; ++i) x[2 * i] = m[i].mag, x[2 * i + 1] = m[i].phase;
        normalizeAll(self);
        return;
    }
    std::vector<Cpx> m(count);
    for (std::size_t i = 0; i < count; ++i) m[i] = {x[2 * i], x[2 * i + 1]};
    cpxMatInverse(m.data(), n);
    for (std::size_t i = 0; i < count; ++i) x[2 * i] = m[i].real(), x[2 * i + 1] = m[i].imag();
}

}  // namespace qel
