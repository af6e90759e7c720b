/*
 * Computes the built-in functions of Real values through one dispatcher that picks a helper from
 * the function code. Most helpers hand a lambda to eachElement, which overwrites the receiver's
 * block from front to back and answers the receiver. Second arguments are converted and checked
 * for length before the loop starts, then read in step with it. Domain and range failures take two
 * paths: tests in the lambdas raise numbered errors directly, and library failures go from errno
 * to the maths-error hook, which may let the call carry on. Trigonometric functions also depend on
 * the angle unit of the running session.
 */
#include "values/realfuncs.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "runtime/errors.h"
#include "runtime/num.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "values/containerdoubles.h"
#include "values/cpxparts.h"
#include "values/longint.h"
#include "values/mathfuncs.h"
#include "values/real.h"
#include "values/realcalendar.h"
#include "values/realmath.h"
#include "values/runsession.h"
#include "values/trigmode.h"

namespace qel {

namespace {

// A C library function whose errors the library reports through errno; they go to the
// maths-error hook under the function's name, and the library's answer stands when
// the hook does not raise.
double checked(double (*f)(double), double x, const char* name) {
    // Library functions set errno on failure but do not clear it on success, so a value left by an
    // earlier call would be reported against this one.
    errno = 0;
    const double r = f(x);
    if (errno == EDOM) errMathError(MathErrorKind::Domain, name);
    else if (errno == ERANGE) errMathError(std::isinf(r) ? MathErrorKind::Overflow : MathErrorKind::Underflow, name);
    return r;
}

// The errno procedure of checked for a function of two arguments. Its callers are reported under
// "pow" too: 10 to the power 400 raises the overflow of "pow", not of the built-in function that
// asked for it.
double checkedPow(double x, double y) {
    errno = 0;
    const double r = std::pow(x, y);
    if (errno == EDOM) errMathError(MathErrorKind::Domain, "pow");
    else if (errno == ERANGE) errMathError(std::isinf(r) ? MathErrorKind::Overflow : MathErrorKind::Underflow, "pow");
    return r;
}

// An argument as values of the class, read in step with the receiver: a scalar gives
// its one element to every element, an array one element each. An array shorter than
// the receiver is refused (416) instead of read past its end.
struct SteppedReals {
    // Untyped because the same view serves Real and Int32 blocks. The accessor used must match the
    // class the argument was converted to, as nothing here checks it.
    const void* first = nullptr;
    int step = 0;
    double real(std::int32_t i) const { return static_cast<const double*>(first)[i * step]; }
    std::int32_t integer(std::int32_t i) const { return static_cast<const std::int32_t*>(first)[i * step]; }
};

// Serves only the text of error 464; a missing or null argument reads as NIL.
const char* argumentTypeName(Container** args, int count, int i) {
    return args && i < count && args[i] ? args[i]->typeStr() : "NIL";
}

// A longer array is accepted and its surplus elements are left unread.
SteppedReals steppedOver(Container* self, Container* converted) {
    SteppedReals s{converted->rawBits(), converted->isScalar() ? 0 : 1};
    if (s.step && converted->curNumElements() < self->curNumElements()) self->errorNumber(416);
    return s;
}

// The argument as Real, or 464 with the two texts.
SteppedReals realArgument(Container* self, Container** args, int count, int i, const char* t1, const char* t2) {
    Container* converted = argumentConverted(args, count, i, Real::classRecord());
    if (!converted) self->errorNumberWithStrWithStr(464, t1, t2);
    return steppedOver(self, converted);
}

const char* nameOf(FuncCode code) { return funcNameForCode(code); }

// The detail line has to be added first, because the raise does not come back.
[[noreturn]] void rangeError(Container* self, FuncCode code, const char* line) {
    self->addErrorInfo(line);
    self->errorNumberWithStr(500, nameOf(code));
}

// Half away from zero, for the counts of the combinatorial functions.
double roundedToInt32(Container* self, double x) {
    // The test comes before the rounding, so the upper limit lies half a unit above the largest
    // Int32: 2147483647.4 passes and becomes 2147483647, while 2147483647.5 would become
    // 2147483648 and is refused. A NaN fails both comparisons and raises 403 too.
    if (!(x >= -2147483648.5 && x < 2147483647.5)) self->errorNumberWithStr(403, "Int32");
    // trunc cuts toward zero, so the half is added on the side of the sign: 2.5 gives trunc(3.0) =
    // 3 and -2.5 gives trunc(-3.0) = -3.
    return x > 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
}

// f takes the old element and its index; the index lets it fetch the matching element of a stepped
// argument. The count is read once, so f must not resize the receiver. An empty receiver comes
// back as it is.
template <class F>
Container* eachElement(Container* self, F f) {
    double* x = writableDoubles(self);
    const std::int32_t n = self->curNumElements();
    for (std::int32_t i = 0; i < n; ++i) x[i] = f(x[i], i);
    return self;
}

// The name travels separately, since a function pointer cannot supply the text that the error
// needs.
Container* withLibrary(Container* self, double (*f)(double), const char* name) {
    return eachElement(self, [&](double x, std::int32_t) { return checked(f, x, name); });
}

// Works in two passes: the whole block is turned into radians first, then the function is applied.
// A factor of 1 skips the first pass. When COT meets a zero and raises, the first pass has already
// converted the elements it did not reach.
Container* trigonometric(Container* self, FuncCode code) {
    const double toRadians = trigFactorToRadians(runSession().angleUnit);
    if (toRadians != 1) eachElement(self, [&](double x, std::int32_t) { return x * toRadians; });
    switch (code) {
    case FuncCode::SIN: return eachElement(self, [](double x, std::int32_t) { return std::sin(x); });
    case FuncCode::COS: return eachElement(self, [](double x, std::int32_t) { return std::cos(x); });
    case FuncCode::TAN: return eachElement(self, [](double x, std::int32_t) { return std::tan(x); });
    default:
        return eachElement(self, [&](double x, std::int32_t) {
            // Tested by hand because 1 / tan(0) would give an infinity without any error. A
            // negative zero compares equal to 0 and raises as well.
            if (x == 0) rangeError(self, code, "cotangent of 0 is undefined");
            return 1 / std::tan(x);
        });
    }
}

// The last step of the inverse functions, whose answers arrive in radians: with a factor of
// 57.29578 the 1.570796 of asin(1) becomes 90. Running it before the function would scale the
// argument instead.
Container* toAngleUnits(Container* self) {
    const double fromRadians = trigFactorFromRadians(runSession().angleUnit, self);
    if (fromRadians != 1) eachElement(self, [&](double x, std::int32_t) { return x * fromRadians; });
    return self;
}

Container* inverseTrigonometric(Container* self, FuncCode code, Container** args, int count) {
    switch (code) {
    // A lambda without captures converts to the plain function pointer that checked takes. asin
    // and acos need the errno test because they are defined only from -1 to 1; atan accepts every
    // real number and goes without.
    case FuncCode::ASIN: withLibrary(self, [](double x) { return std::asin(x); }, "asin"); break;
    case FuncCode::ACOS: withLibrary(self, [](double x) { return std::acos(x); }, "acos"); break;
    case FuncCode::ATAN: eachElement(self, [](double x, std::int32_t) { return std::atan(x); }); break;
    case FuncCode::ACOT: eachElement(self, [](double x, std::int32_t) { return mathAcot(x); }); break;
    default: {
        // The receiver holds the y values and the argument the x values, while cpxPhase takes x
        // first. The conversion stands before the loop, so an unsuitable argument raises with the
        // receiver unchanged.
        const SteppedReals xs = realArgument(self, args, count, 0, argumentTypeName(args, count, 0), self->typeStr());
        eachElement(self, [&](double y, std::int32_t i) { return cpxPhase(xs.real(i), y); });
    }
    }
    return toAngleUnits(self);
}

Container* hyperbolic(Container* self, FuncCode code) {
    switch (code) {
    // sinh and cosh grow like half of e^x and leave the double range near x = 710, hence the errno
    // test. tanh stays between -1 and 1 and cannot overflow.
    case FuncCode::SINH: return withLibrary(self, [](double x) { return std::sinh(x); }, "sinh");
    case FuncCode::COSH: return withLibrary(self, [](double x) { return std::cosh(x); }, "cosh");
    case FuncCode::TANH: return eachElement(self, [](double x, std::int32_t) { return std::tanh(x); });
    case FuncCode::COTH: return eachElement(self, [](double x, std::int32_t) { return mathCoth(x); });
    case FuncCode::ASINH: return eachElement(self, [](double x, std::int32_t) { return mathAsinh(x); });
    case FuncCode::ACOSH:
        return eachElement(self, [&](double x, std::int32_t) {
            if (x < 1) rangeError(self, code, "Range is >= 1");
            return mathAcosh(x);
        });
    case FuncCode::ATANH:
        return eachElement(self, [&](double x, std::int32_t) {
            // Both ends are refused because the function is infinite there. A NaN fails both
            // comparisons and goes on to mathAtanh.
            if (x <= -1 || x >= 1) rangeError(self, code, "Range is in -1 to 1 exclusive");
            return mathAtanh(x);
        });
    default:
        return eachElement(self, [&](double x, std::int32_t) {
            if (x >= -1 && x <= 1) rangeError(self, code, "Range is outside of -1 to 1");
            // x = 3 gives 0.5 * ln(4 / 2) = 0.3466 and x = -3 gives 0.5 * ln(-2 / -4) = -0.3466.
            // The test above keeps the divisor from being 0 and the quotient positive.
            return 0.5 * std::log((x + 1) / (x - 1));
        });
    }
}

Container* realLogarithm(Container* self, FuncCode code) {
    const bool natural = code == FuncCode::LOG;
    return eachElement(self, [&](double x, std::int32_t) {
        // Only zero is caught here, with its own text. A negative x goes on to the library, which
        // answers EDOM, and so reaches the maths-error hook as a domain error.
        if (x == 0) rangeError(self, code, natural ? "Natural log of 0 is undefined" : "Common log of 0 is undefined");
        return natural ? checked([](double v) { return std::log(v); }, x, "log")
                       : checked([](double v) { return std::log10(v); }, x, "log10");
    });
}

Container* combinatorial(Container* self, FuncCode code, Container** args, int count) {
    // The receiver holds n, the argument r.
    const SteppedReals rs = realArgument(self, args, count, 0, argumentTypeName(args, count, 0), self->typeStr());
    return eachElement(self, [&](double n, std::int32_t i) {
        double r = rs.real(i);
        // Order and sign are tested on the unrounded values, so r = -0.2 is refused although it
        // would round to 0. Rounding keeps the order, so r is still at most n afterwards.
        if (r > n) rangeError(self, code, "First argument must be > second argument");
        if (r < 0 || n < 0) rangeError(self, code, "Negative numbers are not allowed");
        n = roundedToInt32(self, n);
        r = roundedToInt32(self, r);
        // For n = 5 and r = 2 the call is mathIntProduct(5, 4), the two ends of 5 * 4 = 20. With r
        // = 0 the lower end is n + 1, one above the upper. COMB and BINOMIAL both take the line
        // below.
        if (code == FuncCode::PERM) return mathIntProduct(n, n - r + 1);
        return mathBinom(static_cast<std::int32_t>(n), static_cast<std::int32_t>(r));
    });
}

Container* gamma(Container* self, FuncCode code) {
    // About 709.78, the largest logarithm whose exponential is still finite; computed once, on the
    // first call.
    static const double limit = std::log(DBL_MAX);
    return eachElement(self, [&](double x, std::int32_t) {
        int sign = 1;
        // Going through the logarithm lets the size be tested before exp can overflow. A logarithm
        // carries the magnitude only, so the sign comes back separately: -3.5449, the gamma of
        // -0.5, is exp(1.2655) times -1.
        const double lg = mathLogGamma(x, &sign);
        if (lg > limit) self->errorNumberWithStr(514, nameOf(code));
        return std::exp(lg) * sign;
    });
}

Container* special(Container* self, FuncCode code, Container** args, int count) {
    switch (code) {
    case FuncCode::GAMMA: return gamma(self, code);
    case FuncCode::BETA: {
        const SteppedReals ys = realArgument(self, args, count, 0, "Y", self->typeStr());
        return eachElement(self, [&](double x, std::int32_t i) {
            if (x <= 0 || ys.real(i) <= 0) self->errorNumber(404);
            return mathBeta(x, ys.real(i));
        });
    }
    case FuncCode::FACTORIAL:
        return eachElement(self, [&](double x, std::int32_t) {
            // The sign is tested before rounding, so -0.3 raises 501 although it would round to 0.
            // 4.6 rounds to 5 and gives 120.
            if (x < 0) self->errorNumberWithStr(501, nameOf(code));
            return mathFactorial(static_cast<std::int32_t>(roundedToInt32(self, x)));
        });
    case FuncCode::ERFC: return eachElement(self, [](double x, std::int32_t) { return mathErfc(x); });
    default: return eachElement(self, [](double x, std::int32_t) { return mathErf(x); });
    }
}

Container* bessel(Container* self, FuncCode code, Container** args, int count) {
    // The second kind has a pole at 0 and no real value below.
    const auto secondKind = [&](double x, const char* name) {
        // If the hook returns instead of raising, the caller goes on to y0 or y1 and the library's
        // own answer stands.
        if (x < 0) errMathError(MathErrorKind::Domain, name);
        if (x == 0) errMathError(MathErrorKind::Singularity, name);
    };
    switch (code) {
    // The first kind is finite for every real x, so neither a domain test nor an errno test is
    // made.
    case FuncCode::J0: return eachElement(self, [](double x, std::int32_t) { return ::j0(x); });
    case FuncCode::J1: return eachElement(self, [](double x, std::int32_t) { return ::j1(x); });
    case FuncCode::Y0:
        return eachElement(self, [&](double x, std::int32_t) {
            secondKind(x, "y0");
            return checked(::y0, x, "y0");
        });
    case FuncCode::Y1:
        return eachElement(self, [&](double x, std::int32_t) {
            secondKind(x, "y1");
            return checked(::y1, x, "y1");
        });
    case FuncCode::JN:
    case FuncCode::YN: {
        Container* orders = argumentConverted(args, count, 0, LongInt::classRecord());
        if (!orders) self->errorNumberWithStrWithStr(464, "order", "Int32");
        const SteppedReals ns = steppedOver(self, orders);
        // The orders were converted to Int32, so they are read with integer(); real() would take
        // two of them for one double. Order 0 goes straight to j0.
        if (code == FuncCode::JN)
            return eachElement(self, [&](double x, std::int32_t i) { return ns.integer(i) == 0 ? ::j0(x) : ::jn(ns.integer(i), x); });
        return eachElement(self, [&](double x, std::int32_t i) {
            // Unlike Y0 and Y1, which report to the hook, this refuses x at or below 0 outright.
            // That leaves only range errors to look for after the call, such as the overflow of a
            // high order at a small x.
            if (x <= 0) self->errorNumber(404);
            errno = 0;
            const double r = ::yn(ns.integer(i), x);
            if (errno == ERANGE) errMathError(std::isinf(r) ? MathErrorKind::Overflow : MathErrorKind::Underflow, "yn");
            return r;
        });
    }
    case FuncCode::AI: return eachElement(self, [](double x, std::int32_t) { return mathAiryAi(x); });
    case FuncCode::BI: return eachElement(self, [](double x, std::int32_t) { return mathAiryBi(x); });
    case FuncCode::I0: return eachElement(self, [](double x, std::int32_t) { return mathBesselI0(x); });
    case FuncCode::I1: return eachElement(self, [](double x, std::int32_t) { return mathBesselI1(x); });
    default:
        return eachElement(self, [&](double x, std::int32_t) {
            // Both functions tend to infinity toward 0 and have no real value below it, so they
            // share the test.
            if (x <= 0) self->errorNumber(404);
            return code == FuncCode::K0 ? mathBesselK0(x) : mathBesselK1(x);
        });
    }
}

// The bit functions belong to Int32: the receiver and the operand are converted and
// the Int32 switch answers a new value that the caller owns.
Container* throughInt32(Container* self, FuncCode code, Container** args, int count) {
    Owned<Container> v(self->independentAltFor(LongInt::classRecord()));
    const bool withOperand = code != FuncCode::BITCMPL;
    Container* w = withOperand ? argumentConverted(args, count, 0, LongInt::classRecord()) : nullptr;
    // An operand that was supplied but does not convert is refused here. A missing one goes on as
    // a null pointer, for the Int32 switch to deal with.
    if (!v || (withOperand && args && count > 0 && args[0] && !w))
        self->errorNumberWithStrWithStrWithStr(464, self->typeStr(), "Int32", " for function");
    Container* answer = v->applyArgsCount(code, withOperand ? &w : nullptr, withOperand ? 1 : 0);
    // The switch may answer v itself, changed in place. Ownership then passes to the caller, and
    // without the release Owned would give up the very value being returned.
    if (answer == v.get()) v.release();
    return answer;
}

Container* clipped(Container* self, FuncCode code, Container** args, int count) {
    const SteppedReals limits = realArgument(self, args, count, 0, argumentTypeName(args, count, 0), "Real");
    // With a limit of 5, CLIPUPPER turns 7 into 5 and leaves 3, while CLIPLOWER turns 3 into 5 and
    // leaves 7. Comparisons with a NaN are false, so a NaN element stays under CLIPUPPER but
    // becomes the limit under CLIPLOWER.
    if (code == FuncCode::CLIPUPPER)
        return eachElement(self, [&](double x, std::int32_t i) { return limits.real(i) <= x ? limits.real(i) : x; });
    return eachElement(self, [&](double x, std::int32_t i) { return limits.real(i) < x ? x : limits.real(i); });
}

// The first of equal extremes wins.
Container* extremeAt(Container* self, FuncCode code) {
    if (!self->isVector()) self->errorNumberWithStrWithStr(502, nameOf(code), "Array 1D");
    const bool minimum = code == FuncCode::MININDEX || code == FuncCode::MINX;
    const double* x = writableDoubles(self);
    const std::int32_t n = self->curNumElements();
    // Indexes count from 0. An empty vector skips the loop and keeps index 0.
    std::int32_t best = 0;
    for (std::int32_t i = 1; i < n; ++i)
        if (minimum ? x[i] < x[best] : x[i] > x[best]) best = i;
    if (code == FuncCode::MININDEX || code == FuncCode::MAXINDEX) return LongInt::new_()->realValue(best);
    double position = best;
    if (n > 0 && self->isMapped()) {
        // The range is cut into n equal steps and an element lies at the start of its step: four
        // elements over 0 to 10 with best = 2 give 0 + 2 * 10 / 4 = 5. The last one lies at 7.5,
        // not at 10.
        const double* range = self->rangeAtDim(1);
        const double from = range[0], thru = range[1];
        // A single element spans the whole range, so the minimum answers its start and the maximum
        // its end.
        if (n <= 1) position = minimum ? from : thru;
        else position = from + best * (thru - from) / n;
    }
    return Real::new_()->realValue(position);
}

// A new Complex shaped like the receiver, its elements on the imaginary axis.
Container* timesJ(RealMath* self) {
    Owned<Container> answer(Container::ofType(EVAL_COMPLEX));
    answer->conformTo(self);
    double* out = writableDoubles(answer.get());
    const double* x = writableDoubles(self);
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) {
        // Complex elements are pairs of doubles with the real part first, so element i fills
        // places 2i and 2i + 1: 3 becomes the pair 0, 3.
        out[2 * i] = 0;
        out[2 * i + 1] = x[i];
    }
    return answer.release();
}

}  // namespace

