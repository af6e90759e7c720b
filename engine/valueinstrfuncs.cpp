// Built-in functions of scalars. The argument list ends with register 0, which is
// never handed out.

#include <cerrno>
#include <cmath>

#include "engine/valueinstr.h"
#include "runtime/errors.h"
#include "runtime/qdcdesc.h"
#include "values/functable.h"
#include "values/mathfuncs.h"
#include "values/trigmode.h"

namespace qel {

using namespace valueinstr;

namespace {

// A library result whose domain or range error goes to the maths-error hook, as the
// same functions of the operators do.
double checked(double (*f)(double), double x, const char* name) {
    // Library functions set errno on failure but never clear it, so a leftover ERANGE from an
    // earlier call would be reported against this one.
    errno = 0;
    const double r = f(x);
    // For a range error the result tells which way it went: exp(1000) is infinite and counts as
    // Overflow, exp(-1000) is not and counts as Underflow. If the hook returns, the library's
    // result is still handed on.
    if (errno == EDOM)
        errMathError(MathErrorKind::Domain, name);
    else if (errno == ERANGE)
        errMathError(std::isinf(r) ? MathErrorKind::Overflow : MathErrorKind::Underflow, name);
    return r;
}

// The explaining line has to be added first, because the call that raises 500 does not come back.
[[noreturn]] void illegalArgument(FuncCode code, const char* line) {
    source()->addErrorInfo(line);
    source()->errorNumberWithStr(500, funcNameForCode(code));
}

// Angles going in are multiplied into radians and angles coming out are multiplied back, both by
// trigMode. An op without a case only clears known, so the caller must start it at true and must
// not store the 0.
double realFunction(PCodeWord op, double x, int trigMode, bool& known) {
    const double toRadians = trigFactorToRadians(trigMode);
    switch (op) {
    case 35: return std::sin(x * toRadians);
    case 36: return std::cos(x * toRadians);
    case 37: return std::tan(x * toRadians);
    case 38:
        // Tested before the division, since tan(0) is 0 and 1 / 0 would yield an infinity instead
        // of an error.
        if (x == 0) illegalArgument(FuncCode::COT, "cotangent of 0 is undefined");
        return 1 / std::tan(x * toRadians);
    // std::asin is overloaded, so a lambda without captures picks the double version as a plain
    // function pointer. The domain check, as for asin(2), is done before the result is converted
    // to the angle unit.
    case 39: return checked([](double v) { return std::asin(v); }, x, "asin") * trigFactorFromRadians(trigMode, source());
    case 40: return checked([](double v) { return std::acos(v); }, x, "acos") * trigFactorFromRadians(trigMode, source());
    case 41: return std::atan(x) * trigFactorFromRadians(trigMode, source());
    case 42: return mathAcot(x) * trigFactorFromRadians(trigMode, source());
    // Hyperbolic functions take and give plain numbers, so no angle factor is applied from here
    // on.
    case 43: return checked([](double v) { return std::sinh(v); }, x, "sinh");
    case 44: return checked([](double v) { return std::cosh(v); }, x, "cosh");
    case 45: return std::tanh(x);
    case 46: return mathCoth(x);
    case 56: return checked([](double v) { return std::sqrt(v); }, x, "sqrt");
    case 57: return mathCbrt(x);
    case 58:
        if (x == 0) raiseDivisionByZero();
        return 1 / x;
    case 59:
        // Zero gets its own message here; a negative argument goes on to the library and is
        // reported by checked as a domain error.
        if (x == 0) illegalArgument(FuncCode::LOG, "Natural log of 0 is undefined");
        return checked([](double v) { return std::log(v); }, x, "log");
    case 60:
        if (x == 0) illegalArgument(FuncCode::LOG10, "Common log of 0 is undefined");
        return checked([](double v) { return std::log10(v); }, x, "log10");
    case 61: return checked([](double v) { return std::exp(v); }, x, "exp");
    case 62: return checked([](double v) { return std::pow(10.0, v); }, x, "pow");
    // Halves round away from zero: -2.5 gives -3 here, -3 from floor, -2 from ceil and -2 from
    // trunc.
    case 75: return std::round(x);
    case 76: return std::floor(x);
    case 77: return std::ceil(x);
    case 78: return std::trunc(x);
    // The fraction keeps the sign of x: -2.75 gives -0.75.
    case 79: return x - std::trunc(x);
    default: known = false; return 0;
    }
}

// The bit number of setbit and clearbit.
std::uint32_t bitMask(FuncCode code, std::int32_t n) {
    // A shift by 32 or more, or by a negative count, is undefined for a 32-bit value, so the range
    // is enforced before the mask is built. Bit 3 gives 8.
    if (n < 0 || n > 31) {
        source()->addErrorInfo("Second argument must be in range [0..31]");
        source()->errorNumberWithStr(500, code == FuncCode::SETBIT ? "setbit" : "clearbit");
    }
    return std::uint32_t{1} << n;
}

// A positive n shifts left and a negative one right: 3 by 2 is 12, and -8 by -1 is -4. Counts of
// 32 or more either way answer 0 up front, which also keeps -n from overflowing. The left shift is
// done unsigned, so bits may move into the sign position.
std::int32_t shifted(std::int32_t x, std::int32_t n) {
    if (n <= -32 || n >= 32) return 0;
    if (n >= 0) return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << n);
    return x >> -n;
}

}  // namespace

