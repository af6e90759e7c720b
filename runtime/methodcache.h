#pragma once

// The method cache: 1024 sets of 4 ways. A miss fills way 3 of its set; each hit in
// way k > 0 moves the entry one way towards the front.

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

    static int setIndex(const ClassRecord* cls, SelectorId sel);

    // The implementation cached for (cls, sel), or null on a miss.
    Imp probe(const ClassRecord* cls, SelectorId sel);
    void store(const ClassRecord* cls, SelectorId sel, Imp imp);
    void clear();
    const Way& way(int set, int k) const { return sets_[set][k]; }

private:
    Way sets_[setCount][wayCount] = {};
};

}  // namespace qel
