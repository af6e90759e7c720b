#pragma once

// Test helpers: compile driver text in memory, keeping what was written to standard error.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tools/xoidc/compiler.h"

namespace qel::xoidc {

struct Outcome {
    bool ok = false;
    Compiled compiled;
    Diagnostic error;
    std::string err;  // the reports as the program writes them
};

inline Outcome compileText(const std::string& source, CompileOptions options = {}) {
    Outcome o;
    std::ostringstream err;
    try {
        o.compiled = compileDriver(source, "test.id", options, err);
        o.ok = true;
    } catch (const CompileError& e) {
        o.error = e.diagnostic();
    }
    o.err = err.str();
    return o;
}

inline std::uint16_t u16At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

}  // namespace qel::xoidc
