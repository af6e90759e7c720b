#pragma once

// The arithmetic of one pair of Real or one pair of Int32 scalars under + - * /. The
// operator dispatcher, the fast path of formulas and the engine's generic instructions
// all compute plain scalars through these, so their results and errors cannot drift
// apart. Traps stay off: a finite Real pair whose result leaves the double range raises
// 911; an Int32 result outside its range raises 514 naming the operator; a zero divisor
// raises 511 for both. Errors are raised in the source's name.

#include <cfenv>
#include <cmath>
#include <cstdint>

#include "runtime/object.h"
#include "values/exprop.h"

namespace qel {

// A result of x and v that left the double range; the flag is cleared so that no later
// check reports it a second time.
inline double realScalarChecked(double r, double x, double v, const Object* source) {
    if (std::isinf(r) && std::isfinite(x) && std::isfinite(v)) {
        std::feclearexcept(FE_OVERFLOW | FE_DIVBYZERO);
        source->errorNumber(911);
    }
    return r;
}

// op is ADD, SUBTRACT, MULTIPLY or DIVIDE; any other code divides.
inline double realScalarArith(ExprOp op, double x, double v, const Object* source) {
    switch (op) {
    case ExprOp::ADD: return realScalarChecked(x + v, x, v, source);
    case ExprOp::SUBTRACT: return realScalarChecked(x - v, x, v, source);
    case ExprOp::MULTIPLY: return realScalarChecked(x * v, x, v, source);
    default:
        if (v == 0) source->errorNumber(511);
        return realScalarChecked(x / v, x, v, source);
    }
}

// Whether realScalarArith would raise for the pair.
inline bool realScalarArithRaises(ExprOp op, double x, double v) {
    if (op != ExprOp::ADD && op != ExprOp::SUBTRACT && op != ExprOp::MULTIPLY && v == 0) return true;
    if (!std::isfinite(x) || !std::isfinite(v)) return false;
    const double r = op == ExprOp::ADD        ? x + v
                     : op == ExprOp::SUBTRACT ? x - v
                     : op == ExprOp::MULTIPLY ? x * v
                                              : x / v;
    if (!std::isinf(r)) return false;
    std::feclearexcept(FE_OVERFLOW);
    return true;
}

// What the operator dispatcher leaves for ADD, SUBTRACT or MULTIPLY of a Real scalar
// pair: a neutral right operand leaves the left one as it is (a -0 stays -0).
inline double realScalarPairArith(ExprOp op, double x, double v, const Object* source) {
    if (op == ExprOp::MULTIPLY ? v == 1 : v == 0) return x;
    return realScalarArith(op, x, v, source);
}

// The exact result of an Int32 pair, op made DIVIDE for any code that divides; false
// for a zero divisor.
inline bool int32ScalarWide(ExprOp& op, std::int32_t x, std::int32_t v, std::int64_t& wide) {
    switch (op) {
    case ExprOp::ADD: wide = std::int64_t{x} + v; return true;
    case ExprOp::SUBTRACT: wide = std::int64_t{x} - v; return true;
    case ExprOp::MULTIPLY: wide = std::int64_t{x} * v; return true;
    default:
        op = ExprOp::DIVIDE;
        if (v == 0) return false;
        wide = std::int64_t{x} / v;
        return true;
    }
}

// Whether int32ScalarArith would raise for the pair.
inline bool int32ScalarArithRaises(ExprOp op, std::int32_t x, std::int32_t v) {
    std::int64_t wide = 0;
    return !int32ScalarWide(op, x, v, wide) || wide < INT32_MIN || wide > INT32_MAX;
}

// The same for Int32: division truncates toward zero; the most negative value over -1
// is an overflow.
inline std::int32_t int32ScalarArith(ExprOp op, std::int32_t x, std::int32_t v, const Object* source) {
    std::int64_t wide = 0;
    if (!int32ScalarWide(op, x, v, wide)) source->errorNumber(511);
    if (wide < INT32_MIN || wide > INT32_MAX) source->errorNumberWithStr(514, exprOpText(op));
    return static_cast<std::int32_t>(wide);
}

}  // namespace qel
