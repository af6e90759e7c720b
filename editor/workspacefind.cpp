// The main window's Find commands: the one find dialog, its results window, and the
// tests that offer them.

#include "editor/finddlg.h"
#include "editor/workspaceframe.h"
#include "model/findengine.h"

namespace qel {

FindDlg* WorkspaceFrame::findDlg() {
    if (!findDlg_) findDlg_ = FindDlg::new_();
    return findDlg_;
}

WorkspaceFrame* WorkspaceFrame::findSomething() {
    findDlg()->findStartingInLevel(nullptr, FindSpec::entireProgram);
    return this;
}

WorkspaceFrame* WorkspaceFrame::findResults() {
    findDlg()->showFindResDlg();
    return this;
}

bool WorkspaceFrame::findResultsExist() { return findDlg_ && findDlg_->haveFindResults(); }

WorkspaceFrame* WorkspaceFrame::freeFindDlg() {
    if (findDlg_) findDlg_->free();
    findDlg_ = nullptr;
    return this;
}

}  // namespace qel
