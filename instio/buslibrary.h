#pragma once

// One outside bus library as the I/O configuration holds it: the file it is loaded from
// and, once attached, its SysLib. A library is kept only when every entry it must have
// was bound, so nothing half-bound is ever reachable.

#include <atomic>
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
        attached_.store(true, std::memory_order_release);
    }
    void drop() {
        attached_.store(false, std::memory_order_release);
        if (library) library->free();
        library = nullptr;
    }
    // Without the lock: every bus call asks, and the lock would cost more than the call's
    // own work in the library.
    bool isAttached() const { return attached_.load(std::memory_order_acquire); }

    std::mutex lock;
    std::string fileName;
    SysLib* library = nullptr;

private:
    std::atomic<bool> attached_{false};
};

}  // namespace qel
