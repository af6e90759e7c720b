/*
 * Stores complex numbers as pairs of doubles, magnitude first, and connects them to text, sorting
 * and the other value types. Writing text hands the session's angle unit to the shared con
 * functions; reading takes two steps, a parse that leaves the phase in that unit and
 * pcxRevertFromUnits, which brings it to radians. Conversions into this class run through
 * cpxRefill with a function that makes one pair from one source element. In the other direction,
 * as finds the alternate and updateAlternate has it refill itself from this value.
 */
#include "values/pcomplex.h"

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

// These strings are what a message send looks up. Another value converts itself into a PComplex by
// sending one of the updateFrom names, as updateAlternate does below, so a renamed entry breaks
// conversions without any compile error.
QEL_DEFINE_CLASS(PComplex, nullptr, QEL_METHOD("updateFromCString:", &PComplex::updateFromCString),
                 QEL_METHOD("updateFromShortInt:", &PComplex::updateFromShortInt),
                 QEL_METHOD("updateFromLongInt:", &PComplex::updateFromLongInt),
                 QEL_METHOD("updateFromReal:", &PComplex::updateFromReal),
                 QEL_METHOD("updateFromComplex:", &PComplex::updateFromComplex),
                 QEL_METHOD("updateFromPComplex:", &PComplex::updateFromPComplex),
                 QEL_METHOD("updateFromSpectrum:", &PComplex::updateFromSpectrum),
                 QEL_METHOD("updateAlternate:", &PComplex::updateAlternate),
                 QEL_CLASS_METHOD("formattedWidthUsing:", &PComplex::formattedWidthUsingClass),
                 QEL_CLASS_METHOD("evaltype", &PComplex::evaltypeClass));

namespace {

// Tells the shared con functions to treat a pair as magnitude and phase. They serve the
// rectangular form too, so the flag goes along with each format and parse call.
constexpr bool pcomplexIsPolar = true;

// The phase unit of text: radians for rectangular values, which have none.
int phaseUnitOfText() { return pcomplexIsPolar ? runSession().angleUnit : 1; }

}  // namespace

// Class side

std::string PComplex::formatPComplexUsingWidth(const double* pair, Formatter* format, int width) {
    return conFormatComplex(pair, pcomplexIsPolar, phaseUnitOfText(), format, width, classRecord());
}

int PComplex::formattedWidthUsingClass(Formatter* format) {
    return conFormattedComplexWidth(pcomplexIsPolar, format, classRecord());
}

void PComplex::deformatPComplex(const char* text, double* pair) { conDeformatComplex(text, pcomplexIsPolar, pair, classRecord()); }

// Instance side

Object* PComplex::initialize() {
    // An existing handle is kept; only a value without one gets a scalar of magnitude 0 and phase
    // 0.
    if (!handle_) handle_ = qdcCreatePComplexScalar(0.0, 0.0);
    return super::initialize();
}

Container* PComplex::checkQD() {
    super::checkQD();
    const VS* vs = vsp();
    // Two layouts pass: a single pair, or an array or spectrum whose elements are pairs. The
    // element pointer is tested before its kind is read, since it may be null.
    const bool holdsPairs = vs->kind == QEL_PCOMPLEX || ((vs->kind == QEL_ARRAY || vs->kind == QEL_SPECTRUM) && vs->element &&
                                                  vs->element->kind == QEL_PCOMPLEX);
    if (!holdsPairs) raiseNamed(this, NamedError::wrongValueLayout);
    qdcCheck(qdp());
    return this;
}

Container* PComplex::numExplicitFields(std::int16_t n) {
    if (n != 2) errorNumberWithInt(434, 2);
    return this;
}

const void* PComplex::zeroScalarValue() const {
    // Static, so the returned pointer stays valid after the call.
    static const double zero[2] = {0, 0};
    return zero;
}

Container* PComplex::scalarValue(const void* value) {
    // Copies 16 bytes, so value must point to two doubles; memcpy lets them lie at any alignment.
    std::memcpy(writableBits(), value, 2 * sizeof(double));
    return this;
}

const double* PComplex::pcomplexValue() {
    // The test is on the number of elements, so an array of exactly one element can be read here,
    // though the setter below refuses every array.
    if (curNumElements() != 1) errorNumber(410);
    return elements();
}

PComplex* PComplex::pcomplexValue(double first, double second) {
    // Both refusals come before the first write, so a raised error leaves the old pair whole. The
    // pair is stored as given; folding it into the normal range is left to normalizePcx.
    if (isAlternate()) raiseNamed(this, NamedError::containerLocked);
    if (isArray()) errorNumber(410);
    elements()[0] = first;
    elements()[1] = second;
    return this;
}

PComplex* PComplex::randomizeHighValue(double low, double high) {
    double* x = elements();
    for (std::int32_t i = 0; i < curNumElements(); ++i) {
        // Two draws are used per element, magnitude before phase, so swapping these lines would
        // change the values that a given run of draws produces. With low 2 and high 6, a draw of
        // 0.25 gives a magnitude of 3, and a following draw of 0.5 gives a phase of pi.
        x[2 * i] = low + numRandomUnit() * (high - low);
        x[2 * i + 1] = numRandomUnit() * 6.283185307179586;
    }
    return this;
}

PComplex* PComplex::sortField(int direction, int field) {
    // Checked before the element count, so a bad field raises even for a scalar, where there is
    // nothing to sort.
    if (field != 0 && field != 1) errorNumberWithIntWithIntWithInt(401, field, 0, 1);
    if (curNumElements() > 1) sortDoublePairs(elements(), curNumElements(), field, direction);
    return this;
}

