#pragma once

// The wall clock in seconds as a real, with millisecond resolution.

namespace qel {

// Seconds from the Unix epoch to 00:00 on 1 January of year 1, the scale of time stamps.
inline constexpr double clockEpochOffset = 62135769600.0;

double clockUnixSeconds();
double clockEpochSeconds();
// Spins, without sleeping, until the clock has advanced by at least the given seconds.
void clockBusyWait(double seconds);

}  // namespace qel
