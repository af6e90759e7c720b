// The main window's run commands and what shows the run: the Debug menu's commands and
// their tests, the tool bar and status bar after each change of the run state, and the
// control-key shortcuts that reach the main window when no view used the key.

#include <cstring>

#include "editor/contextcarrier.h"
#include "editor/maintoolbar.h"
#include "editor/pvalueview.h"
#include "editor/rootcarrier.h"
#include "editor/workspaceframe.h"
#include "model/modelsession.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/scinstall.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dockedframe.h"
#include "toolkit/errorview.h"
#include "toolkit/inputevent.h"
#include "toolkit/menubar.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"
#include "toolkit/statusbar.h"

namespace qel {

WorkspaceFrame* WorkspaceFrame::runProgram() {
    if (runner_ && runEnabled()) runner_->run();
    return this;
}

WorkspaceFrame* WorkspaceFrame::pauseProgram() {
    if (runner_ && pauseEnabled()) runner_->pause();
    return this;
}

// The tool bar's Stop button hears of it first: it may be down under the pointer.
WorkspaceFrame* WorkspaceFrame::stopProgram() {
    if (toolbar_ && toolbar_->stopButton()) toolbar_->stopButton()->changed(Change::executionEnds);
    if (runner_) runner_->stop();
    return this;
}

WorkspaceFrame* WorkspaceFrame::stepIntoFunc() {
    if (runner_ && stepEnabled()) runner_->step(WorkspaceRunner::Step::into);
    return this;
}

WorkspaceFrame* WorkspaceFrame::stepOverFunc() {
    if (runner_ && stepEnabled()) runner_->step(WorkspaceRunner::Step::over);
    return this;
}

WorkspaceFrame* WorkspaceFrame::stepOutOfFunc() {
    if (runner_ && stepEnabled()) runner_->step(WorkspaceRunner::Step::out);
    return this;
}

bool WorkspaceFrame::stopEnabled() { return !qel::isStopped(); }

bool WorkspaceFrame::stepEnabled() {
    return (qel::isPaused() || qel::isStopped() || qel::breakpointHit()) && !isSecured() && debuggingEnabled();
}

bool WorkspaceFrame::isSecured() const { return rootContext_ && rootContext_->isSecured(); }

WorkspaceFrame* WorkspaceFrame::debugClearAllBreakpoints() {
    if (rootContext_) rootContext_->clearBreakpoints();
    if (RootCarrier* main = rootCarrier()) main->repaint();
    return this;
}

bool WorkspaceFrame::breakpointsActive() { return runner_ && runner_->breakpointsActivated() && !isSecured(); }

WorkspaceFrame* WorkspaceFrame::toggleBreakpointActivation() {
    if (runner_) runner_->activateBreakpoints(!runner_->breakpointsActivated());
    return this;
}

WorkspaceFrame* WorkspaceFrame::toggleDataFlow() {
    if (runner_) runner_->toggleDataFlow();
    if (isRunning()) updateStateOfAllToolbars();
    return this;
}

WorkspaceFrame* WorkspaceFrame::toggleExecFlow() {
    if (runner_) runner_->toggleExecFlow();
    if (isRunning()) updateStateOfAllToolbars();
    return this;
}

bool WorkspaceFrame::dataFlowEnabled() const { return modelSession().dataFlowEnabled; }
bool WorkspaceFrame::execFlowEnabled() const { return modelSession().execFlowEnabled; }

namespace {

// A hold there shows the function's window, which the user may not have open.
bool insideUserFunction(const NPortDevice* device) {
    for (const NPortDevice* c = device->context(); c; c = c->context())
        if (c->isUserFunction()) return true;
    return false;
}

// A function's window is in front: a hold back in its caller shows the caller's window.
bool functionInFront(const WorkspaceFrame* frame) {
    const auto* carrier = dynamic_cast<const ContextCarrier*>(frame->activeWindow());
    const Context* shown = carrier ? carrier->contextModel() : nullptr;
    return shown && shown->isUserFunction();
}

}  // namespace

// A run that holds shows the object that runs next; any other state takes the mark off.
WorkspaceFrame* WorkspaceFrame::displayRunState() {
    // The displays show their last values at once when a run ends or holds.
    if (!qel::isRunning()) PValueView::refreshPending();
    updateStateOfAllToolbars();
    MainToolBar* bar = toolbar_;
    const bool holds = qel::isPaused() || qel::breakpointHit();
    if (rootContext_ && !holds) rootContext_->clearCurrentHilight();
    if (holds && runner_)
        if (NPortDevice* next = runner_->pendingDevice()) {
            if (insideUserFunction(next) || functionInFront(this)) bringForwardWindowOf(next);
            next->setNextToExecuteHighlight(true);
        }
    if (qel::isRunning()) {
        if (bar) bar->executionStateRunning();
        StatusBar::displayStr("Running");
    } else if (qel::isPaused() && !(runner_ && runner_->stoppedAtBreakpoint())) {
        if (bar) bar->executionStatePaused();
        StatusBar::displayStr("Paused");
    } else if (qel::isPaused()) {
        if (bar) bar->executionStateBreakpointHit();
        StatusBar::displayImportantStr("Breakpoint hit");
    } else if (qel::isStopped()) {
        ErrorView::disableGoto();
        if (bar) bar->executionStateStopped();
        StatusBar::displayReady();
    } else if (qel::errorOccurred()) {
        if (bar) bar->executionStateErrorOccurred();
        StatusBar::displayErrorStr("Error occurred during program execution");
    } else if (qel::breakpointHit()) {
        if (bar) bar->executionStateBreakpointHit();
        StatusBar::displayImportantStr("Breakpoint hit");
    }
    // The call stack, the watched values and the profile follow the run where it holds.
    updateToolWindows();
    if (currentDispDriver) currentDispDriver->flush();
    return this;
}

WorkspaceFrame* WorkspaceFrame::updateStateOfAllToolbars() {
    if (toolbar_) toolbar_->updateStateOfControls();
    return this;
}

namespace {

// The tool bar's buttons find their items in the frame's menu bar: the menu whose title
// begins with the menu text, the item of it that begins with the item text.
class FrameMenus final : public ToolBarMenus {
public:
    explicit FrameMenus(MenuBar* bar) : bar_(bar) {}
    Object* findItem(const char* menuTitle, const char* itemLabel) override {
        MenuItem* menu = bar_ ? bar_->findMenuItemNamedNumCharsToMatch(menuTitle, std::strlen(menuTitle)) : nullptr;
        MenuView* items = menu ? menu->subMenu() : nullptr;
        return items ? items->findMenuItemNamedNumCharsToMatch(itemLabel, std::strlen(itemLabel)) : nullptr;
    }
    bool hasVisibilitySelector(Object* item) override { return static_cast<MenuItem*>(item)->hasVisibilityTest(); }
    bool hasCheckMarkSelector(Object* item) override { return static_cast<MenuItem*>(item)->checkMarkSelector() != 0; }

private:
    MenuBar* bar_;
};

}  // namespace

// The bar goes in the top dock's one row; the frame lays itself out around it. A
// missing menu item leaves the bar with the buttons before it.
WorkspaceFrame* WorkspaceFrame::enableStandardToolbar() {
    if (!(createOptions_ & createToolbar)) return this;
    if (!toolbar_) {
        toolbar_ = MainToolBar::new_();
        FrameMenus menus(menuBar());
        ToolBar::menus(&menus);
        escGuard([&] { toolbar_->create(createOptions_ == modeService); },
                 [&](int code) {
                     ToolBar::menus(nullptr);
                     escRaise(code);
                 });
        ToolBar::menus(nullptr);
    }
    if (standardToolbarVisible()) return this;
    DockedFrame* dock = topDock();
    dock->setNumRows(1);
    dock->outsideExtent(dock->defaultExtent());
    toolbar_->attachTo(dock);
    extent(extent());
    repaint();
    displayRunState();
    return this;
}

WorkspaceFrame* WorkspaceFrame::disableStandardToolbar() {
    if (!standardToolbarVisible()) return this;
    toolbar_->removeFromSuperView();
    DockedFrame* dock = topDock();
    dock->setNumRows(0);
    dock->outsideExtent(dock->defaultExtent());
    extent(extent());
    repaint();
    return this;
}

WorkspaceFrame* WorkspaceFrame::toggleStandardToolbar() {
    return standardToolbarVisible() ? disableStandardToolbar() : enableStandardToolbar();
}

bool WorkspaceFrame::standardToolbarVisible() const { return toolbar_ && toolbar_->superView(); }

namespace {

// The active window's answer to a test it offers; false when it offers none.
bool activeAnswers(const char* test) {
    Object* target = currentDispDriver ? currentDispDriver->cmdTargetFor(Selector(test)) : nullptr;
    return target && msgSend(target, test) != 0;
}

void activeDoes(const char* command) {
    if (Object* target = currentDispDriver ? currentDispDriver->cmdTargetFor(Selector(command)) : nullptr)
        msgSend(target, command);
}

}  // namespace

// Control letters come as the codes 1 to 26; a shortcut whose condition fails, and
// every other key, goes on to the frame's own handling.
bool WorkspaceFrame::keyboardEvent() {
    const InputEvent& e = currentEvent;
    const bool service = createOptions_ == modeService;
    const bool idle = !isRunning() && !service;
    if (e.keyTextLength == 1) {
        switch (e.keyText[0]) {
        case 1:
            if (!activeAnswers("selectAllowed")) break;
            activeDoes("selectAllObjects");
            return true;
        case 2:
            if (!activeAnswers("objectsSelected")) break;
            activeDoes("toggleBreakpoint");
            return true;
        case 3:
            if (!activeAnswers("copyAllowed")) break;
            activeDoes("copySelectedObjects");
            return true;
        case 5:
            if (!idle) break;
            fileExit();
            return true;
        case 6:
            findSomething();
            return true;
        case 7:
            if (!idle) break;
            runProgram();
            return true;
        case 9:
            if (runOnly || !isLoadable()) break;
            browseFunctions();
            return true;
        case 13:
            if (!runOnly) openRootCarrier();
            return true;
        case 14:
            if (!idle) break;
            fileNew();
            return true;
        case 15:
            if (!idle) break;
            fileOpen();
            return true;
        case 16:
            if (!isRunning()) break;
            pauseProgram();
            return true;
        case 18:
            if (!findResultsExist()) break;
            findResults();
            return true;
        case 19:
            if (!runOnly && !service && saveAllowed()) fileSave();
            return true;
        case 20:
            if (isRunning()) break;
            stepIntoFunc();
            return true;
        case 22:
            if (!activeAnswers("pasteAllowed")) break;
            activeDoes("pasteObjects");
            return true;
        case 23:
            if (!runOnly && !service && saveAllowed()) fileSaveAs();
            return true;
        case 24:
            if (!activeAnswers("cutAllowed")) break;
            activeDoes("cutSelectedObjects");
            return true;
        default:
            break;
        }
    }
    return super::keyboardEvent();
}

}  // namespace qel
