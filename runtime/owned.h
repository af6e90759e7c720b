#pragma once

// Owning handles for what a raise must not leak: an object of the class tree, or a
// block of the system heap, held here is freed if a raise unwinds past it before it
// is handed on. release() hands it on.

#include <memory>

#include "runtime/scmemory.h"

namespace qel {

class Object;

// Sends free. Raising while a raise unwinds cannot be handled, so an object held here
// must free without raising: the process ends if it does.
struct ObjectFree {
    void operator()(Object* obj) const noexcept;
};

template <class T>
using Owned = std::unique_ptr<T, ObjectFree>;

struct BlockFree {
    void operator()(void* block) const noexcept { sc_free(block); }
};

// A block from sc_malloc and its kin (texts from sc_strdup too).
template <class T>
using OwnedBlock = std::unique_ptr<T, BlockFree>;

// A block from sc_smallalloc, freed with the size it was made with.
struct SmallBlockFree {
    std::size_t size = 0;
    void operator()(void* block) const noexcept { sc_smallfree(block, size); }
};

template <class T>
using OwnedSmallBlock = std::unique_ptr<T, SmallBlockFree>;

}  // namespace qel
