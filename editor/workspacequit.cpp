// WorkspaceFrame: how the session ends (Exit, closing the main window, the platform
// asking before it logs out, the immediate quit), and the main window's own right
// clicks.

#include <cstdlib>

#include "editor/maintoolbar.h"
#include "editor/rootcarrier.h"
#include "editor/runtoolwindows.h"
#include "editor/workspaceframe.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/strfifo.h"
#include "toolkit/dispdriver.h"
#include "toolkit/errorview.h"
#include "toolkit/inputevent.h"
#include "toolkit/menubar.h"
#include "toolkit/menubarview.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"
#include "toolkit/okbox.h"

namespace qel {

namespace {

// A question with Yes (the default) and No; answers whether Yes was pressed.
bool askYes(const char* title, const char* question) {
    Owned<OKBox> box(OKBox::new_());
    box->title(title);
    box->centerJustify();
    box->printLines(question);
    box->removeAllButtons();
    box->addButton("Yes");
    box->addButton("No");
    box->setDefaultButton(0);
    box->setDefaultExtent();
    box->centerWithin(currentDispDriver);
    return box->edit() && box->selectedButton() == 0;
}

}  // namespace

WorkspaceFrame* WorkspaceFrame::fileExit() {
    if (confirmChanges()) exitAbsolutely();
    return this;
}

// Closing the main window. The development edition exits unless a program runs; the
// run-only edition asks first, and a yes stops the program, which ends its session.
WorkspaceFrame* WorkspaceFrame::quit() {
    if (runOnly) {
        if (disallowClose_) return this;
        const char* title = rootContext_ ? rootContext_->popupTitle() : nullptr;
        if (!askYes(title ? title : productTitle, "Are you sure you want to exit?")) return this;
        if (application_) application_->stopProgram();
        return exitAbsolutely();
    }
    if (notRunningOrUpdating()) return fileExit();
    reportCautionAsNotify();
    addCautionInfo("Please stop the program");
    caution("Cannot exit while program running");
    return this;
}

// The session may end: asked by the platform before it logs out or shuts down.
bool WorkspaceFrame::confirmQuit() {
    DispDriver* d = currentDispDriver;
    if (isRunning()) {
        if (d) d->cannotQuitDialog();
        return false;
    }
    return runOnly || askToSaveChanges();
}

// After the question: the program stops, its tools go, its windows close, the recent
// files are stored and the event loop ends; an error while the windows close is shown
// and the exit goes on.
WorkspaceFrame* WorkspaceFrame::exitAbsolutely() {
    if (isRunning() && !runOnly) errorNumber(notWhileRunning);
    if (application_) application_->stopProgram();
    if (RootCarrier* main = rootCarrier()) main->clearModified();
    ErrorView::clearLastError();
    freeRunTools();
    DispDriver* d = currentDispDriver;
    bool held = false;
    escGuard(
        [&] {
            closeAllMDIWindows();
            if (d) d->displayDisable();
            held = d != nullptr;
            if (mruFileList_ && d) d->setMRUFileList(mruFileList_);
        },
        [&](int) {
            if (RootCarrier* main = rootCarrier()) main->removeFromSuperView();
            if (errorState.errorReporter) errorState.errorReporter->reportError();
            errClear();
        });
    if (held) d->displayEnable();
    if (d) d->controlTerminate();
    return this;
}

// No question and nothing put away: the status tells the shell it was not a clean end.
WorkspaceFrame* WorkspaceFrame::abortSession() { std::_Exit(1); }

// The press is the release's: nothing else may take it.
bool WorkspaceFrame::rightButtonDown() { return true; }

// A right click on the main window's own area pops up a copy of the Edit menu.
bool WorkspaceFrame::rightButtonUp() {
    MenuBar* bar = detailMenuBar();
    MenuItem* edit = bar ? bar->findMenuItemNamedNumCharsToMatch("Edit", 4) : nullptr;
    MenuView* commands = edit ? edit->subMenu() : nullptr;
    if (!commands) return true;
    Owned<MenuView> menu(static_cast<MenuView*>(commands->copy()));
    menu->receiver(commandTargetReceiver());
    menu->title("Edit");
    menu->enableTitleBar();
    menu->performMenuAt(currentEvent.position);
    return true;
}

PackedPoint WorkspaceFrame::absoluteToRelative(PackedPoint p) const {
    int above = 0;
    if (const MenuBarView* bar = menuBarView(); bar && bar->superView()) above += bar->outsideExtent().y();
    if (toolbar_ && toolbar_->superView()) above += toolbar_->outsideExtent().y();
    return p - PackedPoint(0, static_cast<std::int16_t>(above));
}

}  // namespace qel
