// The main window's run tools: the call stack, watch, profiler and call-graph windows
// and the internals menu, which opens from the run-state indicator.

#include "editor/callgraphdlg.h"
#include "editor/callstackdlg.h"
#include "editor/internalsmenu.h"
#include "editor/maintoolbar.h"
#include "editor/profilerdlg.h"
#include "editor/runtoollinks.h"
#include "editor/runtoolwindows.h"
#include "editor/watchdlg.h"
#include "editor/workspaceframe.h"
#include "model/profiler.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/owned.h"
#include "toolkit/tabvg.h"
#include "toolkit/inputevent.h"

namespace qel {

namespace {

// The slot is taken by reference so that the window made here lands in the holder's field; the
// next call for that field returns the same window instead of a second one.
template <class W>
W* made(W*& slot) {
    if (!slot) slot = W::new_();
    return slot;
}

// A link that is not set counts as debugging enabled.
bool debugging() {
    const auto query = runToolLinks().debuggingEnabled;
    return !query || query();
}

void toggle(ToolWindow* w) { w->isActive() ? w->closeTool() : w->showTool(); }

// Taking the slot by reference lets the null reach the holder's field, so a later made() builds a
// new window instead of returning the freed one.
template <class W>
void freeTool(W*& slot) {
    if (slot) slot->free();
    slot = nullptr;
}

}  // namespace

WorkspaceFrame* WorkspaceFrame::freeRunTools() {
    // Profiling is switched off ahead of the early return, so this happens even when there is no
    // window holder.
    profilerEnabled(false);
    if (!runTools_) return this;
    freeTool(runTools_->callStack);
    freeTool(runTools_->watch);
    freeTool(runTools_->profiler);
    freeTool(runTools_->callGraph);
    // The holder goes after its windows. The null lets a second call return early and the next
    // show or toggle start a fresh holder.
    delete runTools_;
    runTools_ = nullptr;
    return this;
}

// The windows are made on first use; the holder with them.
#define QEL_TOOL(field) made((runTools_ ? runTools_ : (runTools_ = new RunToolWindows))->field)

WorkspaceFrame* WorkspaceFrame::showCallStack() {
    QEL_TOOL(callStack)->showTool();
    return this;
}

WorkspaceFrame* WorkspaceFrame::toggleCallStack() {
    toggle(QEL_TOOL(callStack));
    return this;
}

WorkspaceFrame* WorkspaceFrame::updateCallStack() {
    // Tests the fields directly, because QEL_TOOL would create the holder and the window just to
    // refresh them. A closed window is skipped.
    if (runTools_ && runTools_->callStack && runTools_->callStack->isActive()) runTools_->callStack->refresh();
    return this;
}

bool WorkspaceFrame::callStackVisible() const {
    return runTools_ && runTools_->callStack && runTools_->callStack->isActive();
}

bool WorkspaceFrame::callStackAllowed() {
    // A frame without a root context counts as not secured.
    return notRunningOrUpdating() && !(rootContext_ && rootContext_->isSecured()) && debugging();
}

WorkspaceFrame* WorkspaceFrame::showWatchWindow() {
    QEL_TOOL(watch)->showTool();
    return this;
}

WorkspaceFrame* WorkspaceFrame::toggleWatchWindow() {
    toggle(QEL_TOOL(watch));
    return this;
}

bool WorkspaceFrame::watchWindowVisible() const { return runTools_ && runTools_->watch && runTools_->watch->isActive(); }

WorkspaceFrame* WorkspaceFrame::updateWatch(const char* name) {
    // watchWindowVisible() has already checked the holder and the window, so both can be
    // dereferenced here.
    if (watchWindowVisible()) runTools_->watch->update(name);
    return this;
}

WorkspaceFrame* WorkspaceFrame::updateWatchWindow() {
    if (watchWindowVisible()) runTools_->watch->refresh();
    return this;
}

WorkspaceFrame* WorkspaceFrame::toggleProfiler() {
    toggle(QEL_TOOL(profiler));
    return this;
}

bool WorkspaceFrame::profilerVisible() const {
    return runTools_ && runTools_->profiler && runTools_->profiler->isActive();
}

bool WorkspaceFrame::profilerAllowed() { return !(rootContext_ && rootContext_->isSecured()); }

WorkspaceFrame* WorkspaceFrame::showCallGraph() {
    // An existing graph window is closed first, so that showTool() opens it anew; with none made
    // yet, the close does nothing.
    closeCallGraph();
    QEL_TOOL(callGraph)->showTool();
    return this;
}

WorkspaceFrame* WorkspaceFrame::closeCallGraph() {
    if (runTools_ && runTools_->callGraph) runTools_->callGraph->closeTool();
    return this;
}

#undef QEL_TOOL

WorkspaceFrame* WorkspaceFrame::updateToolWindows() {
    updateCallStack();
    updateWatchWindow();
    // The two calls above test visibility themselves. The profiler's data must also wait until the
    // program is stopped.
    if (profilerVisible() && isStopped()) runTools_->profiler->refreshData();
    return this;
}

WorkspaceFrame* WorkspaceFrame::showInternalsMenuAt(PackedPoint p) {
    // The menu belongs to this scope and is freed on return, so each opening builds a new one.
    Owned<InternalsMenu> menu(InternalsMenu::new_());
    menu->performMenuAt(p);
    return this;
}

WorkspaceFrame* WorkspaceFrame::showInternalsMenu() { return showInternalsMenuAt(currentEvent.position); }

bool WorkspaceFrame::processEvent() {
    const InputEvent& e = currentEvent;
    const int both = modifierShift | modifierControl;
    FixedView* indicator = toolbar_ ? toolbar_->execStateIndicator() : nullptr;
    // Comparing the masked bits with the whole mask demands Shift and Control together; one alone
    // fails, while further modifiers make no difference. An indicator without a superview is not
    // hit, whatever rectangle it still has.
    if (e.kind == EventKind::rightButtonUp && (e.modifiers & both) == both && indicator && indicator->superView() &&
        indicator->containsPt(e.position)) {
        showInternalsMenuAt(e.position);
        return true;
    }
    return super::processEvent();
}

}  // namespace qel
