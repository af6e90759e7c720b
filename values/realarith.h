#pragma once

// Element loops of the Real operators on data blocks of doubles. Traps stay off, so
// each element is checked instead: a finite pair whose result leaves the double range
// raises 911 (pow: 514 "pow" through the maths error hook); underflow passes as 0 or a
// denormal, and invalid operations give a NaN. Element i of the result is written
// before element i + 1 is read (add, subtract and multiply compute a group of
// realGroupSize elements before writing it), so the result block may be the
// receiver's; a raise leaves the elements before the failing one written and none
// after it. Errors are raised in the source's name.

#include <cstdint>

namespace qel {

class Object;

enum class RealOp {
    Add,
    Subtract,
    Multiply,
    Divide,      // a zero divisor raises 511
    Modulo,      // C fmod, the sign of x; a zero divisor raises 511
    Div,         // x / v truncated toward zero, as a double; a zero divisor raises 511
    Power,       // e = 0 gives 1; 512 for x < 0 with a fractional e, 513 for 0 to a negative e
    LogicalAnd,  // the logical operations write Int32 1 or 0; an element is true when not 0
    LogicalOr,
    LogicalXor,
};

// Elements that add, subtract and multiply test for overflow at once.
constexpr std::int32_t realGroupSize = 32;

inline bool realOpIsLogical(RealOp op) {
    return op == RealOp::LogicalAnd || op == RealOp::LogicalOr || op == RealOp::LogicalXor;
}

// result[i] = x[i] op operand[i * step] for i below n: step 0 applies one operand
// element to every element, step 1 pairs the elements. The result holds std::int32_t
// elements for the logical operations and doubles for the others.
void realCombine(RealOp op, const double* x, const double* operand, int step, void* result, std::int32_t n,
                 const Object* source);

// The same for Int32 elements x widened to doubles, for add, subtract and multiply
// (any other op multiplies); the result block is apart from x.
void realCombineInt32(RealOp op, const std::int32_t* x, const double* operand, int step, double* result,
                      std::int32_t n, const Object* source);

// In place: x[i] = prefix * log10(x[i] / ref) (toDb), ref * 10^(x[i] / prefix) (fromDb),
// taking ref[i * refStep] and prefix[i * prefixStep]. A zero ref (toDb) or prefix
// (fromDb) raises 511, a ratio x / ref not above 0 raises 404.
void realToDb(double* x, std::int32_t n, const double* ref, int refStep, const double* prefix, int prefixStep,
              const Object* source);
void realFromDb(double* x, std::int32_t n, const double* ref, int refStep, const double* prefix, int prefixStep,
                const Object* source);

// The running sum (from 0) or product (from 1) of n elements, checked at every step.
double realSum(const double* x, std::int32_t n, const Object* source);
double realProduct(const double* x, std::int32_t n, const Object* source);

}  // namespace qel
