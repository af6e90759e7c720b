#pragma once

// The tolerance within which reals of values compare as equal (numAlmostEqual).

namespace qel {

inline constexpr double equalTolerance = 1.0e-7;

}  // namespace qel
