/*
 * Computes determinants and inverses by handing a column-ordered copy of the caller's row-ordered
 * matrix to LAPACK. The two templates, determinant and inverse, take the LAPACK routines as
 * arguments, so the real and complex entry points differ only in what they pass. Both factor the
 * copy first; the determinant is then read off the LU diagonal as mantissa and exponent, while the
 * inverse goes on to getri and is copied back. The polar entry points convert to rectangular form,
 * call the complex ones and convert the result back.
 */
#include "values/matroutines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstring>

#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "values/cpxparts.h"

extern "C" {
// Fortran calling convention: scalars go by pointer too, and matrices are column by column.
// std::complex<double> has the layout of Fortran's double complex, so it can be passed directly.
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork, int* info);
void zgetrf_(const int* m, const int* n, std::complex<double>* a, const int* lda, int* ipiv, int* info);
void zgetri_(const int* n, std::complex<double>* a, const int* lda, const int* ipiv, std::complex<double>* work,
             const int* lwork, int* info);
}

namespace qel {

namespace {

// Element counts are checked before the multiplication can wrap.
template <class T>
OwnedBlock<T> allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T)) sc_outofmemory();
    return OwnedBlock<T>(static_cast<T*>(sc_malloc(count ? count * sizeof(T) : 1)));
}

// Widened before multiplying: n = 50000 gives 2500000000 elements, more than an int holds.
std::size_t squared(int n) { return static_cast<std::size_t>(n) * static_cast<std::size_t>(n); }

// Row order in, column order out, and the same call turns it back.
template <class T>
void transpose(const T* from, T* to, int n) {
    // With n = 3, the element in row 1, column 2 is read from index 5 and written to index 1 + 2 *
    // 3 = 7.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) to[i + static_cast<std::size_t>(j) * n] = from[static_cast<std::size_t>(i) * n + j];
}

double size1(double v) { return std::fabs(v); }
// The sum of the absolute parts is enough for scaling: it is zero only for a zero value and needs
// no square root. 3+4i counts as 7.
double size1(std::complex<double> v) { return std::fabs(v.real()) + std::fabs(v.imag()); }
bool isZero(double v) { return v == 0; }
bool isZero(std::complex<double> v) { return v.real() == 0 && v.imag() == 0; }

// The determinant as a mantissa of size in [1, 10) and a power of ten, taken from the
// LU diagonal, so that a large matrix does not overflow on the way.
template <class T>
void luDeterminant(const T* lu, const int* pivots, int n, T& mantissa, double& exponent) {
    // Diagonal entries 50 and 40 without row swaps: 50 becomes 5 with exponent 1, then 5 * 40 =
    // 200 becomes 2 with exponent 3, which scaled turns into 2000.
    mantissa = T(1);
    exponent = 0;
    for (int i = 0; i < n; ++i) {
        // LAPACK's pivot indices count from 1. An entry other than i + 1 records one row exchange,
        // and each exchange flips the sign.
        if (pivots[i] != i + 1) mantissa = -mantissa;
        mantissa *= lu[i + static_cast<std::size_t>(i) * n];
        // A zero must leave here, since multiplying it by 10 would never bring it up to 1.
        if (isZero(mantissa)) return;
        // Likewise dividing an infinity by 10 would never end the second loop.
        if (!std::isfinite(size1(mantissa))) return;
        while (size1(mantissa) < 1) {
            mantissa *= 10.0;
            exponent -= 1;
        }
        while (size1(mantissa) >= 10) {
            mantissa /= 10.0;
            exponent += 1;
        }
    }
}

template <class T>
T scaled(T mantissa, double exponent) {
    // Zero is answered before the power is taken, so a singular matrix reports no underflow
    // whatever exponent was gathered.
    if (isZero(mantissa)) return T(0);
    // An exponent of 309 makes the power itself infinite and is reported as overflow of "pow".
    // With 308 the power fits, but a mantissa of 5 still takes the product out of range, which is
    // the 911 case below.
    const double scale = std::pow(10.0, exponent);
    if (std::isinf(scale)) {
        errMathError(MathErrorKind::Overflow, "pow");
        return mantissa * scale;
    }
    if (scale == 0) {
        errMathError(MathErrorKind::Underflow, "pow");
        return T(0);
    }
    const T product = mantissa * scale;
    // The scale fits but the product does not: what the overflow trap would report.
    if (!std::isfinite(size1(product)) && std::isfinite(size1(mantissa))) errNumber(911);
    return product;
}