PComplex* PComplex::normalizePcx() {
    double* x = elements();
    // Element i takes slots 2i and 2i + 1: the third pair is x[4] and x[5].
    for (std::int32_t i = 0; i < curNumElements(); ++i) pcxNormalize(x[2 * i], x[2 * i + 1]);
    return this;
}

// Texts

int PComplex::formattedWidthUsing(Formatter* format) const { return conFormattedComplexWidth(pcomplexIsPolar, format, this); }

const char* PComplex::formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const {
    // The text lives in a static string, so the returned pointer holds until the next call of this
    // method, on this or another PComplex. A caller that needs two texts must copy the first.
    static std::string text;
    text = conFormatComplex(static_cast<const double*>(scalarValueAt(indices)), pcomplexIsPolar, phaseUnitOfText(), format, width, this);
    return text.c_str();
}

const char* PComplex::convertToStr(const void* value) const {
    return convertToStrUsing(value, defaultFormatStr(), maxStrWidth());
}

const char* PComplex::convertToStrUsing(const void* value, const char* format, int length) const {
    return convertToStrUsingParenthesised(value, format, length, true);
}

// The convertTo calls above both end here, so they share this one static string and each call
// overwrites the text of the one before.
const char* PComplex::convertToStrUsingParenthesised(const void* value, const char* format, int length, bool parens) const {
    static std::string text;
    double pair[2];
    std::memcpy(pair, value, sizeof pair);
    text = conComplexText(pair, pcomplexIsPolar, phaseUnitOfText(), format, length, parens, this);
    return text.c_str();
}

// Answers a static pair that the next call overwrites. The parse must come first: it fills the
// pair with the phase in the session's angle unit, and the second step rewrites that phase in
// radians.
void* PComplex::revertFromStr(const char* text) {
    static double pair[2];
    conDeformatComplex(text, pcomplexIsPolar, pair, this);
    pcxRevertFromUnits(pair, runSession().angleUnit, this);
    return pair;
}

void PComplex::getFrom(const char* keyword, Stream* reader) {
    // The argument of "scaling" is read and dropped, so that the reader stands at the next
    // keyword; other keywords go to the superclass.
    if (std::strcmp(keyword, "scaling") == 0)
        reader->nextArg();
    else
        super::getFrom(keyword, reader);
}

// Conversions and alternates

Container* PComplex::as(ClassRecord* cls) {
    // Keep the answers here in step with canBe below: Complex is offered by both, while Coord and
    // a null class are refused by both.
    if (!cls) return nullptr;
    if (cls == classRecord()) return this;
    if (cls == classForType(EVAL_COMPLEX)) return alternateFor(cls);
    if (cls == classForType(EVAL_COORD)) return nullptr;
    return super::as(cls);
}

bool PComplex::canBe(ClassRecord* cls) const {
    if (!cls) return false;
    if (cls == classForType(EVAL_COMPLEX) || cls == classForType(EVAL_PCOMPLEX) || cls == classForType(EVAL_TEXT))
        return true;
    if (cls == classForType(EVAL_COORD)) return false;
    return super::canBe(cls);
}

namespace {

// Turns real and imaginary parts into a polar pair: 3 and 4 become magnitude 5 and phase about
// 0.927. The input is copied out first, so it may be unaligned.
void fromRectangular(const void* at, double* pair) {
    double v[2];
    std::memcpy(v, at, sizeof v);
    pair[0] = cpxMagnitude(v[0], v[1]);
    pair[1] = cpxPhase(v[0], v[1]);
}

}  // namespace

PComplex* PComplex::updateFromCString(Container* source) {
    // Runs for each element with the same two steps as revertFromStr, but writes straight into the
    // pair it is given, so no static buffer is involved.
    cpxRefill(this, source, [this](const void* at, double* pair) {
        conDeformatComplex(qdcLoadText(at), pcomplexIsPolar, pair, this);
        pcxRevertFromUnits(pair, runSession().angleUnit, this);
    });
    return this;
}

PComplex* PComplex::updateFromShortInt(Container* source) {
    // The template argument must match the stored type of the source's elements, since it decides
    // how many bytes are read for each one.
    cpxRefill(this, source, cpxWidenedPair<std::int16_t>);
    return this;
}

PComplex* PComplex::updateFromLongInt(Container* source) {
    cpxRefill(this, source, cpxWidenedPair<std::int32_t>);
    return this;
}

PComplex* PComplex::updateFromReal(Container* source) {
    cpxRefill(this, source, cpxWidenedPair<double>);
    return this;
}

PComplex* PComplex::updateFromComplex(Container* source) {
    cpxRefill(this, source, fromRectangular);
    return this;
}

PComplex* PComplex::updateFromPComplex(Container* source) {
    cpxRefill(this, source, cpxCopiedPair);
    return this;
}

// Spectrum elements are taken to be polar pairs already, so the plain pair copy serves.
PComplex* PComplex::updateFromSpectrum(Container* source) { return updateFromPComplex(source); }

Container* PComplex::updateAlternate(Container* alternate) {
    alternate->updateAltFrom(this);
    // Sent by name because the alternate's class is known only at run time; that class supplies
    // its own "updateFromPComplex:". updateAltFrom runs first, before the elements are refilled.
    msgSend(alternate, "updateFromPComplex:", reinterpret_cast<Word>(this));
    return this;
}

}  // namespace qel
