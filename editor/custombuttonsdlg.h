#pragma once

// The Message Box's "Custom Buttons" dialog: up to three labels typed in place of a preset
// set of buttons, one output each.

#include "toolkit/dlgbox.h"

namespace qel {

class GenField;
class MsgBox;

class CustomButtonsDlg : public DlgBox {
    QEL_CLASS(CustomButtonsDlg, DlgBox)
public:
    // Edits m's labels. OK makes the typed labels its buttons; Cancel leaves a custom set
    // as it was, and otherwise goes back to "OK  Cancel", since "<Custom...>" was chosen
    // with no labels to show. Answers whether OK ended it.
    static bool customDlg(MsgBox* m);
    // OK's action: an empty set is refused with a message box and the dialog stays, the
    // focus on the first label.
    CustomButtonsDlg* validateCustomButtons();
    GenField* labelField(int i) const { return labels_[i]; }

private:
    CustomButtonsDlg* build(MsgBox* m);

    MsgBox* msgBox_ = nullptr;
    GenField* labels_[3] = {};
};

}  // namespace qel
