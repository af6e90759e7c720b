#pragma once

// The built-in table of numbered errors, expanded from errors.def.

#include <cstdint>

namespace qel {

enum class ErrorKind : std::uint8_t { user, device, internal };

struct ErrorText {
    std::int32_t number;  // -1 ends the table; its text is the template for unknown numbers
    ErrorKind kind;
    const char* text;
};

extern const ErrorText errorTextTable[];

// The row of that number, nil when the table has none.
const ErrorText* errorRowFor(int n);
// The row -1, whose text stands for a number the table lacks.
const ErrorText& unknownErrorRow();

}  // namespace qel
