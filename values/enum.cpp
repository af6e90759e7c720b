/*
 * Holds values picked from a list of pairs, each a text and a 32-bit ordinal. An element stores
 * neither, only a 16-bit index into the list, which sits in the value's descriptor, or for an
 * array in the element's descriptor, and is reached through pairs(). Reading goes from indexAt to
 * textOfIndex or ordinalOfIndex; writing by text or ordinal looks it up first and stores the index
 * found. What a stored index means therefore depends on the order of the list, and conformTo has
 * to translate the value when the list is replaced.
 */
#include "values/enum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/owned.h"
#include "runtime/printfformat.h"
#include "runtime/qdccheck.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcenum.h"
#include "runtime/qdchandle.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "values/cstring.h"
#include "values/longint.h"
#include "values/valuesort.h"

namespace qel {

QEL_DEFINE_CLASS(Enum, nullptr, QEL_METHOD("updateAlternate:", &Enum::updateAlternate),
                 QEL_METHOD("isNonZero", &Enum::isNonZero),
                 QEL_METHOD("numEnumPairs", &Enum::numEnumPairs),
                 QEL_METHOD("addEnumStr:value:", &Enum::addEnumStrValue),
                 QEL_METHOD("addEnumStr:", &Enum::addEnumStr),
                 QEL_METHOD("copyDataFromCString:", &Enum::copyDataFromCString),
                 QEL_METHOD("freeEnumPairs", &Enum::freeEnumPairs),
                 QEL_METHOD("useEnumPairsFrom:", &Enum::useEnumPairsFrom),
                 QEL_CLASS_METHOD("evaltype", &Enum::evaltypeClass));

Object* Enum::initialize() {
    if (!handle_) handle_ = qdcCreateEnumScalar(8);
    return super::initialize();
}

Container* Enum::checkQD() {
    super::checkQD();
    const VS* vs = vsp();
    const bool holdsEnums =
        vs->kind == QEL_ENUM || (vs->kind == QEL_ARRAY && vs->element && vs->element->kind == QEL_ENUM);
    if (!holdsEnums) raiseNamed(this, NamedError::wrongValueLayout);
    qdcCheck(qdp());
    return this;
}

void Enum::refuseLocked() const {
    if (isAlternate()) raiseNamed(this, NamedError::enumContainerLockedOp);
}

VS* Enum::pairs() const {
    VS* vs = vsp();
    return vs->kind == QEL_ARRAY ? vs->element : vs;
}

std::int16_t Enum::indexAt(std::int32_t i) const {
    std::int16_t index;
    std::memcpy(&index, scalarValueAtOffset(i), sizeof index);
    return index;
}

// An index outside the list reads as empty text instead of raising, so a value can still be shown
// after its pairs are gone.
const char* Enum::textOfIndex(std::int16_t index) const {
    const VS* vs = pairs();
    const char* text = index >= 0 && index < vs->curNumPairs ? vs->strings[index] : nullptr;
    return text ? text : "";
}

// Answers 0 for an index outside the list, which a caller cannot tell from a pair whose ordinal is
// 0.
std::int32_t Enum::ordinalOfIndex(std::int16_t index) const {
    const VS* vs = pairs();
    return index >= 0 && index < vs->curNumPairs ? vs->ordinals[index] : 0;
}

void Enum::checkPair(std::int32_t i) const {
    if (i < 0 || i >= numEnumPairs()) boundsErrorRange(i, 0, numEnumPairs() - 1);
}

// Pairs

std::int16_t Enum::numEnumPairs() const { return pairs()->curNumPairs; }

Enum* Enum::addEnumStrValue(const char* text, std::int32_t ordinal) {
    qdcEnumAddEnumPair(handle_, text, ordinal);
    return this;
}

Enum* Enum::addEnumStr(const char* text) {
    qdcEnumAddStr(handle_, text);
    return this;
}

const char* Enum::enumStrAt(std::int32_t i) const {
    checkPair(i);
    return textOfIndex(static_cast<std::int16_t>(i));
}

std::int32_t Enum::enumOrdinalAt(std::int32_t i) const {
    checkPair(i);
    return pairs()->ordinals[i];
}

const char* Enum::strAt(std::int32_t i) const { return numEnumPairs() == 0 ? "" : enumStrAt(i); }

Enum* Enum::replaceEnumStrAt(const char* text, std::int32_t i) {
    checkPair(i);
    VS* vs = pairs();
    vs->strings[i] = sc_strassign(vs->strings[i], text);
    return this;
}

Enum* Enum::replaceEnumOrdinalAt(std::int32_t ordinal, std::int32_t i) {
    checkPair(i);
    pairs()->ordinals[i] = ordinal;
    return this;
}

std::int32_t Enum::offsetOfEnumStr(const char* text) const { return qdcEnumIndexOfStr(handle_, text); }

// The first of several equal ordinals wins: in 5, 7, 5 the ordinal 5 is found at 0. Answers -1
// when there is none.
std::int32_t Enum::offsetOfEnumOrdinal(std::int32_t ordinal) const {
    const VS* vs = pairs();
    for (std::int32_t i = 0; i < vs->curNumPairs; ++i)
        if (vs->ordinals[i] == ordinal) return i;
    return -1;
}

Enum* Enum::deleteEnumStr(const char* text) {
    qdcEnumDeleteEnumPairWithStr(handle_, text);
    return this;
}

Enum* Enum::deleteEnumOrdinal(std::int32_t ordinal) {
    qdcEnumDeleteEnumPairWithOrdinal(handle_, ordinal);
    return this;
}

Enum* Enum::deleteEnumPairAtPos(std::int32_t i) {
    // Without this test the cast below would cut 65536 to 0 and delete the first pair.
    checkPair(i);
    qdcEnumDeletePairAt(handle_, static_cast<std::int16_t>(i));
    return this;
}

// Only the texts and the count go; the two arrays stay for new pairs. Elements keep their indices,
// which read as empty text and 0 until pairs are added.
Enum* Enum::freeEnumPairs() {
    VS* vs = pairs();
    for (std::int16_t i = 0; i < vs->curNumPairs; ++i) {
        vs->strings[i] = static_cast<char*>(sc_free(vs->strings[i]));
        vs->ordinals[i] = 0;
    }
    vs->curNumPairs = 0;
    return this;
}

Enum* Enum::useEnumPairsFrom(const Container* other) {
    if (!other || !other->isEnum()) raiseNamed(this, NamedError::enumPairsFromNonEnum);
    const auto* from = static_cast<const Enum*>(other);
    if (from == this) return this;
    // Copied before this value's pairs change: the two may share a descriptor.
    std::vector<std::pair<std::string, std::int32_t>> copies;
    for (std::int16_t i = 0; i < from->numEnumPairs(); ++i)
        copies.emplace_back(from->pairs()->strings[i], from->pairs()->ordinals[i]);
    // Gives this value a descriptor of its own before the pairs are freed; otherwise every value
    // sharing it would lose its list.
    qdcOwnDesc(handle_);
    freeEnumPairs();
    for (const auto& [text, ordinal] : copies) addEnumStrValue(text.c_str(), ordinal);
    return this;
}

// Searches from start to the end and then from the beginning up to start: with 5 pairs and start 3
// the order is 3, 4, 0, 1, 2. A start beyond the end covers the whole list in the second loop,
// thanks to the min.
std::int32_t Enum::indexOfStrStartingWith(const char* prefix, std::int32_t start, int n) const {
    const std::int32_t count = numEnumPairs();
    if (start < 0) start = 0;
    auto matches = [&](std::int32_t i) { return sc_strnicmp(textOfIndex(static_cast<std::int16_t>(i)), prefix, n) == 0; };
    for (std::int32_t i = start; i < count; ++i)
        if (matches(i)) return i;
    for (std::int32_t i = 0; i < std::min(start, count); ++i)
        if (matches(i)) return i;
    return -1;
}

Enum* Enum::sortEnumByOrd(int descending) {
    VS* vs = pairs();
    if (vs->curNumPairs >= 2) sortOrdinalPairs(vs->ordinals, vs->strings, vs->curNumPairs, descending != 0, -1);
    return this;
}

Enum* Enum::sortEnumByStrCaseSensistive(int descending, bool caseSensitive) {
    VS* vs = pairs();
    if (vs->curNumPairs >= 2)
        sortTextPairs(vs->strings, vs->ordinals, vs->curNumPairs, descending != 0,
                      caseSensitive ? &sc_strcmp : &sc_stricmp, -1);
    return this;
}

// Current choice

std::int32_t Enum::enumValue() const { return ordinalOfIndex(indexAt(0)); }

// Stores the place of the ordinal, not the ordinal: with Red 10 and Green 20, the value 20 is kept
// as index 1.
Enum* Enum::enumValue(std::int32_t ordinal) {
    const std::int32_t at = offsetOfEnumOrdinal(ordinal);
    if (at < 0) {
        char value[32], set[64];
        std::snprintf(value, sizeof value, "'%ld'", static_cast<long>(ordinal));
        std::snprintf(set, sizeof set, "in %.40s set", name());
        errorNumberWithStrWithStr(405, value, set);
    }
    const auto index = static_cast<std::int16_t>(at);
    return static_cast<Enum*>(scalarValue(&index));
}

std::int16_t Enum::shortValue() {
    const std::int32_t v = enumValue();
    if (v < -32768 || v > 32767) errorNumberWithStr(403, "Int16");
    return static_cast<std::int16_t>(v);
}

const char* Enum::str() const { return textOfIndex(indexAt(0)); }

Enum* Enum::strValue(const char* text) {
    str(text);
    return this;
}

Enum* Enum::strOffset(const char*, std::int16_t index) { return static_cast<Enum*>(scalarValue(&index)); }

void Enum::cannotFind(const char* text) const {
    char value[64], set[64];
    std::snprintf(value, sizeof value, "'%.40s'", text ? text : "");
    std::snprintf(set, sizeof set, "in %.40s set", name());
    errorNumberWithStrWithStr(405, value, set);
}

// The argument points to a 16-bit index, not to an ordinal or text, and goes to the first element.
Container* Enum::scalarValue(const void* value) {
    std::memcpy(writableBits(), value, sizeof(std::int16_t));
    return this;
}

std::int16_t Enum::offsetOfEnum() const { return indexAt(0); }

std::int32_t Enum::ordinalValueAt(const std::int32_t* indices) const {
    std::int16_t index;
    std::memcpy(&index, scalarValueAt(indices), sizeof index);
    return ordinalOfIndex(index);
}

// Text forms

int Enum::maxWidth() const {
    // Measured over the list, not the elements, so the width does not depend on the current
    // choice: Red and Green give 5 bytes.
    std::size_t widest = 0;
    for (std::int16_t i = 0; i < numEnumPairs(); ++i) widest = std::max(widest, std::strlen(textOfIndex(i)));
    return static_cast<int>(widest);
}

const char* Enum::formatValueAtUsingWidth(const std::int32_t* indices, Formatter*, int) const {
    return convertToStr(scalarValueAt(indices));
}

const char* Enum::convertToStr(const void* value) const {
    std::int16_t index;
    std::memcpy(&index, value, sizeof index);
    return textOfIndex(index);
}

const char* Enum::convertToStrUsing(const void* value, const char* format, int) const {
    // One buffer serves all calls, so the answer holds only until the next one. The plain text
    // stands in when printfText yields nothing.
    static std::string printed;
    printed = printfText(format, {convertToStr(value)}).value_or(convertToStr(value));
    return printed.c_str();
}

void* Enum::revertFromStr(const char* text) {
    // The caller gets a pointer to this shared index and must copy it before the next call.
    static std::int16_t index;
    const std::int32_t at = offsetOfEnumStr(text);
    if (at < 0) cannotFind(text);
    index = static_cast<std::int16_t>(at);
    return &index;
}

// Conversions

Container* Enum::as(ClassRecord* cls) {
    if (!cls) return nullptr;
    if (cls == Enum::classRecord()) return this;
    return super::as(cls);
}

bool Enum::canBe(ClassRecord* cls) const {
    if (!cls) return false;
    if (cls == Enum::classRecord() || cls == CString::classRecord()) return true;
    return super::canBe(cls);
}

Container* Enum::updateAlternate(Container* alternate) {
    alternate->updateAltFrom(this);
    // The selector is looked up at run time, so the alternate's own class decides how it fills
    // itself from an Enum.
    msgSend(alternate, "updateFromEnum:", reinterpret_cast<Word>(this));
    return this;
}

namespace {

// Raises when there is no text form, so callers use the answer unchecked. They do not free it
// either.
CString* textsOf(Enum* self) {
    Container* texts = self->as(CString::classRecord());
    if (!texts) self->errorNumberWithStrWithStr(464, self->typeStr(), "Text");
    return static_cast<CString*>(texts);
}

}  // namespace

// Judged by the text form, not by the ordinal, so a pair with ordinal 0 does not count as zero for
// that reason.
bool Enum::isZero() { return textsOf(this)->isZero(); }
bool Enum::isNonZero() { return textsOf(this)->isNonZero(); }

Container* Enum::conformTo(const Container* other) {
    // Read before the list changes. If Green with ordinal 20 is at index 1 here and at 0 in the
    // other list, the 20 kept here leads to index 0 below; an ordinal the new list lacks becomes
    // its first pair. Only the first element is carried over this way.
    const std::int32_t kept = curNumElements() > 0 ? enumValue() : 0;
    super::conformTo(other);
    if (!other || other == this || !other->isEnum()) return this;
    useEnumPairsFrom(other);
    if (curNumElements() > 0) {
        const std::int32_t at = offsetOfEnumOrdinal(kept);
        const auto index = static_cast<std::int16_t>(at < 0 ? 0 : at);
        scalarValueAtOffset(&index, 0);
    }
    return this;
}

Enum* Enum::copyDataFromCString(Container* text) {
    if (isAlternate()) raiseNamed(this, NamedError::enumContainerLocked);
    if (!text) raiseNamed(this, NamedError::otherUndefined);
    if (!text->isCString()) raiseNamed(this, NamedError::enumFromNonText);
    if (!isScalar()) raiseNamed(this, NamedError::enumFromTextNotScalar);
    return strValue(text->str());
}

Container* Enum::initWith(Container* source) {
    if (source && source->isCString()) {
        const std::int32_t at = offsetOfEnumStr(source->str());
        if (at < 0) cannotFind(source->str());
        const auto index = static_cast<std::int16_t>(at);
        for (std::int32_t i = 0; i < curNumElements(); ++i) std::memcpy(writableValueAtOffset(i), &index, sizeof index);
        return this;
    }
    Container* converted = source ? source->as(Enum::classRecord()) : nullptr;
    if (!converted) errorNumberWithStrWithStr(402, "Init", typeStr());
    auto* from = static_cast<Enum*>(converted);
    // The index is copied, not the ordinal or text, so it must lie within this value's own list:
    // index 4 against 3 pairs raises 403.
    auto checked = [&](std::int16_t index) {
        if (index < 0 || index >= numEnumPairs()) errorNumberWithStr(403, "Ordinal value for enum");
        return index;
    };
    if (from->isScalar()) {
        const std::int16_t index = checked(from->indexAt(0));
        for (std::int32_t i = 0; i < curNumElements(); ++i) std::memcpy(writableValueAtOffset(i), &index, sizeof index);
        return this;
    }
    if (from == this) return this;
    // Called on Container by name because Enum::conformTo would also replace this value's pairs
    // with those of the source.
    Container::conformTo(from);
    for (std::int32_t i = 0; i < curNumElements(); ++i) {
        const std::int16_t index = checked(from->indexAt(i));
        std::memcpy(writableValueAtOffset(i), &index, sizeof index);
    }
    return this;
}

namespace {

std::int16_t roundedIndex(const Enum* self, double v) {
    // Written as a negated range so that NaN raises too. The open bounds keep the rounded result
    // within 16 bits.
    if (!(v > -32768.5 && v < 32767.5)) self->errorNumberWithStr(403, "Int16");
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<std::int16_t>(v > 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5));
}

}  // namespace

