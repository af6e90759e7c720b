#pragma once

// Determinant and inverse of n by n matrices stored row by row, through an LU
// factorisation with partial pivoting. Complex elements are (re, im) pairs.

#include <complex>

namespace qel {

// The determinant; exactly 0 for a singular matrix, 1 for n = 0. A determinant beyond
// the double range reports overflow (514) or underflow (515) through the maths-error
// hook, naming "pow"; with maths errors suppressed it answers +-infinity or 0.
double realMatDeterminant(const double* matrix, int n);
// Replaces the matrix by its inverse; a singular matrix raises 911 and stays as it was.
void realMatInverse(double* matrix, int n);

std::complex<double> cpxMatDeterminant(const std::complex<double>* matrix, int n);
void cpxMatInverse(std::complex<double>* matrix, int n);

// Polar elements (magnitude, phase in radians), computed in rectangular form.
struct PolarPair {
    double mag;
    double phase;
};
PolarPair pcxMatDeterminant(const PolarPair* matrix, int n);
void pcxMatInverse(PolarPair* matrix, int n);

}  // namespace qel
