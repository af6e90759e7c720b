/*
 * Gives polar complex values their arithmetic by passing each operation to the shared cpx
 * functions together with a flag that says how a pair is to be read. The operator methods leave
 * their answer in the result container and return the receiver, while executeWithResult, sum,
 * product and ifft return what the shared function answers. Equality first has the other operand
 * prepared by cpxRelationOperand and then uses the superclass's test. Built-in functions are tried
 * here first and go to the superclass when the shared code does not take them.
 */
#include "values/pcxmath.h"

#include <cstring>

#include "runtime/classrecord.h"
#include "values/cpxapply.h"
#include "values/cpxops.h"
#include "values/valueconcat.h"

namespace qel {

// An operator needs an entry here, besides its C++ method, to be reachable through this table by a
// message send.
QEL_DEFINE_CLASS(PcxMath, nullptr, QEL_METHOD("isNonZero", &PcxMath::isNonZero),
                 QEL_METHOD("apply:args:count:", &PcxMath::applyArgsCount),
                 QEL_METHOD("initWith:", &PcxMath::initWith),
                 QEL_METHOD("initWithScalarValue:", &PcxMath::initWithScalarValue),
                 QEL_METHOD("sum", &PcxMath::sum), QEL_METHOD("product", &PcxMath::product),
                 QEL_METHOD("execute:with:result:", &PcxMath::executeWithResult),
                 QEL_METHOD("add:result:", &PcxMath::addResult),
                 QEL_METHOD("subtract:result:", &PcxMath::subtractResult),
                 QEL_METHOD("multiplyBy:result:", &PcxMath::multiplyByResult),
                 QEL_METHOD("divideBy:result:", &PcxMath::divideByResult),
                 QEL_METHOD("expon:result:", &PcxMath::exponResult),
                 QEL_METHOD("logicalAnd:result:", &PcxMath::logicalAndResult),
                 QEL_METHOD("logicalOr:result:", &PcxMath::logicalOrResult),
                 QEL_METHOD("logicalXor:result:", &PcxMath::logicalXorResult),
                 QEL_METHOD("logicalNotInto:", &PcxMath::logicalNotInto),
                 QEL_METHOD("concat:result:", &PcxMath::concatResult));

namespace {

// With false the shared functions would read the same two doubles as real and imaginary parts, so
// each call that takes the flag must pass this constant.
constexpr bool pcxMathIsPolar = true;

}  // namespace

// The field count is ignored: a pair is compared as one number and not field by field.
int PcxMath::compareNumExplicitFields(const void* a, const void* b, std::int16_t) const {
    return cpxCompare(pcxMathIsPolar, a, b);
}

bool PcxMath::almostEqualNumExplicitFields(const void* a, const void* b, std::int16_t) const {
    return cpxAlmostEqual(pcxMathIsPolar, a, b);
}

// The operand is prepared for the polar form before the superclass compares; passing other on
// directly would skip that step.
bool PcxMath::isEqualTo(Container* other) { return super::isEqualTo(cpxRelationOperand(this, pcxMathIsPolar, other)); }

bool PcxMath::almostEqualTo(Container* other) {
    return super::almostEqualTo(cpxRelationOperand(this, pcxMathIsPolar, other));
}

// The four ordering relations have no return statement because errorNumberWithStr does not come
// back; it raises with the type's name.
bool PcxMath::isLessThan(Container*) { errorNumberWithStr(440, typeStr()); }
bool PcxMath::isGreaterThan(Container*) { errorNumberWithStr(440, typeStr()); }
bool PcxMath::isLessThanOrEqual(Container*) { errorNumberWithStr(440, typeStr()); }
bool PcxMath::isGreaterThanOrEqual(Container*) { errorNumberWithStr(440, typeStr()); }

bool PcxMath::isZero() { return cpxIsZero(this, pcxMathIsPolar); }
// This has its own shared test and is not the negation of isZero, so a change to one does not
// carry over to the other.
bool PcxMath::isNonZero() { return cpxIsNonZero(this, pcxMathIsPolar); }

Container* PcxMath::initWith(Container* source) {
    cpxInitWith(this, pcxMathIsPolar, source);
    return this;
}

PcxMath* PcxMath::initWithScalarValue(const void* value) {
    // The pair is copied out before the fill starts, so value may point at one of this container's
    // own elements without being overwritten halfway.
    double pair[2];
    std::memcpy(pair, value, sizeof pair);
    cpxFill(this, pair);
    return this;
}

Container* PcxMath::sum() { return cpxSum(this, pcxMathIsPolar); }
Container* PcxMath::product() { return cpxProduct(this, pcxMathIsPolar); }

// Joining needs no polar flag, as the elements are moved and not calculated with.
ContMath* PcxMath::concatResult(Container* operand, Container* result) {
    conConcatValues(this, operand, result);
    return this;
}

Container* PcxMath::ifft() { return cpxIfft(this, pcxMathIsPolar); }
Container* PcxMath::ifft(Container* target) { return cpxIfftInto(this, pcxMathIsPolar, target); }

// The general entry, with the operator given as a code. Unlike the named operators below, it
// returns the shared function's answer, which callers must use instead of assuming they get the
// receiver.
Container* PcxMath::executeWithResult(ExprOp op, Container* operand, Container* result) {
    return cpxExecute(this, pcxMathIsPolar, op, operand, result);
}

// This and the seven methods after it differ only in their operator tag. The receiver is the left
// operand, which matters for subtraction, division and powers. Adding (1, 0) and (1, pi/2) goes
// through 1 + 0i and 0 + 1i and gives magnitude about 1.414 with phase pi/4.
PcxMath* PcxMath::addResult(Container* operand, Container* result) {
    cpxGeneralForm(this, pcxMathIsPolar, CpxOp::Add, operand, result);
    return this;
}

PcxMath* PcxMath::subtractResult(Container* operand, Container* result) {
    cpxGeneralForm(this, pcxMathIsPolar, CpxOp::Subtract, operand, result);
    return this;
}

// Magnitudes multiply and phases add, then the phase is folded: (2, 2) times (3, 2) has phase 4,
// which becomes 4 - 2 pi, about -2.283, with magnitude 6.
PcxMath* PcxMath::multiplyByResult(Container* operand, Container* result) {
    cpxGeneralForm(this, pcxMathIsPolar, CpxOp::Multiply, operand, result);
    return this;
}

PcxMath* PcxMath::divideByResult(Container* operand, Container* result) {
    cpxGeneralForm(this, pcxMathIsPolar, CpxOp::Divide, operand, result);
    return this;
}

PcxMath* PcxMath::exponResult(Container* operand, Container* result) {
    cpxGeneralForm(this, pcxMathIsPolar, CpxOp::Power, operand, result);
    return this;
}

PcxMath* PcxMath::logicalAndResult(Container* operand, Container* result) {
    cpxGeneralForm(this, pcxMathIsPolar, CpxOp::LogicalAnd, operand, result);
    return this;
}

PcxMath* PcxMath::logicalOrResult(Container* operand, Container* result) {
    cpxGeneralForm(this, pcxMathIsPolar, CpxOp::LogicalOr, operand, result);
    return this;
}

PcxMath* PcxMath::logicalXorResult(Container* operand, Container* result) {
    cpxGeneralForm(this, pcxMathIsPolar, CpxOp::LogicalXor, operand, result);
    return this;
}

// The one logical operator without a second operand, so it has a shared function of its own.
PcxMath* PcxMath::logicalNotInto(Container* result) {
    cpxLogicalNot(this, pcxMathIsPolar, result);
    return this;
}

Container* PcxMath::applyArgsCount(FuncCode code, Container** args, int count) {
    Container* answer = nullptr;
    // The returned bool, not the answer, says whether the function was handled: a handled call may
    // leave the answer null, and that null is returned without trying the superclass.
    if (cpxApplyFunction(this, pcxMathIsPolar, code, args, count, &answer)) return answer;
    return super::applyArgsCount(code, args, count);
}

}  // namespace qel
