#pragma once

// Whether the text a (none counts as no match) is b: how the readers of saved views and
// properties tell their keywords apart.

#include <cstring>

namespace qel {

inline bool textIs(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

}  // namespace qel
