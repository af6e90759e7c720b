/*
 * Stores, reads, formats and converts 64-bit floating-point values held in a container's data
 * block, either as one scalar or as an array. Single-value access funnels through one check on the
 * element count, while indexed access goes through the container's scalarValueAt. Number texts are
 * made and parsed by the con... helpers, except for the class's own format, which has a direct
 * path here. Conversion to another numeric class goes through an alternate: updateAlternate sends
 * the alternate a message, and the updateFrom... methods here are the receiving side of the same
 * exchange. Returned texts and the parsed value lie in static storage, so a caller must use them
 * before the next call.
 */
#include "values/real.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/printfformat.h"
#include "runtime/qdccheck.h"
#include "runtime/qdccreate.h"
#include "runtime/qdchandle.h"
#include "runtime/stream.h"
#include "values/formatter.h"
#include "values/int.h"
#include "values/intrange.h"
#include "values/longint.h"
#include "values/realtext.h"
#include "values/valuesort.h"

namespace qel {

// The selector strings are what msgSend looks up, so they must match the senders' spelling
// exactly; updateAlternate below sends "updateFromReal:" this way.
QEL_DEFINE_CLASS(Real, nullptr, QEL_METHOD("updateFromCString:", &Real::updateFromCString),
                 QEL_METHOD("updateFromShortInt:", &Real::updateFromShortInt),
                 QEL_METHOD("updateFromLongInt:", &Real::updateFromLongInt),
                 QEL_METHOD("updateFromReal:", &Real::updateFromReal),
                 QEL_METHOD("updateFromWaveform:", &Real::updateFromWaveform),
                 QEL_METHOD("updateAlternate:", &Real::updateAlternate),
                 QEL_METHOD("convertToUnits:", &Real::convertToUnits),
                 QEL_METHOD("revertFromUnits:", &Real::revertFromUnits), QEL_METHOD("sort:", &Real::sort),
                 QEL_CLASS_METHOD("formattedWidthUsing:", &Real::formattedWidthUsingClass),
                 QEL_CLASS_METHOD("evaltype", &Real::evaltypeClass));

// Class side

const char* Real::formatRealUsingWidth(double x, Formatter* format, int width) {
    // The class side passes its class record where the instance methods pass this, so the same
    // helpers serve both.
    return conFormatReal(x, format, width, classRecord());
}

int Real::formattedWidthUsingClass(Formatter* format) { return conFormattedRealWidth(format, classRecord()); }

double Real::deformatNumberWith(const char* text, int* count) { return conDeformatNumber(text, count, classRecord()); }

double Real::deformatReal(const char* text) { return conDeformatReal(text, classRecord()); }

// Instance side

Object* Real::initialize() {
    // A handle that is already present is kept; only a bare object gets a fresh scalar 0.
    if (!handle_) handle_ = qdcCreateDoubleScalar(0.0);
    return super::initialize();
}

Container* Real::checkQD() {
    super::checkQD();
    const VS* vs = vsp();
    // For an array or waveform the element structure decides, and it is tested for null before its
    // kind is read.
    const bool holdsDoubles = vs->kind == QEL_DOUBLE || ((vs->kind == QEL_ARRAY || vs->kind == QEL_WAVEFORM) &&
                                                         vs->element && vs->element->kind == QEL_DOUBLE);
    if (!holdsDoubles) raiseNamed(this, NamedError::wrongValueLayout);
    qdcCheck(qdp());
    return this;
}

const void* Real::zeroScalarValue() const {
    static const double zero = 0.0;
    return &zero;
}

Container* Real::scalarValue(const void* value) {
    std::memcpy(writableBits(), value, sizeof(double));
    return this;
}

// An empty value fails here just as an array of several elements does; an array of exactly one
// element passes.
double Real::single() const {
    if (curNumElements() != 1) errorNumber(410);
    return *elements();
}

double Real::realValue() { return single(); }
std::int16_t Real::shortValue() { return conRealToInt16(single(), this); }
std::int32_t Real::longValue() { return conRealToInt32(single(), this); }

// An alternate is refused before the array test, so an array that is also an alternate reports the
// lock and not 410.
void Real::refuseStore() const {
    if (isAlternate()) raiseNamed(this, NamedError::containerLocked);
    if (isArray()) errorNumber(410);
}

// Reached from the inline realValue when storeInPlace declines, so this is where a refused store
// gets its error.
void Real::storeChecked(double v) {
    refuseStore();
    *writableElements() = v;
}

// Both integer types fit a double exactly, and going through realValue applies the same refusals
// as a real store.
Real* Real::longValue(std::int32_t v) { return realValue(v); }
Real* Real::shortValue(std::int16_t v) { return realValue(v); }

double Real::realValueAt(std::int32_t i) { return realValueAt(i, 0); }

double Real::realValueAt(std::int32_t i, std::int32_t j) {
    // The unnamed entries of the index list are zero, so dimensions beyond the second are
    // addressed at index 0.
    const std::int32_t indices[10] = {i, j};
    return *static_cast<const double*>(scalarValueAt(indices));
}

Real* Real::realValueAt(double v, std::int32_t i) { return realValueAt(v, i, 0); }

Real* Real::realValueAt(double v, std::int32_t i, std::int32_t j) {
    const std::int32_t indices[10] = {i, j};
    scalarValueAt(&v, indices);
    return this;
}

Real* Real::appendRealValue(double v) {
    appendScalarValue(&v);
    return this;
}

Container* Real::sort(int descending) {
    // Fewer than two elements are already in order, so the writable block is not even requested.
    if (curNumElements() >= 2) sortReals(writableElements(), curNumElements(), descending);
    return this;
}

// Multiplies in place from radians: pi/2 becomes 90 with unit 2 and 100 with unit 3. Unit 1
// returns, and an unknown unit raises, before the elements are touched.
Real* Real::convertToUnits(int unit) {
    double factor = 1;
    switch (unit) {
    case 1: return this;
    case 2: factor = 57.29577951308232; break;
    case 3: factor = 63.66197723675814; break;
    default: raiseNamed(this, NamedError::illegalUnit);
    }
    double* x = writableElements();
    std::for_each(x, x + curNumElements(), [factor](double& v) { v *= factor; });
    return this;
}

Real* Real::revertFromUnits(int unit) {
    // Unit codes other than 2 and 3 give factor 1 and leave the elements untouched, whereas
    // convertToUnits raises for a code outside 1 to 3.
    const double factor = unit == 2 ? 0.017453292519943295 : unit == 3 ? 0.015707963267948967 : 1;
    if (factor != 1) {
        double* x = writableElements();
        std::for_each(x, x + curNumElements(), [factor](double& v) { v *= factor; });
    }
    return this;
}

// The n elements sit at the starts of n equal steps, so the last one lies one step below the upper
// limit. With limits 0 to 4 and four elements, h is 1 and the abscissas are 0, 1, 2, 3; an
// argument of 1.25 gives y[1] + 0.25 * (y[2] - y[1]). Under mapping 2 the steps are equal in
// log10: limits 1 to 10000 put the elements at 1, 10, 100 and 1000.
double Real::evalRealAt(const double* at) {
    if (!isMapped()) errorNumber(450);
    if (numDims() != 1) errorNumber(523);
    const std::int32_t mapping = mappingAtDim(1);
    if (mapping != 1 && mapping != 2) raiseNamed(this, NamedError::unknownMapping);
    const double* y = elements();
    const std::int32_t n = curNumElements();
    // A lone element answers for any argument, without a range check.
    if (n == 1) return y[0];
    const bool logarithmic = mapping == 2;
    const auto scale = [logarithmic](double v) { return logarithmic ? std::log10(v) : v; };
    const double x = scale(*at);
    const double from = scale(lowerLimitAtDim(1));
    const double h = (scale(upperLimitAtDim(1)) - from) / n;
    const auto abscissa = [&](std::int32_t k) { return from + k * h; };
    const auto same = [](double a, double b) { return numAlmostEqual(a, b, 1e-7); };
    // The tolerant match comes before the range test, so an argument that rounding put just below
    // the start is still accepted; the upper end is handled the same way.
    if (same(x, from)) return y[0];
    if (x < from) errorNumberWithStrWithStr(403, "domain arg", "for function");
    if (same(x, abscissa(n - 1))) return y[n - 1];
    if (x > abscissa(n - 1)) errorNumberWithStrWithStr(403, "domain arg", "for function");
    const auto k = static_cast<std::int32_t>(std::trunc((x - from) / h));
    // Rounding can leave the quotient just under a whole number: 0.3 / 0.1 truncates to 2 although
    // the argument belongs to element 3. Testing both neighbours returns the stored element there.
    // k + 1 stays within the array because x is below the last abscissa.
    if (same(abscissa(k), x)) return y[k];
    if (same(abscissa(k + 1), x)) return y[k + 1];
    return y[k] + (std::fmod(x - from, h) / h) * (y[k + 1] - y[k]);
}

// Texts

int Real::formattedWidthUsing(Formatter* format) const { return conFormattedRealWidth(format, this); }

const char* Real::formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const {
    return conFormatReal(*static_cast<const double*>(scalarValueAt(indices)), format, width, this);
}

const char* Real::convertToStr(const void* value) const {
    return convertToStrUsing(value, defaultFormatStr(), maxStrWidth());
}

const char* Real::convertToStrUsing(const void* value, const char* format, int length) const {
    static std::string text;
    static std::size_t room = 0;
    // The room never shrinks and is at least 513, so length does not cut a text to its own size: a
    // length of 24 still lets 512 characters through.
    room = std::max({room, static_cast<std::size_t>(length) + 1, std::size_t{513}});
    double x = 0;
    std::memcpy(&x, value, sizeof x);
    // The class's own format is printf's %.16G; to_chars gives the same text without
    // parsing the format for every number.
    if (format && std::strcmp(format, "%.16G") == 0) {
        char digits[defaultTextRoom];
        text.assign(digits, static_cast<std::size_t>(defaultText(x, digits)));
        return text.c_str();
    }
    // The format is the caller's: one that is not a single real conversion gives way to
    // the class's own.
    std::optional<std::string> printed = printfText(format, {x});
    if (!printed) printed = printfText(defaultFormatStr(), {x});
    text = printed.value_or("");
    conWidenExponents(text);
    if (text.size() >= room) text.resize(room - 1);
    return text.c_str();
}

// Writes no terminating null; the caller must use the returned length. 1e20 comes out as 1E+020
// and 1e-5 as 1E-005. The letter e occurs only in an exponent, since the texts for infinity and
// NaN have none.
int Real::defaultText(double x, char* out) {
    char* end = std::to_chars(out, out + defaultTextRoom, x, std::chars_format::general, 16).ptr;
    char* exponent = nullptr;
    for (char* c = out; c < end; ++c) {
        if (*c == 'e') exponent = c;
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    }
    // E+5 and E+05 are written E+005.
    if (exponent && exponent + 2 < end) {
        // The offset of 2 skips the E and its sign. For E+20 there are two digits, so they move
        // right by one and a single zero fills the gap; memmove is needed because the ranges can
        // overlap.
        const long digits = end - (exponent + 2);
        if (digits < 3) {
            const long pad = 3 - digits;
            std::memmove(exponent + 2 + pad, exponent + 2, static_cast<std::size_t>(digits));
            std::memset(exponent + 2, '0', static_cast<std::size_t>(pad));
            end += pad;
        }
    }
    return static_cast<int>(end - out);
}

void* Real::revertFromStr(const char* text) {
    static double value;
    value = conDeformatReal(text, this);
    return &value;
}

void Real::getFrom(const char* keyword, Stream* reader) {
    // The argument of this keyword is taken from the reader and dropped, leaving the value as it
    // was.
    if (std::strcmp(keyword, "scaling") == 0)
        reader->nextArg();
    else
        super::getFrom(keyword, reader);
}

// Conversions and alternates

namespace {

bool isComplexClass(const ClassRecord* cls) {
    return cls == Container::classForType(EVAL_COMPLEX) || cls == Container::classForType(EVAL_PCOMPLEX);
}

}  // namespace

// The class itself needs no conversion and yields this object, not a copy. Integer and complex
// classes get an alternate; the rest, text and coord included, is left to the superclass.
Container* Real::as(ClassRecord* cls) {
    if (!cls) return nullptr;
    if (cls == Real::classRecord()) return this;
    if (cls == LongInt::classRecord() || cls == Int::classRecord() || isComplexClass(cls)) return alternateFor(cls);
    return super::as(cls);
}

bool Real::canBe(ClassRecord* cls) const {
    if (!cls) return false;
    if (cls == Real::classRecord() || cls == LongInt::classRecord() || cls == Int::classRecord() ||
        cls == classForType(EVAL_TEXT) || isComplexClass(cls))
        return true;
    // A coord needs a mapping, so an unmapped value answers false.
    if (cls == classForType(EVAL_COORD)) return isMapped();
    return super::canBe(cls);
}

namespace {

// Element i of the source as a double, for as many elements as both have.
template <class Read>
void refillFrom(Real* self, double* x, Container* source, Read read) {
    // When the counts differ, the surplus elements of the longer side are ignored, and those of
    // this value keep their old contents.
    const std::int32_t n = std::min(self->curNumElements(), source->curNumElements());
    const auto* from = static_cast<const unsigned char*>(source->rawBits());
    // Stepping by the source's own element size lets one loop read 2-, 4- and 8-byte elements as
    // well as text entries.
    const std::int64_t size = source->elementSize();
    for (std::int32_t i = 0; i < n; ++i) x[i] = read(from + i * size);
    // Dependents are notified once, after the whole refill, so they do not see a half-filled
    // value.
    self->changed();
}

// One element of type T as a double.
template <class T>
double loaded(const void* at) {
    // Copying the bytes avoids any demand on the alignment of the source address.
    T v{};
    std::memcpy(&v, at, sizeof v);
    return static_cast<double>(v);
}

}  // namespace

Real* Real::updateFromCString(Container* source) {
    refillFrom(this, writableElements(), source, [this](const void* at) {
        int count = 0;
        return conDeformatNumber(qdcLoadText(at), &count, this);
    });
    return this;
}

Real* Real::updateFromShortInt(Container* source) {
    refillFrom(this, writableElements(), source, loaded<std::int16_t>);
    return this;
}

Real* Real::updateFromLongInt(Container* source) {
    refillFrom(this, writableElements(), source, loaded<std::int32_t>);
    return this;
}

Real* Real::updateFromReal(Container* source) {
    refillFrom(this, writableElements(), source, loaded<double>);
    return this;
}

// The waveform's elements are read as doubles, exactly like those of a Real.
Real* Real::updateFromWaveform(Container* source) { return updateFromReal(source); }

Container* Real::updateAlternate(Container* alternate) {
    // The alternate is first updated from this value, then refilled by a message, so its own class
    // chooses how doubles are converted.
    alternate->updateAltFrom(this);
    msgSend(alternate, "updateFromReal:", reinterpret_cast<Word>(this));
    return this;
}

}  // namespace qel
