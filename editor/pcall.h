#pragma once

// The open view of Call Function: the name of the function it calls, edited in place. A
// new name becomes the object's title ("Call" and the name) and the pins follow the
// function's parameters; a name that is no valid (dotted) name is refused (629). Its menu
// opens the user function named, chooses a function in the function browser, and makes
// the pins follow the function again.

#include "editor/pvalueview.h"

namespace qel {

class CheckBox;
class GenField;

class PCall : public PValueView {
    QEL_CLASS(PCall, PValueView)
public:
    GenField* nameField() const;
    // The field's model holds the text typed.
    PCall* setFuncName(Object* text, int element);
    MenuView* defaultMenu() override;
    MenuView* defaultIconMenu() override { return defaultMenu(); }
    // Not while locked or running, and only when the name stands for a function.
    bool canConfigurePinout();
    PCall* configurePinout();
    // The name stands for a local or imported user function.
    bool canEditSource();
    PCall* editUserFunctionSource();
    // Not while locked or running, and only when the program has functions to offer.
    bool canSelectFunction();
    // The function browser's choice becomes the name; the browser opens where it was
    // left, on the lines last chosen.
    PCall* selectSymFunction();

    // Programs of the 2.x editions choose whether a compiled function's char * parameter is
    // an output pin too; later programs have no such choice, and no page.
    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    CheckBox* charOutputsBox() const { return charOutputsBox_; }

protected:
    void install() override;
    void refresh() override;

private:
    // On the properties page, which the dialog owns.
    CheckBox* charOutputsBox_ = nullptr;
};

}  // namespace qel
