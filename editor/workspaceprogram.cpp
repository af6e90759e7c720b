// WorkspaceFrame: replacing the program. New, Open and loading at start-up follow one
// protocol: the save question, the old program's state torn down, an empty program put
// in, then the program read with its windows reopened where they were.

#include <string>
#include <utility>
#include <vector>

#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/docengine.h"
#include "editor/explorer.h"
#include "editor/filedlg.h"
#include "editor/rootcarrier.h"
#include "editor/workspaceframe.h"
#include "model/editorlinks.h"
#include "model/ipfiler.h"
#include "model/modelsession.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/scpath.h"
#include "toolkit/dispdriver.h"
#include "toolkit/errorview.h"
#include "toolkit/statusbar.h"
#include "toolkit/stdcursors.h"
#include "toolkit/treeview.h"
#include "values/compatmode.h"
#include "toolkit/window.h"
#include "values/hal.h"
#include "values/runsession.h"

namespace qel {

namespace {

// The driver shows the cursor while body runs; an error takes it back and goes on.
template <class Body>
void withCursor(int cursor, Body&& body) {
    DispDriver* d = currentDispDriver;
    if (d) d->pushCursor(stdCursors[cursor]);
    escGuard(body, [&](int code) {
        if (d) d->popCursor();
        escRaise(code);
    });
    if (d) d->popCursor();
}

// Screen updates are off from the first call until the guard ends.
struct DisplayHold {
    bool held = false;
    void hold() {
        if (held || !currentDispDriver) return;
        currentDispDriver->displayDisable();
        held = true;
    }
    void release() {
        if (held) currentDispDriver->displayEnable();
        held = false;
    }
    ~DisplayHold() { release(); }
};

// The main window whose program the writer saves, and the models of its windows that
// keep their place, in the order of its window list.
WorkspaceFrame* savingFrame = nullptr;

void savedWindowModels(std::vector<NPortDevice*>& models) {
    if (!savingFrame) return;
    Collection* windows = savingFrame->mdiWindowList();
    for (int i = 0; windows && i < windows->size(); ++i) {
        auto* window = dynamic_cast<Window*>(windows->at(i));
        auto* model = window && window->canSaveWindowInfo() ? dynamic_cast<NPortDevice*>(window->model()) : nullptr;
        if (model) models.push_back(model);
    }
}

}  // namespace

void WorkspaceFrame::installProgram(RootContext* program, RootCarrier* carrier) {
    RootContext* old = rootContext_;
    // The explorer's items go while their objects are still there.
    if (explorer_) explorer_->clear();
    if (RootCarrier* window = rootCarrier(); window && window != carrier && window->superView())
        realDetachWindow(window);
    rootContext_ = program;
    if (carrier && program) program->contextCarrier(carrier);
    processSession().program = program;
    savingFrame = program ? this : nullptr;
    editorLinks().savedWindows = program ? &savedWindowModels : nullptr;
    qel::rootContext = program;
    qel::rootCarrier = carrier;
    // Its windows go with it.
    if (old) old->free();
    updateExplorer();
}

void WorkspaceFrame::installEmptyProgram() {
    Owned<RootContext> program(static_cast<RootContext*>(RootContext::new_()));
    if (IPFiler::classesBound()) program->devTypeIndex(IPFiler::indexOfDeviceName("ROOTCONTEXT"));
    auto* carrier = static_cast<RootCarrier*>(RootCarrier::new_());
    carrier->model(program.get());
    carrier->detailView(static_cast<ContextView*>(ContextView::new_()));
    installProgram(program.release(), carrier);
    carrier->clearModified();
}

bool WorkspaceFrame::confirmChanges() {
    if ((rootContext_ && rootContext_->isSecured()) || runOnly) return true;
    if (isRunning()) errorNumber(notWhileRunning);
    return askToSaveChanges();
}

bool WorkspaceFrame::askToSaveChanges() {
    RootCarrier* main = rootCarrier();
    if (!main || !main->isModified()) return true;
    DispDriver* d = currentDispDriver;
    switch (d ? d->confirmQuitDialog(main->currentFileName()) : 2) {
        case 0: return false;
        case 1: return fileSave();
        default: return true;
    }
}

WorkspaceFrame* WorkspaceFrame::preProgramChange() {
    ErrorView::clearLastError();
    freeRunTools();
    freeFindDlg();
    if (docEngine_) docEngine_->docFileName(nullptr);
    if (application_) application_->readSysPreferences();
    Hal::resetGlobalSymbolTable();
    resetCascadeOrigin();
    modelSession().loadRevision = ProgramFile::newestRevision;
    return this;
}

// The old program goes; an empty one, named by its default title, takes its place.
void WorkspaceFrame::changeToEmptyProgram(bool open) {
    withCursor(waitCursor, [&] {
        DisplayHold display;
        preProgramChange();
        closeAllMDIWindows();
        display.hold();
        installEmptyProgram();
        if (open) initRootCarrierExt()->openRootCarrier();
        updateFileName();
        rootContext_->name(rootContext_->defaultName());
        rootContext_->changed(Change::title);
    });
}

WorkspaceFrame* WorkspaceFrame::fileNew() {
    if (isRunning()) errorNumber(notWhileRunning);
    if (application_) application_->stopProgram();
    if (!confirmChanges()) return this;
    changeToEmptyProgram(true);
    StatusBar::displayReady();
    rootCarrier()->clearModified();
    if (application_) application_->enterPreferredMode();
    return this;
}

FileDlg* WorkspaceFrame::fileDialog() {
    if (!fileDialog_) fileDialog_ = static_cast<FileDlg*>(FileDlg::new_());
    return fileDialog_;
}

// The Open and Save As dialog, starting at the program's file or where the user last
// looked; empty when cancelled.
std::string WorkspaceFrame::askProgramFile(const char* title, bool forOpen) {
    FileDlg* dialog = fileDialog();
    const char* current = rootCarrier() ? rootCarrier()->currentFileName() : nullptr;
    return askFileIn(dialog, title, current ? current : dialog->directoryName().c_str(), forOpen);
}

std::string WorkspaceFrame::askFileIn(FileDlg* dialog, const char* title, const char* start, bool forOpen) {
    dialog->title(title);
    dialog->removeAllButtons();
    dialog->addOKButton();
    dialog->addCancelButton();
    dialog->str(start);
    forOpen ? dialog->prepareForOpen() : dialog->prepareForSaveAs();
    dialog->setDefaultExtent();
    dialog->centerWithin(currentDispDriver);
    dialog->areYouSureDialog(!forOpen);
    dialog->fileMustExist(forOpen);
    return dialog->edit() ? dialog->str() : "";
}

WorkspaceFrame* WorkspaceFrame::fileOpen() {
    if (!confirmChanges()) return this;
    const std::string chosen = askProgramFile("Open File", true);
    if (chosen.empty()) return this;
    // The question was asked: the load must not ask it again.
    rootCarrier()->clearModified();
    return getProgramFrom(chosen.c_str());
}

// The examples folder is the install folder's; a folder kept from elsewhere is not.
WorkspaceFrame* WorkspaceFrame::openExample() {
    if (!confirmChanges()) return this;
    if (examplesFolder_.empty() || !sc_isininstalldir(examplesFolder_.c_str(), installExamples)) {
        OwnedBlock<char> folder(sc_installpath("", installExamples));
        examplesFolder_ = folder ? folder.get() : "";
    }
    Owned<FileDlg> dialog(static_cast<FileDlg*>(FileDlg::new_()));
    const std::string chosen = askFileIn(dialog.get(), "Open Example", examplesFolder_.c_str(), true);
    examplesFolder_ = dialog->str();
    if (!chosen.empty()) {
        rootCarrier()->clearModified();
        getProgramFrom(chosen.c_str());
    }
    updateFileName();
    return this;
}

// The entry that passed the path goes when loading rebuilds its menu: a copy is read.
WorkspaceFrame* WorkspaceFrame::open(const char* path) {
    const std::string copy = path ? path : "";
    return getProgramFrom(copy.c_str());
}

WorkspaceFrame* WorkspaceFrame::getProgramFrom(const char* path) {
    if (isRunning()) errorNumber(notWhileRunning);
    if (!application_) raiseNamed(this, NamedError::noProgramReader);
    application_->stopProgram();
    if (!confirmChanges()) return this;
    changeToEmptyProgram(false);
    std::string chosen = path;
    withCursor(readFileCursor, [&] {
        DisplayHold display;
        escGuard(
            [&] {
                StatusBar::displayStr(("Loading " + chosen).c_str());
                Owned<RootContext> program(application_->readProgramFile(path, chosen));
                auto* carrier = dynamic_cast<RootCarrier*>(ContextCarrier::forContext(program.get()));
                if (!carrier) raiseNamed(this, NamedError::programWithoutMainWindow);
                installProgram(program.release(), carrier);
                rootContext_->changed(Change::title);
                display.hold();
                if (rootContext_->isSecured()) {
                    carrier->clientType(clientTypePanel);
                    carrier->prepareToOpen();
                    openRootCarrier();
                } else if (!runOnly) {
                    openSavedWindows();
                }
                mdiClientView()->repaint();
            },
            [&](int code) {
                display.release();
                if (RootCarrier* main = rootCarrier()) main->currentFileName(nullptr)->clearModified();
                StatusBar::displayErrorStr("File loading error occurred");
                escRaise(code);
            });
    });
    RootCarrier* main = rootCarrier();
    main->clearModified();
    main->currentFileName(chosen.c_str());
    updateFileName();
    addFilenameToMRUFileList(chosen.c_str(), false);
    inferLoadedTypes();
    StatusBar::displayStr("File loaded");
    return this;
}

// Lines take the colours of their types as the program opens, not at its first edit. A
// program whose types do not settle still opens: its run reports why.
void WorkspaceFrame::inferLoadedTypes() {
    if (!isCompilerEnabled() || !rootContext_) return;
    escGuard([&] { rootContext_->inferFromTheLeaves(); }, [](int) { errClear(); });
}

// The windows the file lists, in its order; the Main window alone when it lists none.
void WorkspaceFrame::openSavedWindows() {
    std::vector<std::string> order = std::move(modelSession().stackingOrderList);
    modelSession().stackingOrderList.clear();
    if (order.empty()) {
        // As a listed window: its view may still be the text the file kept for it.
        if (RootCarrier* main = rootCarrier(); main && !main->isMinimized()) main->prepareToOpen();
        openRootCarrier();
        return;
    }
    lastWindowWasMaximized(false);
    for (const std::string& id : order) {
        auto* context = dynamic_cast<Context*>(rootContext_->deviceForIDNumberStr(id.c_str()));
        Window* window = !context                                 ? nullptr
                         : context == rootContext_                ? rootCarrier()
                         : context->contextCarrier()              ? dynamic_cast<Window*>(context->contextCarrier())
                                                                  : ContextCarrier::forContext(context);
        if (!window) continue;
        if (!window->isMinimized()) window->prepareToOpen();
        if (window->placeWasRead())
            attachWindowAt(window, window->outsideOrigin());
        else
            attachWindow(window);
    }
    arrangeMDIIcons();
    relayoutMenuFromWindowMenuList();
}

}  // namespace qel
