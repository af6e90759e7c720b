#pragma once

// sc_strlen as the int that the runtime's lists count in.

#include "runtime/sctext.h"

namespace qel {

inline int textLength(const char* text) { return static_cast<int>(sc_strlen(text)); }

}  // namespace qel
