#pragma once

// Arithmetic of single complex numbers: rectangular pairs as std::complex, polar pairs
// as (magnitude, phase in radians). The products and quotients are the plain textbook
// formulas, not the library's NaN-recovering ones, so every caller gets the same bits.

#include <complex>

#include "values/matroutines.h"

namespace qel {

using Cpx = std::complex<double>;

Cpx cpxAdd(Cpx a, Cpx b);
Cpx cpxSubtract(Cpx a, Cpx b);
Cpx cpxMultiply(Cpx a, Cpx b);
// 511 for a zero divisor.
Cpx cpxDivide(Cpx a, Cpx b);
// (ln |z|, phase z); zero raises 500 "Exponentiation" after the line naming log (0,0).
Cpx cpxLog(Cpx z);
Cpx cpxExp(Cpx z);
// The principal value exp(w log z).
Cpx cpxPower(Cpx z, Cpx w);
// 1 / z; 511 when both parts are zero (either sign).
Cpx cpxInvert(Cpx z);

// The two forms of one number.
Cpx pcxToRect(PolarPair p);
PolarPair cpxToPolar(Cpx z);

// Sums and powers through the rectangular form; products and quotients on the polar
// fields, not normalised. 514 when the magnitude would leave the double range, 511 for a
// zero divisor.
PolarPair pcxAdd(PolarPair a, PolarPair b);
PolarPair pcxSubtract(PolarPair a, PolarPair b);
PolarPair pcxMultiply(PolarPair a, PolarPair b);
PolarPair pcxDivide(PolarPair a, PolarPair b);
PolarPair pcxPower(PolarPair z, PolarPair w);

}  // namespace qel
