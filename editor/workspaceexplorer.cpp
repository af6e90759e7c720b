// The main window's Program Explorer: shown and hidden from the View menu, and built
// anew for each program read while it shows.

#include "editor/explorer.h"
#include "editor/workspaceframe.h"
#include "toolkit/treeview.h"

namespace qel {

WorkspaceFrame* WorkspaceFrame::toggleProgramExplorer() {
    if (!explorer_) explorer_ = Explorer::new_();
    explorer_->isActive() ? explorer_->closeTool() : explorer_->showTool();
    return this;
}

bool WorkspaceFrame::programExplorerVisible() const { return explorer_ && explorer_->isActive(); }

// A hidden explorer keeps no items: it is built when shown.
WorkspaceFrame* WorkspaceFrame::updateExplorer() {
    if (explorer_ && explorer_->isActive()) explorer_->refresh();
    return this;
}

WorkspaceFrame* WorkspaceFrame::freeExplorer() {
    if (explorer_) explorer_->free();
    explorer_ = nullptr;
    return this;
}

}  // namespace qel
