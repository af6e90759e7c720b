/*
 * Keeps each element as a slot holding a pointer to a text. Changes follow one pattern: fetch a
 * writable slot, load its pointer, build or free the text, and store the resulting pointer back.
 * Readers choose between textAt, which hides nil, and heldTextAt, which shows it. Several mutators
 * call refuseLocked first, while storeTextAt leaves that to its caller, so the updateFrom methods
 * can refill a value that is itself an alternate. Conversions out go through as and
 * updateAlternate, conversions in through refill, and comparisons turn the other operand into text
 * before the superclass compares.
 */
#include "values/cstring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/owned.h"
#include "runtime/printfformat.h"
#include "runtime/qdccheck.h"
#include "runtime/qdcconform.h"
#include "runtime/qdchandle.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "values/int.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {

// Selectors are plain strings matched at run time, as with the one updateAlternate sends, so the
// compiler does not notice a spelling that differs from a sender's.
QEL_DEFINE_CLASS(CString, "@", QEL_METHOD("updateFromShortInt:", &CString::updateFromShortInt),
                 QEL_METHOD("updateFromLongInt:", &CString::updateFromLongInt),
                 QEL_METHOD("updateFromReal:", &CString::updateFromReal),
                 QEL_METHOD("updateFromComplex:", &CString::updateFromComplex),
                 QEL_METHOD("updateFromPComplex:", &CString::updateFromPComplex),
                 QEL_METHOD("updateFromCoord:", &CString::updateFromCoord),
                 QEL_METHOD("updateFromEnum:", &CString::updateFromEnum),
                 QEL_METHOD("updateFromWaveform:", &CString::updateFromWaveform),
                 QEL_METHOD("updateFromSpectrum:", &CString::updateFromSpectrum),
                 QEL_METHOD("updateAlternate:", &CString::updateAlternate), QEL_METHOD("sort:", &CString::sort),
                 QEL_METHOD("isNonZero", &CString::isNonZero),
                 QEL_METHOD("appendStr:", &CString::appendStr), QEL_METHOD("nullPointers", &CString::nullPointers),
                 QEL_METHOD("removeNullEntries", &CString::removeNullEntries),
                 QEL_METHOD("removeEmptyEntries", &CString::removeEmptyEntries),
                 QEL_CLASS_METHOD("formattedWidthUsing:", &CString::formattedWidthUsingClass),
                 QEL_CLASS_METHOD("evaltype", &CString::evaltypeClass));

// Class side

CString* CString::newOfLength(std::int32_t n) {
    // A negative n counts as 0, so newOfLength(-3) still allocates the one byte that holds the
    // terminator.
    Owned<CString> value(new_());
    auto* room = static_cast<char*>(sc_calloc(static_cast<std::size_t>(std::max(n, 0)) + 1, 1));
    void* slot = value->writableBits();
    // The slot owns its text, so whatever new_ left there is freed before the pointer is
    // overwritten.
    sc_free(qdcLoadText(slot));
    qdcStoreText(slot, room);
    return value.release();
}

const char* CString::convertToQStr(const char* text) { return sc_strquote(text); }
const char* CString::revertFromQStr(const char* text) { return sc_strunescape(text); }

// Instance side

Object* CString::initialize() {
    // A handle that is already set is kept; otherwise a scalar built from a null text is in place
    // before the superclass initializes.
    if (!handle_) handle_ = qdcCreateStringScalar(nullptr);
    return super::initialize();
}

Container* CString::checkQD() {
    super::checkQD();
    const VS* vs = vsp();
    // The element description is tested for null before its kind is read. An array of arrays fails
    // here just as an array of numbers does.
    const bool holdsTexts =
        vs->kind == QEL_STRING || (vs->kind == QEL_ARRAY && vs->element && vs->element->kind == QEL_STRING);
    if (!holdsTexts) raiseNamed(this, NamedError::wrongValueLayout);
    qdcCheck(qdp());
    return this;
}

