// The main window's Program Explorer: a pane of the side dock, shown and hidden from the
// View menu, and built anew for each program read while it shows.

#include "editor/explorer.h"
#include "editor/workspaceframe.h"
#include "model/editorlinks.h"
#include "toolkit/dockedframe.h"

namespace qel {

WorkspaceFrame* WorkspaceFrame::enableProgramExplorer() {
    if (explorer_) return this;
    explorer_ = Explorer::new_();
    explorer_->create();
    const PackedPoint wanted = explorerExtent_ ? *explorerExtent_ : explorer_->defaultExtent();
    explorer_->outsideExtent(wanted);
    DockedFrame* dock = leftDock();
    dock->addStretchableView(explorer_);
    // The dock leaves its view a pixel narrower than the view came; each hide and show
    // would cost the pane that pixel, so the dock is widened by what the pane lost.
    if (const int lost = wanted.x() - explorer_->outsideWidth(); lost > 0) {
        dock->outsideExtent({dock->outsideWidth() + lost, 0});
        extent(extent());
        repaint();
    }
    editorLinks().explorer = explorer_;
    return this;
}

// A hidden explorer keeps no items that could outlive their objects: it goes whole.
WorkspaceFrame* WorkspaceFrame::disableProgramExplorer() {
    if (!explorer_) return this;
    explorerExtent_ = explorer_->outsideExtent();
    return freeExplorer();
}

WorkspaceFrame* WorkspaceFrame::toggleProgramExplorer() {
    explorer_ ? disableProgramExplorer() : enableProgramExplorer();
    if (isRunning()) updateStateOfAllToolbars();
    return this;
}

WorkspaceFrame* WorkspaceFrame::updateExplorer() {
    if (explorer_) explorer_->create();
    return this;
}

WorkspaceFrame* WorkspaceFrame::freeExplorer() {
    if (!explorer_) return this;
    leftDock()->removeStretchableView(explorer_);
    explorer_->free();
    explorer_ = nullptr;
    return this;
}

}  // namespace qel
