/*
 * Computes on single complex values with no shared state: each function takes its operands by
 * value and answers a new pair or raises. Powers chain cpxLog, cpxMultiply and cpxExp, and the
 * polar sums, differences and powers convert with pcxToRect, reuse the rectangular routine and
 * convert back with cpxToPolar.
 */
#include "values/cpxarith.h"

#include <cfloat>
#include <cmath>

#include "runtime/errors.h"
#include "values/cpxparts.h"

namespace qel {

Cpx cpxAdd(Cpx a, Cpx b) { return {a.real() + b.real(), a.imag() + b.imag()}; }

Cpx cpxSubtract(Cpx a, Cpx b) { return {a.real() - b.real(), a.imag() - b.imag()}; }

Cpx cpxMultiply(Cpx a, Cpx b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// Multiplies by the conjugate of b over its squared magnitude: (1,2) / (3,4) has d = 25 and gives
// (0.44, 0.08).
Cpx cpxDivide(Cpx a, Cpx b) {
    const double d = b.imag() * b.imag() + b.real() * b.real();
    if (d == 0) errNumber(511);
    return {(b.imag() * a.imag() + b.real() * a.real()) / d, (b.real() * a.imag() - b.imag() * a.real()) / d};
}

Cpx cpxLog(Cpx z) {
    const double m = cpxMagnitude(z.real(), z.imag());
    if (m == 0) {
        errAddInfo("Natural log of (0,0) is undefined");
        errNumberWithStr(500, "Exponentiation");
    }
    return {std::log(m), cpxPhase(z.real(), z.imag())};
}

Cpx cpxExp(Cpx z) {
    const double e = std::exp(z.real());
    return {e * std::cos(z.imag()), e * std::sin(z.imag())};
}

// A zero base raises from cpxLog whatever the exponent, even zero.
Cpx cpxPower(Cpx z, Cpx w) { return cpxExp(cpxMultiply(w, cpxLog(z))); }

Cpx cpxInvert(Cpx z) {
    if (z.real() == 0 && z.imag() == 0) errNumber(511);
    const double d = z.real() * z.real() + z.imag() * z.imag();
    return {z.real() / d, -z.imag() / d};
}

Cpx pcxToRect(PolarPair p) { return {pcxRealPart(p.mag, p.phase), pcxImagPart(p.mag, p.phase)}; }

PolarPair cpxToPolar(Cpx z) { return {cpxMagnitude(z.real(), z.imag()), cpxPhase(z.real(), z.imag())}; }

PolarPair pcxAdd(PolarPair a, PolarPair b) { return cpxToPolar(cpxAdd(pcxToRect(a), pcxToRect(b))); }

PolarPair pcxSubtract(PolarPair a, PolarPair b) { return cpxToPolar(cpxSubtract(pcxToRect(a), pcxToRect(b))); }

PolarPair pcxMultiply(PolarPair a, PolarPair b) {
    // Tests by division so the check itself cannot overflow: 1e200 times 1e200 fails because
    // DBL_MAX / 1e200 is about 1.8e108.
    if (std::fabs(b.mag) > 1 && std::fabs(a.mag) > DBL_MAX / std::fabs(b.mag)) errNumberWithStr(514, "multiply");
    return {a.mag * b.mag, a.phase + b.phase};
}

PolarPair pcxDivide(PolarPair a, PolarPair b) {
    if (b.mag == 0) errNumber(511);
    // Only a divisor below 1 can enlarge the magnitude, and then the product with DBL_MAX stays
    // finite.
    if (std::fabs(b.mag) < 1 && std::fabs(a.mag) > std::fabs(b.mag) * DBL_MAX) errNumberWithStr(514, "divide");
    return {a.mag / b.mag, a.phase - b.phase};
}

PolarPair pcxPower(PolarPair z, PolarPair w) { return cpxToPolar(cpxPower(pcxToRect(z), pcxToRect(w))); }

}  // namespace qel