void CString::refuseLocked() const {
    if (isAlternate()) raiseNamed(this, NamedError::containerLocked);
}

const void* CString::zeroScalarValue() const {
    // Element values travel as the address of a text pointer, so the zero value is the address of
    // a static nil pointer and not a null address.
    static const char* const nil = nullptr;
    return &nil;
}

// Element access

const char* CString::heldTextAt(std::int32_t i) const { return qdcLoadText(scalarValueAtOffset(i)); }

const char* CString::textAt(std::int32_t i) const {
    const char* text = heldTextAt(i);
    return text ? text : "";
}

void CString::storeTextAt(const char* text, std::int32_t i) {
    void* slot = writableValueAtOffset(i);
    // The assignment may answer a different block from the one it was given, so its result has to
    // go back into the slot.
    qdcStoreText(slot, sc_strassign(qdcLoadText(slot), text));
}

const char* CString::str() const {
    // The test counts elements and ignores shape: a one-element vector answers its text too, while
    // an empty one raises 410.
    if (curNumElements() != 1) errorNumber(410);
    return textAt(0);
}

CString* CString::strValue(const char* text) {
    str(text);
    return this;
}

CString* CString::strValueAt(const char* text, const std::int32_t* indices) {
    strAt(text, indices);
    return this;
}

Container* CString::scalarValue(const void* value) {
    // The argument is the address of a text pointer, not the text itself, and element 0 alone is
    // written.
    storeTextAt(qdcLoadText(value), 0);
    return this;
}

CString* CString::appendStr(const char* text) {
    // A null text adds no element here, whereas insertStrAt passes it on as the new element's
    // value. Both hand over the address of the local pointer, because scalar values are slots.
    if (text) appendScalarValue(&text);
    return this;
}

CString* CString::insertStrAt(const char* text, std::int32_t index) {
    insertScalarValueAt(&text, index);
    return this;
}

CString* CString::removeStrAt(std::int32_t index) {
    removeValueAt(index);
    return this;
}

CString* CString::append(const char* text) {
    // Extends the characters of the one text; adding a further element is the work of appendStr.
    refuseLocked();
    if (isArray()) {
        addErrorInfo("Unable to append string");
        errorNumber(410);
    }
    return appendAt(text, 0);
}

CString* CString::appendAt(const char* text, std::int32_t i) {
    refuseLocked();
    void* slot = writableValueAtOffset(i);
    // sc_strappend copes with a text that lies inside the one it extends.
    qdcStoreText(slot, sc_strappend(qdcLoadText(slot), text));
    return this;
}

CString* CString::minStrLength(std::int32_t n) {
    refuseLocked();
    if (isArray()) {
        addErrorInfo("Unable to minStrLength: array");
        errorNumber(410);
    }
    // n counts bytes with the terminator included. With "abc" and n = 10, ten zeroed bytes are
    // allocated and three copied, leaving the terminator and six spare bytes. A text of 9 bytes is
    // still moved to a block of 10, one of 10 bytes is left as it is.
    void* slot = writableBits();
    char* old = qdcLoadText(slot);
    const std::size_t length = old ? std::strlen(old) : 0;
    if (n <= 0 || length >= static_cast<std::size_t>(n)) return this;
    auto* room = static_cast<char*>(sc_calloc(static_cast<std::size_t>(n), 1));
    if (old) std::memcpy(room, old, length);
    // Freed after the copy above, which still reads from the old block.
    sc_free(old);
    qdcStoreText(slot, room);
    return this;
}

Container* CString::reset() {
    refuseLocked();
    // Elements become held empty texts, not nil, and the shape stays; nullPointers is the variant
    // that leaves nil.
    for (std::int32_t i = 0; i < curNumElements(); ++i) storeTextAt("", i);
    return this;
}

