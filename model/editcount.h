#pragma once

// The changes made to objects (NPortDevice::setModified) and the pins renamed, counted
// from start and never reset: what a run found in the program holds while the count
// stands.

#include <cstdint>

namespace qel {

inline std::uint64_t editCount = 0;

}  // namespace qel