// The bounds are indices into the list, not ordinals, and may come in either order.
Enum* Enum::randomizeHighValue(double a, double b) {
    refuseLocked();
    const std::int32_t last = numEnumPairs() - 1;
    std::int32_t low = roundedIndex(this, std::min(a, b));
    std::int32_t high = roundedIndex(this, std::max(a, b));
    // An empty list has last -1; the max turns it into 0, since clamp needs a low bound no greater
    // than the high one.
    low = std::clamp(low, 0, std::max(last, 0));
    high = std::clamp(high, 0, std::max(last, 0));
    for (std::int32_t i = 0; i < curNumElements(); ++i) {
        const auto index = static_cast<std::int16_t>(std::trunc(low + numRandomUnit() * (high - low)));
        std::memcpy(writableValueAtOffset(i), &index, sizeof index);
    }
    return this;
}

Container* Enum::applyArgsCount(FuncCode code, Container** args, int count) {
    if (curNumElements() == 0) errorNumber(400);
    if (code != FuncCode::ORDINAL) return textsOf(this)->applyArgsCount(code, args, count);
    Owned<LongInt> ordinals(LongInt::new_());
    // Gives the result this value's shape, so the loop below has a place for each ordinal. The
    // holder frees it should this raise.
    ordinals->conformTo(this);
    auto* out = static_cast<std::int32_t*>(ordinals->writableBits());
    for (std::int32_t i = 0; i < curNumElements(); ++i) out[i] = ordinalOfIndex(indexAt(i));
    return ordinals.release();
}

}  // namespace qel
