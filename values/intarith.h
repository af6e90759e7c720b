#pragma once

// Element loops of the integer operators on data blocks of Int16 or Int32 elements.
// Integer results never wrap: a sum, difference or product outside the element range
// raises 514 naming the operator. Element i of the result is written before element
// i + 1 is read (add, subtract and multiply compute a group of intGroupSize
// elements before writing it), so the result block may be the receiver's; a raise
// leaves the elements before the failing one written and none after it. Errors are
// raised in the source's name.

#include <cstdint>

namespace qel {

class Object;

enum class IntOp {
    Add,
    Subtract,
    Multiply,
    Divide,      // truncated toward zero; a zero divisor raises 511
    Modulo,      // the sign of the dividend; a zero divisor raises 511
    Power,       // Int32: rounded, 403 out of range; Int16: truncated, 514 "^" out of range
    LogicalAnd,  // the logical operations write Int32 1 or 0
    LogicalOr,
    LogicalXor,
    BitAnd,
    BitInOr,
    BitExOr,
    LeftShift,   // zeros enter, bits leaving the top are lost; a negative count raises 404
    RightShift,  // sign bits enter
};

// Elements that add, subtract and multiply test for overflow at once.
constexpr std::int32_t intGroupSize = 64;

inline bool intOpIsLogical(IntOp op) {
    return op == IntOp::LogicalAnd || op == IntOp::LogicalOr || op == IntOp::LogicalXor;
}

// result[i] = x[i] op operand[i * step] for i below n: step 0 applies one operand
// element to every element, step 1 pairs the elements. The result holds std::int32_t
// elements for the logical operations and T elements for the others.
template <class T>
void intCombine(IntOp op, const T* x, const T* operand, int step, void* result, std::int32_t n,
                const Object* source);

extern template void intCombine<std::int16_t>(IntOp, const std::int16_t*, const std::int16_t*, int, void*,
                                              std::int32_t, const Object*);
extern template void intCombine<std::int32_t>(IntOp, const std::int32_t*, const std::int32_t*, int, void*,
                                              std::int32_t, const Object*);

}  // namespace qel
