#pragma once

// The main window: the frame of the workspace, with the menu bar read from menu text
// and merged with the custom menu files, the status bar, the Main window of the program
// and the Window menu's numbered list of the open windows. It is the driver's owner and
// client view, and the target of the menu commands no window answers. It holds the one
// program and replaces it by one protocol (New, Open, loading at start-up): the save
// question, the old program's tools torn down, the new program and its windows put in.
// The application's own state (compatibility mode, engine, preferences) stays with the
// application, which the frame asks through WorkspaceApplication.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/workspacerunner.h"
#include "toolkit/mdiframe.h"

namespace qel {

class Context;
class ContextCarrier;
class DevCarrier;
class DocEngine;
class Explorer;
class FileDlg;
class FindDlg;
class Library;
class ListView;
class MainToolBar;
class MenuBar;
class NPortDevice;
class PPConfig;
class PrintLayout;
class PreferenceSettings;
class RootCarrier;
class RootContext;
struct RunToolWindows;
class StrFifo;
class TreeView;
class Window;

// What the main window asks of the application around a change of program.
class WorkspaceApplication {
public:
    virtual void stopProgram() = 0;
    // The preferences as the preferences file has them.
    virtual void readSysPreferences() = 0;
    // The default execution mode of new programs; 999 for a mode without code.
    virtual void enterPreferredMode() = 0;
    // Reads a program file and switches to the mode it wants. The name is completed as
    // loading completes it; chosen gets the name read. Raises the file's error.
    virtual RootContext* readProgramFile(const std::string& path, std::string& chosen) = 0;
    // Whether secured copies are written compressed.
    virtual bool compressSecuredPrograms() { return true; }
    virtual bool webServerRunning() { return false; }

protected:
    ~WorkspaceApplication() = default;
};

class WorkspaceFrame : public MDIFrame {
    QEL_CLASS(WorkspaceFrame, MDIFrame)
public:
    // The parts create: builds, as bits of its mode.
    enum CreateOption : int {
        createMenuBar = 1,
        createRecentFiles = 2,
        createToolbar = 4,
        createStatusBar = 8,
        createExplorer = 16,
    };
    // The modes start-up uses.
    static constexpr int modeIOConfig = 0, modeRunOnly = 8, modeService = 12, modeFull = 31;
    static constexpr int maxListedWindows = 9;
    static constexpr int maxWindowNameLength = 60;

    // The main window of the mode on d, with its menus from the files named at start-up
    // and its Main window open; it becomes mainFrame.
    static WorkspaceFrame* openOn(DispDriver* d, int mode, std::optional<std::string> menuFile = {},
                                  std::vector<std::string> addMenuFiles = {});

    Object* initialize() override;
    // Refused: error 999.
    Object* copy() const override;
    Object* free() override;

    // The furniture of a mode.
    WorkspaceFrame* create(int options);
    int createOptions() const { return createOptions_; }
    // A menu file named at start-up, and custom menu files to merge.
    WorkspaceFrame* menuFile(std::optional<std::string> path);
    WorkspaceFrame* addMenuFiles(std::vector<std::string> paths);
    // The named menu file, else qel.mnu in the install folder, else the built-in text.
    MenuBar* loadMenuBar();
    WorkspaceFrame* loadCustomMenusInto(MenuBar* bar);
    MenuBar* detailMenuBar() const { return menuBar(); }

    // The Window menu's list.
    MDIFrame* relayoutMenuFromWindowMenuList() override;
    // The name a window is listed by.
    std::string windowName(Window* w) const;
    // "1" is the first window of the list; nothing for a position the list no longer has.
    WorkspaceFrame* openWindow(const char* position);
    WorkspaceFrame* moreWindows();
    // The window chosen in the select-window dialog, nil when cancelled.
    Window* selectWindowDlg();
    ListView* createWindowsList();
    WorkspaceFrame* activateRestoring(Window* w);
    // The frame of the object in its window, brought forward; the window of a user
    // function not open yet opens. Nil when the object shows in no window.
    DevCarrier* bringForwardWindowOf(NPortDevice* device);

    // The program and its Main window.
    RootContext* rootContext() const { return rootContext_; }
    RootCarrier* rootCarrier() const;
    Window* mainWindow() const;
    WorkspaceFrame* initRootCarrierExt();
    WorkspaceFrame* openRootCarrier();
    // The main window's title: the product, then the program file's name.
    WorkspaceFrame* updateFileName();

