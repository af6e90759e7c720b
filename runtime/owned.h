#pragma once

// An owning handle for objects of the class tree: a new object held here is freed if
// a raise unwinds past it before it is handed on. release() hands it on.

#include <memory>

namespace qel {

class Object;

// Sends free. Raising while a raise unwinds cannot be handled, so an object held here
// must free without raising: the process ends if it does.
struct ObjectFree {
    void operator()(Object* obj) const noexcept;
};

template <class T>
using Owned = std::unique_ptr<T, ObjectFree>;

}  // namespace qel
