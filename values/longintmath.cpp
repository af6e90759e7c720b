/*
 * Routes the Int32 operators, relations and built-in functions to the shared IntLayer template. An
 * operator given a value as operand passes through general, one given a plain integer through
 * scalar, and an IntOp tells the layer which operation to run. Expression evaluation enters at
 * executeWithResult, which prepares the result and then calls the same named methods that can be
 * called directly. Relations first convert the other side and leave the comparison to the
 * superclass. Concatenation bypasses the layer, since it joins elements instead of pairing them.
 */
#include "values/longintmath.h"

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "values/exprop.h"
#include "values/longint.h"
#include "values/valueconcat.h"

namespace qel {

// The general operators have selectors here, but their Int32 scalar forms do not. A new operator
// needs an IntOp, a method, a selector and a case in executeWithResult.
QEL_DEFINE_CLASS(LongIntMath, nullptr, QEL_METHOD("isNonZero", &LongIntMath::isNonZero),
                 QEL_METHOD("initWith:", &LongIntMath::initWith),
                 QEL_METHOD("initWithScalarValue:", &LongIntMath::initWithScalarValue),
                 QEL_METHOD("sum", &LongIntMath::sum), QEL_METHOD("product", &LongIntMath::product),
                 QEL_METHOD("execute:with:result:", &LongIntMath::executeWithResult),
                 QEL_METHOD("add:result:", &LongIntMath::addResult),
                 QEL_METHOD("subtract:result:", &LongIntMath::subtractResult),
                 QEL_METHOD("multiplyBy:result:", &LongIntMath::multiplyByResult),
                 QEL_METHOD("divideBy:result:", &LongIntMath::divideByResult),
                 QEL_METHOD("modulo:result:", &LongIntMath::moduloResult),
                 QEL_METHOD("expon:result:", &LongIntMath::exponResult),
                 QEL_METHOD("logicalAnd:result:", &LongIntMath::logicalAndResult),
                 QEL_METHOD("logicalOr:result:", &LongIntMath::logicalOrResult),
                 QEL_METHOD("logicalXor:result:", &LongIntMath::logicalXorResult),
                 QEL_METHOD("logicalNotInto:", &LongIntMath::logicalNotInto),
                 QEL_METHOD("concat:result:", &LongIntMath::concatResult));

int LongIntMath::compareNumExplicitFields(const void* a, const void* b, std::int16_t) const {
    // An element is a single integer, so the field count plays no part in the order.
    return IntLayer<std::int32_t>::compare(a, b);
}

// A missing other value stays missing, for the common relation to refuse.
Container* LongIntMath::relationOperand(Container* other) {
    if (!other) return nullptr;
    // A LongInt answers itself here, so the usual Int32 with Int32 comparison makes no converted
    // copy.
    Container* converted = other->as(LongInt::classRecord());
    if (!converted) errorNumberWithStrWithStr(464, other->typeStr(), typeStr());
    return converted;
}

// This and the four relations below compare after the conversion, so both sides are Int32 by the
// time the superclass sees them.
bool LongIntMath::isEqualTo(Container* other) { return super::isEqualTo(relationOperand(other)); }
bool LongIntMath::isLessThan(Container* other) { return super::isLessThan(relationOperand(other)); }
bool LongIntMath::isGreaterThan(Container* other) { return super::isGreaterThan(relationOperand(other)); }
bool LongIntMath::isLessThanOrEqual(Container* other) { return super::isLessThanOrEqual(relationOperand(other)); }

bool LongIntMath::isGreaterThanOrEqual(Container* other) {
    return super::isGreaterThanOrEqual(relationOperand(other));
}

bool LongIntMath::isNonZero() { return layer().isNonZero(); }

Container* LongIntMath::initWith(Container* source) {
    layer().initWith(source);
    return this;
}

LongIntMath* LongIntMath::initWithScalarValue(const void* value) {
    // The pointer must lead to an Int32, since the layer is instantiated for that type.
    layer().fillWith(value);
    return this;
}

Container* LongIntMath::sum() { return layer().sum(); }
Container* LongIntMath::product() { return layer().product(); }

Container* LongIntMath::applyArgsCount(FuncCode code, Container** args, int count) {
    // A null from the layer means that the code is not one of its own, so the superclass gets its
    // turn. A function that fails must therefore raise, because a null answer would send the call
    // on. LongIntStats and LIntVMath have already taken their own codes before a call arrives
    // here.
    if (Container* answer = layer().apply(code, args, count)) return answer;
    return super::applyArgsCount(code, args, count);
}

Container* LongIntMath::executeWithResult(ExprOp op, Container* operand, Container* result) {
    // Runs ahead of the switch for each operator, so the result has been prepared even when the
    // operator turns out to be unsupported.
    layer().prepare(result);
    switch (op) {
    // Negation has a single input; the operand is ignored and may be missing.
    case ExprOp::LNOT: return logicalNotInto(result);
    case ExprOp::OR: return logicalOrResult(operand, result);
    case ExprOp::XOR: return logicalXorResult(operand, result);
    case ExprOp::AND: return logicalAndResult(operand, result);
    case ExprOp::ADD: return addResult(operand, result);
    case ExprOp::SUBTRACT: return subtractResult(operand, result);
    case ExprOp::MULTIPLY: return multiplyByResult(operand, result);
    // Both division operators lead to the same method, because the result must be an Int32 value
    // either way.
    case ExprOp::DIVIDE:
    case ExprOp::DIV: return divideByResult(operand, result);
    case ExprOp::EXPON: return exponResult(operand, result);
    case ExprOp::MODULO: return moduloResult(operand, result);
    // raiseNamed must not return: there is no value to answer after the switch.
    default: raiseNamed(this, NamedError::unsupportedFunction, static_cast<long>(op));
    }
}

LongIntMath* LongIntMath::general(IntOp op, Container* operand, Container* result) {
    // The layer decides between a scalar, an array and a missing operand, so the named methods
    // below hold no checks of their own.
    layer().generalForm(op, operand, result);
    return this;
}

LongIntMath* LongIntMath::scalar(IntOp op, std::int32_t v, Container* result) {
    layer().scalarForm(op, v, result);
    return this;
}

LongIntMath* LongIntMath::addResult(Container* operand, Container* result) {
    // With a receiver of 1 2 3, the scalar operand 2 stores 3 4 5 in the result, and the array 10
    // 20 30 stores 11 22 33.
    return general(IntOp::Add, operand, result);
}

LongIntMath* LongIntMath::subtractResult(Container* operand, Container* result) {
    // The receiver is the left side: 5 with operand 3 stores 2.
    return general(IntOp::Subtract, operand, result);
}

LongIntMath* LongIntMath::multiplyByResult(Container* operand, Container* result) {
    return general(IntOp::Multiply, operand, result);
}

LongIntMath* LongIntMath::divideByResult(Container* operand, Container* result) {
    return general(IntOp::Divide, operand, result);
}

LongIntMath* LongIntMath::moduloResult(Container* operand, Container* result) {
    return general(IntOp::Modulo, operand, result);
}

LongIntMath* LongIntMath::exponResult(Container* operand, Container* result) {
    return general(IntOp::Power, operand, result);
}

LongIntMath* LongIntMath::logicalAndResult(Container* operand, Container* result) {
    // Logical, not bitwise: 6 and 3 are both nonzero and give 1, where a bitwise and would give 2.
    return general(IntOp::LogicalAnd, operand, result);
}

LongIntMath* LongIntMath::logicalOrResult(Container* operand, Container* result) {
    return general(IntOp::LogicalOr, operand, result);
}

LongIntMath* LongIntMath::logicalXorResult(Container* operand, Container* result) {
    return general(IntOp::LogicalXor, operand, result);
}

LongIntMath* LongIntMath::logicalNotInto(Container* result) {
    layer().logicalNotInto(result);
    return this;
}

ContMath* LongIntMath::concatResult(Container* operand, Container* result) {
    // The operand need not match the receiver's shape: 1 2 with 3 becomes 1 2 3.
    conConcatValues(this, operand, result);
    return this;
}

// The scalar forms take a ready Int32, so no operand has to be converted or tested for its shape.
LongIntMath* LongIntMath::addInt32Result(std::int32_t v, Container* result) { return scalar(IntOp::Add, v, result); }

LongIntMath* LongIntMath::subtractInt32Result(std::int32_t v, Container* result) {
    // The integer is the right side: 10 20 with v = 3 stores 7 17.
    return scalar(IntOp::Subtract, v, result);
}

LongIntMath* LongIntMath::multiplyByInt32Result(std::int32_t v, Container* result) {
    return scalar(IntOp::Multiply, v, result);
}

LongIntMath* LongIntMath::divideByInt32Result(std::int32_t v, Container* result) {
    return scalar(IntOp::Divide, v, result);
}

LongIntMath* LongIntMath::moduloByInt32Result(std::int32_t v, Container* result) {
    return scalar(IntOp::Modulo, v, result);
}

LongIntMath* LongIntMath::exponByInt32Result(std::int32_t v, Container* result) {
    return scalar(IntOp::Power, v, result);
}

LongIntMath* LongIntMath::logicalAndInt32Result(std::int32_t v, Container* result) {
    return scalar(IntOp::LogicalAnd, v, result);
}

LongIntMath* LongIntMath::logicalOrInt32Result(std::int32_t v, Container* result) {
    return scalar(IntOp::LogicalOr, v, result);
}

LongIntMath* LongIntMath::logicalXorInt32Result(std::int32_t v, Container* result) {
    return scalar(IntOp::LogicalXor, v, result);
}

}  // namespace qel
