/*
 * Runs the built-in functions of complex values, stored as pairs of doubles that hold real and
 * imaginary parts or, when polar is set, magnitude and phase. One dispatcher picks the case by
 * function code and hands the elements to a few shared loops: one computes in rectangular form,
 * one works on the stored fields, one yields a Real number per element. The in-place loops
 * normalize polar values once the elements are written. Many functions overwrite the receiver and
 * answer it, others answer a new container, so the caller has to look at the pointer to know which
 * it got.
 */
#include "values/cpxapply.h"

#include <cmath>
#include <numbers>
#include <string>

#include "runtime/errors.h"
#include "runtime/num.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "values/container.h"
#include "values/containerdoubles.h"
#include "values/cpxarith.h"
#include "values/cpxcontainers.h"
#include "values/cpxfuncs.h"
#include "values/cpxmatrix.h"
#include "values/cpxops.h"
#include "values/cpxparts.h"
#include "values/exprop.h"
#include "values/mathfuncs.h"
#include "values/real.h"
#include "values/runsession.h"
#include "values/trigmode.h"
#include "values/valuesort.h"

namespace qel {

namespace {

using std::numbers::pi;
constexpr double log10e = 0.4342944819032518;

// How a polar element enters a rectangular formula: plain products, or the parts that
// are exact on the axes.
enum class Parts { Plain, Exact };

// Gives formulas the same input whatever the storage: polar (2, pi/2) becomes about (0, 2), and a
// rectangular element passes through as it is.
Cpx rectangular(bool polar, const double* z, Parts parts) {
    if (!polar) return {z[0], z[1]};
    if (parts == Parts::Plain) return {z[0] * std::cos(z[1]), z[0] * std::sin(z[1])};
    return pcxToRect({z[0], z[1]});
}

void store(bool polar, double* z, Cpx r) {
    if (polar) {
        z[0] = cpxMagnitude(r.real(), r.imag());
        z[1] = cpxPhase(r.real(), r.imag());
    } else {
        z[0] = r.real();
        z[1] = r.imag();
    }
}

// Every element through f in rectangular form.
template <class F>
Container* inPlace(Container* self, bool polar, Parts parts, F f) {
    // Element i occupies doubles 2i and 2i + 1; both are read into a Cpx before store overwrites
    // them, so no scratch array is needed.
    double* x = writableDoubles(self);
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) store(polar, x + 2 * i, f(rectangular(polar, x + 2 * i, parts)));
    if (polar) normalizeAll(self);
    return self;
}

// Every element through f on its stored fields.
template <class F>
Container* onFields(Container* self, bool polar, F f) {
    // No conversion happens here, so f must know the storage form and write both fields in that
    // same form.
    double* x = writableDoubles(self);
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) f(x + 2 * i);
    if (polar) normalizeAll(self);
    return self;
}

// A new Real of the receiver's shape, one number per element.
template <class F>
Container* reals(Container* self, F f) {
    // The receiver's elements are only read. Owned keeps the new Real until release hands it to
    // the caller.
    Owned<Container> answer(Real::new_());
    answer->conformTo(self);
    double* out = static_cast<double*>(answer->writableBits());
    const double* x = writableDoubles(self);
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) out[i] = f(x + 2 * i);
    return answer.release();
}

Container* phases(Container* self, bool polar) {
    // Phases are found in radians and scaled at the end: unit 2 multiplies by 180/pi, unit 3 by
    // 200/pi, and other settings keep radians.
    const std::int16_t unit = runSession().angleUnit;
    const double factor = unit == 2 ? 57.29577951308232 : unit == 3 ? 63.66197723675814 : 1;
    Container* answer = reals(self, [polar](const double* z) { return polar ? z[1] : cpxPhase(z[0], z[1]); });
    double* out = static_cast<double*>(answer->writableBits());
    // On the negative real axis a rectangular phase follows the sign of the one before.
    for (std::int32_t i = 1; !polar && i < answer->curNumElements(); ++i)
        if (out[i] == pi && out[i - 1] < 0) out[i] = -pi;
    // Scaling has to come last, because the sign step above compares with pi in radians. That step
    // also carries along a run: phases -3, pi, pi become -3, -pi, -pi, since the second is already
    // negative when the third is tested.
    for (std::int32_t i = 0; i < answer->curNumElements(); ++i) out[i] *= factor;
    return answer;
}

