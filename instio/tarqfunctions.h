#pragma once

// The instrument I/O library's entry points as the I/O configuration bound them. The
// declarations of tarq.h give the call forms only: Qel never links the library, it
// loads it at run time.

#include "tarq/tarq.h"

namespace qel {

struct TarqFunctions {
#define TARQ_ENTRY(name, group) decltype(&::name) name = nullptr;
#include "instio/tarqfunctions.def"
#undef TARQ_ENTRY
};

// The bound entries; raises 801 with its advice when the library is not attached.
const TarqFunctions& tarq();

}  // namespace qel
