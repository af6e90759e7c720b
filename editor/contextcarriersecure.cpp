// ContextCarrier: a secured, run-only copy of the window's context in a file of its own.

#include <string>

#include "editor/askfile.h"
#include "editor/contextcarrier.h"
#include "editor/filedlg.h"
#include "editor/popuppanel.h"
#include "editor/workspaceframe.h"
#include "model/context.h"
#include "toolkit/mdiframe.h"

namespace qel {

// A user object that is not the root context passes at once; the checks for its views, running
// state, pop-up panel and import apply to the other contexts alone.
bool ContextCarrier::canBeSecured() {
    Context* m = contextModel();
    if (!m || m->isSecured()) return false;
    if (m->isUserObject() && !m->isRootContext()) return true;
    if (!detailViewAvailable() || !hasPanelView()) return false;
    if (!notRunning()) return false;
    if (auto* panel = dynamic_cast<PopUpPanel*>(m->popupPanel()); panel && panel->isShowing()) return false;
    return notImported();
}

ContextCarrier* ContextCarrier::saveSecuredVersion() {
    auto* w = dynamic_cast<WorkspaceFrame*>(mainMDIFrame());
    Context* m = contextModel();
    if (!w || !m) return this;
    FileDlg* dialog = nullptr;
    const std::string chosen = askFileToWrite(dialog, "Save Secured Version", "", nullptr, "qel");
    dialog->free();
    // The dialog is freed before the name is tested, so the early return for an empty name does
    // not leave it behind.
    if (chosen.empty()) return this;
    // The file is checked before the save, while an existing one still has its old content.
    w->checkFileExistence(chosen.c_str());
    w->saveSecuredContext(chosen.c_str(), m);
    return this;
}

}  // namespace qel
