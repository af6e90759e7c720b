#pragma once

#include <cstdint>

namespace qel {

struct ErrorText {
    std::int32_t number;  // -1 ends the table; its text is the template for unknown numbers
    const char* text;
};

extern const ErrorText errorTextTable[];

}  // namespace qel
