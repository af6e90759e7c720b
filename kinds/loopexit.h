#pragma once

// Next and Break: reached inside a loop's body, Next abandons the rest of the pass
// and Break ends the loop. The compiled engines never run them: the compiler turns
// them into guards of the loop.

#include "kinds/flowmark.h"

namespace qel {

// Next.
class Continue : public FlowMark {
    QEL_CLASS(Continue, FlowMark)
};

class Break : public FlowMark {
    QEL_CLASS(Break, FlowMark)
};

}  // namespace qel
