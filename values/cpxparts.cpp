/*
 * Converts pairs between rectangular and polar form, snapping results near an axis to exact
 * values, because pi is not exact in a double. Both polar part functions normalise their own
 * copies first, so their axis tests see phases from -pi to pi.
 */
#include "values/cpxparts.h"

#include <cmath>
#include <numbers>

#include "runtime/errors.h"
#include "runtime/num.h"

namespace qel {

namespace {

using std::numbers::pi;
constexpr double axisTolerance = 1e-15;

}  // namespace

double cpxMagnitude(double re, double im) { return std::hypot(re, im); }

double cpxPhase(double re, double im) {
    double ratio;
    if (re == 0) {
        if (im == 0) return 0;
        // 2e15 lies past the 1e15 limit below, so (0, -3) reaches -pi/2 without a division by
        // zero.
        ratio = im > 0 ? 2e15 : -2e15;
    } else {
        ratio = im / re;
    }
    if (std::fabs(ratio) > 1e15) return im > 0 ? (pi / 2) : -(pi / 2);
    if (std::fabs(ratio) >= 1e-15) return std::atan2(im, re);
    return re <= 0 ? pi : 0;
}

void pcxNormalize(double& mag, double& phase) {
    if (phase > 1e10) {
        errAddInfo("Phase value cannot be normalized");
        errNumber(403);
    }
    if (mag < 0) {
        mag = -mag;
        phase += pi;
    }
    // At most one turn is left to correct: 3pi/2 becomes -pi/2. A pair (-2, 0) arrives here as (2,
    // pi).
    double r = std::fmod(phase, (2 * pi));
    if (r > pi) r -= (2 * pi);
    else if (r < -pi) r += (2 * pi);
    phase = r;
}

double pcxRealPart(double mag, double phase) {
    pcxNormalize(mag, phase);
    const double size = std::fabs(phase);
    if (numAlmostEqual(size, pi, axisTolerance)) return -mag;
    if (size == 0) return mag;
    if (numAlmostEqual(size, (pi / 2), axisTolerance)) return 0;
    return mag * std::cos(phase);
}

double pcxImagPart(double mag, double phase) {
    pcxNormalize(mag, phase);
    const double size = std::fabs(phase);
    if (numAlmostEqual(size, pi, axisTolerance) || size == 0) return 0;
    if (numAlmostEqual(phase, (pi / 2), axisTolerance)) return mag;
    if (numAlmostEqual(phase, -(pi / 2), axisTolerance)) return -mag;
    return mag * std::sin(phase);
}

}  // namespace qel
