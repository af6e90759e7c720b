/*
 * Loads the 488.2 bus library on the first request and resolves its functions into one static
 * table. The same list file generates the table's fields and the lookups here, so names and types
 * stay in step. Later calls return the cached result, a failure included.
 */
#include "probe/gpibbinding.h"

#include <dlfcn.h>

#include <cstdlib>

namespace qel::probe {

namespace {

const GpibEntries* bindGpib() {
    const char* named = std::getenv("QEL_TARQ_GPIB_LIBRARY");
    void* library = ::dlopen(named && *named ? named : "libgpib.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Taking the failure's message twice frees it: the loader would keep it for good.
        ::dlerror();
        ::dlerror();
        return nullptr;
    }
    static GpibEntries entries;
    bool whole = true;
#define GPIB488_FUNCTION(name, result, parameters)                                           \
    if (whole) {                                                                             \
        entries.name = reinterpret_cast<decltype(entries.name)>(::dlsym(library, #name));    \
        whole = entries.name != nullptr;                                                     \
    }
#include "probe/gpib488functions.def"
#undef GPIB488_FUNCTION
    // The library stays open from here on, because the table points into it.
    if (whole) return &entries;
    ::dlclose(library);
    return nullptr;
}

}  // namespace

const GpibEntries* gpibEntries() {
    static const GpibEntries* const bound = bindGpib();
    return bound;
}

}  // namespace qel::probe
