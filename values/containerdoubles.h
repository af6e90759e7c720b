#pragma once

// The elements of a container of reals, or the parts of its complex elements, as the
// doubles they are stored as. Asking for them writable counts a change of the value.

#include "values/container.h"

namespace qel {

inline const double* doublesOf(const Container* value) { return static_cast<const double*>(value->rawBits()); }
inline double* writableDoubles(Container* value) { return static_cast<double*>(value->writableBits()); }

}  // namespace qel
