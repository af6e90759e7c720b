#pragma once

// One outside bus library as the I/O configuration holds it: the file it is loaded from
// and, once attached, its SysLib. A library is kept only when every entry it must have
// was bound, so nothing half-bound is ever reachable.

#include <mutex>
#include <string>

#include "instio/syslib.h"
#include "runtime/owned.h"

namespace qel {

struct BusLibrary {
    explicit BusLibrary(const char* name) : fileName(name) {}
    bool found() const { return !SysLib::findLibrary(fileName.c_str()).empty(); }
    // Attaches the file and hands it to bind, which raises on a missing entry.
    template <class Bind>
    void attach(Bind&& bind) {
        Owned<SysLib> attached(SysLib::new_());
        attached->attachLibrary(fileName.c_str());
        bind(*attached);
        library = attached.release();
    }
    void drop() {
        if (library) library->free();
        library = nullptr;
    }

    std::mutex lock;
    std::string fileName;
    SysLib* library = nullptr;
};

}  // namespace qel