CString* CString::nullPointers() {
    refuseLocked();
    // Through textAt the result reads the same as after reset. The difference shows in heldTextAt
    // and in removeNullEntries, which drops these elements but keeps those that reset made.
    for (std::int32_t i = 0; i < curNumElements(); ++i) {
        void* slot = writableValueAtOffset(i);
        sc_free(qdcLoadText(slot));
        qdcStoreText(slot, nullptr);
    }
    return this;
}

namespace {

// Moves the kept texts to the front, leaving every other slot nil, and shrinks the
// vector to them; the texts dropped are freed first.
template <class Keep>
void keepOnly(CString* self, Keep keep) {
    if (!self->isArray()) return;
    // Dropping elements from a matrix would leave no valid shape, so anything but a vector raises
    // 413; a scalar has already returned unchanged.
    if (self->numDims() != 1) self->errorNumberWithInt(413, 1);
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < self->curNumElements(); ++i) {
        void* slot = self->writableValueAtOffset(i);
        char* text = qdcLoadText(slot);
        // The slot is cleared before the text is placed, so no text is owned by two slots, even
        // when it returns to the same one. For "a", nil, "b" without nulls, "a" goes back to slot
        // 0, "b" moves to slot 1 and slot 2 stays nil.
        qdcStoreText(slot, nullptr);
        if (keep(text))
            qdcStoreText(self->writableValueAtOffset(kept++), text);
        else
            sc_free(text);
    }
    // Shrinking comes last, when the slots past the kept texts are all nil and cutting them off
    // cannot lose or free a moved text.
    self->curNumElements(kept);
}

}  // namespace

CString* CString::removeNullEntries() {
    refuseLocked();
    // An empty but held text survives here; removeEmptyEntries drops it as well as nil.
    keepOnly(this, [](const char* text) { return text != nullptr; });
    return this;
}

CString* CString::removeEmptyEntries() {
    refuseLocked();
    keepOnly(this, [](const char* text) { return text && *text; });
    return this;
}

CString* CString::owningNPort(Object* owner) {
    owningNPort_ = owner;
    return this;
}

// Widths and text forms

int CString::maxWidth() const {
    // Widths are bytes, not characters, so a two-byte UTF-8 letter counts 2. No elements give 0,
    // and the cast is capped at the largest int.
    std::size_t widest = 0;
    for (std::int32_t i = 0; i < curNumElements(); ++i) widest = std::max(widest, std::strlen(textAt(i)));
    return static_cast<int>(std::min<std::size_t>(widest, 2147483647));
}

int CString::maxStrWidth() const { return maxWidth(); }
int CString::formattedWidthUsing(Formatter*) const { return maxWidth(); }

const char* CString::formatValueAtUsingWidth(const std::int32_t* indices, Formatter*, int) const {
    // Texts are shown whole: neither the formatter nor the width has an effect.
    return convertToStr(scalarValueAt(indices));
}

const char* CString::convertToStr(const void* value) const {
    // The answer points into the element's own text, so it must not be used once that element is
    // changed or freed.
    const char* text = qdcLoadText(value);
    return text ? text : "";
}

const char* CString::convertToStrUsing(const void* value, const char* format, int) const {
    // One buffer serves all values, and the next call overwrites the answer of this one. The
    // length argument is not used.
    static std::string printed;
    // The format is the caller's: one that is not a single text conversion prints the
    // text as it is.
    printed = printfText(format, {convertToStr(value)}).value_or(convertToStr(value));
    return printed.c_str();
}

void* CString::revertFromStr(const char* text) {
    static const char* held;
    // Keeps the caller's pointer without copying, so the text must outlive the use of the result,
    // and the next call replaces it.
    held = text;
    return &held;
}

std::int32_t CString::indexOfStrStartingWith(const char* prefix, std::int32_t start, int n) const {
    const std::int32_t count = curNumElements();
    // A negative start counts as 0. With five elements and start 3 the order is 3, 4, 0, 1, 2;
    // with start 9 the first loop does nothing and the second covers all five.
    if (start < 1) start = 0;
    auto matches = [&](std::int32_t i) { return sc_strnicmp(textAt(i), prefix, n) == 0; };
    for (std::int32_t i = start; i < count; ++i)
        if (matches(i)) return i;
    for (std::int32_t i = 0; i < std::min(start, count); ++i)
        if (matches(i)) return i;
    return -1;
}

