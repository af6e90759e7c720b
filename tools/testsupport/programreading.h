#pragma once

// What the program reader reads from block text, in a form that two readings can be
// compared by: "=" and the text for each value, "(" or ")" for each parenthesis it stops
// at, "," for each missing value (a second comma between two values), and "!" with the
// error number when the reader raises.

#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/stream.h"

namespace qel {

inline std::vector<std::string> programReading(Stream* s) {
    std::vector<std::string> seen;
    escGuard(
        [&] {
            for (;;) {
                if (const char* value = s->optionalArg()) {
                    seen.push_back(std::string("=") + value);
                    continue;
                }
                // Stopped at a parenthesis or at the comma of a missing value; taken here
                // as the reader's next value would skip it.
                const int c = s->getChar();
                if (c < 0) return;
                seen.emplace_back(1, static_cast<char>(c));
            }
        },
        [&](int code) {
            seen.push_back("!" + std::to_string(code));
            errClear();
        });
    return seen;
}

}  // namespace qel