    // Changing the program (workspaceprogram.cpp). confirmChanges answers whether the
    // program may be replaced: unsaved changes are saved or given up, or the user
    // cancelled.
    bool confirmChanges();
    // The save question for a modified program: answers false when the user cancelled
    // or the save failed.
    bool askToSaveChanges();
    WorkspaceFrame* preProgramChange();
    WorkspaceFrame* fileNew();
    WorkspaceFrame* fileOpen();
    // A program of the install folder's examples, from where the user last chose one.
    WorkspaceFrame* openExample();
    const std::string& examplesFolder() const { return examplesFolder_; }
    WorkspaceFrame* open(const char* path);
    // Replaces the program by the one in the file, with its windows where they were.
    WorkspaceFrame* getProgramFrom(const char* path);
    // Saving: answers whether the program was written.
    bool saveAllowed();
    bool fileSave();
    bool fileSaveAs();
    // secured: a run-only copy, written with every context locked; the program keeps
    // its own file name and modified flag.
    bool saveToFile(const char* path, bool secured = false);
    // The name a secured copy is offered under: the program's name with ".qxe" in place
    // of its extension.
    static std::string securedNameFor(const char* programName);
    bool saveSecuredAllowed();
    bool fileSecure();
    // Asks whether to save a modified program before securing it: false when the user
    // cancelled or the save failed; 900 while it runs.
    bool confirmChangesBeforeSecure();
    // Before a file is overwritten: 704 when it cannot be written, else it is copied to
    // the same name with the extension ".bak" (a caution when that fails).
    void checkFileExistence(const char* path);
    // The user object's frame, or the user function's window, as a secured objects file.
    WorkspaceFrame* saveSecuredContext(const char* path, Context* context);
    // Merge (workspacemerge.cpp): not while running, in the run-only edition or on a
    // secured program, and only while the Main window shows its work area.
    bool mergeAllowed();
    bool getDevices();
    // The file's objects and lines, placed by the user; the file's own errors raise
    // before anything changes.
    WorkspaceFrame* getDevicesFrom(const char* path);
    WorkspaceFrame* merge(const char* path);
    // The user functions of a program file join the program's; 733 for a secured file,
    // 621 for a name already taken.
    bool mergeLibrary();
    // The selected objects of the main work area, as a file Merge reads.
    bool saveObjectsAllowed();
    bool fileSaveObjects();
    WorkspaceFrame* saveDevicesTo(const char* path);
    // The documentation of the program (scope 18) or of a part of it (DocEngine's
    // scopes) in a text file the user chooses; answers whether it was written.
    bool saveDocumentationAllowed() { return notRunningOrUpdating(); }
    bool fileSaveDocumentation();
    bool documentIn(int scope, Object* target);
    DocEngine* docEngine();
    FileDlg* fileDialog();
    WorkspaceFrame* application(WorkspaceApplication* app) { return application_ = app, this; }

    // The recent-file list (workspacerecent.cpp): oldest first, each entry "O" (opened) or
    // "M" (offered for merging) followed by an absolute path; nil without the list's bit.
    // The File menu shows it newest first between Print Setup and Exit.
    static constexpr int maxRecentFiles = 6, maxRecentNameLength = 45;
    StrFifo* mruFileList() const { return mruFileList_; }
    WorkspaceFrame* addFilenameToMRUFileList(const char* path, bool isMerge);
    WorkspaceFrame* relayoutMenuFromMRUFileList();
    // The label text of a path: its name alone when it sits beside the program's file
    // (or in the start folder, for a program without one), shortened to about maxChars.
    std::string createFilenameForMenuDisplay(const char* path, int maxChars) const;

