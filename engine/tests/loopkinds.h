#pragma once

// Stand-ins for the loop kinds, which compile by their exact class: the range kinds
// count an index, the others run until a Break leaves them. The compiler finds a kind's
// loop in its row of the object-kind table, so a test that compiles them keeps the
// table bound to the stand-ins (Bound).

#include "engine/tests/graphtesting.h"

namespace qel::loopkinds {

class ForCount : public GraphKind {
    QEL_CLASS(ForCount, GraphKind)
};
class FromThru : public GraphKind {
    QEL_CLASS(FromThru, GraphKind)
};
class LogSequence : public GraphKind {
    QEL_CLASS(LogSequence, GraphKind)
};
class Repeat : public GraphKind {
    QEL_CLASS(Repeat, GraphKind)
};
class OnCycle : public GraphKind {
    QEL_CLASS(OnCycle, GraphKind)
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
