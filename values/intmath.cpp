/*
 * Gives Int16 containers their arithmetic, bit and built-in functions by passing the work to an
 * IntLayer. The named operators go through general for container operands and through scalar for
 * plain values; both write into the result argument and return the receiver. executeWithResult
 * prepares the result and then picks one of the named operators, while applyArgsCount asks the
 * layer first and the superclass second. Concatenation bypasses the layer.
 */
#include "values/intmath.h"

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "values/exprop.h"
#include "values/valueconcat.h"

namespace qel {

// Ties method names to members. The operators taking a container are listed; the forms taking an
// std::int16_t by value are not.
QEL_DEFINE_CLASS(IntMath, nullptr, QEL_METHOD("isNonZero", &IntMath::isNonZero),
                 QEL_METHOD("initWith:", &IntMath::initWith),
                 QEL_METHOD("initWithScalarValue:", &IntMath::initWithScalarValue), QEL_METHOD("sum", &IntMath::sum),
                 QEL_METHOD("product", &IntMath::product),
                 QEL_METHOD("execute:with:result:", &IntMath::executeWithResult),
                 QEL_METHOD("add:result:", &IntMath::addResult), QEL_METHOD("subtract:result:", &IntMath::subtractResult),
                 QEL_METHOD("multiplyBy:result:", &IntMath::multiplyByResult),
                 QEL_METHOD("divideBy:result:", &IntMath::divideByResult),
                 QEL_METHOD("modulo:result:", &IntMath::moduloResult), QEL_METHOD("expon:result:", &IntMath::exponResult),
                 QEL_METHOD("bitAnd:result:", &IntMath::bitAndResult),
                 QEL_METHOD("bitInOr:result:", &IntMath::bitInOrResult),
                 QEL_METHOD("bitExOr:result:", &IntMath::bitExOrResult),
                 QEL_METHOD("leftShift:result:", &IntMath::leftShiftResult),
                 QEL_METHOD("rightShift:result:", &IntMath::rightShiftResult),
                 QEL_METHOD("concat:result:", &IntMath::concatResult));

// The pointers address single Int16 elements and either may be null. The third argument plays no
// part in the order.
int IntMath::compareNumExplicitFields(const void* a, const void* b, std::int16_t) const {
    return IntLayer<std::int16_t>::compare(a, b);
}

bool IntMath::isNonZero() { return layer().isNonZero(); }

Container* IntMath::initWith(Container* source) {
    layer().initWith(source);
    return this;
}

// The pointer must address an Int16, of which two bytes are copied into each element; the shape
// stays as it is.
IntMath* IntMath::initWithScalarValue(const void* value) {
    layer().fillWith(value);
    return this;
}

// The total is checked when it is complete, so passing outside the Int16 range on the way is
// allowed.
Container* IntMath::sum() { return layer().sum(); }
Container* IntMath::product() { return layer().product(); }

Container* IntMath::applyArgsCount(FuncCode code, Container** args, int count) {
    // Null means the layer has no answer, as for the decibel codes; the superclass then gets the
    // same code and arguments.
    if (Container* answer = layer().apply(code, args, count)) return answer;
    return super::applyArgsCount(code, args, count);
}

Container* IntMath::executeWithResult(ExprOp op, Container* operand, Container* result) {
    // Raises 400 for an empty receiver ahead of the dispatch. This matters for array operands,
    // since general does not make that test for them.
    layer().prepare(result);
    switch (op) {
    case ExprOp::ADD: return addResult(operand, result);
    case ExprOp::SUBTRACT: return subtractResult(operand, result);
    case ExprOp::MULTIPLY: return multiplyByResult(operand, result);
    case ExprOp::DIVIDE:
    // Both codes divide with truncation: 7 by 2 gives 3 and -7 by 2 gives -3.
    case ExprOp::DIV: return divideByResult(operand, result);
    case ExprOp::EXPON: return exponResult(operand, result);
    case ExprOp::MODULO: return moduloResult(operand, result);
    // The bit operations and shifts have no case here and end in this error too. The result has
    // already taken the receiver's shape by then.
    default: raiseNamed(this, NamedError::unsupportedFunction, static_cast<long>(op));
    }
}

// A scalar container ends up in the layer's scalar form, so both routes share the shortcuts for 0
// and 1. The return value is the receiver, not the result.
IntMath* IntMath::general(IntOp op, Container* operand, Container* result) {
    layer().generalForm(op, operand, result);
    return this;
}

// v already has the element type, so no operand conversion can fail here.
IntMath* IntMath::scalar(IntOp op, std::int16_t v, Container* result) {
    layer().scalarForm(op, v, result);
    return this;
}

// A sum outside the range raises instead of wrapping: 32767 plus 1 is error 514.
IntMath* IntMath::addResult(Container* operand, Container* result) { return general(IntOp::Add, operand, result); }

IntMath* IntMath::subtractResult(Container* operand, Container* result) {
    return general(IntOp::Subtract, operand, result);
}

IntMath* IntMath::multiplyByResult(Container* operand, Container* result) {
    return general(IntOp::Multiply, operand, result);
}

// An absent operand raises 511, just as a zero divisor does.
IntMath* IntMath::divideByResult(Container* operand, Container* result) {
    return general(IntOp::Divide, operand, result);
}

// The remainder takes the dividend's sign: -7 modulo 3 is -1.
IntMath* IntMath::moduloResult(Container* operand, Container* result) {
    return general(IntOp::Modulo, operand, result);
}

// 2 to the power 14 gives 16384, but to the power 15 it leaves the Int16 range and raises 514.
IntMath* IntMath::exponResult(Container* operand, Container* result) { return general(IntOp::Power, operand, result); }

// Unlike the arithmetic operators, this and the other bit operators accept an array whose mappings
// differ, provided its sizes agree.
IntMath* IntMath::bitAndResult(Container* operand, Container* result) {
    return general(IntOp::BitAnd, operand, result);
}

IntMath* IntMath::bitInOrResult(Container* operand, Container* result) {
    return general(IntOp::BitInOr, operand, result);
}

IntMath* IntMath::bitExOrResult(Container* operand, Container* result) {
    return general(IntOp::BitExOr, operand, result);
}

// A negative count raises 404 here, whereas the bitShift function takes it as a shift to the
// right.
IntMath* IntMath::leftShiftResult(Container* operand, Container* result) {
    return general(IntOp::LeftShift, operand, result);
}

IntMath* IntMath::rightShiftResult(Container* operand, Container* result) {
    return general(IntOp::RightShift, operand, result);
}

ContMath* IntMath::concatResult(Container* operand, Container* result) {
    // The layer's family check and shaping are not applied on this path; conConcatValues receives
    // the result as given.
    conConcatValues(this, operand, result);
    return this;
}

// Adding 0 copies the receiver without entering the element loop, after the same checks as for
// other values.
IntMath* IntMath::addInt16Result(std::int16_t v, Container* result) { return scalar(IntOp::Add, v, result); }
IntMath* IntMath::subtractInt16Result(std::int16_t v, Container* result) { return scalar(IntOp::Subtract, v, result); }

IntMath* IntMath::multiplyByInt16Result(std::int16_t v, Container* result) {
    return scalar(IntOp::Multiply, v, result);
}

// Zero raises 511 before the result is touched, and 1 copies.
IntMath* IntMath::divideByInt16Result(std::int16_t v, Container* result) { return scalar(IntOp::Divide, v, result); }
IntMath* IntMath::moduloByInt16Result(std::int16_t v, Container* result) { return scalar(IntOp::Modulo, v, result); }
// An exponent of 0 fills the result with 1, for zero elements as well.
IntMath* IntMath::exponByInt16Result(std::int16_t v, Container* result) { return scalar(IntOp::Power, v, result); }
// The bit forms have no shortcuts, so a mask of 0 still runs through the loop.
IntMath* IntMath::bitAndValueResult(std::int16_t v, Container* result) { return scalar(IntOp::BitAnd, v, result); }
IntMath* IntMath::bitInOrValueResult(std::int16_t v, Container* result) { return scalar(IntOp::BitInOr, v, result); }
IntMath* IntMath::bitExOrValueResult(std::int16_t v, Container* result) { return scalar(IntOp::BitExOr, v, result); }

IntMath* IntMath::leftShiftValueResult(std::int16_t v, Container* result) {
    return scalar(IntOp::LeftShift, v, result);
}

// Sign bits enter from the left, so -8 shifted by 1 gives -4.
IntMath* IntMath::rightShiftValueResult(std::int16_t v, Container* result) {
    return scalar(IntOp::RightShift, v, result);
}

}  // namespace qel
