/*
 * Runs the main window: it builds the menus, tool bar and status bar, connects itself to the
 * display driver, and answers the commands that menu items send by selector name. openOn takes a
 * frame through its start in a fixed order, and free undoes it, disconnecting before the host
 * object is deleted. The nested Host carries questions from the toolkit and the status bar back to
 * the frame. Most work on the open program goes through rootCarrier, which may be null, so the
 * code here tests it before use.
 */
#include "editor/workspaceframe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/aboutbox.h"
#include "editor/bustransdlg.h"
#include "editor/contextcarrier.h"
#include "editor/contextview.h"
#include "editor/conviewutils.h"
#include "editor/explorer.h"
#include "editor/devcarrier.h"
#include "editor/docengine.h"
#include "editor/filedlg.h"
#include "editor/helpwindows.h"
#include "editor/listview.h"
#include "editor/instrumentmanagerdlg.h"
#include "editor/maintoolbar.h"
#include "editor/ppconfig.h"
#include "editor/objectinview.h"
#include "editor/piopath.h"
#include "editor/prefdlg.h"
#include "editor/rootcarrier.h"
#include "editor/runtoolwindows.h"
#include "instio/iodevcreat.h"
#include "instio/sysconfig.h"
#include "model/locuflib.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/scfile.h"
#include "runtime/scinstall.h"
#include "runtime/scpath.h"
#include "runtime/strarray.h"
#include "runtime/strfifo.h"
#include "toolkit/button.h"
#include "toolkit/custommenus.h"
#include "toolkit/defaultmenutext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dlgbox.h"
#include "toolkit/errorview.h"
#include "toolkit/help.h"
#include "toolkit/menubar.h"
#include "toolkit/menuitem.h"
#include "toolkit/statusbar.h"
#include "toolkit/viewgroup.h"
#include "toolkit/window.h"

