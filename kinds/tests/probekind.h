#pragma once

// The row the kinds' tests stand their probe on: a display that no kind of this folder
// takes yet, so that a test's program loads with the probe in its place. Whoever runs
// those programs with the real kinds reads the row from here.

namespace qel {

inline constexpr char probeKeyword[] = "METER";
inline constexpr char probeClassName[] = "Meter";

}  // namespace qel
