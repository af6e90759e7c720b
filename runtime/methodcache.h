#pragma once

// The method cache: 1024 sets of 4 ways. A miss fills way 3 of its set; each hit in
// way k > 0 moves the entry one way towards the front.

#include <cstdint>

#include "runtime/selector.h"

namespace qel {

class ClassRecord;

class MethodCache {
public:
    static constexpr int setCount = 1024;
    static constexpr int wayCount = 4;

    struct Way {
        const ClassRecord* cls;
        SelectorId sel;
        Imp imp;
    };

    static int setIndex(const ClassRecord* cls, SelectorId sel) {
        return static_cast<int>(((reinterpret_cast<std::uintptr_t>(cls) >> 3) ^ sel) & (setCount - 1));
    }

    // The implementation cached for (cls, sel), or null on a miss.
    Imp probe(const ClassRecord* cls, SelectorId sel);
    // Way 0 only, which a hit there leaves as it is: the short path of a send.
    Imp front(const ClassRecord* cls, SelectorId sel) const {
        const Way& w = sets_[setIndex(cls, sel)][0];
        return w.cls == cls && w.sel == sel ? w.imp : nullptr;
    }
    void store(const ClassRecord* cls, SelectorId sel, Imp imp);
    void clear();
    const Way& way(int set, int k) const { return sets_[set][k]; }

private:
    Way sets_[setCount][wayCount] = {};
};

}  // namespace qel