Container* CString::sort(int descending) {
    const std::int32_t count = curNumElements();
    // With fewer than two elements there is nothing to order, so the call returns before the lock
    // test and does not raise even on an alternate.
    if (count < 2) return this;
    refuseLocked();
    // The slots are sorted as one array of pointers; the texts themselves stay where they are.
    sc_sortptrs(static_cast<char**>(writableBits()), count, descending != 0, 0,
                [](const char* a, const char* b) { return sc_strcmp(a, b); });
    return this;
}

namespace {

// A bound as a printable character; anything outside 32 to 126 gives the fallback.
double printableOr(double bound, double fallback) { return bound >= 32 && bound <= 126 ? bound : fallback; }

}  // namespace

CString* CString::randomizeHighValue(double low, double high) {
    refuseLocked();
    // Each bound falls back by itself: low 5 with high 90 gives 32 to 90.
    const double from = printableOr(low, 32), to = printableOr(high, 126);
    for (std::int32_t i = 0; i < curNumElements(); ++i) {
        char* text = qdcLoadText(scalarValueAtOffset(i));
        for (char* p = text; p && *p; ++p) {
            // Bytes are overwritten up to the terminator, so lengths and pointers stay the same.
            // Between 65 and 70, a draw of 0.5 gives 67.5, which rounds to 68.
            const double v = from + (to - from) * numRandomUnit();
            *p = static_cast<char>(v > 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5));
        }
    }
    return this;
}

// Conversions and alternates

namespace {

bool isTextConversion(const ClassRecord* cls) {
    // Classes are matched exactly; a subclass of one of these is left to the superclass.
    return cls == Int::classRecord() || cls == LongInt::classRecord() || cls == Real::classRecord() ||
           cls == Container::classForType(EVAL_COMPLEX) || cls == Container::classForType(EVAL_PCOMPLEX) ||
           cls == Container::classForType(EVAL_COORD);
}

}  // namespace

Container* CString::as(ClassRecord* cls) {
    if (!cls) return nullptr;
    // Answers the receiver itself, not a copy, so a caller that converts an argument may end up
    // holding the very value it is working on.
    if (cls == CString::classRecord()) return this;
    if (isTextConversion(cls)) return alternateFor(cls);
    return super::as(cls);
}

bool CString::canBe(ClassRecord* cls) const {
    if (!cls) return false;
    // Has to accept the same classes as the method as; sharing isTextConversion keeps the two in
    // step.
    if (cls == CString::classRecord() || isTextConversion(cls)) return true;
    return super::canBe(cls);
}

Container* CString::updateAlternate(Container* alternate) {
    // The alternate is first readied from this value, then told by message to read the texts, so
    // the target class decides how a text is parsed.
    alternate->updateAltFrom(this);
    msgSend(alternate, "updateFromCString:", reinterpret_cast<Word>(this));
    return this;
}

namespace {

// Each element becomes a copy of the source element's own text form; the source's
// element size steps through it, so Coord steps by its fields and Enum by its index.
CString* refill(CString* self, Container* source) {
    // Elements beyond the shorter of the two counts are left alone. There is no lock test, since
    // the receiver may be the alternate being refreshed, and dependents are notified once, after
    // the last element.
    const std::int32_t n = std::min(self->curNumElements(), source->curNumElements());
    const auto* from = static_cast<const unsigned char*>(source->rawBits());
    const std::int64_t size = source->elementSize();
    for (std::int32_t i = 0; i < n; ++i) self->storeTextAt(source->convertToStr(from + i * size), i);
    self->changed();
    return self;
}

}  // namespace

