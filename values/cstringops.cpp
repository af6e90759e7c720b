// The operators of Text values: joining (+), repetition (*), the logical operators
// over the truth of texts, and the concatenation of text vectors.

#include <cstring>
#include <string>

#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/qdcconform.h"
#include "runtime/qdchandle.h"
#include "runtime/scmemory.h"
#include "values/cstring.h"
#include "values/longint.h"

namespace qel {

// An empty receiver raises 400 before the operator is looked at, so the operator methods run from
// here with at least one element. LNOT passes no operand on, and an operator outside the six cases
// raises 440 with the receiver's type name.
Container* CString::executeWithResult(ExprOp op, Container* operand, Container* result) {
    if (curNumElements() == 0) errorNumber(400);
    switch (op) {
    case ExprOp::LNOT: return logicalNotInto(result);
    case ExprOp::OR: return logicalOrResult(operand, result);
    case ExprOp::XOR: return logicalXorResult(operand, result);
    case ExprOp::AND: return logicalAndResult(operand, result);
    case ExprOp::ADD: return addResult(operand, result);
    case ExprOp::MULTIPLY: return multiplyByResult(operand, result);
    default: errorNumberWithStr(440, typeStr());
    }
}

namespace {

// A null or non-text result raises 464, and this type check is what makes the cast below valid.
// The methods that use it call it first, so a bad target is refused before a text is written.
CString* textTarget(CString* self, Container* result) {
    if (!result || !result->isCString()) self->errorNumberWithStrWithStr(464, "target", self->typeStr());
    return static_cast<CString*>(result);
}

// The result must hold integers, since the truth values come out as 0 or 1. It is reshaped to the
// receiver before its storage is fetched, so the pointer belongs to the new shape, with one slot
// for each element.
std::int32_t* intTarget(CString* self, Container* result) {
    if (!result || !result->isLongInt()) self->errorNumberWithStrWithStr(464, "target", "integer");
    result->conformTo(self);
    return static_cast<std::int32_t*>(result->writableBits());
}

// An array operand of the receiver's size and shape (416), converted to the class
// (464 with the word and the target's name).
Container* pairedOperand(CString* self, Container* operand, ClassRecord* cls, const char* word,
                         const char* target) {
    // The shape is compared before the conversion, so an operand wrong in both ways raises 416,
    // not 464. The null test matters because the callers cast the returned container to the class
    // they asked for.
    if (!operand->conformsToDegree(self, QDC_SAME_SIZES)) self->errorNumber(416);
    Container* converted = operand->as(cls);
    if (!converted) self->errorNumberWithStrWithStr(464, word, target);
    return converted;
}

// Every text of a repetition stays below the size a container may hold.
void checkRepeatedLength(CString* self, std::size_t length, std::int32_t times) {
    // The product is taken in 64 bits because 32 bits would wrap: 70000 characters repeated 70000
    // times make 4,900,000,000. Reaching the limit exactly is already an error.
    if (static_cast<std::int64_t>(length) * times >= qdcLimit)
        self->errorNumberWithStrWithStr(403, "Repeated text length", " for multiply with Text");
}

// Element i of the result becomes the source text n times over, or nil for n = 0.
void storeRepeated(CString* self, CString* result, std::int32_t i, std::int32_t times) {
    if (times < 0) self->errorNumberWithStrWithStr(402, "Multiplier", ">= 0");
    if (times == 0) {
        result->storeTextAt(nullptr, i);
        return;
    }
    // The source is copied first: the result may be the receiver.
    const std::string text = self->textAt(i);
    checkRepeatedLength(self, text.size(), times);
    // One byte more than the text needs holds the terminator. For "ab" three times that is 7
    // bytes: the copies go to offsets 0, 2 and 4, and the pointer ends on offset 6, where the zero
    // byte is written.
    OwnedBlock<char> repeated(static_cast<char*>(sc_malloc(text.size() * static_cast<std::size_t>(times) + 1)));
    char* at = repeated.get();
    for (std::int32_t k = 0; k < times; ++k, at += text.size()) std::memcpy(at, text.data(), text.size());
    *at = '\0';
    result->storeTextAt(repeated.get(), i);
}

}  // namespace

Container* CString::addResult(Container* operand, Container* result) {
    CString* target = textTarget(this, result);
    const std::int32_t n = curNumElements();
    if (!operand) {
        if (target == this) return target;
        // Without an operand the target is not reshaped, unlike in the branches below: it must
        // already have the receiver's sizes, or 416 is raised.
        if (!target->conformsToDegree(this, QDC_SAME_SIZES)) errorNumber(416);
        for (std::int32_t i = 0; i < n; ++i) target->storeTextAt(heldTextAt(i), i);
        return target;
    }
    if (operand->isScalar()) {
        // The operand's text form may lie in a buffer that the next conversion reuses.
        const std::string tail = operand->str();
        target->conformTo(this);
        for (std::int32_t i = 0; i < n; ++i) {
            if (target == this)
                appendAt(tail.c_str(), i);
            else
                target->storeTextAt((textAt(i) + tail).c_str(), i);
        }
        return target;
    }
    auto* texts = static_cast<CString*>(pairedOperand(this, operand, CString::classRecord(), "value", "Text"));
    target->conformTo(this);
    for (std::int32_t i = 0; i < n; ++i) {
        // The joined text is complete before element i is stored, so the target may be the
        // receiver or the operand itself: element i of both has been read by then.
        const std::string joined = std::string(textAt(i)) + texts->textAt(i);
        target->storeTextAt(joined.c_str(), i);
    }
    return target;
}

Container* CString::multiplyByResult(Container* operand, Container* result) {
    CString* target = textTarget(this, result);
    const std::int32_t n = curNumElements();
    if (!operand) {
        if (target != this) target->nullPointers();
        return target;
    }
    if (operand->isScalar()) {
        Container* times = operand->as(LongInt::classRecord());
        if (!times)
            errorNumberWithStrWithStrWithStr(464, operand->typeStr(), "integer", " for multiply with Text");
        // One count serves all elements. It is read before the target is reshaped, so an operand
        // that is also the target has given its value by then.
        const std::int32_t count = times->longValue();
        target->conformTo(this);
        for (std::int32_t i = 0; i < n; ++i) storeRepeated(this, target, i, count);
        return target;
    }
    Container* times = pairedOperand(this, operand, LongInt::classRecord(), "value", "integer");
    const auto* counts = static_cast<const std::int32_t*>(times->rawBits());
    target->conformTo(this);
    // pairedOperand has compared the operand's sizes with the receiver's, so one index serves
    // both: the texts "a" and "b" with the counts 2 and 0 give "aa" and nil.
    for (std::int32_t i = 0; i < n; ++i) storeRepeated(this, target, i, counts[i]);
    return target;
}

namespace {

enum class Logic { And, Or, Xor };

bool combined(Logic logic, bool a, bool b) {
    switch (logic) {
    case Logic::And: return a && b;
    case Logic::Or: return a || b;
    default: return a != b;
    }
}

Container* logicWithText(CString* self, Logic logic, const char* text, Container* result) {
    if (self->curNumElements() == 0) self->errorNumber(400);
    std::int32_t* out = intTarget(self, result);
    // A null text counts as false, just like an empty one, so AND with it gives 0 in each slot,
    // while OR and XOR give the receiver's own truth.
    const bool other = text && *text;
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) out[i] = combined(logic, self->isTrueAt(i), other);
    return result;
}

Container* logicWithValue(CString* self, Logic logic, Container* operand, Container* result) {
    std::int32_t* out = intTarget(self, result);
    const std::int32_t n = self->curNumElements();
    if (!operand) {
        // A missing operand acts as false: AND can only give 0, while OR and XOR with false leave
        // the receiver's truth as it is.
        for (std::int32_t i = 0; i < n; ++i) out[i] = logic == Logic::And ? 0 : self->isTrueAt(i);
        return result;
    }
    if (operand->isScalar()) {
        Container* text = operand->as(CString::classRecord());
        if (!text) self->errorNumberWithStrWithStr(464, "operand", "Text");
        return logicWithText(self, logic, static_cast<CString*>(text)->textAt(0), result);
    }
    Container* texts = operand->as(CString::classRecord());
    if (!texts) self->errorNumberWithStrWithStr(464, "operand", "Text");
    // Here the conversion comes before the shape test, so an operand that cannot become text
    // raises 464 even when its sizes differ too, the reverse of pairedOperand.
    if (!texts->conformsToDegree(self, QDC_SAME_SIZES)) self->errorNumber(416);
    for (std::int32_t i = 0; i < n; ++i)
        out[i] = combined(logic, self->isTrueAt(i), static_cast<CString*>(texts)->isTrueAt(i));
    return result;
}

}  // namespace

