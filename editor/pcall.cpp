/*
 * Shows and edits the function name of a Call object, and carries out the menu commands that
 * depend on that name. A new name arrives either from the field, through setFuncName(), or from
 * the function browser, through selectSymFunction(); both end in callFunctionNamed(), which
 * updates the object and its pins. The object holds the name that counts, and refresh() copies it
 * back into the field. The menu's tests look at the object's state and look the name up in its
 * program each time they are asked. The properties page adds a single check box, reached through
 * charOutputsBox_ from the building of the page until it is applied or cancelled.
 */
#include "editor/pcall.h"

#include <algorithm>
#include <string>

#include "editor/dialogparts.h"
#include "editor/funcdlg.h"
#include "editor/genfield.h"
#include "editor/objectinview.h"
#include "expr/symbolicexpr.h"
#include "kinds/callfunc.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/change.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/menuview.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"
#include "values/cstring.h"

namespace qel {

// The menu text and the field's dependent message refer to these methods by string, so a selector
// renamed here must be renamed there too.
QEL_DEFINE_CLASS(PCall, nullptr, QEL_METHOD("setFuncName:element:", &PCall::setFuncName),
                 QEL_METHOD("canConfigurePinout", &PCall::canConfigurePinout),
                 QEL_METHOD("configurePinout", &PCall::configurePinout),
                 QEL_METHOD("canEditSource", &PCall::canEditSource),
                 QEL_METHOD("editUserFunctionSource", &PCall::editUserFunctionSource),
                 QEL_METHOD("canSelectFunction", &PCall::canSelectFunction),
                 QEL_METHOD("selectSymFunction", &PCall::selectSymFunction));

namespace {

// The result is null for a null device or one of another kind, so callers test it before use.
Call* callOf(NPortDevice* d) { return dynamic_cast<Call*>(d); }

const char* const callMenu = R"menu(
("Edit &UserFunction" [visibleWhen canEditSource] [desc "Displays the edit window of the named UserFunction"] editUserFunctionSource)
("Select &Function" [visibleWhen canSelectFunction] [desc "Lists the functions currently known to Qel"] selectSymFunction)
("Configure &Pinout" [visibleWhen canConfigurePinout] [desc "Configures the input and output pins as defined by the called function"] configurePinout)
)menu";

RootContext* programOf(Call* call) { return call ? dynamic_cast<RootContext*>(call->rootContext()) : nullptr; }

// The user function the name stands for; nil for any other function and for none.
UserFunc* userFunctionOf(Call* call) {
    RootContext* program = programOf(call);
    return program ? dynamic_cast<UserFunc*>(program->symFuncNamed(call->function())) : nullptr;
}

// Local user functions are enough; otherwise the first library kind that lists a name settles it.
bool hasFunctions(RootContext* program) {
    if (!program) return false;
    if (program->hasLocalUF()) return true;
    for (int kind : {FuncDlg::importedUserFunctions, FuncDlg::compiledFunctions, FuncDlg::remoteFunctions})
        if (!FuncDlg::functionNamesInLibrary(program, kind, nullptr).empty()) return true;
    return false;
}

// The object calls the function of that name: titled after it, with its pins.
void callFunctionNamed(Call* call, const std::string& name) {
    // The function is set before configurePinout(), since the pins follow the function the object
    // calls. A name of "sort" gives the title "Call sort".
    call->function(name.c_str());
    // The qualified call runs NPortDevice's own name(), whatever Call may override.
    call->NPortDevice::name(("Call " + name).c_str());
    call->changed(Change::title);
    call->configurePinout();
}

// Where the browser was left and what it showed, while the process runs.
FuncDlg::Place remembered;

}  // namespace

// The label must be attached before the field, because nameField() finds the field as the second
// subview.
void PCall::install() {
    makeVertical();
    edgeTopBottomLeftRight(2, 2, 2, 2);
    StringView* label = StringView::new_();
    label->str("Function Name");
    label->attachTo(this);
    GenField* field = GenField::new_();
    field->privateModel(CString::new_());
    // The field is at least 20 wide: a default of 12 would become 20, and one of 30 would stay.
    field->fieldWidth(std::max(20, field->fieldWidth()));
    field->borderWidth(2);
    field->dependentMessage(this, Selector("setFuncName:element:"));
    attachField(field);
}

// The result is null while there are fewer than two subviews, so refresh() can be called before
// the field exists.
GenField* PCall::nameField() const {
    return subViews() && subViews()->size() > 1 ? dynamic_cast<GenField*>(subViews()->at(1)) : nullptr;
}

