#pragma once

// Start: the head of a thread. Pressing its button (the editor's) runs the program
// from it; the button is disabled while a run goes on.

#include "kinds/flowmark.h"

namespace qel {

class Start : public FlowMark {
    QEL_CLASS(Start, FlowMark)
public:
    bool isStartDevice() const override { return true; }
    bool isConstrained() const override { return false; }
    void suspendInitiators() override;
    NPortDevice* postRun(bool endedInError) override;
    // Propagates in mode 1, which lets the objects of a feedback cycle it heads run in
    // the 3.x mode.
    void execute() override;
};

}  // namespace qel
