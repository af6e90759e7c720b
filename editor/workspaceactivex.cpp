// The main window's ActiveX reference lists: which type libraries the program names for
// automation and for controls.

#include "editor/rootcarrier.h"
#include "editor/typeliblistdlg.h"
#include "editor/workspaceframe.h"
#include "model/runcontrol.h"
#include "toolkit/dispdriver.h"
#include "values/compatmode.h"

namespace qel {

namespace {

void editReferences(WorkspaceFrame* frame, TypeLibListDlg::Kind kind) {
    if (!frame->rootContext()) return;
    if (!is50CompatMode()) {
        DispDriver::messageBoxLevel(
            "ActiveX References can only be added in \"Standard\" compatibility mode. Use the Default Preferences "
            "dialog box under the File menu to change the compatibility mode.",
            1);
        return;
    }
    // The program the next save writes has changed.
    if (TypeLibListDlg::editFor(kind, frame->rootContext()) && frame->rootCarrier())
        frame->rootCarrier()->setModified();
}

}  // namespace

WorkspaceFrame* WorkspaceFrame::showTypeLibraryList() {
    editReferences(this, TypeLibListDlg::automation);
    return this;
}

WorkspaceFrame* WorkspaceFrame::showActiveXControlList() {
    editReferences(this, TypeLibListDlg::controls);
    return this;
}

bool WorkspaceFrame::typeLibListAvailable() { return !isRunning() && (qel::isStopped() || qel::errorOccurred()); }

}  // namespace qel
