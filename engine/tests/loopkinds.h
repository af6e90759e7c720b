#pragma once

// Stand-ins for the loop kinds, which compile by their exact class: the range kinds
// count an index, the others run until a Break leaves them.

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

}  // namespace qel::loopkinds
