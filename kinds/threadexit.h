#pragma once

// Exit Thread ends the thread it runs in; Exit UserObject ends the user object or
// user function that holds it. The compiled engines never run them: the compiler ends
// the threads they name.

#include "kinds/flowmark.h"

namespace qel {

class ExitThread : public FlowMark {
    QEL_CLASS(ExitThread, FlowMark)
};

class ExitContext : public FlowMark {
    QEL_CLASS(ExitContext, FlowMark)
};

}  // namespace qel