template <class T, class Factor>
T determinant(const T* matrix, int n, Factor factor) {
    if (n <= 0) return T(1);
    OwnedBlock<T> lu = allocate<T>(squared(n));
    OwnedBlock<int> pivots = allocate<int>(static_cast<std::size_t>(n));
    transpose(matrix, lu.get(), n);
    int info = 0;
    // A positive info, meaning a zero pivot, needs no test here: the factorisation is still
    // completed and the zero on the diagonal makes the product 0.
    factor(&n, &n, lu.get(), &n, pivots.get(), &info);
    T mantissa;
    double exponent;
    luDeterminant(lu.get(), pivots.get(), n, mantissa, exponent);
    return scaled(mantissa, exponent);
}

template <class T, class Factor, class Invert>
void inverse(T* matrix, int n, Factor factor, Invert invert) {
    if (n <= 0) return;
    OwnedBlock<T> lu = allocate<T>(squared(n));
    OwnedBlock<int> pivots = allocate<int>(static_cast<std::size_t>(n));
    transpose(matrix, lu.get(), n);
    int info = 0;
    factor(&n, &n, lu.get(), &n, pivots.get(), &info);
    // A zero pivot: inverting would divide by it.
    if (info > 0) errNumber(911);
    T query;
    // A work length of -1 makes getri compute nothing but its preferred work size, which it leaves
    // in the first work element.
    int lwork = -1;
    invert(&n, lu.get(), &n, pivots.get(), &query, &lwork, &info);
    // getri needs at least n work elements.
    lwork = std::max(n, static_cast<int>(std::real(query)));
    OwnedBlock<T> work = allocate<T>(static_cast<std::size_t>(lwork));
    invert(&n, lu.get(), &n, pivots.get(), work.get(), &lwork, &info);
    if (info > 0) errNumber(911);
    // The caller's matrix is written only here, after both error checks, which is why a failed
    // inversion leaves it unchanged.
    transpose(lu.get(), matrix, n);
}

}  // namespace

double realMatDeterminant(const double* matrix, int n) { return determinant(matrix, n, dgetrf_); }

void realMatInverse(double* matrix, int n) { inverse(matrix, n, dgetrf_, dgetri_); }

std::complex<double> cpxMatDeterminant(const std::complex<double>* matrix, int n) {
    return determinant(matrix, n, zgetrf_);
}

void cpxMatInverse(std::complex<double>* matrix, int n) { inverse(matrix, n, zgetrf_, zgetri_); }

namespace {

OwnedBlock<std::complex<double>> rectangularMatrix(const PolarPair* matrix, int n) {
    OwnedBlock<std::complex<double>> rect = allocate<std::complex<double>>(squared(n));
    for (std::size_t i = 0; i < squared(n); ++i)
        rect.get()[i] = {pcxRealPart(matrix[i].mag, matrix[i].phase), pcxImagPart(matrix[i].mag, matrix[i].phase)};
    return rect;
}

PolarPair toPolar(std::complex<double> z) { return {cpxMagnitude(z.real(), z.imag()), cpxPhase(z.real(), z.imag())}; }

}  // namespace

PolarPair pcxMatDeterminant(const PolarPair* matrix, int n) {
    if (n <= 0) return {1, 0};
    // The temporary block lives until the end of the full expression, so its pointer stays valid
    // throughout the determinant call.
    return toPolar(cpxMatDeterminant(rectangularMatrix(matrix, n).get(), n));
}

void pcxMatInverse(PolarPair* matrix, int n) {
    if (n <= 0) return;
    OwnedBlock<std::complex<double>> rect = rectangularMatrix(matrix, n);
    // A singular matrix raises inside this call, before the loop below has overwritten any polar
    // element.
    cpxMatInverse(rect.get(), n);
    for (std::size_t i = 0; i < squared(n); ++i) matrix[i] = toPolar(rect.get()[i]);
}

}  // namespace qel