    // File Default Preferences: the dialog on the settings the application holds;
    // without them the command is not offered.
    WorkspaceFrame* preferenceSettings(PreferenceSettings* s) { return preferenceSettings_ = s, this; }
    bool preferencesAllowed() const { return preferenceSettings_ != nullptr; }
    WorkspaceFrame* setGlobalProperties();
    // Printing (workspaceprint.cpp): the File menu's commands, a context window's Print,
    // and the page builders they share. The Print Options dialog is made on first use.
    WorkspaceFrame* printScreen();
    WorkspaceFrame* screenDump();
    WorkspaceFrame* printProgram();
    bool printAllAllowed();
    WorkspaceFrame* printSelectedObjects();
    WorkspaceFrame* printSetup();
    WorkspaceFrame* printContextCarrier(ContextCarrier* carrier);
    // The explorer's Print from a node of that kind (ExplorerNode::Kind): the program, the
    // local functions, the imported functions (all, or those of the library given), else
    // the window of the context given.
    WorkspaceFrame* printFromContext(int kind, Object* context);
    WorkspaceFrame* printExplorerOnly();
    WorkspaceFrame* printOverviewPageUsing(PrintLayout* layout);
    // The Instrument Manager's Print: its tree alone, with no options asked.
    WorkspaceFrame* printInstrManagerOnly();
    WorkspaceFrame* printIOTreeUsing(PrintLayout* layout);
    PPConfig* printOptions();
    // The options with the preferences' print settings shown: nil when cancelled.
    PPConfig* askPrintOptions();
    WorkspaceFrame* printInitStuffUsingDriver(PPConfig* options, PrintLayout* layout);
    WorkspaceFrame* printMainAllUsingDriver(PPConfig* options, PrintLayout* layout);
    WorkspaceFrame* printLocalUFsUsingDriver(PPConfig* options, PrintLayout* layout);
    // The imported libraries' user functions; of the library of that name only, unless nil.
    WorkspaceFrame* printExternalUFsUsingDriverLibrary(PPConfig* options, PrintLayout* layout, Library* library);
    WorkspaceFrame* printSummaryPageUsing(PrintLayout* layout);
    // The Instrument Manager; an I/O object it asks for is placed on the work area.
    WorkspaceFrame* IODeviceCreate();
    // The plug-and-play instruments: their configuration dialog, and a To/From
    // VXIplug&play object placed for one of them.
    WorkspaceFrame* VXIppConfigure();
    WorkspaceFrame* VXIppCreate();
    bool haveVXIppConfigured();
    bool notRunningAndIOAvailable();
    bool notRunningAndIOAvailableText(const char* text);
    // Interface-level I/O: a bus that interfaces and events can address directly.
    bool notRunningAndCertainIOAvailable();
    bool notRunningAndCertainIOAvailableText(const char* text);

    // Commands and their tests. Exit asks to save changes, then ends the session;
    // closing the main window is Exit, refused while a program runs.
    WorkspaceFrame* fileExit();
    WorkspaceFrame* quit();
    bool confirmQuit();
    WorkspaceFrame* exitAbsolutely();
    // Ends the process at once with status 1.
    [[noreturn]] WorkspaceFrame* abortSession();
    // The run-only edition's start option: closing the main window does nothing.
    WorkspaceFrame* disallowClose(bool flag) { return disallowClose_ = flag, this; }
    // A right click on the frame's own area pops up the Edit menu.
    bool rightButtonDown() override;
    bool rightButtonUp() override;
    // A point of the frame as its windows' area counts it: below the menu bar and the
    // tool bar.
    PackedPoint absoluteToRelative(PackedPoint p) const;
    WorkspaceFrame* showVersion();
    // The Help menu: help by key, and an instrument help file the user picks.
    WorkspaceFrame* help(const char* key);
    WorkspaceFrame* helpInstruments();
    bool notRunningOrUpdating();
    bool notRunning() { return notRunningOrUpdating(); }
    // Whether a program runs, as the application tells it; nil: never.
    WorkspaceFrame* runningQuery(bool (*query)());
    bool isRunning() const { return runningQuery_ && runningQuery_(); }

