#pragma once

// Who is told when an object is freed, in the order they asked. Nearly always one
// watcher (the compiled code naming the object), held in place: a compile's notice and
// its cancelling make no heap block. Further watchers wait in a vector behind it. The
// list takes 24 bytes of every object, as the plain vector did; a small vector with one
// place in it would take 40.

#include <cstddef>
#include <memory>
#include <vector>

#include "runtime/selector.h"

namespace qel {

class Object;

struct OnFree {
    Object* receiver;
    SelectorId selector;
};

class OnFreeList {
public:
    // Copied with its object when the object changes kind.
    OnFreeList() = default;
    OnFreeList(const OnFreeList& other);
    OnFreeList& operator=(const OnFreeList& other);
    OnFreeList(OnFreeList&&) = default;
    OnFreeList& operator=(OnFreeList&&) = default;
    ~OnFreeList() = default;

    bool has(const Object* receiver) const;
    void add(OnFree entry);
    void remove(const Object* receiver);
    std::size_t size() const { return first_.receiver ? 1 + (more_ ? more_->size() : 0) : 0; }
    // What the list holds on the heap: nothing until a second watcher asks.
    std::size_t heapBytes() const { return more_ ? sizeof(*more_) + more_->capacity() * sizeof(OnFree) : 0; }
    // The list as it was, this one left empty: a notice sent from it may add or cancel
    // watchers here without disturbing the walk.
    OnFreeList take();
    template <class Visit>
    void forEach(Visit&& visit) const {
        if (!first_.receiver) return;
        visit(first_);
        if (more_)
            for (const OnFree& e : *more_) visit(e);
    }

private:
    OnFree first_{nullptr, 0};
    // Never empty while it exists, and only while first_ is held.
    std::unique_ptr<std::vector<OnFree>> more_;
};

}  // namespace qel