// The source's own convertToStr does the work that depends on its type, so these methods differ
// just in the selector they answer.
CString* CString::updateFromShortInt(Container* source) { return refill(this, source); }
CString* CString::updateFromLongInt(Container* source) { return refill(this, source); }
CString* CString::updateFromReal(Container* source) { return refill(this, source); }
CString* CString::updateFromComplex(Container* source) { return refill(this, source); }
CString* CString::updateFromPComplex(Container* source) { return refill(this, source); }
CString* CString::updateFromCoord(Container* source) { return refill(this, source); }
CString* CString::updateFromEnum(Container* source) { return refill(this, source); }
CString* CString::updateFromWaveform(Container* source) { return refill(this, source); }
CString* CString::updateFromSpectrum(Container* source) { return refill(this, source); }

Container* CString::initWith(Container* source) {
    Container* converted = source ? source->as(CString::classRecord()) : nullptr;
    // A null source and one that cannot become text both end in 402.
    if (!converted) errorNumberWithStrWithStr(402, "Init", typeStr());
    auto* texts = static_cast<CString*>(converted);
    // A scalar source fills every element and leaves the receiver's shape alone; an array source
    // imposes its shape first and is then copied element by element, nil staying nil.
    if (texts->isScalar()) return initWithScalarValue(texts->rawBits());
    if (texts == this) return this;
    conformTo(texts);
    for (std::int32_t i = 0; i < curNumElements(); ++i) storeTextAt(texts->heldTextAt(i), i);
    return this;
}

CString* CString::initWithScalarValue(const void* value) {
    // sc_strassign leaves an element alone when it holds this very text.
    const char* text = qdcLoadText(value);
    for (std::int32_t i = 0; i < curNumElements(); ++i) storeTextAt(text, i);
    return this;
}

// Comparisons

int CString::compareNumExplicitFields(const void* a, const void* b, std::int16_t) const {
    // The arguments are slot addresses. A missing slot sorts before a present one, even one whose
    // text is nil, and two missing slots are equal.
    if (a && b) return sc_strcmp(qdcLoadText(a), qdcLoadText(b));
    if (a) return 1;
    return b ? -1 : 0;
}

bool CString::almostEqualNumExplicitFields(const void* a, const void* b, std::int16_t numFields) const {
    // Text has no tolerance, so almost equal means equal; almostEqualTo below follows the same
    // rule.
    return compareNumExplicitFields(a, b, numFields) == 0;
}

namespace {

// The other value as text; 464 when a value cannot be.
Container* comparable(CString* self, Container* other) {
    // A null operand is passed through for the superclass to judge and does not raise.
    if (!other) return nullptr;
    Container* converted = other->as(CString::classRecord());
    if (!converted) self->errorNumberWithStrWithStr(464, other->typeStr(), self->typeStr());
    return converted;
}

}  // namespace

bool CString::isEqualTo(Container* other) { return super::isEqualTo(comparable(this, other)); }
bool CString::almostEqualTo(Container* other) { return super::isEqualTo(comparable(this, other)); }
bool CString::isLessThan(Container* other) { return super::isLessThan(comparable(this, other)); }
bool CString::isGreaterThan(Container* other) { return super::isGreaterThan(comparable(this, other)); }
bool CString::isLessThanOrEqual(Container* other) { return super::isLessThanOrEqual(comparable(this, other)); }

bool CString::isGreaterThanOrEqual(Container* other) {
    return super::isGreaterThanOrEqual(comparable(this, other));
}

// Looks at the first byte alone, so the text "0" is true.
bool CString::isTrueAt(std::int32_t i) const { return *textAt(i) != '\0'; }

bool CString::isZero() {
    // Not the opposite of isNonZero: for "a" and "" both answer false.
    for (std::int32_t i = 0; i < curNumElements(); ++i)
        if (isTrueAt(i)) return false;
    return true;
}

bool CString::isNonZero() {
    for (std::int32_t i = 0; i < curNumElements(); ++i)
        if (!isTrueAt(i)) return false;
    return true;
}

}  // namespace qel
