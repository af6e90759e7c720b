#pragma once

#include "runtime/object.h"

namespace qel {

// A downcast checked on the class tree instead of by RTTI, whose name comparisons cost
// more than the work on the hot paths of formulas; an object's class is always its
// own C++ class.
template <class T>
T* kindCast(Object* obj) {
    return obj && obj->isKindOf(T::classRecord()) ? static_cast<T*>(obj) : nullptr;
}
template <class T>
const T* kindCast(const Object* obj) {
    return obj && obj->isKindOf(T::classRecord()) ? static_cast<const T*>(obj) : nullptr;
}

}  // namespace qel