RealMath* realPoly(RealMath* self, Container* coeffs) {
    Container* c = coeffs ? coeffs->as(Real::classRecord()) : nullptr;
    if (!c) self->errorNumberWithStrWithStr(464, "operand", self->typeStr());
    const std::int32_t last = c->curNumElements() - 1;
    // last is the highest power, and -1 without coefficients; the test has to come before k[0] is
    // read.
    if (self->curNumElements() == 0 || last < 0) self->errorNumber(400);
    const double* k = writableDoubles(c);
    eachElement(self, [&](double x, std::int32_t) {
        double result = k[0];
        if (last >= 1) result += k[1] * x;
        // Powers 0 and 1 are added without pow; each higher one is raised afresh. Coefficients 2,
        // 3, 4 at x = 2 give 2 + 6 + 4 * 4 = 24. A power beyond the double range is reported even
        // if its coefficient is 0.
        for (std::int32_t j = 2; j <= last; ++j) result += checkedPow(x, j) * k[j];
        return result;
    });
    return self;
}

Container* realApplyFunction(RealMath* self, FuncCode code, Container** args, int count) {
    switch (code) {
    case FuncCode::ABS:
    case FuncCode::MAG: return eachElement(self, [](double x, std::int32_t) { return std::fabs(x); });
    case FuncCode::SIGNOF: return eachElement(self, [](double x, std::int32_t) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; });
    case FuncCode::ORDINAL:
    case FuncCode::RE: return self;
    // Half away from zero, keeping the sign of a zero (0 stays 0) and 0.49999999999999994
    // below one half.
    case FuncCode::ROUND: return eachElement(self, [](double x, std::int32_t) { return std::round(x); });
    case FuncCode::FLOOR: return eachElement(self, [](double x, std::int32_t) { return std::floor(x); });
    case FuncCode::CEIL: return eachElement(self, [](double x, std::int32_t) { return std::ceil(x); });
    case FuncCode::INTPART: return eachElement(self, [](double x, std::int32_t) { return std::trunc(x); });
    // The fraction keeps the sign of x: -2.75 gives -0.75, which together with the -2 of INTPART
    // makes x again.
    case FuncCode::FRACPART: return eachElement(self, [](double x, std::int32_t) { return x - std::trunc(x); });
    case FuncCode::IM:
    case FuncCode::PHASE: return self->zeroDataBlock();
    case FuncCode::CONJ:
    // Refused here rather than left to the superclass. The raise does not return, so control
    // cannot run on into J.
    case FuncCode::IFFT: self->errorNumberWithStr(440, self->typeStr());
    case FuncCode::J: return timesJ(self);
    // The receiver is operand and result at once, which works because the element loops read their
    // inputs before writing over them.
    case FuncCode::SQ: return self->multiplyByResult(self, self);
    case FuncCode::SQRT: return withLibrary(self, [](double x) { return std::sqrt(x); }, "sqrt");
    case FuncCode::CUBERT: return eachElement(self, [](double x, std::int32_t) { return mathCbrt(x); });
    case FuncCode::RECIP:
        return eachElement(self, [&](double x, std::int32_t) {
            // Division by 0 would otherwise give an infinity without any error.
            if (x == 0) self->errorNumber(511);
            return 1 / x;
        });
    case FuncCode::LOG:
    case FuncCode::LOG10: return realLogarithm(self, code);
    case FuncCode::EXP: return withLibrary(self, [](double x) { return std::exp(x); }, "exp");
    case FuncCode::EXP10: return eachElement(self, [](double x, std::int32_t) { return checkedPow(10.0, x); });
    case FuncCode::SIN: case FuncCode::COS: case FuncCode::TAN: case FuncCode::COT: return trigonometric(self, code);
    case FuncCode::ASIN: case FuncCode::ACOS: case FuncCode::ATAN: case FuncCode::ACOT: case FuncCode::ATAN2:
        return inverseTrigonometric(self, code, args, count);
    case FuncCode::SINH: case FuncCode::COSH: case FuncCode::TANH: case FuncCode::COTH: case FuncCode::ASINH:
    case FuncCode::ACOSH: case FuncCode::ATANH: case FuncCode::ACOTH:
        return hyperbolic(self, code);
    // A missing argument becomes a null pointer, which realPoly refuses with 464.
    case FuncCode::POLY: return realPoly(self, args && count > 0 ? args[0] : nullptr);
    case FuncCode::WDAY: case FuncCode::MDAY: case FuncCode::MONTH: case FuncCode::YEAR:
        return realCalendarField(self, code);
    case FuncCode::DMYTODATE: return realDateOfDMY(self, args, count);
    case FuncCode::HMSTOSEC: case FuncCode::HMSTOHOUR: return realTimeOfHMS(self, code, args, count);
    case FuncCode::BIT: case FuncCode::SETBIT: case FuncCode::CLEARBIT: case FuncCode::BITAND: case FuncCode::BITOR:
    case FuncCode::BITXOR: case FuncCode::BITCMPL: case FuncCode::BITSHIFT:
        return throughInt32(self, code, args, count);
    case FuncCode::CLIPUPPER: case FuncCode::CLIPLOWER: return clipped(self, code, args, count);
    case FuncCode::MININDEX: case FuncCode::MAXINDEX: case FuncCode::MINX: case FuncCode::MAXX:
        return extremeAt(self, code);
    case FuncCode::PERM: case FuncCode::COMB: case FuncCode::BINOMIAL: return combinatorial(self, code, args, count);
    case FuncCode::GAMMA: case FuncCode::BETA: case FuncCode::FACTORIAL: case FuncCode::ERFC: case FuncCode::ERF:
        return special(self, code, args, count);
    case FuncCode::J0: case FuncCode::J1: case FuncCode::JN: case FuncCode::Y0: case FuncCode::Y1: case FuncCode::YN:
    case FuncCode::AI: case FuncCode::BI: case FuncCode::I0: case FuncCode::I1: case FuncCode::K0: case FuncCode::K1:
        return bessel(self, code, args, count);
    default: return nullptr;
    }
}

// A null array, a short count and a null entry are all caught before as() is called, so a caller
// needs to test only the answer.
Container* argumentConverted(Container** args, int count, int i, ClassRecord* cls) {
    Container* argument = args && i < count ? args[i] : nullptr;
    return argument ? argument->as(cls) : nullptr;
}

}  // namespace qel
