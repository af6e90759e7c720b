#pragma once

// Test helpers: run a body in a guarded block and tell what it raised.

#include <string>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"

namespace qel {

struct Raised {
    int code = 0;  // 0 when the body raised nothing
    std::string message;
};

template <class Body>
Raised raised(Body&& body) {
    Raised r;
    escGuard(body, [&](int code) { r = {code, errorState.errorMessageBuffer}; });
    return r;
}

template <class Body>
int raisedCode(Body&& body) {
    return raised(body).code;
}

}  // namespace qel
