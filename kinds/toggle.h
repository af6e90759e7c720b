#pragma once

// Toggle Control: a Constant holding an Int32 scalar, 0 or 1, that the operator sets
// with a two-state switch. A click stores the new state and then acts as any operator
// edit of a Constant does (it may release a waiting run or start the thread).

#include "kinds/constant.h"

namespace qel {

class Toggle : public Constant {
    QEL_CLASS(Toggle, Constant)
public:
    const char* helpLinkName() const override { return "Toggle"; }
    bool defValueRequiresScalar() const override { return true; }

    // Any value but 0 shows the switch on.
    bool isOn() const;
    // The switch was clicked on or off: the value becomes 1 or 0.
    Toggle* switchTo(bool on);
};

}  // namespace qel
