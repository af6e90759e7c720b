/*
 * Copies one named column of a record array into a vector, so that tests can compare whole
 * columns.
 */
#pragma once

// Reading the columns of a profile's record array.

#include <string>
#include <vector>

#include "runtime/owned.h"
#include "values/container.h"
#include "values/record.h"

namespace qel {

// T must be the element type the column stores, because the raw bits are cast without a check.
template <class T>
std::vector<T> field(Record* rows, const char* name) {
    Owned<Container> values(rows->getFieldNamed(name));
    const auto* data = static_cast<const T*>(values->rawBits());
    return std::vector<T>(data, data + values->curNumElements());
}

// The strings are copied before the container that holds the texts is released.
inline std::vector<std::string> names(Record* rows) {
    Owned<Container> values(rows->getFieldNamed("Name"));
    const auto* texts = static_cast<const char* const*>(values->rawBits());
    return std::vector<std::string>(texts, texts + values->curNumElements());
}

}  // namespace qel
