#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/xoidc/cidwriter.h"
#include "tools/xoidc/diagnostics.h"

namespace qel::xoidc {

struct CompileOptions {
    int warningLevel = 1;  // warnings are written while it is not 0
    WriteOptions write;
};

struct Compiled {
    std::vector<std::uint8_t> cid;
    std::vector<Diagnostic> warnings;
};

// Compiles driver source text into a compiled driver file's bytes. Errors and warnings
// go to err with their line display; an error throws CompileError.
Compiled compileDriver(std::string_view source, const std::string& file, const CompileOptions& options,
                       std::ostream& err);

}  // namespace qel::xoidc
