/*
 * Binds the functions listed in gpibfunctions.def to pointers, once per process and under a mutex.
 * A failed attempt caches nothing, so the next call starts again from dlopen.
 */
#include "tarq/gpiblibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace qel::tq {

const GpibLibrary* gpibLibrary() {
    static std::mutex lock;
    static GpibLibrary library;
    static bool loaded = false;
    const std::lock_guard<std::mutex> hold(lock);
    if (loaded) return &library;
    const char* path = std::getenv("QEL_TARQ_GPIB_LIBRARY");
    void* handle = ::dlopen(path && *path ? path : "libgpib.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    GpibLibrary bound;
    bool complete = true;
#define GPIB_FUNCTION(name, result, parameters) \
    complete = complete && (bound.name = reinterpret_cast<result(*) parameters>(::dlsym(handle, #name)));
#include "tarq/gpibfunctions.def"
#undef GPIB_FUNCTION
    if (!complete) {
        ::dlclose(handle);
        return nullptr;
    }
    // Looked up after the completeness check, so a library without iblck is still accepted and
    // callers must test this pointer.
    bound.iblck = reinterpret_cast<int (*)(int, int, unsigned, void*)>(::dlsym(handle, "iblck"));
    library = bound;
    loaded = true;  // kept loaded for the life of the process
    return &library;
}

}  // namespace qel::tq
