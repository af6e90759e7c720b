/*
 * Carries out operators, fills, reductions, sorting and function codes on a container's block of
 * Int16 or Int32 elements. An operator checks the result's family and gives it the receiver's
 * shape, then takes a shortcut or hands the blocks to intCombine. A function code is tried first
 * on the integers themselves, then on the receiver converted to Real; null tells the caller to
 * turn to its superclass. The receiver pointer is the layer's one piece of state, so a result must
 * be conformed before elements are written to it.
 */
#include "values/intlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/owned.h"
#include "runtime/qdcconform.h"
#include "values/functable.h"
#include "values/int.h"
#include "values/intrange.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/valuesort.h"

namespace qel {

namespace {

// The class of new scalars made by sum and product. For Int16 it is Int itself, while operandClass
// follows the receiver's own class, so the two are not interchangeable.
template <class T>
ClassRecord* valueClass() {
    if constexpr (isInt32<T>) {
        return LongInt::classRecord();
    } else {
        return Int::classRecord();
    }
}

std::int32_t* truthOf(Container* value) { return static_cast<std::int32_t*>(value->writableBits()); }

// Relies on the order of IntOp: Add to Power must stay in front of the logical operations.
// generalForm uses the answer to decide whether mappings have to agree as well as sizes.
bool isArithmeticOp(IntOp op) { return op <= IntOp::Power; }

// Codes carried out on the receiver converted to Real. Int16 leaves the decibel and
// magnitude-distribution functions to its superclass.
template <class T>
bool isPromoted(FuncCode code) {
    // Both ends are included and the test depends on the order of FuncCode, so a code inserted
    // inside one of these ranges becomes promoted without a change here.
    auto within = [code](FuncCode first, FuncCode last) { return code >= first && code <= last; };
    if (within(FuncCode::SQRT, FuncCode::HMSTOHOUR) || within(FuncCode::PERM, FuncCode::ERF) ||
        within(FuncCode::J0, FuncCode::K1))
        return true;
    switch (code) {
    case FuncCode::DET: case FuncCode::INVERSE: case FuncCode::IDENTITY: case FuncCode::MINOR:
    case FuncCode::COFACTOR: case FuncCode::MATMULTIPLY: case FuncCode::MATDIVIDE: case FuncCode::INTEGRAL:
    case FuncCode::DERIV: case FuncCode::DEFINTEGRAL: case FuncCode::DERIVAT: case FuncCode::POLYSMOOTH:
    case FuncCode::MEANSMOOTH: case FuncCode::MOVINGAVG: case FuncCode::FFT: case FuncCode::BARTLET:
    case FuncCode::HAMMING: case FuncCode::HANNING: case FuncCode::BLACKMAN: case FuncCode::RECT:
    case FuncCode::MEAN: case FuncCode::SDEV: case FuncCode::VARI: case FuncCode::RMS: case FuncCode::J:
        return true;
    // For Int16 the answer is false, so promoted returns null and apply passes that null on to its
    // caller.
    case FuncCode::TODB: case FuncCode::FROMDB: case FuncCode::MAGDIST: case FuncCode::LOGMAGDIST: return isInt32<T>;
    default: return false;
    }
}

}  // namespace

// The cast is unchecked: the value must already hold T elements, either as the receiver, as a
// result passed by requireFamily, or as the outcome of a conversion.
template <class T>
const T* IntLayer<T>::elements(const Container* value) const {
    return static_cast<const T*>(value->rawBits());
}

template <class T>
T* IntLayer<T>::writableElements(Container* value) const {
    return static_cast<T*>(value->writableBits());
}

template <class T>
std::int32_t IntLayer<T>::count() const {
    return self_->curNumElements();
}

template <class T>
ClassRecord* IntLayer<T>::operandClass() const {
    if constexpr (isInt32<T>) {
        return LongInt::classRecord();
    } else {
        return self_->class_();
    }
}

// A null result fails like one of another family. The check has to precede writes through
// writableElements, which would otherwise use the wrong element width.
template <class T>
void IntLayer<T>::requireFamily(const Container* result) const {
    const bool ofFamily = result && (isInt32<T> ? result->isLongInt() : result->isShortInt());
    if (!ofFamily) raiseNamed(self_, NamedError::targetNotInteger);
}

template <class T>
Container* IntLayer<T>::converted(Container* operand) const {
    Container* value = operand->as(operandClass());
    if (!value) self_->errorNumberWithStrWithStr(464, "operand", self_->typeStr());
    return value;
}

// The result must already have the receiver's shape, because the byte count comes from the
// receiver: five Int16 elements copy ten bytes. Nothing is copied when both are the same object.
template <class T>
void IntLayer<T>::copyInto(Container* result) const {
    if (result != self_) std::memmove(result->writableBits(), self_->rawBits(), sizeof(T) * count());
}

// Operators

template <class T>
void IntLayer<T>::prepare(Container* result) const {
    // Both checks come before conformTo, so a refused call leaves the result's shape as it was.
    if (count() == 0) self_->errorNumber(400);
    requireFamily(result);
    result->conformTo(self_);
}

template <class T>
void IntLayer<T>::scalarForm(IntOp op, T v, Container* result) const {
    if (count() == 0) self_->errorNumber(400);
    requireFamily(result);
    // A zero divisor is refused before the result is reshaped or written, and also before the
    // shortcuts below.
    if ((op == IntOp::Divide || op == IntOp::Modulo) && v == 0) self_->errorNumber(511);
    result->conformTo(self_);
    const bool neutral = ((op == IntOp::Add || op == IntOp::Subtract) && v == 0) ||
                         ((op == IntOp::Multiply || op == IntOp::Divide || op == IntOp::Power) && v == 1);
    if (neutral) return copyInto(result);
    // With v = 0, the elements 7 and 0 become 0 and 0 for Multiply but 1 and 1 for Power, so zero
    // to the power zero counts as 1.
    if ((op == IntOp::Multiply || op == IntOp::Power) && v == 0) {
        std::fill_n(writableElements(result), count(), op == IntOp::Power ? T{1} : T{0});
        return;
    }
    // v is a local copy, so writing the result cannot change the operand during the loop; step 0
    // applies it to each element.
    intCombine<T>(op, elements(self_), &v, 0, result->writableBits(), count(), self_);
}

// Expects a result already checked and shaped by generalForm. Multiply, the bit operations and the
// shifts fall under the default and copy, as Add and Subtract do.
template <class T>
void IntLayer<T>::withoutOperand(IntOp op, Container* result) const {
    const T* x = elements(self_);
    switch (op) {
    case IntOp::Divide:
    // No break is needed, since errorNumber raises and does not come back.
    case IntOp::Modulo: self_->errorNumber(511);
    case IntOp::Power: std::fill_n(writableElements(result), count(), T{1}); break;
    case IntOp::LogicalAnd: std::fill_n(truthOf(result), count(), 0); break;
    case IntOp::LogicalOr:
    case IntOp::LogicalXor:
        // Against a missing operand, or and xor reduce to the truth of x: 5 gives 1 and 0 gives 0.
        std::transform(x, x + count(), truthOf(result), [](T v) { return std::int32_t{v != 0}; });
        break;
    default: copyInto(result); break;
    }
}

template <class T>
void IntLayer<T>::generalForm(IntOp op, Container* operand, Container* result) const {
    requireFamily(result);
    // The operand's single element is read into a value before scalarForm shapes the result. This
    // path also gains scalarForm's test for an empty receiver, which the array path below does not
    // make.
    if (operand && operand->isScalar()) return scalarForm(op, *elements(converted(operand)), result);
    result->conformTo(self_);
    if (!operand) return withoutOperand(op, result);
    Container* value = converted(operand);
    // Arithmetic needs equal mappings too, whereas logical and bit operations accept arrays that
    // agree in sizes alone. The result has been shaped by now, so an error 464 or 416 leaves it
    // with the receiver's shape.
    if (!value->conformsToDegree(self_, isArithmeticOp(op) ? QDC_SAME_MAPPINGS : QDC_SAME_SIZES))
        self_->errorNumber(416);
    intCombine<T>(op, elements(self_), elements(value), 1, result->writableBits(), count(), self_);
}

template <class T>
void IntLayer<T>::logicalNotInto(Container* result) const {
    requireFamily(result);
    result->conformTo(self_);
    const T* x = elements(self_);
    std::transform(x, x + count(), truthOf(result), [](T v) { return std::int32_t{v == 0}; });
}

// Values

template <class T>
bool IntLayer<T>::isNonZero() const {
    const T* x = elements(self_);
    // True when no element is zero: 1 and -2 pass, 1 and 0 do not. An empty value passes as well,
    // since it has no zero to find.
    return std::none_of(x, x + count(), [](T v) { return v == 0; });
}

template <class T>
void IntLayer<T>::initWith(Container* source) const {
    Container* value = source ? source->as(operandClass()) : nullptr;
    // A conversion that exists but failed on the values (a real out of range) tells
    // why: it is run again outside the guard of the alternate.
    if (!value && source && source->canBe(operandClass())) {
        // The probe merely receives the repeated conversion. If that does not raise, value is
        // still null and the general 402 below is reported.
        Owned<Container> probe(static_cast<Container*>(operandClass()->new_()));
        source->updateAlternate(probe.get());
    }
    if (!value) self_->errorNumberWithStrWithStr(402, "Init", self_->typeStr());
    // A scalar source leaves the receiver's shape alone and goes into each of its elements.
    if (value->isScalar()) return fill(*elements(value));
    // Shape comes before the copy, because count() must then give the source's number of elements
    // and the block must have room for them.
    self_->conformTo(value);
    if (value != self_) std::memmove(self_->writableBits(), value->rawBits(), sizeof(T) * count());
}

template <class T>
void IntLayer<T>::fill(T v) const {
    std::fill_n(writableElements(self_), count(), v);
}

// The pointer must address sizeof(T) readable bytes; null is not handled. Copying the bytes means
// the address need not be aligned for T.
template <class T>
void IntLayer<T>::fillWith(const void* element) const {
    T v;
    std::memcpy(&v, element, sizeof v);
    fill(v);
}

// Int32 totals are checked after every element; an Int16 sum only when it is stored,
// but its running total is wide enough never to wrap.
template <class T>
Container* IntLayer<T>::sum() const {
    std::int64_t total = 0;
    for (std::int32_t i = 0; i < count(); ++i) {
        total += elements(self_)[i];
        // The total was in range before this addition, so the 64-bit sum cannot wrap. Order
        // matters for Int32: 2147483647, 1, -1 raises at the second element, while the Int16
        // values 32767, 1, -1 give 32767.
        if (isInt32<T> && (total < INT32_MIN || total > INT32_MAX)) self_->errorNumberWithStr(514, "+");
    }
    if (!isInt32<T> && (total < INT16_MIN || total > INT16_MAX)) self_->errorNumberWithStr(403, "Int16");
    auto* answer = static_cast<Container*>(valueClass<T>()->new_());
    *writableElements(answer) = static_cast<T>(total);
    return answer;
}

template <class T>
Container* IntLayer<T>::product() const {
    // Both widths are checked after each factor, which keeps the 64-bit product from wrapping. The
    // Int16 values 300, 200, 0 therefore raise at 60000 although the full product is 0.
    std::int64_t total = 1;
    for (std::int32_t i = 0; i < count(); ++i) {
        total *= elements(self_)[i];
        if (total < std::numeric_limits<T>::min() || total > std::numeric_limits<T>::max()) {
            // Int32 leaves here with 514; the 403 on the next line is thus for Int16.
            if (isInt32<T>) self_->errorNumberWithStr(514, "*");
            self_->errorNumberWithStr(403, self_->typeStr());
        }
    }
    auto* answer = static_cast<Container*>(valueClass<T>()->new_());
    *writableElements(answer) = static_cast<T>(total);
    return answer;
}

template <class T>
void IntLayer<T>::sort(int descending) const {
    if (count() < 2) return;
    if constexpr (isInt32<T>) {
        sortLongs(writableElements(self_), count(), descending);
    } else {
        sortShorts(writableElements(self_), count(), descending);
    }
}

template <class T>
void IntLayer<T>::randomize(double low, double high) const {
    // The limits become integers of the element type first, so one that does not fit is dealt with
    // before an element is written.
    const double from = isInt32<T> ? conRealToInt32(low, self_) : conRealToInt16(low, self_);
    const double to = isInt32<T> ? conRealToInt32(high, self_) : conRealToInt16(high, self_);
    T* x = writableElements(self_);
    // Truncation goes toward zero: limits 0 and 10 with a random unit of 0.57 give 5.7 and store
    // 5, while -3 and 0 with 0.5 give -1.5 and store -1. The span is taken in double, where even
    // the full Int32 range does not overflow.
    for (std::int32_t i = 0; i < count(); ++i) x[i] = static_cast<T>(std::trunc(from + (to - from) * numRandomUnit()));
}

template <class T>
int IntLayer<T>::compare(const void* a, const void* b) {
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    T x;
    T y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    // Compared rather than subtracted, because the difference of two distant Int32 values could
    // overflow.
    return x == y ? 0 : (x > y ? 1 : -1);
}

// Built-in functions

template <class T>
void IntLayer<T>::negate() const {
    T* x = writableElements(self_);
    for (std::int32_t i = 0; i < count(); ++i) {
        // The range has one more negative value than positive ones: -32768 has no Int16
        // counterpart. Negation is in place, so elements before the failing one are already
        // negated.
        if (x[i] == std::numeric_limits<T>::min()) {
            self_->addErrorInfo("Cannot negate most negative integer");
            self_->errorNumberWithStr(514, "-");
        }
        x[i] = static_cast<T>(-x[i]);
    }
}

template <class T>
Container* IntLayer<T>::randomizeWith(Container** args, int count) const {
    // The default limits hold unless exactly two arguments come; a single argument is ignored.
    double limits[2] = {0, isInt32<T> ? 1000.0 : 100.0};
    if (count == 2) {
        for (int i = 0; i < 2; ++i) {
            Container* limit = args[i] ? args[i]->as(operandClass()) : nullptr;
            if (!limit) self_->errorNumberWithStrWithStr(464, args[i] ? args[i]->typeStr() : "NIL", self_->typeStr());
            if (!limit->isScalar()) self_->errorNumber(410);
            limits[i] = isInt32<T> ? limit->longValue() : limit->shortValue();
        }
    }
    randomize(limits[0], limits[1]);
    return self_;
}

template <class T>
Container* IntLayer<T>::promoted(FuncCode code, Container** args, int count) const {
    // Null means the code is not one for Real, which is different from an error in the conversion
    // below.
    if (!isPromoted<T>(code)) return nullptr;
    Container* real = self_->as(Real::classRecord());
    if (!real) self_->errorNumberWithStrWithStr(464, self_->typeStr(), "Real");
    Container* answer = real->applyArgsCount(code, args, count);
    // Int16 matrices made by these come back as Int32 values.
    const bool matrixMade = code == FuncCode::IDENTITY || code == FuncCode::MINOR || code == FuncCode::COFACTOR;
    if (!isInt32<T> && matrixMade && answer) return answer->as(LongInt::classRecord());
    return answer;
}

template <class T>
Container* IntLayer<T>::apply(FuncCode code, Container** args, int count) const {
    switch (code) {
    case FuncCode::SUM: return sum();
    case FuncCode::PRODUCT: return product();
    case FuncCode::RANDOMIZE: return randomizeWith(args, count);
    case FuncCode::NEGATE: negate(); return self_;
    // A direction of zero asks for descending order; none, or any other, ascending.
    case FuncCode::SORT: return self_->sort(count >= 1 && args[0] && args[0]->isZero() ? 1 : 0);
    default:
        // Integer answers take precedence, so a code handled by ownFunction does not reach the
        // Real conversion.
        if (Container* answer = ownFunction(code, args, count)) return answer;
        return promoted(code, args, count);
    }
}

// Instantiates the members whose bodies are visible here; intlayerfuncs.cpp instantiates those it
// defines itself.
template class IntLayer<std::int16_t>;
template class IntLayer<std::int32_t>;

}  // namespace qel
