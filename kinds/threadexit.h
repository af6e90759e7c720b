#pragma once

// Exit Thread ends the thread it runs in; Exit UserObject ends the user object or
// user function that holds it. The compiled engines never run them: the compiler ends
// the threads they name.

#include "kinds/flowmark.h"

namespace qel {

class ExitThread : public FlowMark {
    QEL_CLASS(ExitThread, FlowMark)
public:
    // The 3.x mode: its thread ends with 952, which a loop running it hands on.
    ControlCode executeWith(InterpThread* thread) override;
};

class ExitContext : public FlowMark {
    QEL_CLASS(ExitContext, FlowMark)
public:
    // The 3.x mode: 958, on which the thread aborts the holding context.
    ControlCode executeWith(InterpThread* thread) override;
};

}  // namespace qel