Container* CString::logicalAndStrResult(const char* text, Container* result) {
    return logicWithText(this, Logic::And, text, result);
}

Container* CString::logicalOrStrResult(const char* text, Container* result) {
    return logicWithText(this, Logic::Or, text, result);
}

Container* CString::logicalXorStrResult(const char* text, Container* result) {
    return logicWithText(this, Logic::Xor, text, result);
}

Container* CString::logicalAndResult(Container* operand, Container* result) {
    return logicWithValue(this, Logic::And, operand, result);
}

Container* CString::logicalOrResult(Container* operand, Container* result) {
    return logicWithValue(this, Logic::Or, operand, result);
}

Container* CString::logicalXorResult(Container* operand, Container* result) {
    return logicWithValue(this, Logic::Xor, operand, result);
}

Container* CString::logicalNotInto(Container* result) {
    std::int32_t* out = intTarget(this, result);
    for (std::int32_t i = 0; i < curNumElements(); ++i) out[i] = !isTrueAt(i);
    return result;
}

ContMath* CString::concatResult(Container* operand, Container* result) {
    if (!result || !result->isCString()) raiseNamed(this, NamedError::targetNotText);
    if (result->numDims() != 1) errorNumberWithInt(413, 1);
    auto* target = static_cast<CString*>(result);
    CString* joined = nullptr;
    Owned<Container> copy;
    if (operand) {
        Container* texts = operand->as(CString::classRecord());
        if (!texts) errorNumberWithStrWithStr(464, "operand", "Text");
        // The operand's texts must survive the result's growth.
        if (texts == result) {
            copy.reset(static_cast<Container*>(texts->copy()));
            texts = copy.get();
        }
        joined = static_cast<CString*>(texts);
    }
    ContMath::concatResult(joined, result);
    // Both counts are taken before the target's is changed, since the target may be the receiver.
    // With 2 own and 3 added texts the count becomes 5, and the operand's texts go to elements 2
    // to 4.
    const std::int32_t own = curNumElements();
    const std::int32_t added = joined ? joined->curNumElements() : 0;
    target->curNumElements(own + added);
    if (target != this)
        for (std::int32_t i = 0; i < own; ++i) target->storeTextAt(heldTextAt(i), i);
    for (std::int32_t i = 0; i < added; ++i) target->storeTextAt(joined->heldTextAt(i), own + i);
    return this;
}

}  // namespace qel
