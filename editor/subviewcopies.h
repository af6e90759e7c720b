#pragma once

// The sub-views of a view copied into its copy, each in the same place: a plain group
// that only lays views out is copied with what it holds, any other view by its own copy
// (which copies its own parts). The copy then points its members at its own sub-views
// through of(), and binds their actions and notifications to itself.

#include <unordered_map>
#include <utility>

#include "runtime/owned.h"

namespace qel {

class View;

class SubViewCopies {
public:
    SubViewCopies(const View* from, View* to);

    // The copy of a sub-view of from; nil for nil.
    template <class V>
    V* of(V* original) const {
        return static_cast<V*>(copyOf(original));
    }

private:
    void copyInto(const View* from, View* to);
    View* copyOf(const View* original) const;

    std::unordered_map<const View*, View*> copies_;
};

// Gives twin, a copy of from without sub-views, copies of from's sub-views, lets it take
// them over (adoptCopies) and makes its Tab order. Members the copy must not share are
// cleared before, so that a raise frees only what is twin's.
template <class V>
V* withSubViewCopies(const V* from, Owned<V> twin) {
    const SubViewCopies copies(from, twin.get());
    twin->adoptCopies(copies);
    twin->createFieldList();
    return twin.release();
}

}  // namespace qel
