/*
 * Evaluates the functions from a few kernels. Tangent and cotangent use double-angle quotients,
 * while arc sine and arc tangent choose between a power series near zero and a closed form
 * elsewhere. The hyperbolic functions turn the argument by i and reuse the circular ones. The only
 * shared state is the table from limits(), built on first use and constant afterwards.
 */
#include "values/cpxfuncs.h"

#include <cmath>
#include <numbers>

#include "runtime/errors.h"

namespace qel {

namespace {

using std::numbers::pi;
constexpr Cpx i1(0, 1);

// Series lengths and limits from the relative spacings 1.8654085157091965e-41 and
// 1.8833451360525541e-41: the series below 0.1 run long enough for full double
// precision.
struct Limits {
    int nAsin;
    int nAtan;
    double rminAsin;
    double rminAtan;
    double rmax;
};

const Limits& limits() {
    static const Limits l = [] {
        // The factor 0.4343 turns the natural logarithm into a decimal one, giving about 40.7, so
        // 40 terms for arc sine and 41 for arc tangent.
        const double e3 = 1.8654085157091965e-41;
        return Limits{static_cast<int>(-0.4343 * std::log(e3)), static_cast<int>(-0.4343 * std::log(e3) + 1),
                      std::sqrt(6 * e3), std::sqrt(3 * e3), 1 / e3};
    }();
    return l;
}

// The square root whose branch ignores the sign of a zero imaginary part.
Cpx rootOf(Cpx z) {
    const double mag = std::hypot(z.real(), z.imag());
    // Zero must leave here, since t would be zero and the divisions below would give NaN.
    if (mag == 0) return {0, 0};
    if (z.real() > 0) {
        const double t = std::sqrt(0.5 * (mag + z.real()));
        return {t, 0.5 * (z.imag() / t)};
    }
    double t = std::sqrt(0.5 * (mag - z.real()));
    // A negative zero is not below zero, so (-4, -0.0) gives an imaginary part of +2, where
    // std::sqrt gives -2.
    if (z.imag() < 0) t = -t;
    return {0.5 * (z.imag() / t), t};
}

Cpx logOf(Cpx z) { return {std::log(std::hypot(z.real(), z.imag())), std::atan2(z.imag(), z.real())}; }

// Traps are off: a division by zero is raised as the trap would have.
double checkedDivisor(double den) {
    if (den == 0) errNumber(911);
    return den;
}

}  // namespace

Cpx cpxTan(Cpx z) {
    const double x2 = 2 * z.real(), y2 = 2 * z.imag();
    const double den = checkedDivisor(std::cos(x2) + std::cosh(y2));
    return {std::sin(x2) / den, std::sinh(y2) / den};
}

Cpx cpxCot(Cpx z) {
    const double x2 = 2 * z.real(), y2 = 2 * z.imag();
    const double den = checkedDivisor(std::cosh(y2) - std::cos(x2));
    return {std::sin(x2) / den, -std::sinh(y2) / den};
}

Cpx cpxAsin(Cpx z) {
    const Limits& l = limits();
    const double r = std::abs(z);
    if (r <= 0.1) {
        if (r < l.rminAsin) return z;
        Cpx s = 0;
        const Cpx z2 = z * z;
        for (int i = 1; i <= l.nAsin; ++i) {
            const double t = 2.0 * (l.nAsin - i) + 1;
            // Horner form from the highest term down; the last pass has t = 1, leaving 1 + z2/6 +
            // 3 z2^2/40 and so on.
            s = 1 / t + t * s * z2 / (t + 1);
        }
        return z * s;
    }
    // Arc sine is odd, so only the right half plane is computed and the sign is restored at the
    // end.
    const Cpx w = z.real() < 0 ? -z : z;
    Cpx q = rootOf(w + 1.0);
    if (q.imag() < 0) q = -q;
    Cpx a = (pi / 2) - i1 * logOf(w + q * rootOf(w - 1.0));
    // Both reflections keep the sine and fold the real part back into the principal range.
    if (a.real() > (pi / 2)) a = pi - a;
    else if (a.real() <= -(pi / 2)) a = -pi - a;
    return z.real() < 0 ? -a : a;
}

Cpx cpxAcos(Cpx z) { return (pi / 2) - cpxAsin(z); }

Cpx cpxAtan(Cpx z) {
    const Limits& l = limits();
    const double r = std::abs(z);
    if (r <= 0.1) {
        if (r < l.rminAtan) return z;
        Cpx s = 0;
        const Cpx z2 = z * z;
        for (int i = 1; i <= l.nAtan; ++i) {
            const double t = 2.0 * (l.nAtan - i) + 1;
            s = 1 / t - z2 * s;
        }
        return z * s;
    }
    // Beyond this radius the result is its limit; squaring a huge r would overflow and make the
    // quotient below NaN.
    if (r > l.rmax) return {z.real() < 0 ? -(pi / 2) : (pi / 2), 0};
    const double x = z.real(), y = z.imag(), r2 = r * r;
    // At +-i one side of the quotient is zero.
    const double above = checkedDivisor(r2 + 2 * y + 1);
    const double below = checkedDivisor(r2 - 2 * y + 1);
    return {0.5 * std::atan2(2 * x, 1 - r2), 0.25 * std::log(above / below)};
}

// These rest on identities such as sinh z = -i sin(iz), so errors raised by cpxTan and cpxAtan
// pass through cpxTanh and cpxAtanh.
Cpx cpxSinh(Cpx z) { return -i1 * std::sin(i1 * z); }
Cpx cpxCosh(Cpx z) { return std::cos(i1 * z); }
Cpx cpxTanh(Cpx z) { return -i1 * cpxTan(i1 * z); }
Cpx cpxAsinh(Cpx z) { return -i1 * cpxAsin(i1 * z); }
Cpx cpxAcosh(Cpx z) { return i1 * cpxAcos(z); }
Cpx cpxAtanh(Cpx z) { return -i1 * cpxAtan(i1 * z); }

}  // namespace qel
