/*
 * Gives Real values their comparisons, fills, totals and operators on a block of doubles. An
 * arithmetic or logical operator, called directly or by its code, takes one of three routes: a
 * single number for all elements, an operand paired element by element, or no operand at all. The
 * first two end in realCombine unless a neutral number makes the loop needless. Each route checks
 * the result's class and gives it the receiver's shape before writing, and answers the receiver,
 * not the result. Function codes are tried here first, then in realApplyFunction, and last in the
 * superclass.
 */
#include "values/realmath.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "values/containerdoubles.h"
#include "values/equaltolerance.h"
#include "values/exprop.h"
#include "values/functable.h"
#include "values/real.h"
#include "values/realfuncs.h"
#include "values/valueconcat.h"

namespace qel {

QEL_DEFINE_CLASS(RealMath, nullptr, QEL_METHOD("isNonZero", &RealMath::isNonZero),
                 QEL_METHOD("apply:args:count:", &RealMath::applyArgsCount),
                 QEL_METHOD("poly:", &RealMath::poly),
                 QEL_METHOD("initWith:", &RealMath::initWith),
                 QEL_METHOD("initWithScalarValue:", &RealMath::initWithScalarValue),
                 QEL_METHOD("sum", &RealMath::sum), QEL_METHOD("product", &RealMath::product),
                 QEL_METHOD("execute:with:result:", &RealMath::executeWithResult),
                 QEL_METHOD("add:result:", &RealMath::addResult),
                 QEL_METHOD("subtract:result:", &RealMath::subtractResult),
                 QEL_METHOD("multiplyBy:result:", &RealMath::multiplyByResult),
                 QEL_METHOD("divideBy:result:", &RealMath::divideByResult),
                 QEL_METHOD("modulo:result:", &RealMath::moduloResult), QEL_METHOD("div:result:", &RealMath::divResult),
                 QEL_METHOD("expon:result:", &RealMath::exponResult),
                 QEL_METHOD("logicalAnd:result:", &RealMath::logicalAndResult),
                 QEL_METHOD("logicalOr:result:", &RealMath::logicalOrResult),
                 QEL_METHOD("logicalXor:result:", &RealMath::logicalXorResult),
                 QEL_METHOD("logicalNotInto:", &RealMath::logicalNotInto),
                 QEL_METHOD("concat:result:", &RealMath::concatResult));

namespace {

// Raises 999 unless the result is of the operation's family: Real for arithmetic,
// Int32 for the logical operations.
void requireRealTarget(const RealMath* self, bool logical, const Container* result) {
    // A null result is refused like one of the wrong class, so callers may use the pointer freely
    // after this check.
    if (logical) {
        if (!result || !result->isLongInt()) raiseNamed(self, NamedError::targetNotInteger);
    } else if (!result || !result->isReal()) {
        raiseNamed(self, NamedError::targetNotReal);
    }
}

// The cast tests nothing, so the value must already have passed requireRealTarget as a logical
// target.
std::int32_t* writableLongs(Container* value) { return static_cast<std::int32_t*>(value->writableBits()); }

}  // namespace

// Comparisons

int RealMath::compareNumExplicitFields(const void* a, const void* b, std::int16_t) const {
    // A null field sorts before any value and equals another null. The field count is ignored, as
    // one double is compared. If either value is a NaN, neither test below holds and the answer is
    // 0.
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    const double x = *static_cast<const double*>(a);
    const double y = *static_cast<const double*>(b);
    if (x > y) return 1;
    if (x < y) return -1;
    return 0;
}

// Two nulls are almost equal, a null and a value are not. The loop stops at the first pair outside
// the tolerance, and a count of 0 answers true.
bool RealMath::fieldsAlmostEqual(const void* a, const void* b, std::int16_t numFields) {
    if (!a) return !b;
    if (!b) return false;
    const auto* x = static_cast<const double*>(a);
    const auto* y = static_cast<const double*>(b);
    for (std::int16_t i = 0; i < numFields; ++i)
        if (!numAlmostEqual(x[i], y[i], equalTolerance)) return false;
    return true;
}

bool RealMath::almostEqualNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const {
    return fieldsAlmostEqual(a, b, numFields);
}

// name goes into the text of error 464, so that the message tells which operand was unsuitable.
// The answer is never null.
Container* RealMath::asReal(Container* other, const char* name) {
    Container* converted = other->as(Real::classRecord());
    if (!converted) errorNumberWithStrWithStr(464, name, typeStr());
    return converted;
}

namespace {

// The other value of a relation as a Real; a missing one stays missing for the common
// relation to refuse.
Container* relationOperand(Container* self, Container* other) {
    if (!other) return nullptr;
    Container* converted = other->as(Real::classRecord());
    if (!converted) self->errorNumberWithStrWithStr(464, other->typeStr(), self->typeStr());
    return converted;
}

}  // namespace

// The six relations differ only in the superclass method that receives the converted operand;
// converting first means that method sees a Real or null.
bool RealMath::isEqualTo(Container* other) { return super::isEqualTo(relationOperand(this, other)); }
bool RealMath::almostEqualTo(Container* other) { return super::almostEqualTo(relationOperand(this, other)); }
bool RealMath::isLessThan(Container* other) { return super::isLessThan(relationOperand(this, other)); }
bool RealMath::isGreaterThan(Container* other) { return super::isGreaterThan(relationOperand(this, other)); }

bool RealMath::isLessThanOrEqual(Container* other) {
    return super::isLessThanOrEqual(relationOperand(this, other));
}

bool RealMath::isGreaterThanOrEqual(Container* other) {
    return super::isGreaterThanOrEqual(relationOperand(this, other));
}

bool RealMath::isZero() {
    const double* x = elements();
    return std::all_of(x, x + curNumElements(), [](double v) { return v == 0; });
}

// Not the opposite of isZero: the elements 0 and 5 make both false, and an empty value makes both
// true. A NaN counts as not zero, a negative zero as zero.
bool RealMath::isNonZero() {
    const double* x = elements();
    return std::none_of(x, x + curNumElements(), [](double v) { return v == 0; });
}

// Copies and fills

Container* RealMath::initWith(Container* source) {
    Container* converted = source ? source->as(Real::classRecord()) : nullptr;
    if (!converted) errorNumberWithStrWithStr(402, "Init", typeStr());
    // A scalar source fills every element and leaves the receiver's shape alone; an array source
    // brings its own shape along.
    if (converted->isScalar()) return initWithRealValue(*doublesOf(converted));
    conformTo(converted);
    // The conversion may answer the receiver itself, and memcpy must not be given overlapping
    // blocks.
    if (converted != this)
        std::memcpy(writableBits(), converted->rawBits(), sizeof(double) * static_cast<std::size_t>(curNumElements()));
    return this;
}

// memcpy reads the double without asking for any alignment of the address.
RealMath* RealMath::initWithScalarValue(const void* value) {
    double v = 0;
    std::memcpy(&v, value, sizeof v);
    return initWithRealValue(v);
}

RealMath* RealMath::initWithRealValue(double value) {
    std::fill_n(writableDoubles(this), curNumElements(), value);
    return this;
}

Container* RealMath::sum() {
    // The total comes before the new value is created, so a raise during the summing leaves no
    // half-finished answer behind. An empty receiver gives 0.
    const double total = realSum(elements(), curNumElements(), this);
    Container* answer = Real::new_();
    *writableDoubles(answer) = total;
    return answer;
}

Container* RealMath::product() {
    // The same order as in sum; an empty receiver gives 1.
    const double total = realProduct(elements(), curNumElements(), this);
    Container* answer = Real::new_();
    *writableDoubles(answer) = total;
    return answer;
}

RealMath* RealMath::randomizeHighValue(double low, double high) {
    double* x = writableDoubles(this);
    // A draw of 0.25 between 2 and 10 gives 2 + 0.25 * 8 = 4. The limits are not compared, so a
    // high below low merely runs the span downward.
    for (std::int32_t i = 0; i < curNumElements(); ++i) x[i] = low + numRandomUnit() * (high - low);
    return this;
}

// Built-in functions

RealMath* RealMath::poly(Container* coeffs) { return realPoly(this, coeffs); }

Container* RealMath::applyArgsCount(FuncCode code, Container** args, int count) {
    switch (code) {
    case FuncCode::TODB: return decibels(true, args, count);
    case FuncCode::FROMDB: return decibels(false, args, count);
    case FuncCode::SUM: return sum();
    case FuncCode::PRODUCT: return product();
    case FuncCode::RANDOMIZE: return randomizeWith(args, count);
    case FuncCode::NEGATE:
        // Unary minus turns 0 into a negative zero, which still compares equal to 0.
        std::for_each(writableDoubles(this), writableDoubles(this) + curNumElements(), [](double& x) { x = -x; });
        return this;
    // A direction of zero asks for descending order; none, or any other, ascending.
    case FuncCode::SORT: return sort(count >= 1 && args[0] && args[0]->isZero() ? 1 : 0);
    default:
        if (Container* answer = realApplyFunction(this, code, args, count)) return answer;
        return super::applyArgsCount(code, args, count);
    }
}

// Answers the elements of the converted argument and sets step to 0 for a scalar or 1 for an
// array. Refusing a shorter array keeps the callers' index i * step inside the block.
const double* RealMath::argumentElements(Container** args, int count, int i, const char* role, int* step) {
    Container* argument = args && i < count ? args[i] : nullptr;
    Container* converted = argument ? argument->as(Real::classRecord()) : nullptr;
    if (!converted) errorNumberWithStrWithStr(464, role, typeStr());
    *step = converted->isScalar() ? 0 : 1;
    if (*step && converted->curNumElements() < curNumElements()) errorNumber(416);
    return doublesOf(converted);
}

Container* RealMath::decibels(bool toDb, Container** args, int count) {
    int refStep = 0, prefixStep = 0;
    // Both arguments are fetched before the block is touched, so an unsuitable prefix raises with
    // the receiver unchanged. With a reference of 1 and a prefix of 10, 100 becomes 10 *
    // log10(100) = 20, and the way back gives 1 * 10^(20 / 10) = 100.
    const double* ref = argumentElements(args, count, 0, "Ref Value", &refStep);
    const double* prefix = argumentElements(args, count, 1, "Prefix", &prefixStep);
    if (toDb)
        realToDb(writableDoubles(this), curNumElements(), ref, refStep, prefix, prefixStep, this);
    else
        realFromDb(writableDoubles(this), curNumElements(), ref, refStep, prefix, prefixStep, this);
    return this;
}

Container* RealMath::randomizeWith(Container** args, int count) {
    // These limits stand unless exactly two arguments are given; a single one is not read.
    double limits[2] = {0, 1};
    if (count == 2) {
        for (int i = 0; i < 2; ++i) {
            Container* limit = args[i] ? args[i]->as(Real::classRecord()) : nullptr;
            if (!limit) errorNumberWithStrWithStr(464, args[i] ? args[i]->typeStr() : "NIL", "Real");
            // One pair of limits serves the whole block, so each has to be a single number.
            if (!limit->isScalar()) errorNumber(410);
            limits[i] = *doublesOf(limit);
        }
    }
    return randomizeHighValue(limits[0], limits[1]);
}

// Operators

Container* RealMath::executeWithResult(ExprOp op, Container* operand, Container* result) {
    // Tested before the result is reshaped, so an empty receiver leaves the result as it was.
    if (curNumElements() == 0) errorNumber(400);
    // A null result is let through here and refused by the target check of the chosen operator.
    if (result) result->conformTo(this);
    switch (op) {
    // LNOT takes one value, so the operand is not looked at.
    case ExprOp::LNOT: return logicalNotInto(result);
    case ExprOp::OR: return logicalOrResult(operand, result);
    case ExprOp::XOR: return logicalXorResult(operand, result);
    case ExprOp::AND: return logicalAndResult(operand, result);
    case ExprOp::ADD: return addResult(operand, result);
    case ExprOp::SUBTRACT: return subtractResult(operand, result);
    case ExprOp::MULTIPLY: return multiplyByResult(operand, result);
    case ExprOp::DIVIDE: return divideByResult(operand, result);
    case ExprOp::EXPON: return exponResult(operand, result);
    case ExprOp::MODULO: return moduloResult(operand, result);
    case ExprOp::DIV: return divResult(operand, result);
    default: raiseNamed(this, NamedError::unsupportedFunction, static_cast<long>(op));
    }
}

// Refusals come before conformTo, so an empty receiver or an unsuitable result raises with the
// result still in its old shape.
RealMath* RealMath::scalarForm(RealOp op, double v, Container* result) {
    if (curNumElements() == 0) errorNumber(400);
    requireRealTarget(this, realOpIsLogical(op), result);
    result->conformTo(this);
    const std::int32_t n = curNumElements();
    // Brings the receiver's elements to the result unchanged. When both are the same value there
    // is nothing to move, and memcpy would be given the same block twice.
    const auto copied = [&] {
        if (result != this) std::memcpy(result->writableBits(), rawBits(), sizeof(double) * static_cast<std::size_t>(n));
        return this;
    };
    // Neutral operands skip the element loop.
    switch (op) {
    case RealOp::Add:
    case RealOp::Subtract:
        if (v == 0) return copied();
        break;
    case RealOp::Multiply:
    case RealOp::Divide:
        if (v == 1) return copied();
        break;
    case RealOp::Power:
        // x^0 is 1 for every x, 0 and NaN included, so the fill does not read the elements.
        if (v == 0) {
            std::fill_n(writableDoubles(result), n, 1.0);
            return this;
        }
        if (v == 1) return copied();
        break;
    // The other operations have no number that amounts to a plain copy: 2.5 div 1 is 2, and the
    // logical ones write Int32 elements.
    default: break;
    }
    // Step 0 makes the loop read v for every element. v is a copy of its own, so writing the
    // result cannot change the operand halfway, even if the operand was the result.
    realCombine(op, elements(), &v, 0, result->writableBits(), n, this);
    return this;
}

// A missing operand acts as 0, except in Multiply, where it acts as 1: x + 0 and x * 1 stay x, x^0
// is 1, and a division raises 511. The caller must have checked and shaped the result already.
void RealMath::withoutOperand(RealOp op, Container* result) {
    const std::int32_t n = curNumElements();
    const double* x = elements();
    switch (op) {
    case RealOp::Add:
    case RealOp::Subtract:
    case RealOp::Multiply:
        if (result != this) std::copy_n(x, n, writableDoubles(result));
        break;
    case RealOp::Divide:
    case RealOp::Modulo:
    // The raise does not return, so the three divisions cannot run on into the fill for Power.
    case RealOp::Div: errorNumber(511);
    case RealOp::Power: std::fill_n(writableDoubles(result), n, 1.0); break;
    case RealOp::LogicalAnd: std::fill_n(writableLongs(result), n, 0); break;
    case RealOp::LogicalOr:
    case RealOp::LogicalXor:
        // Against 0, both OR and XOR come down to whether x is not 0: the elements 0, 2.5 and -1
        // give 0, 1 and 1.
        std::transform(x, x + n, writableLongs(result), [](double v) { return std::int32_t{v != 0}; });
        break;
    }
}

RealMath* RealMath::generalForm(RealOp op, Container* operand, Container* result) {
    const bool logical = realOpIsLogical(op);
    requireRealTarget(this, logical, result);
    // A scalar fits every shape, so it leaves before the shape test. Its value is taken out before
    // scalarForm reshapes the result, which lets the operand and the result be the same value.
    if (operand && operand->isScalar()) return scalarForm(op, *doublesOf(asReal(operand, "operand")), result);
    result->conformTo(this);
    if (!operand) {
        withoutOperand(op, result);
        return this;
    }
    Container* converted = asReal(operand, "operand");
    // realCombine is not told how long the operand is and would read past a shorter one, so the
    // shapes must agree before the call.
    if (!conformsToDegree(converted, logical ? 2 : 3)) errorNumber(416);
    realCombine(op, elements(), doublesOf(converted), 1, result->writableBits(), curNumElements(), this);
    return this;
}

RealMath* RealMath::logicalNotInto(Container* result) {
    requireRealTarget(this, true, result);
    result->conformTo(this);
    const double* x = elements();
    // 0 gives 1 and anything else 0, a NaN included, since it does not equal 0.
    std::transform(x, x + curNumElements(), writableLongs(result), [](double v) { return std::int32_t{v == 0}; });
    return this;
}

// Goes past generalForm with its target check and reshaping: conConcatValues receives the operand
// and the result just as they came, unconverted and possibly null.
ContMath* RealMath::concatResult(Container* operand, Container* result) {
    conConcatValues(this, operand, result);
    return this;
}

// This and the following operand methods differ only in the RealOp they pass on; generalForm tells
// scalar, array and missing operands apart.
RealMath* RealMath::addResult(Container* operand, Container* result) {
    return generalForm(RealOp::Add, operand, result);
}

RealMath* RealMath::subtractResult(Container* operand, Container* result) {
    return generalForm(RealOp::Subtract, operand, result);
}

RealMath* RealMath::multiplyByResult(Container* operand, Container* result) {
    return generalForm(RealOp::Multiply, operand, result);
}

RealMath* RealMath::divideByResult(Container* operand, Container* result) {
    return generalForm(RealOp::Divide, operand, result);
}

RealMath* RealMath::moduloResult(Container* operand, Container* result) {
    return generalForm(RealOp::Modulo, operand, result);
}

RealMath* RealMath::divResult(Container* operand, Container* result) {
    return generalForm(RealOp::Div, operand, result);
}

RealMath* RealMath::exponResult(Container* operand, Container* result) {
    return generalForm(RealOp::Power, operand, result);
}

RealMath* RealMath::logicalAndResult(Container* operand, Container* result) {
    return generalForm(RealOp::LogicalAnd, operand, result);
}

RealMath* RealMath::logicalOrResult(Container* operand, Container* result) {
    return generalForm(RealOp::LogicalOr, operand, result);
}

RealMath* RealMath::logicalXorResult(Container* operand, Container* result) {
    return generalForm(RealOp::LogicalXor, operand, result);
}

// The forms that take a plain double go straight to scalarForm, with no operand to convert or
// compare in shape. An empty receiver raises 400 in all of them.
RealMath* RealMath::addRealResult(double v, Container* result) { return scalarForm(RealOp::Add, v, result); }

RealMath* RealMath::subtractRealResult(double v, Container* result) {
    return scalarForm(RealOp::Subtract, v, result);
}

RealMath* RealMath::multiplyByRealResult(double v, Container* result) {
    return scalarForm(RealOp::Multiply, v, result);
}

// A divisor of 0 is not one of the shortcuts, so it reaches realCombine, which raises 511 at the
// first element. A divisor of 1 copies.
RealMath* RealMath::divideByRealResult(double v, Container* result) { return scalarForm(RealOp::Divide, v, result); }

RealMath* RealMath::moduloByRealResult(double v, Container* result) { return scalarForm(RealOp::Modulo, v, result); }

RealMath* RealMath::divByValueResult(double v, Container* result) { return scalarForm(RealOp::Div, v, result); }

// Exponents 0 and 1 are answered by a fill and a copy; others, such as 0.5, are raised element by
// element.
RealMath* RealMath::exponByRealResult(double v, Container* result) { return scalarForm(RealOp::Power, v, result); }

// The three logical forms need an Int32 result, because scalarForm picks the required class from
// the operation. v counts as true when it is not 0, so 0.5 and -3 act alike.
RealMath* RealMath::logicalAndRealResult(double v, Container* result) {
    return scalarForm(RealOp::LogicalAnd, v, result);
}

RealMath* RealMath::logicalOrRealResult(double v, Container* result) {
    return scalarForm(RealOp::LogicalOr, v, result);
}

RealMath* RealMath::logicalXorRealResult(double v, Container* result) {
    return scalarForm(RealOp::LogicalXor, v, result);
}

}  // namespace qel
