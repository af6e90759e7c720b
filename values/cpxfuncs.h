#pragma once

// Trigonometric and hyperbolic functions of a double complex and their inverses, for
// the complex built-in function switches. A zero denominator (tan and tanh at their
// poles, cot at 0, atan and atanh at the branch points) raises 911 rather than answer
// a value.

#include <complex>

namespace qel {

using Cpx = std::complex<double>;

Cpx cpxTan(Cpx z);
Cpx cpxCot(Cpx z);
Cpx cpxAsin(Cpx z);
Cpx cpxAcos(Cpx z);
Cpx cpxAtan(Cpx z);
Cpx cpxSinh(Cpx z);
Cpx cpxCosh(Cpx z);
Cpx cpxTanh(Cpx z);
Cpx cpxAsinh(Cpx z);
Cpx cpxAcosh(Cpx z);
Cpx cpxAtanh(Cpx z);

}  // namespace qel
