/*
 * Places objects that call a function, and builds the menu text whose items name the commands for
 * it. Each command turns name and inputs into a text and hands it, with a kind number, to the main
 * window's createDeviceWithStr. Without a WorkspaceFrame as main window the commands do nothing.
 */
#include "editor/callgenerator.h"

#include "editor/workspaceframe.h"
#include "toolkit/window.h"

namespace qel {

namespace {

WorkspaceFrame* callgeneratorWorkspace() { return dynamic_cast<WorkspaceFrame*>(mainMDIFrame()); }

// The main window's kinds of Formula and If/Then/Else objects.
constexpr int generatedFormulaKind = 5, generatedIfThenElseKind = 8;

constexpr const char* generateCallItems =
    R"menu(("&Call" [visibleWhen genCallBoxAllowed] [desc "Generates a call object that will call the UserFunction"] genCallBox)
("&Formula Call" [visibleWhen genCallBoxAllowed] [desc "Generates a Formula that will call the UserFunction"] genFormulaCallBox)
("&If/Then/Else Call" [visibleWhen genCallBoxAllowed] [desc "Generates an If/Then/Else that will call the UserFunction"] genIfThenElseBox)
)menu";
constexpr const char* generatePanelItems =
    R"menu(("&ShowPanel" [visibleWhen genCallBoxAllowed] [desc "Generates a ShowPanel() call on the UserFunction"] genShowPanel)
("&HidePanel" [visibleWhen genCallBoxAllowed] [desc "Generates a HidePanel() call on the UserFunction"] genHidePanel)
)menu";

}  // namespace

void CallGenerator::callBox() const {
    if (WorkspaceFrame* w = callgeneratorWorkspace()) w->createDeviceWithStr(callKind, name.c_str());
}

// The text is a call expression: name "f" with inputs "a, b" gives f(a, b), and empty inputs still
// give the parentheses, f().
void CallGenerator::formulaCallBox() const {
    if (WorkspaceFrame* w = callgeneratorWorkspace()) w->createDeviceWithStr(generatedFormulaKind, (name + "(" + inputs + ")").c_str());
}

void CallGenerator::ifThenElseBox() const {
    if (WorkspaceFrame* w = callgeneratorWorkspace())
        w->createDeviceWithStr(generatedIfThenElseKind, (name + "(" + inputs + ")").c_str());
}

// The function's name goes in as a quoted string, not as a call: for "f" the formula reads
// ShowPanel("f").
void CallGenerator::showPanel() const {
    if (WorkspaceFrame* w = callgeneratorWorkspace())
        w->createDeviceWithStr(generatedFormulaKind, ("ShowPanel(\"" + name + "\")").c_str(), false);
}

void CallGenerator::hidePanel() const {
    if (WorkspaceFrame* w = callgeneratorWorkspace())
        w->createDeviceWithStr(generatedFormulaKind, ("HidePanel(\"" + name + "\")").c_str(), false);
}

// The opening parenthesis of the sub-menu is closed only after the optional panel items, so both
// item texts must be balanced in themselves.
std::string generateMenuText(bool withPanelItems) {
    return std::string("(\"&Generate\"\n") + generateCallItems + (withPanelItems ? generatePanelItems : "") + ")";
}

}  // namespace qel
