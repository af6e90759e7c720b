// WorkspaceFrame: File Merge and Merge Library. A merge never replaces the program: the
// objects of a file are placed as a paste, the user functions of a file join the
// program's own.

#include <string>

#include "editor/askfile.h"
#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "toolkit/pushedcursor.h"
#include "editor/rootcarrier.h"
#include "editor/workspaceframe.h"
#include "model/locuflib.h"
#include "model/programtext.h"
#include "model/rootcontext.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "toolkit/statusbar.h"

namespace qel {

bool WorkspaceFrame::mergeAllowed() {
    RootCarrier* main = rootCarrier();
    return !isRunning() && !runOnly && !(rootContext_ && rootContext_->isSecured()) && main &&
           main->clientType() == clientTypeDetail;
}

bool WorkspaceFrame::getDevices() {
    if (!mergeAllowed()) return false;
    const std::string chosen = askFileToRead(objectsDialog_, "Merge");
    if (chosen.empty()) return false;
    getDevicesFrom(chosen.c_str());
    return true;
}

WorkspaceFrame* WorkspaceFrame::getDevicesFrom(const char* path) {
    RootCarrier* main = rootCarrier();
    ContextView* area = main ? main->detailView() : nullptr;
    if (!area) return this;
    StatusBar::displayStr(("Loading objects from " + std::string(path)).c_str());
    // A file that cannot be read raises here, before anything has changed.
    Owned<ProgramText> in(ProgramText::readFile(path));
    {
        PushedCursor cursor(readFileCursor);
        area->pasteDevicesFrom(in.get());
    }
    StatusBar::displayStr("Objects merged");
    addFilenameToMRUFileList(path, true);
    return this;
}

// The entry that passed the path goes when the merge rebuilds the recent files: a copy
// is read.
WorkspaceFrame* WorkspaceFrame::merge(const char* path) {
    const std::string copy = path ? path : "";
    return getDevicesFrom(copy.c_str());
}

bool WorkspaceFrame::mergeLibrary() {
    if (!mergeAllowed() || !rootContext_) return false;
    const std::string chosen = askFileToRead(mergeLibraryDialog_, "Merge Library");
    if (chosen.empty()) return false;
    PushedCursor cursor(readFileCursor);
    StatusBar::displayStr(("Loading user function library from " + chosen).c_str());
    Owned<ExtUFLib> library(static_cast<ExtUFLib*>(ExtUFLib::new_()));
    library->importFromFile(chosen.c_str());
    if (library->isSecured()) errorNumberWithStr(733, chosen.c_str());
    rootContext_->mergeUserFunctionsFrom(library.release());
    StatusBar::displayStr("Library merged");
    return true;
}

}  // namespace qel
