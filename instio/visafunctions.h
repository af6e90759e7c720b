#pragma once

// The VISA library's entry points as the I/O configuration bound them. Qel calls them
// only from the configuration dialogs' address search, each with its own call form.

namespace qel {

struct VisaFunctions {
#define VISA_ENTRY(name) void* name = nullptr;
#include "instio/visafunctions.def"
#undef VISA_ENTRY
};

// The bound entries; raises 801 with its advice when the library is not attached.
const VisaFunctions& visa();

}  // namespace qel
