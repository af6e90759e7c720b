#pragma once

#include <optional>
#include <span>
#include <string>

namespace qel {

struct QelppOptions {
    bool indent = true;
    std::optional<std::string> input;   // standard input when absent
    std::optional<std::string> output;  // standard output when absent
};

// Scans the command-line arguments (without the program name). Each argument may hold
// several items separated by blanks or tabs: "-p" turns indentation off, and an item that
// does not begin with '-' is a file name taking the rest of its argument. Answers nothing
// when the usage must be printed: an option other than -p, or a third file name.
std::optional<QelppOptions> parseQelppArguments(std::span<const std::string> args);

}  // namespace qel