void funcRealScalar(const PCodeWord* ip, RegisterFiles& regs, int trigMode) {
    const double x = realOf(regs.qdcs[operand<PCodeOp::func_real_scalar, 2>(ip)]);
    // The destination is touched only for a known function, and must already hold a Real.
    bool known = true;
    const double result = realFunction(operand<PCodeOp::func_real_scalar, 0>(ip), x, trigMode, known);
    if (known) realDest(regs.qdcs[operand<PCodeOp::func_real_scalar, 1>(ip)]) = result;
}

void funcIntScalar(const PCodeWord* ip, RegisterFiles& regs) {
    const PCodeWord op = operand<PCodeOp::func_int_scalar, 0>(ip);
    // Handled before the others because its argument may be of any kind, which intOf would refuse.
    // Anything that is not an array counts as 1, an empty register included.
    if (op == 30) {
        const QDC* arg = regs.qdcs[operand<PCodeOp::func_int_scalar, 2>(ip)];
        const std::int32_t count = arg && qdcIsArrayDesc(arg->vs) ? arg->vs->curNumElements : 1;
        intDest(regs.qdcs[operand<PCodeOp::func_int_scalar, 1>(ip)]) = count;
        return;
    }
    if (op < 49 || op > 55) return;
    const std::int32_t x = intOf(regs.qdcs[operand<PCodeOp::func_int_scalar, 2>(ip)]);
    std::int32_t result;
    if (op == 55) {
        result = ~x;
    } else {
        // The second argument is fetched only in this branch, since the complement above takes one
        // argument.
        const std::int32_t n = intOf(regs.qdcs[ip[4]]);
        const auto ux = static_cast<std::uint32_t>(x);
        switch (op) {
        // Working on the unsigned copy lets bit 31 be set like any other: setbit of 0 and 31 gives
        // -2147483648.
        case 49: result = static_cast<std::int32_t>(ux | bitMask(FuncCode::SETBIT, n)); break;
        case 50: result = static_cast<std::int32_t>(ux & ~bitMask(FuncCode::CLEARBIT, n)); break;
        case 51: result = x & n; break;
        case 52: result = x | n; break;
        case 53: result = x ^ n; break;
        // Only 54 is left here, as the range test and the branch for 55 have dealt with the other
        // codes.
        default: result = shifted(x, n); break;
        }
    }
    intDest(regs.qdcs[operand<PCodeOp::func_int_scalar, 1>(ip)]) = result;
}

void funcComplexScalar(const PCodeWord* ip, RegisterFiles& regs) {
    const PCodeWord function = operand<PCodeOp::func_complex_scalar, 0>(ip);
    // Unknown codes leave before any register is read, so they cannot raise a kind error.
    if (function != 31 && function != 32) return;
    const double* z = complexOf(regs.qdcs[operand<PCodeOp::func_complex_scalar, 2>(ip)]);
    const double part = function == 31 ? z[0] : z[1];
    realDest(regs.qdcs[operand<PCodeOp::func_complex_scalar, 1>(ip)]) = part;
}

void funcPComplexScalar(const PCodeWord* ip, RegisterFiles& regs, int trigMode) {
    const PCodeWord function = operand<PCodeOp::func_pcomplex_scalar, 0>(ip);
    if (function != 33 && function != 34) return;
    const double* z = pcomplexOf(regs.qdcs[operand<PCodeOp::func_pcomplex_scalar, 2>(ip)]);
    // The phase is stored in radians and leaves in the unit of trigMode; the magnitude has no unit
    // to convert.
    const double part = function == 33 ? z[0] : z[1] * trigFactorFromRadians(trigMode, source());
    realDest(regs.qdcs[operand<PCodeOp::func_pcomplex_scalar, 1>(ip)]) = part;
}

}  // namespace qel
