#pragma once

// The row the kinds' tests stand their probe on: the Meter display's, which the tests bind
// to the probe, so that a test's program loads with the probe in its place. Run with the
// real kinds, the programs show their values on Meters.

namespace qel {

inline constexpr char probeKeyword[] = "METER";
inline constexpr char probeClassName[] = "Meter";

}  // namespace qel