namespace qel {

// Commands are found by these strings, not by the C++ names, so a name must match the menu text
// exactly. The colon belongs to the name and marks a command that takes an argument: "isLoadable"
// and "isLoadable:" are two entries that lead to different methods.
QEL_DEFINE_CLASS(WorkspaceFrame, nullptr, QEL_METHOD("openWindow:", &WorkspaceFrame::openWindow),
                 QEL_METHOD("createObject:", &WorkspaceFrame::createObject),
                 QEL_METHOD("createUserFunction:", &WorkspaceFrame::createUserFunction),
                 QEL_METHOD("editLocalUF", &WorkspaceFrame::editLocalUF),
                 QEL_METHOD("cleanUpLinesAllowed", &WorkspaceFrame::cleanUpLinesAllowed),
                 QEL_METHOD("isLoadable", &WorkspaceFrame::isLoadable),
                 QEL_METHOD("isLoadable:", &WorkspaceFrame::isLoadableText),
                 QEL_METHOD("moreWindows", &WorkspaceFrame::moreWindows),
                 QEL_METHOD("openRootCarrier", &WorkspaceFrame::openRootCarrier),
                 QEL_METHOD("fileExit", &WorkspaceFrame::fileExit), QEL_METHOD("quit", &WorkspaceFrame::quit),
                 QEL_METHOD("showVersion", &WorkspaceFrame::showVersion),
                 QEL_METHOD("help:", &WorkspaceFrame::help),
                 QEL_METHOD("helpInstruments", &WorkspaceFrame::helpInstruments),
                 QEL_METHOD("notRunningOrUpdating", &WorkspaceFrame::notRunningOrUpdating),
                 QEL_METHOD("notRunning", &WorkspaceFrame::notRunning),
                 QEL_METHOD("fileNew", &WorkspaceFrame::fileNew), QEL_METHOD("fileOpen", &WorkspaceFrame::fileOpen),
                 QEL_METHOD("open:", &WorkspaceFrame::open), QEL_METHOD("fileSave", &WorkspaceFrame::fileSave),
                 QEL_METHOD("fileSaveAs", &WorkspaceFrame::fileSaveAs),
                 QEL_METHOD("saveAllowed", &WorkspaceFrame::saveAllowed),
                 QEL_METHOD("saveSecuredAllowed", &WorkspaceFrame::saveSecuredAllowed),
                 QEL_METHOD("fileSecure", &WorkspaceFrame::fileSecure),
                 QEL_METHOD("confirmChangesBeforeSecure", &WorkspaceFrame::confirmChangesBeforeSecure),
                 QEL_METHOD("saveObjectsAllowed", &WorkspaceFrame::saveObjectsAllowed),
                 QEL_METHOD("fileSaveObjects", &WorkspaceFrame::fileSaveObjects),
                 QEL_METHOD("mergeAllowed", &WorkspaceFrame::mergeAllowed),
                 QEL_METHOD("getDevices", &WorkspaceFrame::getDevices),
                 QEL_METHOD("merge:", &WorkspaceFrame::merge),
                 QEL_METHOD("mergeLibrary", &WorkspaceFrame::mergeLibrary),
                 QEL_METHOD("saveDocumentationAllowed", &WorkspaceFrame::saveDocumentationAllowed),
                 QEL_METHOD("fileSaveDocumentation", &WorkspaceFrame::fileSaveDocumentation),
                 QEL_METHOD("setGlobalProperties", &WorkspaceFrame::setGlobalProperties),
                 QEL_METHOD("printScreen", &WorkspaceFrame::printScreen),
                 QEL_METHOD("printProgram", &WorkspaceFrame::printProgram),
                 QEL_METHOD("printAllAllowed", &WorkspaceFrame::printAllAllowed),
                 QEL_METHOD("printSelectedObjects", &WorkspaceFrame::printSelectedObjects),
                 QEL_METHOD("printSetup", &WorkspaceFrame::printSetup),
                 QEL_METHOD("IODeviceCreate", &WorkspaceFrame::IODeviceCreate),
                 QEL_METHOD("VXIppConfigure", &WorkspaceFrame::VXIppConfigure),
                 QEL_METHOD("VXIppCreate", &WorkspaceFrame::VXIppCreate),
                 QEL_METHOD("haveVXIppConfigured", &WorkspaceFrame::haveVXIppConfigured),
                 QEL_METHOD("notRunningAndIOAvailable", &WorkspaceFrame::notRunningAndIOAvailable),
                 QEL_METHOD("notRunningAndIOAvailable:", &WorkspaceFrame::notRunningAndIOAvailableText),
                 QEL_METHOD("notRunningAndCertainIOAvailable", &WorkspaceFrame::notRunningAndCertainIOAvailable),
                 QEL_METHOD("notRunningAndCertainIOAvailable:", &WorkspaceFrame::notRunningAndCertainIOAvailableText),
                 QEL_METHOD("runProgram", &WorkspaceFrame::runProgram),
                 QEL_METHOD("pauseProgram", &WorkspaceFrame::pauseProgram),
                 QEL_METHOD("stopProgram", &WorkspaceFrame::stopProgram),
                 QEL_METHOD("stepIntoFunc", &WorkspaceFrame::stepIntoFunc),
                 QEL_METHOD("stepOverFunc", &WorkspaceFrame::stepOverFunc),
                 QEL_METHOD("stepOutOfFunc", &WorkspaceFrame::stepOutOfFunc),
                 QEL_METHOD("runEnabled", &WorkspaceFrame::runEnabled),
                 QEL_METHOD("pauseEnabled", &WorkspaceFrame::pauseEnabled),
                 QEL_METHOD("stopEnabled", &WorkspaceFrame::stopEnabled),
                 QEL_METHOD("stepEnabled", &WorkspaceFrame::stepEnabled),
                 QEL_METHOD("breakpointsAllowed", &WorkspaceFrame::breakpointsAllowed),
                 QEL_METHOD("flowAllowed", &WorkspaceFrame::flowAllowed),
                 QEL_METHOD("lineProbeAllowed", &WorkspaceFrame::lineProbeAllowed),
                 QEL_METHOD("objectProbeAllowed", &WorkspaceFrame::objectProbeAllowed),
                 QEL_METHOD("debugClearAllBreakpoints", &WorkspaceFrame::debugClearAllBreakpoints),
                 QEL_METHOD("toggleBreakpointActivation", &WorkspaceFrame::toggleBreakpointActivation),
                 QEL_METHOD("breakpointsActive", &WorkspaceFrame::breakpointsActive),
                 QEL_METHOD("toggleDataFlow", &WorkspaceFrame::toggleDataFlow),
                 QEL_METHOD("toggleExecFlow", &WorkspaceFrame::toggleExecFlow),
                 QEL_METHOD("dataFlowEnabled", &WorkspaceFrame::dataFlowEnabled),
                 QEL_METHOD("execFlowEnabled", &WorkspaceFrame::execFlowEnabled),
                 QEL_METHOD("updateStateOfAllToolbars", &WorkspaceFrame::updateStateOfAllToolbars),
                 QEL_METHOD("toggleStandardToolbar", &WorkspaceFrame::toggleStandardToolbar),
                 QEL_METHOD("standardToolbarVisible", &WorkspaceFrame::standardToolbarVisible),
                 QEL_METHOD("findSomething", &WorkspaceFrame::findSomething),
                 QEL_METHOD("browseFunctions", &WorkspaceFrame::browseFunctions),
                 QEL_METHOD("findResults", &WorkspaceFrame::findResults),
                 QEL_METHOD("findAllowed", &WorkspaceFrame::findAllowed),
                 QEL_METHOD("findResultsExist", &WorkspaceFrame::findResultsExist),
                 QEL_METHOD("hasGlobalVars", &WorkspaceFrame::hasGlobalVars),
                 QEL_METHOD("viewGlobals", &WorkspaceFrame::viewGlobals),
                 QEL_METHOD("viewAGlobal", &WorkspaceFrame::viewAGlobal),
                 QEL_METHOD("haveLastError", &WorkspaceFrame::haveLastError),
                 QEL_METHOD("showLastError", &WorkspaceFrame::showLastError),
                 QEL_METHOD("popupPanelVisible", &WorkspaceFrame::popupPanelVisible),
                 QEL_METHOD("openExecutionWindow", &WorkspaceFrame::openExecutionWindow),
                 QEL_METHOD("openExample", &WorkspaceFrame::openExample),
                 QEL_METHOD("toggleProgramExplorer", &WorkspaceFrame::toggleProgramExplorer),
                 QEL_METHOD("programExplorerVisible", &WorkspaceFrame::programExplorerVisible),
                 QEL_METHOD("showTypeLibraryList", &WorkspaceFrame::showTypeLibraryList),
                 QEL_METHOD("showActiveXControlList", &WorkspaceFrame::showActiveXControlList),
                 QEL_METHOD("typeLibListAvailable", &WorkspaceFrame::typeLibListAvailable), QEL_RUN_TOOL_COMMANDS);

namespace {

// The class test comes before the cast, so a null pointer or an object of another kind gives null
// instead of a wrongly typed pointer.
NPortDevice* device(Object* m) {
    return m && m->isKindOf(NPortDevice::classRecord()) ? static_cast<NPortDevice*>(m) : nullptr;
}

}  // namespace

// The host adds to the frame's answers the application's quitting and run state, the
// effect of a serious error and how models nest, which keeps a drop out of itself.
class WorkspaceFrame::Host final : public MDIFrameHost, public StatusIndicators {
public:
    // The frame creates this object and deletes it in free, so the pointer back to the frame is
    // not owned.
    explicit Host(WorkspaceFrame* frame) : MDIFrameHost(frame), frame_(frame) {}
    // Before each wait for input the status bar catches up with the program.
    bool onIdle(int) override {
        frame_->updateStateOfAllToolbars();
        if (StatusBar* bar = frame_->statusBar()) bar->updateState();
        return false;
    }
    View* stopButton() override { return frame_->standardToolbar() ? frame_->standardToolbar()->stopButton() : nullptr; }
    bool errorOccurred() override { return qel::errorOccurred(); }
    bool programModified() override {
        // There is no main window while no program is installed; the program then counts as
        // unmodified.
        RootCarrier* main = frame_->rootCarrier();
        return main && main->isModified();
    }
    bool webServerRunning() override { return frame_->application_ && frame_->application_->webServerRunning(); }
    void quit() override { frame_->quit(); }
    bool confirmQuit() override { return frame_->confirmQuit(); }
    bool isRunning() override { return frame_->isRunning(); }
    // The program may no longer match its file: the name goes, so that Save asks for a
    // new one, and from now on no existing file is replaced.
    void seriousErrorHappened() override {
        // The title is refreshed last, so that it is built from the file name as it stands after
        // the forgetting.
        modelSession().seriousErrorHappened = true;
        if (RootCarrier* main = frame_->rootCarrier()) main->forgetCurrentFileName();
        frame_->updateFileName();
    }
    Object* contextOfModel(Object* m) override {
        NPortDevice* d = device(m);
        return d ? d->context() : nullptr;
    }
    bool isUserObject(Object* m) override {
        NPortDevice* d = device(m);
        return d && d->isUserObject();
    }
    View* contextContainingPtWillModify(PackedPoint p, bool willModify) override {
        return ConViewUtils::contextContainingPtWillModify(p, willModify);
    }
    bool callStackAvailable() override { return frame_->callStackAllowed(); }
    void showCallStack() override { frame_->showCallStack(); }
    // The same search that goTo makes, so an item is offered just when its object can still be
    // found; it walks the whole program if need be.
    bool canGoTo(Object* source) override { return deviceOfSource(source) != nullptr; }
    void goTo(Object* source) override {
        // A null device passes through bringForwardWindowOf as null. A frame that does come back
        // was checked to stand on a ContextView, which is what the cast relies on.
        if (DevCarrier* frame = frame_->bringForwardWindowOf(deviceOfSource(source)))
            static_cast<ContextView*>(frame->superView())->selectDevice(frame);
    }

private:
    // The object an error came from, when it is still in the open program (the main
    // program, its user objects or its user functions): compared as a pointer, never
    // touched before.
    NPortDevice* deviceOfSource(Object* source) const {
        // A null source is treated like a missing program, so the search never starts with nothing
        // to look for.
        RootContext* program = source ? frame_->rootContext() : nullptr;
        if (!program) return nullptr;
        // The main program with its nested user objects is searched first, then the library's
        // functions one by one.
        if (NPortDevice* found = findIn(program, source)) return found;
        LocUFLib* functions = program->localFunctions();
        for (int i = 0; functions && i < functions->size(); ++i)
            if (NPortDevice* found = findIn(dynamic_cast<Context*>(functions->at(i)), source)) return found;
        return nullptr;
    }
    // A depth-first search that tests an object before its contents: with A and B in a context and
    // C inside A, the order is A, C, B. A null context gives null, which lets callers pass the
    // result of a failed dynamic_cast.
    static NPortDevice* findIn(Context* context, const Object* wanted) {
        for (int i = 0; context && i < context->numDevices(); ++i) {
            NPortDevice* d = context->deviceAt(i);
            // Both sides are compared as Object pointers. The wanted pointer is not dereferenced
            // anywhere in the search, so it may belong to an object that is already freed.
            if (static_cast<const Object*>(d) == wanted) return d;
            if (NPortDevice* inner = findIn(dynamic_cast<Context*>(d), wanted)) return inner;
        }
        return nullptr;
    }

