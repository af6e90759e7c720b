#pragma once

// The open view of an ActiveX Control. With no control to host, it draws a placeholder:
// a frame with the control's variable name and its type, so the object is seen where it
// stands on its detail view and panel.

#include "editor/ptabvg.h"

namespace qel {

class PComControl : public PTabVG {
    QEL_CLASS(PComControl, PTabVG)
public:
    Object* initialize() override;
    bool haveForegroundColor() override { return false; }
    bool haveForegroundFont() override { return false; }
    void displayView(DispDriver& d, Region* region) override;
};

}  // namespace qel
