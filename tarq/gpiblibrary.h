#pragma once

// The GPIB bus library, loaded on first use: $QEL_TARQ_GPIB_LIBRARY when set, else
// "libgpib.so.0" from the library search path. A library that lacks one of the
// functions is refused like a missing one.

namespace qel::tq {

struct GpibLibrary {
#define GPIB_FUNCTION(name, result, parameters) result(*name) parameters = nullptr;
#include "tarq/gpibfunctions.def"
#undef GPIB_FUNCTION
    // Optional: a lock on the interface shared with the library's other users.
    int (*iblck)(int ud, int lock, unsigned wait, void* reserved) = nullptr;
};

// The bound library; null when it cannot be loaded (asked again on the next call).
const GpibLibrary* gpibLibrary();

}  // namespace qel::tq
