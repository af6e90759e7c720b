#pragma once

// The 488.2 bus library as discovery sees it: loaded once at run time from the file the
// environment's boards use ("libgpib.so.0", or $QEL_TARQ_GPIB_LIBRARY as for the
// instrument I/O library) and bound by name, all of its entries or none.

namespace qel::probe {

struct GpibEntries {
#define GPIB488_FUNCTION(name, result, parameters) result(*name) parameters = nullptr;
#include "probe/gpib488functions.def"
#undef GPIB488_FUNCTION
};

// Nil when the library or one of its entries is missing; the answer stays the same for
// the life of the process.
const GpibEntries* gpibEntries();

}  // namespace qel::probe
