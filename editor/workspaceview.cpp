// The main window's View commands for the program's variables (all, or the undeclared
// global its viewer names), the last run error and the main program's pop-up panel.

#include "editor/explorer.h"
#include "editor/viewglobalsdlg.h"
#include "editor/workspaceframe.h"
#include "model/rootcontext.h"
#include "toolkit/errorview.h"
#include "toolkit/view.h"
#include "toolkit/window.h"

namespace qel {

bool WorkspaceFrame::hasGlobalVars() { return rootContext_ && rootContext_->hasGlobalVars(); }

WorkspaceFrame* WorkspaceFrame::viewGlobals() {
    ViewGlobalsDlg::showFor(rootContext_);
    return this;
}

WorkspaceFrame* WorkspaceFrame::viewAGlobal() {
    Explorer::displayUndeclaredGlobalValue(globalsViewer_ ? globalsViewer_->str() : nullptr);
    return this;
}

WorkspaceFrame* WorkspaceFrame::globalsViewer(View* viewer) {
    if (globalsViewer_ && globalsViewer_ != viewer) globalsViewer_->free();
    globalsViewer_ = viewer;
    return this;
}

bool WorkspaceFrame::haveLastError() { return ErrorView::haveLastError(); }

WorkspaceFrame* WorkspaceFrame::showLastError() {
    ErrorView::showLastError();
    return this;
}

bool WorkspaceFrame::popupPanelVisible() { return rootContext_ && rootContext_->popupPanelVisible(); }

// Only a panel the frame lists is brought forward; otherwise nothing happens.
WorkspaceFrame* WorkspaceFrame::openExecutionWindow() {
    if (rootContext_) activateRestoring(dynamic_cast<Window*>(rootContext_->popupPanel()));
    return this;
}

}  // namespace qel
