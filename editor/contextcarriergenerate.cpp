// ContextCarrier: the Generate sub-menu of a user function's window, which places a
// ready-made object calling the function: a Call, a Formula or an If/Then/Else call,
// and the formulas that show and hide its panel.

#include <string>

#include "editor/contextcarrier.h"
#include "editor/workspaceframe.h"
#include "model/context.h"
#include "model/inputterm.h"
#include "model/runcontrol.h"
#include "model/userfunc.h"
#include "toolkit/mdiframe.h"

namespace qel {

namespace {

WorkspaceFrame* workspace() { return dynamic_cast<WorkspaceFrame*>(mainMDIFrame()); }

// The kinds the main window makes an object of (its function browser's kinds).
constexpr int localCall = 1, importedCall = 2, formulaCall = 5, ifThenElseCall = 8;

}  // namespace

const char* const ContextCarrier::generateMenu = R"menu(("&Generate"
("&Call" [visibleWhen genCallBoxAllowed] [desc "Generates a call object that will call the UserFunction"] genCallBox)
("&Formula Call" [visibleWhen genCallBoxAllowed] [desc "Generates a Formula that will call the UserFunction"] genFormulaCallBox)
("&If/Then/Else Call" [visibleWhen genCallBoxAllowed] [desc "Generates an If/Then/Else that will call the UserFunction"] genIfThenElseBox)
("&ShowPanel" [visibleWhen genCallBoxAllowed] [desc "Generates a ShowPanel() call on the UserFunction"] genShowPanel)
("&HidePanel" [visibleWhen genCallBoxAllowed] [desc "Generates a HidePanel() call on the UserFunction"] genHidePanel)
))menu";

bool ContextCarrier::genCallBoxAllowed() const { return notRunning() && !qel::isPaused(); }

// An imported function is called through its library.
std::string ContextCarrier::nameString() const {
    const Context* m = contextModel();
    if (!m || !m->name()) return {};
    const auto* function = dynamic_cast<const UserFunc*>(m);
    const char* library = function && m->isImported() ? function->libraryName() : nullptr;
    return library ? std::string(library) + "." + m->name() : std::string(m->name());
}

std::string ContextCarrier::inputTermList() const {
    const Context* m = contextModel();
    std::string list;
    for (std::int16_t i = 1; m && i <= m->numInputs(); ++i) {
        if (i > 1) list += ", ";
        list += m->inputAt(i)->name();
    }
    return list;
}

ContextCarrier* ContextCarrier::genCallBox() {
    const bool imported = !notImported();
    if (WorkspaceFrame* w = workspace()) w->createDeviceWithStr(imported ? importedCall : localCall, nameString().c_str());
    return this;
}

ContextCarrier* ContextCarrier::genFormulaCallBox() {
    if (WorkspaceFrame* w = workspace()) w->createDeviceWithStr(formulaCall, (nameString() + "(" + inputTermList() + ")").c_str());
    return this;
}

ContextCarrier* ContextCarrier::genIfThenElseBox() {
    if (WorkspaceFrame* w = workspace())
        w->createDeviceWithStr(ifThenElseCall, (nameString() + "(" + inputTermList() + ")").c_str());
    return this;
}

ContextCarrier* ContextCarrier::genShowPanel() {
    if (WorkspaceFrame* w = workspace())
        w->createDeviceWithStr(formulaCall, ("ShowPanel(\"" + nameString() + "\")").c_str(), false);
    return this;
}

ContextCarrier* ContextCarrier::genHidePanel() {
    if (WorkspaceFrame* w = workspace())
        w->createDeviceWithStr(formulaCall, ("HidePanel(\"" + nameString() + "\")").c_str(), false);
    return this;
}

}  // namespace qel
