// WorkspaceFrame: saving the program, a secured copy of it, and the selected objects.

#include <cstdio>
#include <filesystem>
#include <string>

#include "editor/askfile.h"
#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/docengine.h"
#include "editor/filedlg.h"
#include "toolkit/pushedcursor.h"
#include "editor/rootcarrier.h"
#include "editor/workspaceframe.h"
#include "model/context.h"
#include "model/modelsession.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/asciistream.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "toolkit/dispdriver.h"
#include "toolkit/okbox.h"
#include "toolkit/statusbar.h"

namespace qel {

namespace {

void writeText(const char* path, const std::string& text) {
    Owned<AsciiStream> out(AsciiStream::new_());
    out->writeTo(path);
    escGuard([&] { out->putChars(text.c_str())->close(); },
             [&](int code) {
                 escGuard([&] { out->close(); }, [](int) {});
                 escRaise(code);
             });
}

}  // namespace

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

// The main program's window decides, as it does for its own Save Secured Version.
bool WorkspaceFrame::saveSecuredAllowed() {
    RootCarrier* main = rootCarrier();
    return saveAllowed() && main && main->canBeSecured();
}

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

// The program as it is on disk is what a secured copy is made from.
bool WorkspaceFrame::confirmChangesBeforeSecure() {
    if (isRunning()) errorNumber(900);
    RootCarrier* main = rootCarrier();
    if (runOnly || !main || !main->isModified()) return true;
    const char* name = main->currentFileName();
    const std::string question =
        name ? "Save changes into \"" + std::string(name) + "\" before securing?" : "Save changes before securing?";
    Owned<OKBox> box(OKBox::new_());
    box->title("Secure Program");
    box->centerJustify();
    box->printLines((" \n" + question + "\n ").c_str());
    box->removeAllButtons();
    box->addButton("Yes");
    box->addButton("No");
    box->addCancelButton();
    box->setDefaultExtent();
    box->centerWithin(currentDispDriver);
    box->edit();
    switch (box->selectedButton()) {
        case 0: return fileSave();
        case 2: return false;
        default: return true;
    }
}

void WorkspaceFrame::checkFileExistence(const char* path) {
    std::error_code ignored;
    if (!path || !std::filesystem::exists(path, ignored)) return;
    // Opened for appending, as a save will: a folder of that name refuses, also to root.
    if (std::FILE* f = std::fopen(path, "a"))
        std::fclose(f);
    else
        errorNumberWithStr(704, path);
    std::filesystem::path backup(path);
    backup.replace_extension(".bak");
    if (!std::filesystem::copy_file(path, backup, std::filesystem::copy_options::overwrite_existing, ignored))
        cautionWithStr("Cannot write backup file %s", backup.c_str());
}

WorkspaceFrame* WorkspaceFrame::saveSecuredContext(const char* path, Context* context) {
    const bool function = context && context->isUserFunction();
    auto* frame = context && !function ? dynamic_cast<DevCarrier*>(context->viewIfExists()) : nullptr;
    ContextView* area = frame ? frame->workArea() : rootCarrier() ? rootCarrier()->detailView() : nullptr;
    if (!area || (!frame && !function)) return this;
    PushedCursor cursor(writeFileCursor);
    if (application_) application_->stopProgram();
    Owned<Collection> list(Collection::new_());
    if (frame) list->add(frame);
    std::string text;
    modelSession().securedSaving = true;
    escGuard([&] { text = area->objectsText(list.get(), function ? context : nullptr); },
             [](int code) {
                 modelSession().securedSaving = false;
                 escRaise(code);
             });
    modelSession().securedSaving = false;
    writeText(path, text);
    return this;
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
    writeText(path, area->objectsText(selected.get()));
    return this;
}

DocEngine* WorkspaceFrame::docEngine() {
    if (!docEngine_) docEngine_ = static_cast<DocEngine*>(DocEngine::new_());
    return docEngine_;
}

bool WorkspaceFrame::fileSaveDocumentation() { return documentIn(DocEngine::entireProgram, nullptr); }

bool WorkspaceFrame::documentIn(int scope, Object* target) {
    RootCarrier* main = rootCarrier();
    if (!docEngine()->shouldDocument(main)) return false;
    if (rootContext_) rootContext_->sortAllUserFunctionsByName();
    docEngine_->documentIn(scope, target, rootContext_, main ? main->currentFileName() : nullptr);
    return true;
}

}  // namespace qel
