// Arithmetic of the typed instructions: errors come before any result is stored.

#include <cmath>

#include "engine/valueinstr.h"
#include "runtime/num.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "values/cpxarith.h"
#include "values/cpxparts.h"

namespace qel {

using namespace valueinstr;

namespace {

// Carries out the arithmetic codes that the inline scalar instructions leave over, plus the
// complex, polar and array forms. An instruction reads its operands, picks the operation by its
// math code, and takes the destination only once a result exists. Real scalars arrive through
// math3RealSlow and array elements through math3RealArray1d; both compute in realOp, so they raise
// the same errors. A code that an instruction does not know returns with the destination
// untouched.
bool isRealCode(PCodeWord op) { return (op >= 1 && op <= 4) || (op >= 80 && op <= 82); }

// One of the codes of isRealCode.
double realOp(PCodeWord op, double a, double b) {
    switch (op) {
    case 1: return a + b;
    case 2: return a - b;
    case 3: return a * b;
    case 4:
        if (b == 0) raiseDivisionByZero();
        return a / b;
    // The remainder takes the sign of a: -7 and 3 give -1.
    case 80:
        if (b == 0) raiseDivisionByZero();
        return std::fmod(a, b);
    // Rounds toward zero, so -7 and 2 give -3, not -4.
    case 81:
        if (b == 0) raiseDivisionByZero();
        return std::trunc(a / b);
    default:
        // A negative base needs a whole exponent: -8 to the 0.5 raises 512, while -2 to the 3
        // gives -8.
        if (a < 0 && std::floor(b) != b) source()->errorNumberWithReal(512, b);
        if (a == 0 && b < 0) source()->errorNumberWithReal(513, b);
        return std::pow(a, b);
    }
}

// The quotient with the larger part of the divisor as pivot, which keeps the
// intermediate products in range.
Cpx pivotDivide(Cpx x, Cpx y) {
    const double a = x.real(), b = x.imag(), c = y.real(), d = y.imag();
    if (std::fabs(c) >= std::fabs(d)) {
        if (c == 0) raiseDivisionByZero();
        const double r = d / c, den = c + d * r;
        return {(a + b * r) / den, (b - a * r) / den};
    }
    // Reached with d zero only when c is NaN, since a plain zero divisor takes the branch above.
    if (d == 0) raiseDivisionByZero();
    // For (1+2i)/(3+4i), r is 0.75 and den 6.25, which gives 0.44+0.08i.
    const double r = c / d, den = c * r + d;
    return {(a * r + b) / den, (b * r - a) / den};
}

// Answers false for an empty register too, so the caller can probe either operand before it knows
// which one is the array.
bool valueinstrarithIsRealArray(const QDC* qdc) {
    return qdc && qdcIsArrayDesc(qdc->vs) && qdc->vs->element && qdc->vs->element->kind == QEL_DOUBLE;
}

}  // namespace

namespace valueinstr {

void raiseDivisionByZero() { source()->errorNumber(511); }

bool almostEqual(double a, double b) { return numAlmostEqual(a, b, 1e-7); }

void math3RealSlow(PCodeWord op, double a, double b, QDC*& dest) {
    if (!isRealCode(op)) return;
    // Computed before realDest touches the register, because realOp may raise.
    const double result = realOp(op, a, b);
    realDest(dest) = result;
}

}  // namespace valueinstr

void math3ComplexScalar(const PCodeWord* ip, RegisterFiles& regs) {
    const double* z = complexOf(regs.qdcs[operand<PCodeOp::math3_complex_scalar, 2>(ip)]);
    const double* w = complexOf(regs.qdcs[operand<PCodeOp::math3_complex_scalar, 3>(ip)]);
    // The parts are copied out first, so the destination may be the same register as an operand.
    const Cpx a{z[0], z[1]}, b{w[0], w[1]};
    Cpx r;
    switch (operand<PCodeOp::math3_complex_scalar, 0>(ip)) {
    case 15: r = a + b; break;
    case 16: r = a - b; break;
    case 17: r = cpxMultiply(a, b); break;
    case 18: r = pivotDivide(a, b); break;
    default: return;
    }
    double* out = complexDest(regs.qdcs[operand<PCodeOp::math3_complex_scalar, 1>(ip)]);
    out[0] = r.real();
    out[1] = r.imag();
}

void math3PComplexScalar(const PCodeWord* ip, RegisterFiles& regs) {
    const double* z = pcomplexOf(regs.qdcs[operand<PCodeOp::math3_pcomplex_scalar, 2>(ip)]);
    const double* w = pcomplexOf(regs.qdcs[operand<PCodeOp::math3_pcomplex_scalar, 3>(ip)]);
    const PolarPair a{z[0], z[1]}, b{w[0], w[1]};
    PolarPair r;
    switch (operand<PCodeOp::math3_pcomplex_scalar, 0>(ip)) {
    case 19: r = pcxAdd(a, b); break;
    case 20: r = pcxSubtract(a, b); break;
    case 21: r = pcxMultiply(a, b); break;
    case 22: r = pcxDivide(a, b); break;
    default: return;
    }
    const PCodeWord math = operand<PCodeOp::math3_pcomplex_scalar, 0>(ip);
    // Only products and quotients are normalized here; sums and differences are stored as pcxAdd
    // and pcxSubtract return them.
    if (math == 21 || math == 22) pcxNormalize(r.mag, r.phase);
    double* out = pcomplexDest(regs.qdcs[operand<PCodeOp::math3_pcomplex_scalar, 1>(ip)]);
    out[0] = r.mag;
    out[1] = r.phase;
}

namespace {

// A comparison answers for the whole array, as the values' own comparisons do: true
// when every element holds (so for no elements), and != is the negation of ==.
bool compareWhole(PCodeWord op, const QDC* array, double scalar, bool arrayFirst) {
    // [1, 2] != 1 is true because one element differs; an empty array answers false.
    if (op == 6) return !compareWhole(5, array, scalar, arrayFirst);
    const auto* x = static_cast<const double*>(array->data);
    for (std::int32_t i = 0; i < array->vs->curNumElements; ++i) {
        const double l = arrayFirst ? x[i] : scalar, r = arrayFirst ? scalar : x[i];
        bool holds = false;
        switch (op) {
        case 5: holds = l == r; break;
        case 7: holds = l > r; break;
        case 8: holds = l >= r; break;
        case 9: holds = l < r; break;
        case 10: holds = l <= r; break;
        // Only code 11 gets here, as the caller admits just 5 to 11.
        default: holds = almostEqual(l, r); break;
        }
        if (!holds) return false;
    }
    return true;
}

}  // namespace

void math3RealArray1d(const PCodeWord* ip, RegisterFiles& regs) {
    const PCodeWord op = operand<PCodeOp::math3_real_array1d, 0>(ip);
    const bool comparison = op >= 5 && op <= 11;
    if (!isRealCode(op) && !comparison) return;
    QDC* a = regs.qdcs[operand<PCodeOp::math3_real_array1d, 2>(ip)];
    QDC* b = regs.qdcs[operand<PCodeOp::math3_real_array1d, 3>(ip)];
    const bool arrayFirst = valueinstrarithIsRealArray(a);
    // With no array in either operand this is b, so the error below is raised for b's container.
    QDC* array = arrayFirst ? a : b;
    if (!valueinstrarithIsRealArray(array)) raiseWrongKind(array, "array of Real");
    const double scalar = realOf(arrayFirst ? b : a);
    if (comparison) {
        intDest(regs.qdcs[operand<PCodeOp::math3_real_array1d, 1>(ip)]) = compareWhole(op, array, scalar, arrayFirst);
        return;
    }
    // The result is built aside, so an element that raises leaves the destination as it was.
    QdcPtr result(qdcCopy(array));
    auto* x = static_cast<double*>(result->data);
    const std::int32_t n = result->vs->curNumElements;
    // The operand order is kept for the codes where it matters: 10 - [1, 2] gives [9, 8], [1, 2] -
    // 10 gives [-9, -8].
    if (arrayFirst)
        for (std::int32_t i = 0; i < n; ++i) x[i] = realOp(op, x[i], scalar);
    else
        for (std::int32_t i = 0; i < n; ++i) x[i] = realOp(op, scalar, x[i]);
    // release hands the finished array over to the register, so result no longer frees it.
    put(slot(regs, operand<PCodeOp::math3_real_array1d, 1>(ip)), result.release());
}

}  // namespace qel
