#pragma once

#include <cstddef>
#include <typeinfo>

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

// A cast across to an interface that is no class of the class tree. Every object of
// one C++ type holds the interface at the same place, so the place RTTI finds for the
// type last seen is kept: binding a thousand calls of one function searches once.
template <class T>
T* crossCast(Object* obj) {
    struct Seen {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool is = false;
    };
    thread_local Seen seen;
    if (!obj) return nullptr;
    const std::type_info& type = typeid(*obj);
    if (seen.type != &type) {
        T* found = dynamic_cast<T*>(obj);
        seen = {&type, found ? reinterpret_cast<char*>(found) - reinterpret_cast<char*>(obj) : 0, found != nullptr};
    }
    return seen.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(obj) + seen.offset) : nullptr;
}

}  // namespace qel