    WorkspaceFrame* frame_;
};

namespace {

// The size the select-window dialog had when last accepted; none at start.
PackedPoint selectWindowExtent;

}  // namespace

WorkspaceFrame* WorkspaceFrame::openOn(DispDriver* d, int mode, std::optional<std::string> menuFile,
                                       std::vector<std::string> addMenuFiles) {
    // The order of the calls below counts: the menu files must be set before create, which loads
    // the menus from them, and the main window is opened once the frame is installed on the driver
    // and has its size.
    WorkspaceFrame* frame = WorkspaceFrame::new_();
    mainFrame = frame;
    frame->menuFile(std::move(menuFile))->addMenuFiles(std::move(addMenuFiles));
    frame->create(mode);
    frame->installOn(d);
    // A service's main program serves its client; its window stays closed.
    if (mode != modeService) frame->initRootCarrierExt()->openRootCarrier();
    return frame;
}

Object* WorkspaceFrame::initialize() {
    super::initialize();
    if (currentDispDriver) currentDispDriver->title(productTitle);
    // The host exists from here until free; installOn is what hands it to the toolkit and the
    // status bar.
    host_ = new Host(this);
    installEmptyProgram();
    return this;
}

// There is one workspace frame to a program, so copying is answered with an error; the raise does
// not return, which is why no value follows.
Object* WorkspaceFrame::copy() const { raiseNamed(this, NamedError::workspaceCopy); }

// The program goes with its windows, and the frame with the windows still listed.
Object* WorkspaceFrame::free() {
    freeHelpWindows();
    freeRunTools();
    freeFindDlg();
    // The explorer's items refer to objects of the program, so it goes before installProgram drops
    // that program below.
    freeExplorer();
    // The transaction dialogs the views share live as long as the environment.
    PIOPath::freeSharedTransDialog();
    BusTransDlg::freeShared();
    // Must come before the host is deleted further down: the toolkit and the status bar hold
    // pointers to it until uninstall takes them back.
    uninstall();
    installProgram(nullptr, nullptr);
    // The loop runs over the addresses of the members, so that each pointer is cleared in the
    // frame itself and not in a copy.
    for (FileDlg** dialog : {&fileDialog_, &secureDialog_, &objectsDialog_, &mergeLibraryDialog_}) {
        if (*dialog) (*dialog)->free();
        *dialog = nullptr;
    }
    if (docEngine_) docEngine_->free();
    docEngine_ = nullptr;
    globalsViewer(nullptr);
    if (printOptions_) printOptions_->free();
    printOptions_ = nullptr;
    if (mruFileList_) mruFileList_->free();
    mruFileList_ = nullptr;
    if (toolbar_) toolbar_->removeFromSuperView()->free();
    toolbar_ = nullptr;
    delete host_;
    host_ = nullptr;
    // Another frame may have become the main one in the meantime; its entry is left alone.
    if (mainFrame == this) mainFrame = nullptr;
    return super::free();
}

// Makes the frame both owner and client view of the driver and takes over the driver's place and
// size. One host object then serves two interfaces, the toolkit's and the status bar's indicators.
WorkspaceFrame* WorkspaceFrame::installOn(DispDriver* d) {
    d->owner(this);
    d->clientView(this);
    outsideOrigin(d->origin());
    outsideExtent(d->extent());
    updateClientViewOrigin();
    toolkitHost(host_);
    StatusBar::indicators(host_);
    return this;
}

// Takes back only what is still this frame's: the driver's owner and the toolkit's host are
// compared first, so a frame installed later keeps its connections. A missing driver is allowed.
WorkspaceFrame* WorkspaceFrame::uninstall() {
    DispDriver* d = currentDispDriver;
    if (d && d->owner() == this) d->owner(nullptr);
    if (&toolkitHost() == host_) {
        toolkitHost(nullptr);
        StatusBar::indicators(nullptr);
    }
    if (d) d->releaseClientView(this);
    removeFromSuperView();
    return this;
}

// Menus and the tool bar (bits 1 and 4), the recent files the user's registry keeps
// (2), the status bar (8); the explorer is not built yet. The tool bar's buttons are
// bound to the menu items, so with bit 4 the menu bar stays.
WorkspaceFrame* WorkspaceFrame::create(int options) {
    // Kept so that later code can tell with which parts the frame was made.
    createOptions_ = options;
    // The test of mruFileList_ keeps a second create from fetching another list and losing the
    // first, which free releases.
    if ((options & createRecentFiles) && currentDispDriver && !mruFileList_)
        mruFileList_ = currentDispDriver->getMRUFileList(maxRecentFiles);
    // Either bit loads the menus. Options of 9 (1 + 8) give a menu bar and a status bar; options
    // of 4 alone load the menus, detach the bar again and leave just the tool bar.
    if (options & (createMenuBar | createToolbar)) {
        MenuBar* bar = loadMenuBar();
        loadCustomMenusInto(bar);
        menuBar(bar);
        relayoutMenuFromMRUFileList();
    }
    if (options & createStatusBar) {
        // The bar has to exist before the ready message can be shown in it.
        enableStatusBar();
        StatusBar::displayReady();
    }
    if (options & createToolbar) {
        // Without the menu-bar bit (a service) the menus only back the tool bar's
        // buttons: nothing may open or replace the program the service serves.
        if (!(options & createMenuBar)) detachMenuBar();
        enableStandardToolbar();
    }
    return this;
}

// Only stores the path; it takes effect at the next loadMenuBar. No value means the installed menu
// file.
WorkspaceFrame* WorkspaceFrame::menuFile(std::optional<std::string> path) {
    menuFile_ = std::move(path);
    return this;
}

WorkspaceFrame* WorkspaceFrame::addMenuFiles(std::vector<std::string> paths) {
    addMenuFiles_ = std::move(paths);
    return this;
}

// Tries three sources in turn: the file the caller named, qel.mnu in the install directory, and
// the built-in menu text. A named file that cannot be read gives a caution and the search goes on,
// so the frame still gets menus.
MenuBar* WorkspaceFrame::loadMenuBar() {
    MenuBar* bar = MenuBar::new_();
    bool read = false;
    if (menuFile_) {
        read = bar->readFrom(menuFile_->c_str()) != nullptr;
        if (!read) cautionWithStr("Menu file '%s' not found", menuFile_->c_str());
    }
    if (!read && !bar->readFrom((std::string(installDir ? installDir : "") + "/qel.mnu").c_str()))
        bar->readFromString(defaultMenuText);
    // Set once the text is read, whichever source it came from, so that the items' commands reach
    // the frame's command target.
    bar->receiver(commandTargetReceiver());
    return bar;
}

WorkspaceFrame* WorkspaceFrame::loadCustomMenusInto(MenuBar* bar) {
    for (const std::string& file : customMenuFiles(installDir ? installDir : "", addMenuFiles_))
        menuLoadCustomMenus(file.c_str(), bar);
    // The extra files are used up by one load; a later load passes an empty list unless
    // addMenuFiles is called again.
    addMenuFiles_.clear();
    return this;
}

// The title bar's text counts when the window has a title bar, else the window's own name. A null
// text becomes an empty string, so callers can build a label without a test.
std::string WorkspaceFrame::windowName(Window* w) const {
    const char* name = w->titleBar() ? w->titleBar()->str() : w->name();
    return name ? name : "";
}

// After "Close All": a separator, the first nine windows as "&N name", then "More
// Windows..." when there are more.
MDIFrame* WorkspaceFrame::relayoutMenuFromWindowMenuList() {
    MenuBar* bar = menuBar();
    // Only the first six characters are compared, so the menu is found whatever follows "Window"
    // in its name. Without such a menu there is nothing to lay out.
    MenuItem* window = bar ? bar->findMenuItemNamedNumCharsToMatch("Window", 6) : nullptr;
    MenuView* menu = window ? window->subMenu() : nullptr;
    if (!menu) return this;
    const int closeAll = menu->offsetOfMenuItemNamedNumCharsToMatch("Close All", 9);
    // Index of the first item to replace. With "Close All" at 4, p is 5 and the items from 5 on
    // are deleted and rebuilt; without "Close All", p is the menu's size and nothing is deleted.
    const int p = closeAll < 0 ? menu->size() : closeAll + 1;
    while (menu->size() > p) menu->deleteItemAtIndex(menu->size() - 1);
    Collection* list = windowMenuList();
    const int n = list->size();
    // The old entries are gone by now, so an empty list also leaves no stray separator behind.
    if (n == 0) return this;
    menu->insertSeparatorAt(p);
    for (int i = 0; i < std::min(n, maxListedWindows); ++i) {
        std::string name = windowName(static_cast<Window*>(list->at(i)));
        // A shortened name comes to 60 characters: 57 of its own and three dots.
        if (static_cast<int>(name.size()) > maxWindowNameLength) name = name.substr(0, 57) + "...";
        const std::string number = std::to_string(i + 1);
        MenuItem* item = MenuItem::new_();
        item->str(("&" + number + " " + name).c_str());
        // Items hold the selector's number, so the name is looked up here; it has to be one of the
        // names registered with the class above.
        item->selector(msgSelectorIdForName(Selector("openWindow:")));
        // The position travels as text and counts from 1, as the label shows it; openWindow
        // subtracts the 1 again. It is a position in the window list, so the menu must be laid out
        // anew when that list changes.
        item->arg(1, number.c_str());
        item->descriptionStr("Activates this window");
        menu->add(item);
    }
    if (n > maxListedWindows) {
        MenuItem* more = MenuItem::new_();
        more->str("More &Windows...");
        more->selector(msgSelectorIdForName(Selector("moreWindows")));
        more->descriptionStr("Displays list of all windows");
        menu->add(more);
    }
    return this;
}

// Accepts null and windows that are not in the list, and does nothing for them, so callers can
// pass on the result of a cancelled choice. A minimized window is activated first and then
// restored.
WorkspaceFrame* WorkspaceFrame::activateRestoring(Window* w) {
    if (!w || !isInMDIWindowList(w)) return this;
    activateWindow(w);
    if (w->isMinimized()) w->restore();
    return this;
}

namespace {

// An object's view counts only when it is a frame standing on a work area; a view that is of
// another class, or that has no work area as its parent, gives null.
DevCarrier* workspaceframeFrameOf(NPortDevice* device) {
    auto* frame = dynamic_cast<DevCarrier*>(device->viewIfExists());
    return frame && dynamic_cast<ContextView*>(frame->superView()) ? frame : nullptr;
}

}  // namespace

// Finds the object's frame, opening the window of its context if need be, and brings the window
// around it to the front. Returns null when there is still no frame; the frame comes back even if
// no listed window encloses it.
DevCarrier* WorkspaceFrame::bringForwardWindowOf(NPortDevice* device) {
    if (!device) return nullptr;
    DevCarrier* frame = workspaceframeFrameOf(device);
    if (!frame)
        if (ContextCarrier* window = ContextCarrier::forContext(dynamic_cast<Context*>(device->context()))) {
            // Sent by name, so the window's own "open" command runs. The frame is looked up a
            // second time because opening may be what puts it on a work area.
            msgSend(window, "open");
            frame = workspaceframeFrameOf(device);
        }
    if (!frame) return nullptr;
    // Climbs from the work area outwards and stops at the first window in the window list. Windows
    // on the way that are not listed, such as one standing inside another work area, are passed
    // over.
    for (View* v = frame->superView(); v; v = v->superView())
        if (auto* window = dynamic_cast<Window*>(v); window && isInMDIWindowList(window)) {
            activateRestoring(window);
            moveClearOfToolWindows(window);
            break;
        }
    return frame;
}

WorkspaceFrame* WorkspaceFrame::openWindow(const char* position) {
    // Null or text without a number gives 0, which the range test rejects; "3" opens the window at
    // index 2. A position beyond the end of the list does nothing.
    const int i = position ? std::atoi(position) : 0;
    Collection* list = windowMenuList();
    if (i >= 1 && i <= list->size()) activateRestoring(static_cast<Window*>(list->at(i - 1)));
    return this;
}

WorkspaceFrame* WorkspaceFrame::moreWindows() { return activateRestoring(selectWindowDlg()); }

// The lines stand in the order of windowMenuList, so a line number is also an index into that
// list; selectWindowDlg depends on this.
ListView* WorkspaceFrame::createWindowsList() {
    StrArray* names = StrArray::new_();
    Collection* list = windowMenuList();
    for (int i = 0; i < list->size(); ++i) names->addStr(windowName(static_cast<Window*>(list->at(i))).c_str());
    ListView* view = ListView::new_();
    // The view takes the names as its private model, so they are not freed here.
    view->privateModel(names);
    view->numLines(10);
    view->setDefaultExtent();
    // Starts on the first line, so that pressing OK at once already chooses a window.
    view->highlightAndShow(0);
    return view;
}

Window* WorkspaceFrame::selectWindowDlg() {
    ViewGroup* group = ViewGroup::vertical();
    ListView* windows = createWindowsList();
    windows->attachTo(group);
    DlgBox* dialog = DlgBox::new_();
    dialog->title("Select Window");
    dialog->allowUserResize(true);
    dialog->addField(group);
    dialog->addOKButton();
    dialog->addCancelButton();
    dialog->setDefaultButton(0);
    // A zero size means the dialog has not been accepted yet, and its own default size is used. A
    // remembered size is kept from falling below 100 by 50.
    if (selectWindowExtent.isZero())
        dialog->setDefaultExtent();
    else
        dialog->outsideExtent(PackedPoint::max(selectWindowExtent, {100, 50}));
    dialog->centerWithin(currentDispDriver);
    Window* chosen = nullptr;
    if (dialog->edit()) {
        // Read while the dialog is alive, since the list view is part of it. The range test covers
        // a list without a highlighted line as well as one longer than the present window list.
        const int line = windows->highlightedLine();
        if (line >= 0 && line < windowMenuList()->size()) chosen = static_cast<Window*>(windowMenuList()->at(line));
        // Only an accepted dialog leaves its size behind; a cancel keeps the earlier one.
        selectWindowExtent = dialog->outsideExtent();
    }
    dialog->free();
    return chosen;
}

// Null when there is no program, when the program has no window, or when that window is not a
// RootCarrier. Nearly everything here that touches the main window asks again each time, so no
// pointer goes stale when the program is replaced.
RootCarrier* WorkspaceFrame::rootCarrier() const {
    return rootContext_ ? dynamic_cast<RootCarrier*>(rootContext_->contextCarrier()) : nullptr;
}

Window* WorkspaceFrame::mainWindow() const { return rootCarrier(); }

WorkspaceFrame* WorkspaceFrame::initRootCarrierExt() {
    if (RootCarrier* main = rootCarrier()) main->outsideExtent(newWindowExtent());
    return this;
}

WorkspaceFrame* WorkspaceFrame::openRootCarrier() {
    RootCarrier* main = rootCarrier();
    if (!main) return this;
    // A window already in the list is brought forward; attaching is for one that is not listed
    // yet, so the same window is not attached twice.
    if (isInMDIWindowList(main))
        activateRestoring(main);
    else
        attachWindow(main);
    return this;
}

// Builds the title from the product name and the program's file name, and adds a mark when the
// file cannot be written. It should run after any change of the file name, as it reads the name
// anew from the main window.
WorkspaceFrame* WorkspaceFrame::updateFileName() {
    // The explorer names the program by its file.
    if (explorer_) explorer_->programRenamed();
    DispDriver* d = currentDispDriver;
    RootCarrier* main = rootCarrier();
    const char* file = main ? main->currentFileName() : nullptr;
    // Tested after the explorer has been told, so that the explorer is renamed even without a
    // driver.
    if (!d) return this;
    if (!file) {
        d->title(productTitle);
        return this;
    }
    // Both strings are handed over to the caller, and OwnedBlock frees them on return.
    OwnedBlock<char> absolute(sc_abspath(file));
    OwnedBlock<char> shown(d->getFileTitle(absolute.get()));
    std::string title = std::string(productTitle) + " - " + (shown.get() ? shown.get() : "");
    // A run-only environment shows no mark, and the && then also spares the look at the file.
    // Otherwise the mark appears when the absolute path cannot be opened for appending.
    if (!runOnly && !sc_canappend(absolute.get())) title += " (Read-Only)";
    d->title(title.c_str());
    return this;
}

WorkspaceFrame* WorkspaceFrame::setGlobalProperties() {
    if (!preferenceSettings_) return this;
    Owned<PrefDlg> dialog(PrefDlg::new_());
    // Settings, program and run state are given before the tabs are added, and the field values
    // are set once all the tabs exist.
    dialog->settings(preferenceSettings_)->program(rootContext_)->programRunning(isRunning());
    dialog->addGeneralTab()->addColorsTab()->addFontsTab()->addNumberTab()->addPrintingTab()->addWebServerTab();
    dialog->setFieldValues();
    dialog->setDefaultExtent();
    dialog->centerWithin(currentDispDriver);
    dialog->edit();
    // The dialog itself tells whether the program was touched; the result of edit is not used for
    // this.
    if (dialog->programChanged() && rootContext_) rootContext_->setModified();
    return this;
}

WorkspaceFrame* WorkspaceFrame::IODeviceCreate() {
    Owned<InstrumentManagerDlg> dialog(InstrumentManagerDlg::new_());
    dialog->setDefaultExtent();
    dialog->centerWithin(currentDispDriver);
    const std::string text = dialog->run();
    // The text is an object's block like those the menu items carry, so it takes the same way
    // through createObject. Empty text means there is nothing to place.
    if (!text.empty()) createObject(text.c_str());
    // Runs whether or not an object was placed, since the configuration can have been changed in
    // the dialog either way.
    IODevCreat::manager()->propagateChanges(IODevCreat::manager()->configChanged());
    return this;
}

bool WorkspaceFrame::notRunningAndIOAvailable() { return notRunning() && SysConfig::haveAnyIO() && !isSecured(); }

// An I/O item that places an object is greyed too while its kind is not built.
bool WorkspaceFrame::notRunningAndIOAvailableText(const char* text) {
    // The cheaper general test comes first; isLoadableText then reads the kind from the text and
    // refuses null, an unknown kind, or one that cannot be made.
    return notRunningAndIOAvailable() && isLoadableText(text);
}

bool WorkspaceFrame::notRunningAndCertainIOAvailable() {
    // The same three conditions as notRunningAndIOAvailable, with the narrower question to
    // SysConfig.
    return notRunning() && SysConfig::haveCertainIO() && !isSecured();
}

bool WorkspaceFrame::notRunningAndCertainIOAvailableText(const char* text) {
    return notRunningAndCertainIOAvailable() && isLoadableText(text);
}

WorkspaceFrame* WorkspaceFrame::showVersion() {
    qelShowAbout(true);
    return this;
}

WorkspaceFrame* WorkspaceFrame::help(const char* key) {
    Help::help(key);
    return this;
}

WorkspaceFrame* WorkspaceFrame::helpInstruments() {
    Help::helpInstruments();
    return this;
}

bool WorkspaceFrame::notRunningOrUpdating() { return !isRunning(); }

// Stores a plain function pointer, so a lambda that captures something cannot be passed; the query
// has to reach its state by other means.
WorkspaceFrame* WorkspaceFrame::runningQuery(bool (*query)()) {
    runningQuery_ = query;
    return this;
}


}  // namespace qel
