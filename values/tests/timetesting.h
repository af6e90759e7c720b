#pragma once

// Helpers of the time-stamp and text tests: a fixed zone, a known moment, and the object
// that the texts' errors name.

#include <cstdlib>
#include <ctime>

#include "runtime/classrecord.h"
#include "runtime/clock.h"

namespace qel {

inline const Object* source() { return Object::classRecord(); }

// The zone the process's local times follow from now on.
inline void pinZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
}

// 1 January 1970, 01:02:05 UTC.
inline constexpr double thursday = clockEpochOffset + 3725;

}  // namespace qel
