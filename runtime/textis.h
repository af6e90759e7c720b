#pragma once

// Whether the text a (none counts as no match) is b: how the readers of saved views and
// properties tell their keywords apart; and whether a text begins with a prefix.

#include <cstring>

namespace qel {

inline bool textIs(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

inline bool textStartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace qel
