#pragma once

// The compatibility mode in which programs run: the run session's (runsession.h). The
// main window owns the setting and reads and sets it here, so that the value classes,
// which decide by it, need nothing above them.

#include <cstdint>

namespace qel {

enum CompatMode : std::int16_t { COMPAT_3X = 1, COMPAT_4X = 2, COMPAT_50 = 3 };

// The session in force's; COMPAT_50 until set. Inline (runsession.h): objects ask on
// every run.
inline std::int16_t currentCompatMode();
void setCompatMode(std::int16_t mode);

inline bool is3xCompatMode() { return currentCompatMode() == COMPAT_3X; }
inline bool is4xCompatMode() { return currentCompatMode() == COMPAT_4X; }
inline bool is50CompatMode() { return currentCompatMode() == COMPAT_50; }

// The compile switch: the 4.x and the standard mode compile to p-code, the 3.x mode runs
// on the interpretive engine. Another mode raises 999 "Need code for new mode". Inline
// (runsession.h).
inline bool isCompilerEnabled();

}  // namespace qel

// The session the definitions read.
#include "values/runsession.h"
