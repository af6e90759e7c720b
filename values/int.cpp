/*
 * Implements Int16 values mostly by delegation: a temporary IntValue view does element access,
 * text conversion and refilling, while layer() carries sorting and randomising. What stays here
 * depends on the class itself: the layout check, narrowing wider numbers before they are stored,
 * and the choice of classes reached through alternates. Elements move in through the updateFrom
 * methods and out through updateAlternate, which asks the other value to refill itself from this
 * one.
 */
#include "values/int.h"

#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/qdccheck.h"
#include "runtime/qdccreate.h"
#include "runtime/stream.h"
#include "values/formatter.h"
#include "values/intrange.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(Int, nullptr, QEL_METHOD("updateFromCString:", &Int::updateFromCString),
                 QEL_METHOD("updateFromShortInt:", &Int::updateFromShortInt),
                 QEL_METHOD("updateFromLongInt:", &Int::updateFromLongInt),
                 QEL_METHOD("updateFromReal:", &Int::updateFromReal),
                 QEL_METHOD("updateFromWaveform:", &Int::updateFromWaveform),
                 QEL_METHOD("updateAlternate:", &Int::updateAlternate), QEL_METHOD("sort:", &Int::sort),
                 QEL_METHOD("nextValueFrom:", &Int::nextValueFrom),
                 QEL_CLASS_METHOD("evaltype", &Int::evaltypeClass));

Object* Int::initialize() {
    // A handle that is already set is kept; only a value without one starts as a scalar 0.
    if (!handle_) handle_ = qdcCreateShortScalar(0);
    return super::initialize();
}

Container* Int::checkQD() {
    super::checkQD();
    const VS* vs = vsp();
    // An array must hold Int16 directly: one whose element is itself an array is refused, and so
    // is one without an element description.
    const bool holdsShorts =
        vs->kind == QEL_SHORT || (vs->kind == QEL_ARRAY && vs->element && vs->element->kind == QEL_SHORT);
    if (!holdsShorts) raiseNamed(this, NamedError::wrongValueLayout);
    qdcCheck(qdp());
    return this;
}

const void* Int::zeroScalarValue() const {
    static const std::int16_t zero = 0;
    return &zero;
}

Container* Int::scalarValue(const void* value) {
    std::memcpy(writableBits(), value, sizeof(std::int16_t));
    return this;
}

// Reading widens the single Int16, so the Int32 and double answers are exact.
std::int16_t Int::shortValue() { return value().single(); }
std::int32_t Int::longValue() { return value().single(); }
double Int::realValue() { return value().single(); }

Int* Int::shortValue(std::int16_t v) {
    value().store(v);
    return this;
}

Int* Int::longValue(std::int32_t v) {
    // The conversion runs before the store, so a value such as 40000 raises and leaves the old
    // element in place.
    value().store(conInt32ToInt16(v, this));
    return this;
}

Int* Int::realValue(double v) {
    value().store(conRealToInt16(v, this));
    return this;
}

std::int16_t Int::shortValueAt(const std::int32_t* indices) const { return value().at(indices); }

Int* Int::randomizeHighValue(double low, double high) {
    layer().randomize(low, high);
    return this;
}

Container* Int::sort(int descending) {
    layer().sort(descending);
    return this;
}

// Texts

int Int::formattedWidthUsing(Formatter* format) const {
    static const int widths[] = {5, 18, 8, 6};
    const std::int16_t base = format->intBase();
    // Bases 1 to 3 pick their own width, for example 8 for base 2; 0 and anything out of range
    // fall back to 5, which keeps the index inside the table.
    return base >= 1 && base <= 3 ? widths[base] : widths[0];
}

const char* Int::formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const {
    return LongInt::formatIntUsingWidth(value().at(indices), format, width);
}

const char* Int::convertToStr(const void* value) const {
    // The default width of 6 just fits the longest text, -32768.
    return convertToStrUsing(value, defaultFormatStr(), maxStrWidth());
}

const char* Int::convertToStrUsing(const void* element, const char* format, int length) const {
    return value().text(element, format, length);
}

void* Int::revertFromStr(const char* text) {
    // The answer points at this static, so the next call overwrites it; use or copy the element
    // before then.
    static std::int16_t kept;
    kept = IntValue<std::int16_t>::fromText(text, class_());
    return &kept;
}

void* Int::nextValueFrom(Stream* reader) {
    static std::int16_t kept;
    kept = reader->nextInt16();
    return &kept;
}

// Conversions and alternates

Container* Int::as(ClassRecord* cls) {
    if (!cls) return nullptr;
    if (cls == Int::classRecord()) return this;
    // Classes are matched exactly. These five are served by an alternate of this value; any other
    // class is left to the superclass.
    if (cls == LongInt::classRecord() || cls == Real::classRecord() || cls == classForType(EVAL_COMPLEX) ||
        cls == classForType(EVAL_PCOMPLEX) || cls == classForType(EVAL_WAVEFORM))
        return alternateFor(cls);
    return super::as(cls);
}

bool Int::canBe(ClassRecord* cls) const { return value().canBe(cls); }

Int* Int::updateFromCString(Container* source) {
    value().refillFromTexts(source);
    return this;
}

Int* Int::updateFromShortInt(Container* source) {
    value().refillFromShorts(source);
    return this;
}

Int* Int::updateFromLongInt(Container* source) {
    value().refillFromLongs(source);
    return this;
}

Int* Int::updateFromReal(Container* source) {
    value().refillFromReals(source);
    return this;
}

// Waveform elements take the path for reals, so a change to updateFromReal affects both sources.
Int* Int::updateFromWaveform(Container* source) { return updateFromReal(source); }

Container* Int::updateAlternate(Container* alternate) {
    alternate->updateAltFrom(this);
    // Sent by name to whatever class the alternate has, so a class used as an alternate of Int
    // must answer updateFromShortInt:.
    msgSend(alternate, "updateFromShortInt:", reinterpret_cast<Word>(this));
    return this;
}

}  // namespace qel
