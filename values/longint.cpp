/*
 * Moves Int32 values between their storage and plain C++ numbers, texts and the other value
 * classes. Most instance methods wrap the receiver in a temporary IntValue through value() and let
 * that do the work, while sorting and random filling go to the layer() inherited from LongIntMath.
 * The class-side text functions need no instance and hand on the class record instead; instance
 * formatting by base ends in them. Formatted text and the scalar from revertFromStr lie in static
 * storage, so a caller must use or copy them before the next call.
 */
#include "values/longint.h"

#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/qdccheck.h"
#include "runtime/qdccreate.h"
#include "values/formatter.h"
#include "values/int.h"
#include "values/intrange.h"
#include "values/inttext.h"
#include "values/real.h"

namespace qel {

// Selectors are plain strings that the compiler cannot check against the methods, so a renamed
// method must keep its selector for senders such as updateAlternate.
QEL_DEFINE_CLASS(LongInt, nullptr, QEL_METHOD("updateFromCString:", &LongInt::updateFromCString),
                 QEL_METHOD("updateFromShortInt:", &LongInt::updateFromShortInt),
                 QEL_METHOD("updateFromLongInt:", &LongInt::updateFromLongInt),
                 QEL_METHOD("updateFromReal:", &LongInt::updateFromReal),
                 QEL_METHOD("updateFromWaveform:", &LongInt::updateFromWaveform),
                 QEL_METHOD("updateAlternate:", &LongInt::updateAlternate), QEL_METHOD("sort:", &LongInt::sort),
                 QEL_CLASS_METHOD("deformatLongInt:", &LongInt::deformatLongInt),
                 QEL_CLASS_METHOD("deformatBinary:", &LongInt::deformatBinary),
                 QEL_CLASS_METHOD("deformatOctal:", &LongInt::deformatOctal),
                 QEL_CLASS_METHOD("deformatHex:", &LongInt::deformatHex),
                 QEL_CLASS_METHOD("formatInt:using:width:", &LongInt::formatIntUsingWidth),
                 QEL_CLASS_METHOD("formattedWidthUsing:", &LongInt::formattedWidthUsingClass),
                 QEL_CLASS_METHOD("evaltype", &LongInt::evaltypeClass));

// Class side

int LongInt::formattedWidthUsingClass(Formatter* format) {
    // Indexed by the formatter's base, with entry 0 doubling as the fallback: base 2 gives 13,
    // while 0, -1 or 4 gives 10. A further base needs both an entry and a wider test.
    static const int widths[] = {10, 34, 13, 10};
    const std::int16_t base = format->intBase();
    return base >= 1 && base <= 3 ? widths[base] : widths[0];
}

std::int32_t LongInt::deformatLongInt(const char* text) { return IntValue<std::int32_t>::fromText(text, classRecord()); }
std::int32_t LongInt::deformatBinary(const char* text) { return conDeformatBinary(text, classRecord()); }
std::int32_t LongInt::deformatOctal(const char* text) { return conDeformatOctal(text, classRecord()); }
std::int32_t LongInt::deformatHex(const char* text) { return conDeformatHex(text, classRecord()); }

const char* LongInt::formatIntUsingWidth(std::int32_t value, Formatter* format, int width) {
    return conFormatInt(value, format->intBase(), width, classRecord());
}

// Instance side

Object* LongInt::initialize() {
    // Storage that is already attached is kept; otherwise the value starts as the scalar 0, before
    // the superclass initializes.
    if (!handle_) handle_ = qdcCreateLongScalar(0);
    return super::initialize();
}

Container* LongInt::checkQD() {
    super::checkQD();
    const VS* vs = vsp();
    // The element pointer is tested before its kind, so an array without an element description is
    // refused instead of dereferenced. Only one level is looked at: an array whose elements are
    // arrays fails too.
    const bool holdsLongs = vs->kind == QEL_LONG || (vs->kind == QEL_ARRAY && vs->element && vs->element->kind == QEL_LONG);
    if (!holdsLongs) raiseNamed(this, NamedError::wrongValueLayout);
    qdcCheck(qdp());
    return this;
}

const void* LongInt::zeroScalarValue() const {
    // Static, because the caller receives its address.
    static const std::int32_t zero = 0;
    return &zero;
}

Container* LongInt::scalarValue(const void* value) {
    // Copies exactly four bytes, so value must point to a whole Int32 but need not be aligned.
    std::memcpy(writableBits(), value, sizeof(std::int32_t));
    return this;
}

// Narrowing goes through the conversion function because a plain cast would turn 70000 into 4464.
std::int16_t LongInt::shortValue() { return conInt32ToInt16(value().single(), this); }
std::int32_t LongInt::longValue() { return value().single(); }
// A double holds each Int32 exactly, so this direction needs no range check.
double LongInt::realValue() { return value().single(); }

LongInt* LongInt::shortValue(std::int16_t v) {
    value().store(v);
    return this;
}

LongInt* LongInt::longValue(std::int32_t v) {
    value().store(v);
    return this;
}

LongInt* LongInt::realValue(double v) {
    // The conversion finishes before store runs, so a number out of range raises with the old
    // element still in place.
    value().store(conRealToInt32(v, this));
    return this;
}

std::int32_t LongInt::longValueAt(const std::int32_t* indices) const { return value().at(indices); }

LongInt* LongInt::longValueAt(std::int32_t v, const std::int32_t* indices) {
    scalarValueAt(&v, indices);
    return this;
}

LongInt* LongInt::randomizeHighValue(double low, double high) {
    layer().randomize(low, high);
    return this;
}

Container* LongInt::sort(int descending) {
    layer().sort(descending);
    return this;
}

// Texts

int LongInt::formattedWidthUsing(Formatter* format) const { return formattedWidthUsingClass(format); }

const char* LongInt::formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const {
    return formatIntUsingWidth(value().at(indices), format, width);
}

const char* LongInt::convertToStr(const void* value) const {
    return convertToStrUsing(value, defaultFormatStr(), maxStrWidth());
}

const char* LongInt::convertToStrUsing(const void* element, const char* format, int length) const {
    return value().text(element, format, length);
}

void* LongInt::revertFromStr(const char* text) {
    static std::int32_t kept;
    // One scalar serves all instances: after reverting "5" and then "7", both answered addresses
    // read 7.
    kept = deformatLongInt(text);
    return &kept;
}

// Conversions and alternates

Container* LongInt::as(ClassRecord* cls) {
    if (!cls) return nullptr;
    // Answers the receiver itself, not a copy, so a change made through the answer changes the
    // receiver.
    if (cls == LongInt::classRecord()) return this;
    if (cls == Int::classRecord() || cls == Real::classRecord() || cls == classForType(EVAL_COMPLEX) ||
        cls == classForType(EVAL_PCOMPLEX))
        return alternateFor(cls);
    return super::as(cls);
}

bool LongInt::canBe(ClassRecord* cls) const { return value().canBe(cls); }

LongInt* LongInt::updateFromCString(Container* source) {
    value().refillFromTexts(source);
    return this;
}

LongInt* LongInt::updateFromShortInt(Container* source) {
    value().refillFromShorts(source);
    return this;
}

LongInt* LongInt::updateFromLongInt(Container* source) {
    value().refillFromLongs(source);
    return this;
}

LongInt* LongInt::updateFromReal(Container* source) {
    value().refillFromReals(source);
    return this;
}

LongInt* LongInt::updateFromWaveform(Container* source) { return updateFromReal(source); }

Container* LongInt::updateAlternate(Container* alternate) {
    // Keep this order: updateAltFrom first, then the refill. The refill is sent by selector, so
    // the alternate's own class decides how it takes in Int32 elements.
    alternate->updateAltFrom(this);
    msgSend(alternate, "updateFromLongInt:", reinterpret_cast<Word>(this));
    return this;
}

}  // namespace qel