    // The run tools (workspacetools.cpp): the call stack, watch, profiler and call-graph
    // windows, each made on first use and kept, and the internals menu. The run code
    // calls updateToolWindows whenever the run state changes (and after each step) and
    // updateWatch: with the name of a global it assigned.
    WorkspaceFrame* showCallStack();
    WorkspaceFrame* toggleCallStack();
    WorkspaceFrame* updateCallStack();
    bool callStackVisible() const;
    bool callStackAllowed();
    WorkspaceFrame* showWatchWindow();
    WorkspaceFrame* toggleWatchWindow();
    bool watchWindowVisible() const;
    WorkspaceFrame* updateWatch(const char* name);
    WorkspaceFrame* updateWatchWindow();
    WorkspaceFrame* toggleProfiler();
    bool profilerVisible() const;
    bool profilerAllowed();
    WorkspaceFrame* showCallGraph();
    WorkspaceFrame* closeCallGraph();
    WorkspaceFrame* updateToolWindows();
    // Shift and Control with a right release over the run-state indicator.
    WorkspaceFrame* showInternalsMenuAt(PackedPoint p);
    WorkspaceFrame* showInternalsMenu();
    RunToolWindows* runTools() const { return runTools_; }
    // A new program: profiling stops and the tool windows go.
    WorkspaceFrame* freeRunTools();
    // Running the program (workspacerun.cpp): the Debug menu's commands, the tests that
    // show them, the tool bar's and the status bar's view of the run state, and the
    // control-key shortcuts no view used. Without a runner nothing runs.
    WorkspaceFrame* runner(WorkspaceRunner* r) { return runner_ = r, this; }
    WorkspaceFrame* runProgram();
    WorkspaceFrame* pauseProgram();
    WorkspaceFrame* stopProgram();
    WorkspaceFrame* stepIntoFunc();
    WorkspaceFrame* stepOverFunc();
    WorkspaceFrame* stepOutOfFunc();
    bool runEnabled() { return !isRunning(); }
    bool pauseEnabled() { return isRunning() && debuggingEnabled(); }
    bool stopEnabled();
    bool stepEnabled();
    bool debuggingEnabled() { return runner_ && runner_->debuggingEnabled(); }
    bool isSecured() const;
    bool breakpointsAllowed() { return !isSecured() && debuggingEnabled(); }
    bool flowAllowed() { return breakpointsAllowed(); }
    bool lineProbeAllowed() { return breakpointsAllowed(); }
    bool objectProbeAllowed() { return breakpointsAllowed(); }
    WorkspaceFrame* debugClearAllBreakpoints();
    WorkspaceFrame* toggleBreakpointActivation();
    bool breakpointsActive();
    WorkspaceFrame* toggleDataFlow();
    WorkspaceFrame* toggleExecFlow();
    bool dataFlowEnabled() const;
    bool execFlowEnabled() const;
    // The tool bar (made the first time it is shown) and the status bar follow the run
    // state; the display driver is flushed in every case.
    WorkspaceFrame* displayRunState();
    WorkspaceFrame* updateStateOfAllToolbars();
    MainToolBar* standardToolbar() const { return toolbar_; }
    WorkspaceFrame* enableStandardToolbar();
    WorkspaceFrame* disableStandardToolbar();
    WorkspaceFrame* toggleStandardToolbar();
    bool standardToolbarVisible() const;
    bool keyboardEvent() override;
    // A Shift+Control right release over the run-state indicator opens the internals menu.
    bool processEvent() override;

    // Find (workspacefind.cpp): the one find dialog, made on first use and freed with
    // the program.
    FindDlg* findDlg();
    WorkspaceFrame* findSomething();
    WorkspaceFrame* findResults();
    bool findAllowed() { return !isSecured(); }
    bool cleanUpLinesAllowed() { return !isSecured(); }
    bool findResultsExist();
    WorkspaceFrame* freeFindDlg();

    // The View menu's windows (workspaceview.cpp): the program's variables, the last run
    // error shown again, and the main program's pop-up panel brought forward.
    bool hasGlobalVars();
    WorkspaceFrame* viewGlobals();
    // The value of the undeclared global the global-variable viewer names (603 when
    // there is no such global, or no viewer).
    WorkspaceFrame* viewAGlobal();
    View* globalsViewer() const { return globalsViewer_; }
    // The frame owns the viewer from now on and frees the one it had.
    WorkspaceFrame* globalsViewer(View* viewer);
    bool haveLastError();
    WorkspaceFrame* showLastError();
    bool popupPanelVisible();
    WorkspaceFrame* openExecutionWindow();

    // The Program Explorer (workspaceexplorer.cpp): a stretchable pane of the side dock
    // that exists only while shown, built anew for each program, and shown again as
    // wide as it was when last hidden.
    WorkspaceFrame* enableProgramExplorer();
    WorkspaceFrame* disableProgramExplorer();
    WorkspaceFrame* toggleProgramExplorer();
    bool programExplorerVisible() const { return explorer_ != nullptr; }
    Explorer* explorer() const { return explorer_; }
    WorkspaceFrame* updateExplorer();
    WorkspaceFrame* freeExplorer();

