// WorkspaceFrame: saving the program, a secured copy of it, and the selected objects.

#include <string>

#include "editor/askfile.h"
#include "editor/contextview.h"
#include "editor/docengine.h"
#include "editor/filedlg.h"
#include "editor/pushedcursor.h"
#include "editor/rootcarrier.h"
#include "editor/workspaceframe.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/asciistream.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/statusbar.h"

namespace qel {

bool WorkspaceFrame::saveAllowed() { return !isRunning() && !(rootContext_ && rootContext_->isSecured()); }

bool WorkspaceFrame::fileSave() {
    if (!saveAllowed()) return false;
    RootCarrier* main = rootCarrier();
    const char* name = main ? main->currentFileName() : nullptr;
    if (!name) return fileSaveAs();
    const std::string path = name;
    return saveToFile(path.c_str());
}

bool WorkspaceFrame::fileSaveAs() {
    if (!saveAllowed()) return false;
    const std::string chosen = askProgramFile("Save File", false);
    if (chosen.empty() || !saveToFile(chosen.c_str())) return false;
    addFilenameToMRUFileList(chosen.c_str(), false);
    return true;
}

// The old file is kept as a backup by the writer, which never leaves a half-written
// one. A secured copy leaves the program's own name and modified flag alone.
bool WorkspaceFrame::saveToFile(const char* path, bool secured) {
    {
        PushedCursor cursor(writeFileCursor);
        escGuard(
            [&] {
                if (application_) application_->stopProgram();
                StatusBar::displayStr((std::string("Saving as ") + path).c_str());
                ProgramFile::SaveOptions options;
                options.secured = secured;
                options.compressed = !application_ || application_->compressSecuredPrograms();
                ProgramFile::saveToFile(rootContext_, path, options);
            },
            [&](int code) {
                StatusBar::displayErrorStr("Error occurred during save");
                escRaise(code);
            });
    }
    StatusBar::displayStr("File saved");
    if (secured) return true;
    RootCarrier* main = rootCarrier();
    main->currentFileName(path);
    updateFileName();
    main->clearModified();
    return true;
}

// The last "." anywhere counts, one in a folder's name too; a leading one and one
// that starts a folder ("./", "../") are not an extension.
std::string WorkspaceFrame::securedNameFor(const char* programName) {
    std::string name = programName ? programName : "";
    const std::size_t dot = name.rfind('.');
    const char after = dot != std::string::npos && dot + 1 < name.size() ? name[dot + 1] : '\0';
    const bool extension = dot != std::string::npos && dot > 0 && after != '/' && after != '\\';
    if (extension) name.erase(dot);
    return name + ".qxe";
}

bool WorkspaceFrame::saveSecuredAllowed() { return saveAllowed(); }

// The copy is saved through the same writer as the program; the program itself keeps
// its name, its modified flag and its place in the recent files.
bool WorkspaceFrame::fileSecure() {
    if (!saveSecuredAllowed()) return false;
    const char* current = rootCarrier() ? rootCarrier()->currentFileName() : nullptr;
    const std::string proposed = current ? securedNameFor(current) : "";
    const std::string chosen = askFileToWrite(secureDialog_, "Save Secured Version",
                                              current ? proposed.c_str() : nullptr, "Secure Qel Programs", "qxe");
    if (chosen.empty()) return false;
    saveToFile(chosen.c_str(), true);
    updateFileName();
    return true;
}

bool WorkspaceFrame::saveObjectsAllowed() {
    RootCarrier* main = rootCarrier();
    ContextView* area = main ? main->detailView() : nullptr;
    return saveAllowed() && area && area->objectsSelected();
}

// The selected objects of the main work area as a program of their own, which Merge
// reads back; the program's modified flag stays as it was.
bool WorkspaceFrame::fileSaveObjects() {
    if (!saveObjectsAllowed()) return false;
    RootCarrier* main = rootCarrier();
    const bool wasModified = main->isModified();
    const std::string chosen = askFileToWrite(objectsDialog_, "Save Objects", nullptr);
    if (chosen.empty()) return false;
    saveDevicesTo(chosen.c_str());
    addFilenameToMRUFileList(chosen.c_str(), true);
    wasModified ? main->setModified() : main->clearModified();
    return true;
}

WorkspaceFrame* WorkspaceFrame::saveDevicesTo(const char* path) {
    RootCarrier* main = rootCarrier();
    ContextView* area = main ? main->detailView() : nullptr;
    if (!area) return this;
    PushedCursor cursor(writeFileCursor);
    if (application_) application_->stopProgram();
    Owned<Collection> selected(area->localSelectList());
    const std::string text = area->objectsText(selected.get());
    Owned<AsciiStream> out(AsciiStream::new_());
    out->writeTo(path);
    escGuard([&] { out->putChars(text.c_str())->close(); },
             [&](int code) {
                 escGuard([&] { out->close(); }, [](int) {});
                 escRaise(code);
             });
    return this;
}

DocEngine* WorkspaceFrame::docEngine() {
    if (!docEngine_) docEngine_ = static_cast<DocEngine*>(DocEngine::new_());
    return docEngine_;
}

bool WorkspaceFrame::fileSaveDocumentation() { return documentIn(DocEngine::entireProgram, nullptr); }

bool WorkspaceFrame::documentIn(int scope, Context* context) {
    RootCarrier* main = rootCarrier();
    if (!docEngine()->shouldDocument(main)) return false;
    if (rootContext_) rootContext_->sortLocalUserFunctionsByName();
    docEngine_->documentIn(scope, context, rootContext_, main ? main->currentFileName() : nullptr);
    return true;
}

}  // namespace qel