[[noreturn]] void logOfZero(const Container* self, FuncCode code) {
    self->addErrorInfo(code == FuncCode::LOG ? "Natural log of (0,0) is undefined" : "Common log of (0,0) is undefined");
    self->errorNumberWithStr(500, funcNameForCode(code));
}

// The logarithm of a complex number is the log of its magnitude plus i times its phase; scale
// brings the phase to base 10 for LOG10. Rectangular (0, 1) has magnitude 1 and phase pi/2, so LOG
// gives (0, pi/2).
Container* logarithm(Container* self, bool polar, FuncCode code) {
    const double scale = code == FuncCode::LOG ? 1 : log10e;
    return onFields(self, polar, [&](double* z) {
        const bool zero = polar ? z[0] == 0 : cpxMagnitude(z[0], z[1]) == 0;
        if (zero) logOfZero(self, code);
        if (polar) {
            // l and p are the real and imaginary parts of the answer. Both must be taken before
            // z[0] and z[1] are overwritten with their magnitude and phase.
            const double l = code == FuncCode::LOG ? std::log(z[0]) : std::log10(z[0]);
            const double p = z[1] * scale;
            z[0] = std::hypot(l, p);
            z[1] = cpxPhase(l, p);
        } else {
            const double m = cpxMagnitude(z[0], z[1]);
            const double theta = cpxPhase(z[0], z[1]);
            z[0] = code == FuncCode::LOG ? std::log(m) : std::log10(m);
            z[1] = theta * scale;
        }
    });
}

// The root of order 2 or 3: magnitude root, phase divided.
Container* root(Container* self, bool polar, bool cube) {
    // Gives one root, the one at the divided phase: the cube root of polar (8, pi) is (2, pi/3),
    // not -2.
    const double share = cube ? 0.3333333333333333 : 0.5;
    return onFields(self, polar, [&](double* z) {
        const double m = polar ? z[0] : cpxMagnitude(z[0], z[1]);
        const double theta = polar ? z[1] : cpxPhase(z[0], z[1]);
        const double r = cube ? mathCbrt(m) : std::sqrt(m);
        const double t = theta * share;
        if (polar) {
            z[0] = r;
            z[1] = t;
        } else {
            z[0] = r * std::cos(t);
            z[1] = r * std::sin(t);
        }
    });
}

// Polar storage inverts the magnitude and negates the phase, (2, 0.5) to (0.5, -0.5), and raises
// error 511 for magnitude 0. The rectangular case is left to cpxInvert.
Container* reciprocal(Container* self, bool polar) {
    return onFields(self, polar, [&](double* z) {
        if (polar) {
            if (z[0] == 0) self->errorNumber(511);
            z[0] = 1 / z[0];
            z[1] = -z[1];
        } else {
            const Cpx r = cpxInvert({z[0], z[1]});
            z[0] = r.real();
            z[1] = r.imag();
        }
    });
}

// Converts argument i to the receiver's own form, so that callers can read its pairs the same way
// as the receiver's. A missing argument and one that does not convert both raise error 464.
Container* argumentAs(Container* self, bool polar, Container** args, int count, int i) {
    Container* argument = args && i < count ? args[i] : nullptr;
    Container* converted = argument ? argument->as(Container::classForType(polar ? EVAL_PCOMPLEX : EVAL_COMPLEX)) : nullptr;
    if (!converted)
        self->errorNumberWithStrWithStr(464, argument ? argument->typeStr() : "NIL",
                                        Container::strForType(polar ? EVAL_PCOMPLEX : EVAL_COMPLEX));
    return converted;
}