    // Objects from the menus (workspacecreate.cpp): the item's text is an object's block
    // ("component", a number, the kind, then its blocks); the user puts the new object
    // down on a work area. 999 "Error in menu choice" for a text that is no object
    // block, 900 while a program runs.
    WorkspaceFrame* createObject(const char* text);
    NPortDevice* objectFromMenuText(const char* text);
    // The same under the wait cursor.
    NPortDevice* objectFromMenuTextWaiting(const char* text);
    // The user puts the object (taken over) down on a work area, not in the context of
    // the window excluded; false when it was not placed, and the object is gone.
    bool placeNewObject(NPortDevice* object, ContextCarrier* exclude = nullptr);
    bool isLoadable();
    // For a placing item: also whether the kind its object text names is built.
    bool isLoadableText(const char* text);
    // The kind an item's object text names; empty for a text that is no object block.
    static std::string kindOfMenuText(const char* text);

    // User functions from the menus (workspaceuserfunctions.cpp). createUserFunction
    // adds the function the item's text describes, under a name no function has, and
    // opens its window; it does not wait for a run to end. chooseLocalUF lets the user
    // pick one of the local functions: nil without any or after Cancel, 517 for a name
    // typed that no function has. editLocalUF opens the window of the one picked.
    WorkspaceFrame* createUserFunction(const char* text);
    NPortDevice* chooseLocalUF(const char* title);
    WorkspaceFrame* editLocalUF();

    // The Device menu's ActiveX reference lists (workspaceactivex.cpp), offered while no
    // run goes on and edited in the standard compatibility mode only.
    WorkspaceFrame* showTypeLibraryList();

    // The Function & Object Browser (workspacebrowse.cpp): the function chosen becomes a
    // Formula (built-in functions and operators, kinds 5 to 7) or a Call Function (the
    // library kinds) that the user puts down; the dialog opens where it was left, on the
    // lines last chosen.
    WorkspaceFrame* browseFunctions();
    // kind: the browser's (FuncDlg::FuncType), or 8 for an If/Then/Else whose condition
    // is the text; configPins gives a Formula or If/Then/Else an input per argument.
    WorkspaceFrame* createDeviceWithStr(int kind, const char* text, bool configPins = true);
    WorkspaceFrame* showActiveXControlList();
    bool typeLibListAvailable();

    // The driver's owner and client view, filling its window; the toolkit's host.
    WorkspaceFrame* installOn(DispDriver* d);
    WorkspaceFrame* uninstall();

private:
    class Host;

    int createOptions_ = 0;
    std::optional<std::string> menuFile_;
    std::vector<std::string> addMenuFiles_;
    // Puts the program into the root carrier's windows; the old program goes.
    void installProgram(RootContext* program, RootCarrier* carrier);
    void installEmptyProgram();
    void changeToEmptyProgram(bool open);
    std::string askProgramFile(const char* title, bool forOpen);
    // The dialog, titled, with OK and Cancel, opened on the name given: the name chosen,
    // empty when cancelled.
    static std::string askFileIn(FileDlg* dialog, const char* title, const char* start, bool forOpen);
    // A layout titled with the program's file name, filled by pages, then printed; under
    // the wait cursor, the error of pages passed on after the printout.
    void printDocument(const std::function<void(PrintLayout*)>& pages);
    // The front pages, then the window's page and the pages of its objects.
    void printCarrierUsingDriver(ContextCarrier* carrier, PPConfig* options, PrintLayout* layout);
    // A page of the whole tree at the layout's width under the title; the layout takes it.
    static void addTreePage(TreeView* tree, const char* title, PrintLayout* layout);
    void openSavedWindows();
    void inferLoadedTypes();

    RootContext* rootContext_ = nullptr;
    FileDlg* fileDialog_ = nullptr;
    std::string examplesFolder_;
    FileDlg* secureDialog_ = nullptr;
    FileDlg* objectsDialog_ = nullptr;
    FileDlg* mergeLibraryDialog_ = nullptr;
    DocEngine* docEngine_ = nullptr;
    WorkspaceApplication* application_ = nullptr;
    WorkspaceRunner* runner_ = nullptr;
    MainToolBar* toolbar_ = nullptr;
    bool (*runningQuery_)() = nullptr;
    Host* host_ = nullptr;
    RunToolWindows* runTools_ = nullptr;
    FindDlg* findDlg_ = nullptr;
    View* globalsViewer_ = nullptr;
    Explorer* explorer_ = nullptr;
    // The explorer's extent when last hidden; none before.
    std::optional<PackedPoint> explorerExtent_;
    StrFifo* mruFileList_ = nullptr;
    bool disallowClose_ = false;
    PreferenceSettings* preferenceSettings_ = nullptr;
    PPConfig* printOptions_ = nullptr;
};

}  // namespace qel
