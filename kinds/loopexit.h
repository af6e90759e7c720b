#pragma once

// Next and Break: reached inside a loop's body, Next abandons the rest of the pass
// and Break ends the loop. The compiled engines never run them: the compiler turns
// them into guards of the loop.

#include "kinds/flowmark.h"

namespace qel {

// Next.
class Continue : public FlowMark {
    QEL_CLASS(Continue, FlowMark)
public:
    // The 3.x mode: the pass's thread ends with 960 and the loop goes on.
    ControlCode executeWith(InterpThread* thread) override;
};

class Break : public FlowMark {
    QEL_CLASS(Break, FlowMark)
public:
    // The 3.x mode: the pass's thread ends with 953 and the loop reading it ends.
    ControlCode executeWith(InterpThread* thread) override;
};

}  // namespace qel
