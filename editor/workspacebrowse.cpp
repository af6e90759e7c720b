// WorkspaceFrame: the Function & Object Browser of the Device menu, and the objects
// made from the function chosen there.

#include <string>

#include "editor/funcdlg.h"
#include "editor/workspaceframe.h"
#include "kinds/callfunc.h"
#include "kinds/formula.h"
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

bool isFormulaKind(int kind) { return kind >= FuncDlg::builtInFunctions && kind <= FuncDlg::operators; }

// Where the browser was left and what it showed, while the process runs.
FuncDlg::Place remembered;

}  // namespace

WorkspaceFrame* WorkspaceFrame::browseFunctions() {
    Owned<FuncDlg> dialog(FuncDlg::new_());
    dialog->createViews(rootContext());
    const bool accepted = dialog->editAt(remembered);
    const std::string text = accepted ? dialog->functionString() : std::string();
    const int kind = dialog->funcType();
    dialog.reset();
    if (!text.empty()) createDeviceWithStr(kind, text.c_str());
    return this;
}

WorkspaceFrame* WorkspaceFrame::createDeviceWithStr(int kind, const char* text) {
    Owned<NPortDevice> object(objectFromMenuText(isFormulaKind(kind) ? formulaTemplate : callTemplate));
    auto* call = dynamic_cast<Call*>(object.get());
    if (auto* formula = dynamic_cast<Formula*>(object.get())) {
        formula->function(text);
        formula->configurePinout();
        formula->setTitle(text);
    } else if (call) {
        call->function(text);
        call->NPortDevice::name(("Call " + std::string(text)).c_str());
    }
    object->changed(Change::title);
    // A call finds its function once it is in the program.
    if (placeNewObject(object.release()) && call) call->configurePinout();
    return this;
}

}  // namespace qel
