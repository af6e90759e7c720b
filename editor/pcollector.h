#pragma once

// The open views of the Collector and the Shift Register, the kinds that gather values
// over several executions: their object menu empties them. The Collector's view also
// steps its output shape, held while a compiled run uses it.

#include "editor/buildviews.h"

namespace qel {

class PCollector : public OneChoiceView {
    QEL_CLASS(PCollector, OneChoiceView)
public:
    MenuView* defaultMenu() override;
    PCollector* clear();

protected:
    Enum* choice() override;
    const char* labelText() override { return "Output Shape"; }
};

class PShiftReg : public PTabVG {
    QEL_CLASS(PShiftReg, PTabVG)
public:
    MenuView* defaultMenu() override;
    PShiftReg* clear();
};

}  // namespace qel
