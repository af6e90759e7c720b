#pragma once

// Least-squares polynomials through the normal equations: the power sums of the points,
// then the coefficients c = q A^-1 with A[i][j] = p[i + j], the inverse through LAPACK.

#include <cstdint>

namespace qel {

// p[k] = sum of x^k for k = 0 to 2m and q[k] = sum of y x^k for k = 0 to m, over n
// (x, y) pairs stored one after the other.
void polyPowerSums(const double* xy, std::int32_t n, int m, double* p, double* q);
// The m + 1 coefficients, lowest power first; a singular matrix raises 911.
void polyFromPowerSums(const double* p, const double* q, int m, double* c);
// c[0] + c[1] x + ... + c[m] x^m.
double polyValue(const double* c, int m, double x);

}  // namespace qel
