/*
 * Runs the dialog over a message box object: customDlg builds three label fields from the object's
 * present labels, lets the user edit them, and writes them back only when the edit ends with OK.
 * The OK button is bound by name to validateCustomButtons, which decides whether the dialog may
 * close. The fields live in labels_, which build fills and both the check and the write-back read,
 * so build has to run before the edit.
 */
#include "editor/custombuttonsdlg.h"

#include <string>

#include "editor/genfield.h"
#include "kinds/msgbox.h"
#include "kinds/operatordialogs.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"

namespace qel {

// The name registered here must stay the same as the one build gives to the OK button.
QEL_DEFINE_CLASS(CustomButtonsDlg, nullptr,
                 QEL_METHOD("validateCustomButtons", &CustomButtonsDlg::validateCustomButtons));

namespace {

ViewGroup* custombuttonsColumn(ViewGroup* row) {
    ViewGroup* column = ViewGroup::vertical();
    column->attachTo(row);
    return column;
}

}  // namespace

CustomButtonsDlg* CustomButtonsDlg::build(MsgBox* m) {
    msgBox_ = m;
    title("Custom Buttons");
    ViewGroup* row = ViewGroup::horizontal();
    ViewGroup* names = custombuttonsColumn(row);
    ViewGroup* texts = custombuttonsColumn(row);
    for (int i = 0; i < 3; ++i) {
        // A field with neither editing nor border serves as the caption; i = 0 gives "Button 1".
        GenField* name = GenField::new_();
        name->str(("Button " + std::to_string(i + 1)).c_str());
        name->disableEditing();
        name->borderWidth(0);
        name->attachTo(names);
        labels_[i] = GenField::new_();
        labels_[i]->str(m->buttonLabel(i).c_str());
        labels_[i]->fieldWidth(10);
        labels_[i]->attachTo(texts);
    }
    addField(row);
    addButtonMessage("OK", "validateCustomButtons");
    addCancelButton();
    setDefaultExtent();
    if (currentDispDriver) centerWithin(currentDispDriver);
    return this;
}

bool CustomButtonsDlg::customDlg(MsgBox* m) {
    const bool wasCustom = m->customButtons();
    Owned<CustomButtonsDlg> box(static_cast<CustomButtonsDlg*>(CustomButtonsDlg::new_()));
    box->build(m);
    if (box->editAtDefaultButton(0, 0)) {
        m->buttons(MsgBox::customSet);
        m->setButtonLabels(box->labels_[0]->str(), box->labels_[1]->str(), box->labels_[2]->str());
        return true;
    }
    // Nothing has been written to m up to here, so an object that came in with custom buttons
    // still has its labels.
    if (!wasCustom) m->buttons(1);
    return false;
}

CustomButtonsDlg* CustomButtonsDlg::validateCustomButtons() {
    // One label with text is enough, in whichever of the three places it stands.
    for (GenField* f : labels_)
        if (f->str() && *f->str()) {
            accept();
            return this;
        }
    MessageRequest refusal;
    refusal.place.title = "Custom Buttons";
    refusal.place.showTitle = msgBox_->showTitle();
    refusal.place.centered = true;
    refusal.message = "You must specify at least one button label.";
    refusal.symbol = 3;
    refusal.buttons = {"OK"};
    PopupAnswer answer;
    // The message box is an optional hook. Without one the refusal is silent, but the dialog still
    // stays open because accept was not called.
    if (const auto show = operatorDialogs().messageBox) show(refusal, answer);
    moveFocusTo(labels_[0]);
    return this;
}

}  // namespace qel
