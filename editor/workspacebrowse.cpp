// WorkspaceFrame: the Function & Object Browser of the Device menu, and the objects
// made from the function chosen there.

#include <string>

#include "editor/contextcarrier.h"
#include "editor/funcdlg.h"
#include "editor/workspaceframe.h"
#include "kinds/callfunc.h"
#include "kinds/formula.h"
#include "kinds/ifelse.h"
#include "model/context.h"
#include "model/rootcontext.h"
#include "model/nportdev.h"
#include "runtime/change.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace {

constexpr const char* callTemplate = R"((component 0 "Call"
  (name "Call Function")
  (implementation (callFunc "myFunction") (parmMode "rev30"))
  (views (icon) (detail) (terminals on) (active detail))))";

constexpr const char* formulaTemplate = R"((component 0 "Formula"
  (interface
    (output 1 (name "Result") (tag "Result") (optional yes) (lock name constraints)))
  (implementation (expr 1 "2*A+3"))
  (views (icon) (detail (extent 80 32)) (terminals on) (active detail))))";

constexpr const char* ifThenElseTemplate = R"((component 0 "IfThenElse"
  (interface
    (output 1 (name "Then") (lock name constraints))
    (output 2 (name "Else") (lock name constraints)))
  (implementation (expr "0"))
  (views (icon) (detail) (terminals on) (active detail))))";

// A range test: it holds as long as the kinds between these two enumerators are all formula kinds.
bool isFormulaKind(int kind) { return kind >= FuncDlg::builtInFunctions && kind <= FuncDlg::operators; }
constexpr int ifThenElseKind = 8;

// Where the browser was left and what it showed, while the process runs.
FuncDlg::Place workspacebrowseRemembered;

}  // namespace

WorkspaceFrame* WorkspaceFrame::browseFunctions() {
    Owned<FuncDlg> dialog(FuncDlg::new_());
    dialog->createViews(rootContext());
    const bool accepted = dialog->editAt(workspacebrowseRemembered);
    // Text and kind are both read before the dialog is freed. Empty text stands for a cancel as
    // well as for an accepted dialog that yields no text, and neither makes an object.
    const std::string text = accepted ? dialog->functionString() : std::string();
    const int kind = dialog->funcType();
    dialog.reset();
    if (!text.empty()) createDeviceWithStr(kind, text.c_str());
    return this;
}

WorkspaceFrame* WorkspaceFrame::createDeviceWithStr(int kind, const char* text, bool configPins) {
    const bool condition = kind == ifThenElseKind;
    // The condition is tested first, then the formula range, and whatever is left becomes a call.
    // The template settles which branch below applies, since they go by the class of the object
    // read.
    Owned<NPortDevice> object(
        objectFromMenuText(condition ? ifThenElseTemplate : isFormulaKind(kind) ? formulaTemplate : callTemplate));
    auto* call = dynamic_cast<Call*>(object.get());
    if (auto* formula = dynamic_cast<Formula*>(object.get())) {
        formula->function(text);
        if (configPins) formula->configurePinout();
        formula->setTitle(text);
    } else if (auto* ifElse = dynamic_cast<IfElse*>(object.get())) {
        ifElse->function(text);
        if (configPins) ifElse->configurePinout();
        ifElse->setTitle(("If  " + std::string(text) + "?").c_str());
    } else if (call) {
        call->function(text);
        // The qualified call names NPortDevice's own version, so an override in Call would not
        // run.
        call->NPortDevice::name(("Call " + std::string(text)).c_str());
    }
    object->changed(Change::title);
    // A call may not go into the function it calls.
    ContextCarrier* callee = nullptr;
    // callee stays null when the name is not that of a local function, and placeNewObject then
    // excludes no work area.
    if (call && kind <= FuncDlg::importedUserFunctions && rootContext_)
        callee = ContextCarrier::forContext(dynamic_cast<Context*>(rootContext_->localFunctionNamed(text)));
    // A call finds its function once it is in the program.
    if (placeNewObject(object.release(), callee) && call && configPins) call->configurePinout();
    return this;
}

}  // namespace qel
