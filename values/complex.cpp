/*
 * Holds rectangular complex values as consecutive pairs of doubles, real part first, and moves
 * them between text, other value classes and alternates. Text goes through the con helpers, which
 * take a polar flag and a phase unit, both fixed here. A conversion is asked of the source: its
 * as() returns an alternate of the wanted class, and its updateAlternate sends that alternate a
 * message naming the source type. The updateFrom method so reached refills the target through
 * cpxRefill.
 */
#include "values/complex.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/qdc.h"
#include "runtime/qdccheck.h"
#include "runtime/qdchandle.h"
#include "runtime/stream.h"
#include "values/cpxparts.h"
#include "values/cpxrefill.h"
#include "values/cpxtext.h"
#include "values/int.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/runsession.h"
#include "values/trigmode.h"
#include "values/valuesort.h"

namespace qel {

// The selectors are matched as strings: updateAlternate sends "updateFromComplex:", for example,
// so a renamed selector breaks conversions without any compile error.
QEL_DEFINE_CLASS(Complex, nullptr, QEL_METHOD("updateFromCString:", &Complex::updateFromCString),
                 QEL_METHOD("updateFromShortInt:", &Complex::updateFromShortInt),
                 QEL_METHOD("updateFromLongInt:", &Complex::updateFromLongInt),
                 QEL_METHOD("updateFromReal:", &Complex::updateFromReal),
                 QEL_METHOD("updateFromComplex:", &Complex::updateFromComplex),
                 QEL_METHOD("updateFromPComplex:", &Complex::updateFromPComplex),
                 QEL_METHOD("updateFromSpectrum:", &Complex::updateFromSpectrum),
                 QEL_METHOD("updateAlternate:", &Complex::updateAlternate),
                 QEL_CLASS_METHOD("formattedWidthUsing:", &Complex::formattedWidthUsingClass),
                 QEL_CLASS_METHOD("evaltype", &Complex::evaltypeClass));

namespace {

constexpr bool complexIsPolar = false;

// The phase unit of text: radians for rectangular values, which have none.
int textUnit() { return complexIsPolar ? runSession().angleUnit : 1; }

}  // namespace

// Class side

std::string Complex::formatComplexUsingWidth(const double* pair, Formatter* format, int width) {
    return conFormatComplex(pair, complexIsPolar, textUnit(), format, width, classRecord());
}

int Complex::formattedWidthUsingClass(Formatter* format) {
    return conFormattedComplexWidth(complexIsPolar, format, classRecord());
}

void Complex::deformatComplex(const char* text, double* pair) { conDeformatComplex(text, complexIsPolar, pair, classRecord()); }

// Instance side

Object* Complex::initialize() {
    // A handle that is already there is kept; otherwise the value starts as the scalar (0, 0).
    if (!handle_) handle_ = qdcCreateComplexScalar(0.0, 0.0);
    return super::initialize();
}

Container* Complex::checkQD() {
    // The base check runs first because it raises on a null handle, after which vs can be read
    // without a test.
    super::checkQD();
    const VS* vs = vsp();
    // Accepts a Complex scalar, or an array whose element descriptor is present and Complex. An
    // array of Real fails here.
    const bool holdsPairs = vs->kind == QEL_COMPLEX || ((vs->kind == QEL_ARRAY) && vs->element &&
                                                  vs->element->kind == QEL_COMPLEX);
    if (!holdsPairs) raiseNamed(this, NamedError::wrongValueLayout);
    qdcCheck(qdp());
    return this;
}

Container* Complex::numExplicitFields(std::int16_t n) {
    if (n != 2) errorNumberWithInt(434, 2);
    return this;
}

const void* Complex::zeroScalarValue() const {
    static const double zero[2] = {0, 0};
    return zero;
}

Container* Complex::scalarValue(const void* value) {
    // writableBits notes the change, so alternates built from the old pair count as stale.
    std::memcpy(writableBits(), value, 2 * sizeof(double));
    return this;
}

const double* Complex::complexValue() {
    // An array of one element passes like a scalar. elements() goes through writableBits, so even
    // this read counts as a change and has alternates refreshed at their next use.
    if (curNumElements() != 1) errorNumber(410);
    return elements();
}

Complex* Complex::complexValue(double first, double second) {
    // An alternate takes its content from its owner, so a pair set here would be lost at the next
    // refresh. Both tests come before elements(), so a refused call notes no change.
    if (isAlternate()) raiseNamed(this, NamedError::containerLocked);
    if (isArray()) errorNumber(410);
    elements()[0] = first;
    elements()[1] = second;
    return this;
}

Complex* Complex::randomizeHighValue(double low, double high) {
    double* x = elements();
    // Two draws per element, real part first, so the same draws give the same values only in this
    // order. With low 2 and high 4, a draw of 0.25 gives 2.5.
    for (std::int32_t i = 0; i < curNumElements(); ++i) {
        x[2 * i] = low + numRandomUnit() * (high - low);
        x[2 * i + 1] = low + numRandomUnit() * (high - low);
    }
    return this;
}

Complex* Complex::sortField(int direction, int field) {
    if (field != 0 && field != 1) errorNumberWithIntWithIntWithInt(401, field, 0, 1);
    // Fewer than two elements need no sorting, and leaving out elements() then notes no change.
    if (curNumElements() > 1) sortDoublePairs(elements(), curNumElements(), field, direction);
    return this;
}

// Texts

int Complex::formattedWidthUsing(Formatter* format) const { return conFormattedComplexWidth(complexIsPolar, format, this); }

const char* Complex::formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const {
    // The returned pointer is into this one string, so the next call overwrites the text; copy it
    // before formatting another element.
    static std::string text;
    text = conFormatComplex(static_cast<const double*>(scalarValueAt(indices)), complexIsPolar, textUnit(), format, width, this);
    return text.c_str();
}

const char* Complex::convertToStr(const void* value) const {
    return convertToStrUsing(value, defaultFormatStr(), maxStrWidth());
}

const char* Complex::convertToStrUsing(const void* value, const char* format, int length) const {
    // Both convertToStr forms end here and share one static string, so a second conversion
    // replaces the text of the first.
    return convertToStrUsingParenthesised(value, format, length, true);
}

const char* Complex::convertToStrUsingParenthesised(const void* value, const char* format, int length, bool parens) const {
    static std::string text;
    double pair[2];
    // Copied out first, so value need not be aligned as a double.
    std::memcpy(pair, value, sizeof pair);
    text = conComplexText(pair, complexIsPolar, textUnit(), format, length, parens, this);
    return text.c_str();
}

void* Complex::revertFromStr(const char* text) {
    // Static, so the result must be used before the next call. Container::str passes it straight
    // to scalarValue, which copies it.
    static double pair[2];
    conDeformatComplex(text, complexIsPolar, pair, this);
    return pair;
}

void Complex::getFrom(const char* keyword, Stream* reader) {
    // The argument of "scaling" is read and dropped, so that the reader moves past it.
    if (std::strcmp(keyword, "scaling") == 0)
        reader->nextArg();
    else
        super::getFrom(keyword, reader);
}

// Conversions and alternates

Container* Complex::as(ClassRecord* cls) {
    if (!cls) return nullptr;
    if (cls == classRecord()) return this;
    if (cls == classForType(EVAL_PCOMPLEX)) return alternateFor(cls);
    // Refused before the base class is asked, because Container::as would build a Coord alternate
    // for arrays.
    if (cls == classForType(EVAL_COORD)) return nullptr;
    return super::as(cls);
}

bool Complex::canBe(ClassRecord* cls) const {
    if (!cls) return false;
    if (cls == classForType(EVAL_COMPLEX) || cls == classForType(EVAL_PCOMPLEX) || cls == classForType(EVAL_TEXT))
        return true;
    // Must agree with as(): Container::canBe would accept Coord for a numeric array.
    if (cls == classForType(EVAL_COORD)) return false;
    return super::canBe(cls);
}

namespace {

void fromPolar(const void* at, double* pair) {
    double v[2];
    // Both results need both stored numbers, so the pair is read whole before anything is written.
    std::memcpy(v, at, sizeof v);
    pair[0] = pcxRealPart(v[0], v[1]);
    pair[1] = pcxImagPart(v[0], v[1]);
}

}  // namespace

Complex* Complex::updateFromCString(Container* source) {
    // The updateFrom methods differ in the function given to cpxRefill, which turns one source
    // element into a pair. Here each text is parsed.
    cpxRefill(this, source, [this](const void* at, double* pair) {
        conDeformatComplex(qdcLoadText(at), complexIsPolar, pair, this);
    });
    return this;
}

Complex* Complex::updateFromShortInt(Container* source) {
    cpxRefill(this, source, cpxWidenedPair<std::int16_t>);
    return this;
}

Complex* Complex::updateFromLongInt(Container* source) {
    cpxRefill(this, source, cpxWidenedPair<std::int32_t>);
    return this;
}

Complex* Complex::updateFromReal(Container* source) {
    cpxRefill(this, source, cpxWidenedPair<double>);
    return this;
}

Complex* Complex::updateFromComplex(Container* source) {
    cpxRefill(this, source, cpxCopiedPair);
    return this;
}

Complex* Complex::updateFromPComplex(Container* source) {
    cpxRefill(this, source, fromPolar);
    return this;
}

// Spectrum elements are read as polar pairs, just like those of PComplex.
Complex* Complex::updateFromSpectrum(Container* source) { return updateFromPComplex(source); }

Container* Complex::updateAlternate(Container* alternate) {
    // Name and shape are brought over first; the message then lets the alternate's own class
    // convert the elements.
    alternate->updateAltFrom(this);
    msgSend(alternate, "updateFromComplex:", reinterpret_cast<Word>(this));
    return this;
}

}  // namespace qel
