/*
 * Loads, stores, refills, prints and tests the elements of a container, with one body of code for
 * 16-bit and 32-bit integers. An IntValue keeps only a pointer to its container and asks it for
 * the data on each access. The four refills share one loop and differ in how they read a source
 * element. Range tests sit in narrowed and rounded, which choose the conversion at compile time
 * from the size of T.
 */
#include "values/intvalue.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/printfformat.h"
#include "runtime/qdchandle.h"
#include "values/container.h"
#include "values/int.h"
#include "values/intrange.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/realtext.h"

namespace qel {

namespace {

template <class T>
constexpr bool isInt32 = sizeof(T) == sizeof(std::int32_t);

template <class T>
T narrowed(std::int32_t v, const Object* source) {
    if constexpr (isInt32<T>) {
        return v;
    } else {
        return conInt32ToInt16(v, source);
    }
}

template <class T>
T rounded(double v, const Object* source) {
    if constexpr (isInt32<T>) {
        return conRealToInt32(v, source);
    } else {
        return conRealToInt16(v, source);
    }
}

// Copies the bytes out, so the address needs neither the alignment nor the type of V.
template <class V>
V load(const void* at) {
    V v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

}  // namespace

template <class T>
const T* IntValue<T>::elements() const {
    return static_cast<const T*>(self_->rawBits());
}

template <class T>
T* IntValue<T>::writableElements() const {
    return static_cast<T*>(self_->writableBits());
}

template <class T>
T IntValue<T>::single() const {
    if (self_->curNumElements() != 1) self_->errorNumber(410);
    return *elements();
}

template <class T>
void IntValue<T>::store(T v) const {
    // The lock is tested first, so a locked alternate that is also an array raises 999, not 410.
    if (self_->isAlternate()) raiseNamed(self_, NamedError::containerLocked);
    if (self_->isArray()) self_->errorNumber(410);
    *writableElements() = v;
}

template <class T>
T IntValue<T>::at(const std::int32_t* indices) const {
    return load<T>(self_->scalarValueAt(indices));
}

// Goes up to the smaller count: refilling 5 elements from 3 replaces the first 3 and keeps the
// other two. When read raises an error, changed() is not reached.
template <class T>
template <class Read>
void IntValue<T>::refill(Container* source, Read read) const {
    const std::int32_t n = std::min(self_->curNumElements(), source->curNumElements());
    T* x = writableElements();
    const auto* from = static_cast<const unsigned char*>(source->rawBits());
    // The step is the source's element size, not that of T; 64 bits keep i * size from
    // overflowing.
    const std::int64_t size = source->elementSize();
    for (std::int32_t i = 0; i < n; ++i) x[i] = read(from + i * size);
    self_->changed();
}

template <class T>
void IntValue<T>::refillFromShorts(Container* source) const {
    // A 16-bit value fits either element type, so no range test is needed.
    refill(source, [](const void* at) { return static_cast<T>(load<std::int16_t>(at)); });
}

template <class T>
void IntValue<T>::refillFromLongs(Container* source) const {
    refill(source, [this](const void* at) { return narrowed<T>(load<std::int32_t>(at), self_); });
}

template <class T>
void IntValue<T>::refillFromReals(Container* source) const {
    refill(source, [this](const void* at) { return rounded<T>(load<double>(at), self_); });
}

template <class T>
void IntValue<T>::refillFromTexts(Container* source) const {
    refill(source, [this](const void* at) { return fromText(qdcLoadText(at), self_->class_()); });
}

// Always passes through Int32 first. For Int16 elements, 40000 passes that step and then raises
// 403 "Int16" in the source's name, while 3000000000 already raises 403 "Int32" in LongInt's name.
template <class T>
T IntValue<T>::fromText(const char* text, const ClassRecord* source) {
    int count = 0;
    const std::int32_t v = conRealToInt32(conDeformatNumber(text, &count, LongInt::classRecord()), LongInt::classRecord());
    return narrowed<T>(v, source);
}

template <class T>
const char* IntValue<T>::text(const void* element, const char* format, int length) const {
    // Each element type has its own buffer, so a LongInt text does not overwrite an Int text.
    static std::string buffer;
    const std::int32_t v = load<T>(element);
    std::optional<std::string> printed = printfText(format, {v});
    if (!printed) printed = printfText(self_->defaultFormatStr(), {v});
    buffer = printed.value_or("");
    // A negative length is raised to 0 before the cast, which would otherwise turn it into a huge
    // size and cut nothing.
    const auto most = static_cast<std::size_t>(std::max(length, 0));
    if (buffer.size() > most) buffer.resize(most);
    return buffer.c_str();
}

template <class T>
bool IntValue<T>::canBe(ClassRecord* cls) const {
    if (!cls) return false;
    if (cls == Int::classRecord() || cls == LongInt::classRecord() || cls == Real::classRecord()) return true;
    for (const std::int16_t type : {EVAL_TEXT, EVAL_COMPLEX, EVAL_PCOMPLEX})
        if (cls == Container::classForType(type)) return true;
    // Decided here alone: an unmapped value is refused without asking the general test below.
    if (cls == Container::classForType(EVAL_COORD)) return self_->isMapped();
    // The qualified call bypasses virtual dispatch, so an override that forwards to this method is
    // not entered again.
    return self_->Container::canBe(cls);
}

// The header declares these two instantiations extern, so their code must be generated here.
template class IntValue<std::int16_t>;
template class IntValue<std::int32_t>;

}  // namespace qel
