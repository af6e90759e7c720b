#pragma once

// Helpers of the value tests: values made from lists, their elements read back, and
// freeing at the end of a test.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "values/container.h"

namespace qel {

using Value = Owned<Container>;

inline Container* wrap(QDC* qdc) { return Container::makeContainerWrapperFor(qdc); }

inline Container* realArray(std::initializer_list<double> v) {
    return wrap(qdcCreateDouble1DArray(static_cast<std::int32_t>(v.size()), std::data(v)));
}

inline Container* longArray(std::initializer_list<std::int32_t> v) {
    return wrap(qdcCreateLong1DArray(static_cast<std::int32_t>(v.size()), std::data(v)));
}

// Texts: a nil pointer makes a nil element, read back as "<nil>".
inline Container* textArray(std::initializer_list<const char*> v) {
    return wrap(qdcCreateString1DArray(static_cast<std::int32_t>(v.size()), std::data(v)));
}

inline Container* textScalar(const char* text) { return wrap(qdcCreateStringScalar(text)); }

inline Container* realScalar(double v) { return wrap(qdcCreateDoubleScalar(v)); }
inline Container* longScalar(std::int32_t v) { return wrap(qdcCreateLongScalar(v)); }

template <class T>
std::vector<T> elementsOf(const Container* value) {
    const auto* data = static_cast<const T*>(value->rawBits());
    return std::vector<T>(data, data + value->curNumElements());
}

inline std::vector<double> reals(const Container* value) { return elementsOf<double>(value); }
inline std::vector<std::int32_t> longs(const Container* value) { return elementsOf<std::int32_t>(value); }

inline std::vector<std::string> textsOf(const Container* value) {
    std::vector<std::string> out;
    for (const char* text : elementsOf<const char*>(value)) out.emplace_back(text ? text : "<nil>");
    return out;
}

}  // namespace qel