// Arctangent of receiver over argument, element by element; the receiver is y and the argument x.
// Rectangular (1, 0) over (1, 0) is 1, and the answer is (pi/4, 0).
Container* atan2Of(Container* self, bool polar, Container** args, int count) {
    Container* x = argumentAs(self, polar, args, count, 0);
    if (x->curNumElements() != self->curNumElements())
        self->errorNumberWithStrWithStr(416, "in function ", funcNameForCode(FuncCode::ATAN2));
    const double* w = writableDoubles(x);
    double* y = writableDoubles(self);
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) {
        double* z = y + 2 * i;
        Cpx q;
        if (polar) {
            const PolarPair p = pcxDivide({z[0], z[1]}, {w[2 * i], w[2 * i + 1]});
            q = pcxToRect(p);
        } else {
            q = cpxDivide({z[0], z[1]}, {w[2 * i], w[2 * i + 1]});
        }
        store(polar, z, cpxAtan(q));
    }
    if (polar) normalizeAll(self);
    return self;
}

std::int32_t longArgument(Container** args, int count, int i) {
    if (!args || i >= count || !args[i]) errNumberWithStrStr(464, "NIL", "Int32");
    return args[i]->longValue();
}

Container* randomized(Container* self, bool polar, Container** args, int count) {
    double limits[2] = {0, 1};
    // Limits are taken only as a pair; with any other count the range stays 0 to 1.
    if (count == 2) {
        for (int i = 0; i < 2; ++i) {
            Container* limit = args[i] ? args[i]->as(Real::classRecord()) : nullptr;
            if (!limit) self->errorNumberWithStrWithStr(464, args[i] ? args[i]->typeStr() : "NIL", "Real");
            if (!limit->isScalar()) self->errorNumber(410);
            limits[i] = limit->realValue();
        }
    }
    double* x = writableDoubles(self);
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) {
        x[2 * i] = limits[0] + numRandomUnit() * (limits[1] - limits[0]);
        // A polar phase is drawn from the whole circle, 0 to 2 pi, and ignores the limits; an
        // imaginary part uses the same limits as the real part but a draw of its own.
        x[2 * i + 1] = polar ? numRandomUnit() * 6.283185307179586 : limits[0] + numRandomUnit() * (limits[1] - limits[0]);
    }
    if (polar) normalizeAll(self);
    return self;
}

// Sorts whole pairs by one of their two fields, which the caller must name: args[0] gives the
// direction and args[1] the field.
Container* sorted(Container* self, bool polar, Container** args, int count) {
    const char* const names[2] = {polar ? "MAG" : "REAL", polar ? "PHASE" : "IMAG"};
    if (count != 2) {
        self->addErrorInfo(polar ? "Sort field is REQUIRED for PComplex number sort"
                                 : "Sort field is REQUIRED for Complex number sort");
        self->errorNumberWithStr(611, funcNameForCode(FuncCode::SORT));
    }
    Container* fieldArg = args[1];
    if (!fieldArg || !fieldArg->isScalar()) self->errorNumber(410);
    int field = 0;
    // The field can be a number or a name in any letter case; "phase" means 1 for a polar receiver
    // and raises an error for a rectangular one.
    if (fieldArg->isNumeric()) {
        field = fieldArg->shortValue();
    } else {
        std::string name = fieldArg->str();
        sc_strupper(name.data());
        if (name == names[0])
            field = 0;
        else if (name == names[1])
            field = 1;
        else
            self->errorNumberWithStrWithStr(640, polar ? "MAG or PHASE" : "REAL or IMAG", name.c_str());
    }
    // Zero as the first argument selects direction 1; anything else, a missing one included,
    // selects 0.
    const int direction = args[0] && args[0]->isZero() ? 1 : 0;
    // Only a numeric field can fail here, as the names yield 0 or 1.
    if (field != 0 && field != 1) self->errorNumberWithIntWithIntWithInt(401, field, 0, 1);
    if (self->curNumElements() > 1) sortDoublePairs(writableDoubles(self), self->curNumElements(), field, direction);
    return self;
}

// Decibels of the magnitudes through the Real functions; the phases stay and a polar
// magnitude is left as the conversion gives it, negative included.
Container* decibels(Container* self, bool polar, FuncCode code, Container** args, int count) {
    Owned<Container> mags(reals(self, [polar](const double* z) { return polar ? z[0] : cpxMagnitude(z[0], z[1]); }));
    // The Real function may answer mags itself or another container. other frees the answer only
    // in the second case; mags is freed in both.
    Container* answer = mags->applyArgsCount(code, args, count);
    Owned<Container> other(answer != mags.get() ? answer : nullptr);
    const double* m = static_cast<const double*>(answer->rawBits());
    double* x = writableDoubles(self);
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) {
        double* z = x + 2 * i;
        if (polar) {
            z[0] = m[i];
        } else {
            // The phase must be taken before z[0] changes, since it depends on both old fields.
            const double theta = cpxPhase(z[0], z[1]);
            z[0] = pcxRealPart(m[i], theta);
            z[1] = pcxImagPart(m[i], theta);
        }
    }
    return self;
}

