#pragma once

// The open view of Call Function: the name of the function it calls, edited in place. A
// new name becomes the object's title ("Call" and the name) and the pins follow the
// function's parameters; a name that is no valid (dotted) name is refused (629). Its menu
// makes the pins follow the function again.

#include "editor/pvalueview.h"

namespace qel {

class GenField;

class PCall : public PValueView {
    QEL_CLASS(PCall, PValueView)
public:
    GenField* nameField() const;
    // The field's model holds the text typed.
    PCall* setFuncName(Object* text, int element);
    MenuView* defaultMenu() override;
    // Not while locked or running, and only when the name stands for a function.
    bool canConfigurePinout();
    PCall* configurePinout();

protected:
    void install() override;
    void refresh() override;
};

}  // namespace qel
