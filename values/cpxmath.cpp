/*
 * Binds the shared complex routines to the rectangular form by passing the receiver and a fixed
 * form flag to them. Operators, fills, reductions and transforms hold no arithmetic of their own
 * here. Equality first passes the other operand through cpxRelationOperand and then runs the
 * inherited comparison, and built-in functions try the complex switch before falling back to the
 * superclass. The class adds no fields, so what it works on is the container's own data.
 */
#include "values/cpxmath.h"

#include <cstring>

#include "runtime/classrecord.h"
#include "values/cpxapply.h"
#include "values/cpxops.h"
#include "values/valueconcat.h"

namespace qel {

// Ties selector strings to member functions. A string must keep its colons in step with the
// arguments, as in "add:result:" for two, and a renamed member has to be changed here as well.
QEL_DEFINE_CLASS(CpxMath, nullptr, QEL_METHOD("isNonZero", &CpxMath::isNonZero),
                 QEL_METHOD("apply:args:count:", &CpxMath::applyArgsCount),
                 QEL_METHOD("initWith:", &CpxMath::initWith),
                 QEL_METHOD("initWithScalarValue:", &CpxMath::initWithScalarValue),
                 QEL_METHOD("sum", &CpxMath::sum), QEL_METHOD("product", &CpxMath::product),
                 QEL_METHOD("execute:with:result:", &CpxMath::executeWithResult),
                 QEL_METHOD("add:result:", &CpxMath::addResult),
                 QEL_METHOD("subtract:result:", &CpxMath::subtractResult),
                 QEL_METHOD("multiplyBy:result:", &CpxMath::multiplyByResult),
                 QEL_METHOD("divideBy:result:", &CpxMath::divideByResult),
                 QEL_METHOD("expon:result:", &CpxMath::exponResult),
                 QEL_METHOD("logicalAnd:result:", &CpxMath::logicalAndResult),
                 QEL_METHOD("logicalOr:result:", &CpxMath::logicalOrResult),
                 QEL_METHOD("logicalXor:result:", &CpxMath::logicalXorResult),
                 QEL_METHOD("logicalNotInto:", &CpxMath::logicalNotInto),
                 QEL_METHOD("concat:result:", &CpxMath::concatResult));

namespace {

// The one place that fixes the form; each shared routine that takes a polar flag gets this
// constant, so a literal elsewhere could make two methods read the same pairs differently.
constexpr bool cpxMathIsPolar = false;

}  // namespace

// The field count is left unnamed because an element is compared as a whole pair.
int CpxMath::compareNumExplicitFields(const void* a, const void* b, std::int16_t) const {
    return cpxCompare(cpxMathIsPolar, a, b);
}

bool CpxMath::almostEqualNumExplicitFields(const void* a, const void* b, std::int16_t) const {
    return cpxAlmostEqual(cpxMathIsPolar, a, b);
}

// The operand must be converted before the inherited comparison, not after it; almostEqualTo
// follows the same order.
bool CpxMath::isEqualTo(Container* other) { return super::isEqualTo(cpxRelationOperand(this, cpxMathIsPolar, other)); }

bool CpxMath::almostEqualTo(Container* other) {
    return super::almostEqualTo(cpxRelationOperand(this, cpxMathIsPolar, other));
}

// The four ordering relations have no return statement because the error call does not come back;
// it carries the receiver's type string.
bool CpxMath::isLessThan(Container*) { errorNumberWithStr(440, typeStr()); }
bool CpxMath::isGreaterThan(Container*) { errorNumberWithStr(440, typeStr()); }
bool CpxMath::isLessThanOrEqual(Container*) { errorNumberWithStr(440, typeStr()); }
bool CpxMath::isGreaterThanOrEqual(Container*) { errorNumberWithStr(440, typeStr()); }

bool CpxMath::isZero() { return cpxIsZero(this, cpxMathIsPolar); }
bool CpxMath::isNonZero() { return cpxIsNonZero(this, cpxMathIsPolar); }

Container* CpxMath::initWith(Container* source) {
    cpxInitWith(this, cpxMathIsPolar, source);
    return this;
}

// The value must point to two consecutive doubles, real part first. Copying the bytes avoids any
// demand on the pointer's alignment, and cpxFill then works from the local pair.
CpxMath* CpxMath::initWithScalarValue(const void* value) {
    double pair[2];
    std::memcpy(pair, value, sizeof pair);
    cpxFill(this, pair);
    return this;
}

Container* CpxMath::sum() { return cpxSum(this, cpxMathIsPolar); }
Container* CpxMath::product() { return cpxProduct(this, cpxMathIsPolar); }

// Answers the receiver; the joined values go to the result argument.
ContMath* CpxMath::concatResult(Container* operand, Container* result) {
    conConcatValues(this, operand, result);
    return this;
}

Container* CpxMath::ifft() { return cpxIfft(this, cpxMathIsPolar); }
Container* CpxMath::ifft(Container* target) { return cpxIfftInto(this, cpxMathIsPolar, target); }

// Unlike the named operators below, this answers whatever cpxExecute returns, not the receiver.
Container* CpxMath::executeWithResult(ExprOp op, Container* operand, Container* result) {
    return cpxExecute(this, cpxMathIsPolar, op, operand, result);
}

// The operator methods from here to logicalXorResult differ only in the CpxOp they pass. Each
// answers the receiver so that calls can be chained, and the computed value is to be read from
// result.
CpxMath* CpxMath::addResult(Container* operand, Container* result) {
    cpxGeneralForm(this, cpxMathIsPolar, CpxOp::Add, operand, result);
    return this;
}

CpxMath* CpxMath::subtractResult(Container* operand, Container* result) {
    cpxGeneralForm(this, cpxMathIsPolar, CpxOp::Subtract, operand, result);
    return this;
}

CpxMath* CpxMath::multiplyByResult(Container* operand, Container* result) {
    cpxGeneralForm(this, cpxMathIsPolar, CpxOp::Multiply, operand, result);
    return this;
}

CpxMath* CpxMath::divideByResult(Container* operand, Container* result) {
    cpxGeneralForm(this, cpxMathIsPolar, CpxOp::Divide, operand, result);
    return this;
}

CpxMath* CpxMath::exponResult(Container* operand, Container* result) {
    cpxGeneralForm(this, cpxMathIsPolar, CpxOp::Power, operand, result);
    return this;
}

CpxMath* CpxMath::logicalAndResult(Container* operand, Container* result) {
    cpxGeneralForm(this, cpxMathIsPolar, CpxOp::LogicalAnd, operand, result);
    return this;
}

CpxMath* CpxMath::logicalOrResult(Container* operand, Container* result) {
    cpxGeneralForm(this, cpxMathIsPolar, CpxOp::LogicalOr, operand, result);
    return this;
}

CpxMath* CpxMath::logicalXorResult(Container* operand, Container* result) {
    cpxGeneralForm(this, cpxMathIsPolar, CpxOp::LogicalXor, operand, result);
    return this;
}

CpxMath* CpxMath::logicalNotInto(Container* result) {
    cpxLogicalNot(this, cpxMathIsPolar, result);
    return this;
}

Container* CpxMath::applyArgsCount(FuncCode code, Container** args, int count) {
    Container* answer = nullptr;
    // The boolean decides, not the answer: a handled function may leave nil, which is returned as
    // it is. Testing the pointer instead would send such a call on to the superclass.
    if (cpxApplyFunction(this, cpxMathIsPolar, code, args, count, &answer)) return answer;
    return super::applyArgsCount(code, args, count);
}

}  // namespace qel
