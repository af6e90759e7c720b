#pragma once

// Start: the head of a thread. Pressing its button (the editor's) runs the program
// from it.

#include "kinds/flowmark.h"

namespace qel {

class Start : public FlowMark {
    QEL_CLASS(Start, FlowMark)
public:
    bool isStartDevice() const override { return true; }
};

}  // namespace qel