PCall* PCall::setFuncName(Object* text, int) {
    Call* call = callOf(device());
    auto* typed = dynamic_cast<Container*>(text);
    if (!call || !typed) return this;
    const std::string name = typed->str() ? typed->str() : "";
    if (!SymbolicExpr::isValidDotNameIsIO(name.c_str(), false)) {
        // The field is put back to the object's present name before the error is reported, so the
        // refused text does not stay on show.
        refresh();
        call->errorNumberWithStr(629, name.c_str());
    }
    callFunctionNamed(call, name);
    return this;
}

// Returning null means no page, and charOutputsBox_ is then left unset, which setPrivateMain()
// takes as nothing to apply.
ViewGroup* PCall::privateMainVG() {
    Call* call = callOf(device());
    if (!call || call->parmMode() == Call::rev30) return nullptr;
    ViewGroup* page = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);
    TitledVG* group = addTitledGroup("Xo Qel 2.x Compiled Functions", page);
    charOutputsBox_ = addBox<CheckBox>("\"Configure Pinout\" configures char* parameters as output terminals",
                                       call->parmMode() == Call::rev2x30, group);
    return page;
}

// The box is read first and forgotten at once, so the early return below leaves no pointer to it.
// If the box is ticked and the mode is already rev2x30, both sides are true and the object is not
// marked modified.
void PCall::setPrivateMain(ViewGroup*) {
    Call* call = callOf(device());
    if (!call || !charOutputsBox_) return;
    const bool outputs = charOutputsBox_->isActive();
    charOutputsBox_ = nullptr;
    if (outputs == (call->parmMode() == Call::rev2x30)) return;
    call->parmModeStr(outputs ? "rev2x_30rules" : "rev2x_22rules");
    call->setModified();
}

// The box belongs to the dialog's page, so the pointer is dropped, not freed.
PTabVG* PCall::cancelledPropertiesFrom(PropDlg* dialog) {
    charOutputsBox_ = nullptr;
    return super::cancelledPropertiesFrom(dialog);
}

MenuView* PCall::defaultMenu() {
    return MenuView::newOn(this, callMenu);
}

bool PCall::canConfigurePinout() {
    Call* call = callOf(device());
    if (!call || call->isLocked() || call->isRunning() || call->isPaused()) return false;
    // The name is looked up: the object binds only when it calls.
    RootContext* program = programOf(call);
    return program && program->symFuncNamed(call->function());
}

// Only the pins are redone here; the name and the title stay as they are.
PCall* PCall::configurePinout() {
    if (Call* call = callOf(device())) call->configurePinout();
    return this;
}

// Running or paused does not matter here, unlike in the other two tests. A name that stands for
// some other kind of function fails in userFunctionOf().
bool PCall::canEditSource() {
    Call* call = callOf(device());
    return call && !call->isLocked() && userFunctionOf(call);
}

PCall* PCall::editUserFunctionSource() {
    if (UserFunc* function = userFunctionOf(callOf(device()))) bringObjectIntoView(function, true);
    return this;
}

// The present name plays no part, so an object that names no function yet can still be given one.
bool PCall::canSelectFunction() {
    Call* call = callOf(device());
    return call && !call->isLocked() && !call->isRunning() && !call->isPaused() && hasFunctions(programOf(call));
}

PCall* PCall::selectSymFunction() {
    Call* call = callOf(device());
    if (!call) return this;
    Owned<FuncDlg> dialog(FuncDlg::new_());
    dialog->userFunctionsOnly(true);
    dialog->createViews(programOf(call));
    const bool accepted = dialog->editAt(remembered);
    // The name is copied out because the next line destroys the dialog. A cancelled dialog and an
    // empty choice both give an empty name, which leaves the object untouched.
    const std::string name = accepted ? dialog->functionString() : std::string();
    dialog.reset();
    if (name.empty()) return this;
    callFunctionNamed(call, name);
    // The choice did not come through the field, so the field has to be brought up to date.
    refresh();
    return this;
}

// The name shown is the object's, editable unless an input feeds it or a compiled run
// holds the object.
void PCall::refresh() {
    Call* call = callOf(device());
    GenField* field = nameField();
    if (!call || !field) return;
    // This overwrites the field's text, so anything typed but not yet passed to setFuncName() is
    // lost.
    static_cast<Container*>(field->model())->str(call->function());
    field->repaint();
    const bool fed = call->inputTagged("Function Name") != nullptr;
    // The three conditions are joined before the choice is made, so any one of them disables
    // editing. With none left, the next refresh enables it again.
    call->isLocked() || fed || heldByRun() ? field->disableEditing() : field->enableEditing();
}

}  // namespace qel