// The histogram of the magnitudes, by the Real function of the same code.
Container* magnitudeDistribution(Container* self, bool polar, FuncCode code, Container** args, int count) {
    Owned<Container> mags(reals(self, [polar](const double* z) { return polar ? z[0] : cpxMagnitude(z[0], z[1]); }));
    Container* answer = mags->applyArgsCount(code, args, count);
    // When mags is the answer it is released to the caller; otherwise it is freed on return and
    // the other container is passed on.
    return answer == mags.get() ? mags.release() : answer;
}

// The receiver divided from the left by the argument: inverse(argument) x receiver.
Container* matrixDivide(Container* self, bool polar, Container** args, int count) {
    // The inverse is computed in place, so a copy is used to keep the caller's argument unchanged.
    Owned<Container> inverse(static_cast<Container*>(argumentAs(self, polar, args, count, 0)->copy()));
    cpxMatInverseOf(inverse.get(), polar);
    return cpxMatProduct(self, polar, inverse.get(), self);
}

}  // namespace

// Answers false and leaves *answer alone when the code has no case here; true means *answer was
// set. It may be self, so a caller must not free both.
bool cpxApplyFunction(Container* self, bool polar, FuncCode code, Container** args, int count, Container** answer) {
    const auto exact = Parts::Exact, plain = Parts::Plain;
    switch (code) {
    case FuncCode::ABS:
    case FuncCode::MAG:
        *answer = reals(self, [polar](const double* z) { return polar ? z[0] : cpxMagnitude(z[0], z[1]); });
        return true;
    case FuncCode::RE:
        *answer = reals(self, [polar](const double* z) { return polar ? z[0] * std::cos(z[1]) : z[0]; });
        return true;
    case FuncCode::IM:
        *answer = reals(self, [polar](const double* z) { return polar ? pcxImagPart(z[0], z[1]) : z[1]; });
        return true;
    case FuncCode::PHASE: *answer = phases(self, polar); return true;
    case FuncCode::CONJ: *answer = inPlace(self, polar, exact, [](Cpx z) { return std::conj(z); }); return true;
    case FuncCode::NEGATE: *answer = inPlace(self, polar, exact, [](Cpx z) { return -z; }); return true;
    case FuncCode::SQ:
        cpxGeneralForm(self, polar, CpxOp::Multiply, self, self);
        *answer = self;
        return true;
    case FuncCode::SQRT: *answer = root(self, polar, false); return true;
    case FuncCode::CUBERT: *answer = root(self, polar, true); return true;
    case FuncCode::RECIP: *answer = reciprocal(self, polar); return true;
    case FuncCode::LOG:
    case FuncCode::LOG10: *answer = logarithm(self, polar, code); return true;
    case FuncCode::EXP: *answer = inPlace(self, polar, plain, [](Cpx z) { return cpxExp(z); }); return true;
    case FuncCode::EXP10:
        *answer = inPlace(self, polar, plain, [](Cpx z) {
            const double e = numPow10(z.real());
            return Cpx{e * std::cos(z.imag()), e * std::sin(z.imag())};
        });
        return true;
    case FuncCode::SIN:
        *answer = inPlace(self, polar, plain, [](Cpx z) {
            // Follows sin(a + bi) = sin a cosh b + i cos a sinh b.
            return Cpx{std::sin(z.real()) * std::cosh(z.imag()), std::cos(z.real()) * std::sinh(z.imag())};
        });
        return true;
    case FuncCode::COS:
        *answer = inPlace(self, polar, plain, [](Cpx z) {
            return Cpx{std::cos(z.real()) * std::cosh(z.imag()), -std::sin(z.real()) * std::sinh(z.imag())};
        });
        return true;
    case FuncCode::TAN:
        *answer = inPlace(self, polar, plain, [self](Cpx z) {
            // This sum is the denominator of the tangent and reaches 0 at its poles: for (pi/2, 0)
            // it is cos(pi) + cosh(0) = -1 + 1, which raises error 511.
            if (std::cos(2 * z.real()) + std::cosh(2 * z.imag()) == 0) self->errorNumber(511);
            return cpxTan(z);
        });
        return true;
    case FuncCode::COT:
        *answer = inPlace(self, polar, plain, [self](Cpx z) {
            // The cotangent has its poles elsewhere: at (0, 0) the difference is 1 - 1 = 0.
            if (std::cosh(2 * z.imag()) - std::cos(2 * z.real()) == 0) self->errorNumber(511);
            return cpxCot(z);
        });
        return true;
    case FuncCode::ASIN: *answer = inPlace(self, polar, plain, cpxAsin); return true;
    case FuncCode::ACOS: *answer = inPlace(self, polar, exact, cpxAcos); return true;
    case FuncCode::ATAN: *answer = inPlace(self, polar, exact, cpxAtan); return true;
    case FuncCode::ACOT: *answer = inPlace(self, polar, exact, [](Cpx z) { return cpxAtan(cpxInvert(z)); }); return true;
    case FuncCode::ATAN2: *answer = atan2Of(self, polar, args, count); return true;
    case FuncCode::SINH: *answer = inPlace(self, polar, exact, cpxSinh); return true;
    case FuncCode::COSH: *answer = inPlace(self, polar, exact, cpxCosh); return true;
    case FuncCode::TANH: *answer = inPlace(self, polar, exact, cpxTanh); return true;
    case FuncCode::COTH: *answer = inPlace(self, polar, exact, [](Cpx z) { return cpxInvert(cpxTanh(z)); }); return true;
    case FuncCode::ASINH: *answer = inPlace(self, polar, exact, cpxAsinh); return true;
    case FuncCode::ACOSH: *answer = inPlace(self, polar, exact, cpxAcosh); return true;
    case FuncCode::ATANH: *answer = inPlace(self, polar, exact, cpxAtanh); return true;
    case FuncCode::ACOTH: *answer = inPlace(self, polar, exact, [](Cpx z) { return cpxAtanh(cpxInvert(z)); }); return true;
    case FuncCode::SUM: *answer = cpxSum(self, polar); return true;
    case FuncCode::PRODUCT: *answer = cpxProduct(self, polar); return true;
    case FuncCode::DET: *answer = cpxMatDeterminantOf(self, polar); return true;
    case FuncCode::INVERSE:
        cpxMatInverseOf(self, polar);
        *answer = self;
        return true;
    case FuncCode::IDENTITY:
        cpxMatIdentity(self, polar);
        *answer = self;
        return true;
    case FuncCode::MINOR:
    case FuncCode::COFACTOR: {
        // Row and column are both required; a missing one raises an error before the matrix is
        // touched.
        const std::int32_t row = longArgument(args, count, 0), column = longArgument(args, count, 1);
        *answer = code == FuncCode::MINOR ? cpxMatMinor(self, polar, row, column) : cpxMatCofactor(self, polar, row, column);
        if (polar) normalizeAll(*answer);
        return true;
    }
    case FuncCode::MATMULTIPLY:
        *answer = cpxMatProduct(self, polar, self, argumentAs(self, polar, args, count, 0));
        return true;
    case FuncCode::MATDIVIDE: *answer = matrixDivide(self, polar, args, count); return true;
    case FuncCode::TODB:
    case FuncCode::FROMDB: *answer = decibels(self, polar, code, args, count); return true;
    case FuncCode::MAGDIST:
    case FuncCode::LOGMAGDIST: *answer = magnitudeDistribution(self, polar, code, args, count); return true;
    case FuncCode::IFFT: *answer = cpxIfft(self, polar); return true;
    case FuncCode::RANDOMIZE: *answer = randomized(self, polar, args, count); return true;
    case FuncCode::SORT: *answer = sorted(self, polar, args, count); return true;
    default: return false;
    }
}

}  // namespace qel
