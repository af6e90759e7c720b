#pragma once

// The instrument I/O library as discovery sees it: loaded once at run time and bound by
// name, all of its entries or none. The file is $QEL_TARQ_LIBRARY, else libtarq.so.1
// beside this library, else libtarq.so.1 on the library path.

#include "tarq/tarq.h"

namespace qel::probe {

struct TarqEntries {
#define TARQ_PROBE_ENTRY(name) decltype(&::name) name = nullptr;
#include "probe/tarqentries.def"
#undef TARQ_PROBE_ENTRY
};

// Nil when the library or one of its entries is missing; the answer stays the same for
// the life of the process.
const TarqEntries* tarqEntries();

// The interface kind of a unit of the library (its tq_luinfo kind and card name).
int busKindOfUnit(int type, const char* card);

}  // namespace qel::probe
