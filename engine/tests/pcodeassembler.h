#pragma once

// Test-only: reads a code listing back into words, through the same opcode table the
// listing is printed from. Object and function-row names become reference-table
// indices through the caller's look-up; the handler selector of exec_control_pin,
// which the listing does not print, is the caller's.

#include <functional>
#include <string>
#include <vector>

#include "engine/pcodeop.h"

namespace qel {

struct AsmSymbols {
    std::function<PCodeWord(const std::string& name)> ref;
    PCodeWord controlSelector = 0;
};

// Throws std::runtime_error naming the line it cannot read.
std::vector<PCodeWord> assembleListing(const std::string& listing, const AsmSymbols& symbols);

}  // namespace qel
