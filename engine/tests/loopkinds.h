#pragma once

// Stand-ins for the loop kinds, which compile by their exact class: the range kinds
// count an index, the others run until a Break leaves them (in the 3.x mode too). The compiler finds a kind's
// loop in its row of the object-kind table, so a test that compiles them keeps the
// table bound to the stand-ins (Bound).

#include "engine/tests/graphtesting.h"

namespace qel::loopkinds {

class ForCount : public LoopKind {
    QEL_CLASS(ForCount, LoopKind)
};
class FromThru : public LoopKind {
    QEL_CLASS(FromThru, LoopKind)
};
class LogSequence : public LoopKind {
    QEL_CLASS(LogSequence, LoopKind)
};
class Repeat : public LoopKind {
    QEL_CLASS(Repeat, LoopKind)
public:
    bool counts() const override { return false; }
};
class OnCycle : public LoopKind {
    QEL_CLASS(OnCycle, LoopKind)
public:
    bool counts() const override { return false; }
};
// Derived from a range kind, yet not one of them.
class CountDown : public ForCount {
    QEL_CLASS(CountDown, ForCount)
};

// The object-kind table's rows of the loop kinds bound to the stand-ins while it lives.
class Bound {
public:
    Bound();
    ~Bound();
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;
};

}  // namespace qel::loopkinds
