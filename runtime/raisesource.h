#pragma once

// Naming the object a raise is reported against without setting errorSource on the way:
// the source is touched only when something raises.

#include <utility>

#include "runtime/errors.h"

namespace qel {

class Object;

// Runs body; a raise that left errorSource as it was (one in no object's name) is put in
// the name of source, and goes on up.
template <class Body>
decltype(auto) raisesNamed(Object* source, Body&& body) {
    Object* const before = errorState.errorSource;
    try {
        return std::forward<Body>(body)();
    } catch (const RaisedError&) {
        if (errorState.errorSource == before) errorState.errorSource = source;
        throw;
    }
}

}  // namespace qel
