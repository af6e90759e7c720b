/*
 * Looks up, fills and empties the cache, where a new entry needs three probe hits to reach way 0.
 */
#include "runtime/methodcache.h"

#include <utility>

namespace qel {

Imp MethodCache::probe(const ClassRecord* cls, SelectorId sel) {
    Way* set = sets_[setIndex(cls, sel)];
    if (set[0].cls == cls && set[0].sel == sel) return set[0].imp;
    for (int k = 1; k < wayCount; ++k) {
        if (set[k].cls == cls && set[k].sel == sel) {
            std::swap(set[k], set[k - 1]);
            return set[k - 1].imp;
        }
    }
    return nullptr;
}

void MethodCache::store(const ClassRecord* cls, SelectorId sel, Imp imp) {
    sets_[setIndex(cls, sel)][wayCount - 1] = Way{cls, sel, imp};
}

void MethodCache::clear() {
    // A null class is enough to empty a way, provided that callers do not probe with a null class.
    for (auto& set : sets_)
        for (auto& w : set) w.cls = nullptr;
}

}  // namespace qel
