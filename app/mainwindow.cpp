/*
 * Opens the screen, builds the main window over a workspace, runs its event loop and closes both.
 * open or adopt creates the session, which owns the driver; build then makes the frame and gives
 * it a single Link, through which the window's commands and preference settings reach the
 * workspace. The run tools go another way, through the global theWorkspace. run comes last and
 * hands control to the driver's loop.
 */
#include "app/mainwindow.h"

#include <cstdio>

#include "app/programload.h"
#include "app/startoptions.h"
#include "app/web/httpdaemon.h"
#include "app/web/webmanager.h"
#include "app/workspace.h"
#include "editor/aboutbox.h"
#include "editor/confirmkeys.h"
#include "editor/contextview.h"
#include "editor/internalsmenu.h"
#include "editor/prefdlg.h"
#include "model/progfile.h"
#include "editor/runtoollinks.h"
#include "editor/workspaceframe.h"
#include "engine/executeengine.h"
#include "model/runcontrol.h"
#include "runtime/scinstall.h"
#include "toolkit/dispdriver.h"
#include "toolkit/errorview.h"
#include "toolkit/polyline.h"
#include "toolkit/printsettings.h"
#include "toolkit/screendriver.h"
#include "toolkit/statusbar.h"
#include "toolkit/stdcursors.h"

namespace qel {

bool startShowsLogo(const std::vector<std::string>& words, bool runOnly) {
    if (runOnly) return false;
    // -nologo is matched as a prefix and the others as whole words: "-nologo1" hides the box,
    // while "-run" does not.
    for (const std::string& w : words)
        if (w.starts_with("-nologo") || w == "-r" || w == "-s1" || w == "-s2" || w == "-runonly") return false;
    return true;
}

bool startRunsEventLoop(const StartSettings& s) {
    return !s.autoExit && !s.ioConfigOnly && !s.serviceHost && !s.secureSave;
}

// The main window's questions answered by the workspace; its runs go through the
// workspace's run commands, the entry the headless runner uses.
class MainWindowSession::Link final : public WorkspaceApplication, public WorkspaceRunner, public PreferenceSettings {
public:
    explicit Link(Workspace* workspace) : workspace_(workspace) {}
    void stopProgram() override { workspace_->stopProgram(); }
    void run() override { workspace_->runProgram(); }
    void step(Step how) override {
        switch (how) {
        case Step::into: workspace_->stepIntoFunc(); break;
        case Step::over: workspace_->stepOverFunc(); break;
        case Step::out: workspace_->stepOutOfFunc(); break;
        }
    }
    void pause() override { workspace_->pauseProgram(); }
    void stop() override { workspace_->stopProgram(); }
    NPortDevice* pendingDevice() override { return workspace_->pendingDevice(); }
    bool stoppedAtBreakpoint() override {
        // Before a run there may be no engine to ask; that counts as not stopped.
        return workspace_->executeEngine() && workspace_->executeEngine()->breakpointHit();
    }
    bool debuggingEnabled() override { return workspace_->debuggingEnabled(); }
    bool breakpointsActivated() override { return workspace_->breakpointsActivated(); }
    void activateBreakpoints(bool on) override {
        on ? workspace_->activateBreakpoints() : workspace_->deactivateBreakpoints();
    }
    void toggleDataFlow() override { workspace_->toggleDataFlow(); }
    void toggleExecFlow() override { workspace_->toggleExecFlow(); }
    void readSysPreferences() override { workspace_->readSysPreferences(); }
    GeneralPreferences generalPreferences() override {
        // An unset preference shows the value its owner uses now, so the caller sees the setting
        // in force. The compatibility mode and the data flow rate come from the workspace and
        // PolyLine, not from the preferences. The list is positional and must keep the member
        // order of GeneralPreferences.
        const Preferences& p = workspace_->preferences();
        return {p.autoLineRouting.value_or(ContextView::autoRoute()),
                p.delGlob,
                p.saveColorsFonts.value_or(ProgramFile::saveColorsFontsWithProgram()),
                p.debuggingEnabled,
                p.alignmentSpacing,
                p.binaryRunTime,
                workspace_->compatMode(),
                static_cast<std::int16_t>(PolyLine::torpedoRate())};
    }
    void applyGeneralPreferences(const GeneralPreferences& g) override {
        // A copy of the whole record is changed and stored back, so settings that are not part of
        // g, such as trigMode, keep their values.
        Preferences p = workspace_->preferences();
        p.autoLineRouting = g.autoLineRouting;
        p.delGlob = g.delGlob;
        p.saveColorsFonts = g.saveColorsFonts;
        p.debuggingEnabled = g.debuggingEnabled;
        p.alignmentSpacing = g.alignmentSpacing;
        p.binaryRunTime = g.binaryRunTime;
        p.showDataFlow = g.dataFlowRate;
        p.execMode = static_cast<CompatMode>(g.compatMode);
        workspace_->preferences(p);
        // execMode above is the preferred mode; this is the current one, set only when it differs.
        if (g.compatMode != workspace_->compatMode()) workspace_->compatMode(g.compatMode);
        // ContextView and ProgramFile hold their own state for these two, which generalPreferences
        // falls back on when the preference is unset.
        ContextView::autoRoute(g.autoLineRouting);
        g.saveColorsFonts ? ProgramFile::enableSaveColorsFonts() : ProgramFile::disableSaveColorsFonts();
    }
    void writeSysPreferences() override { workspace_->writeSysPreferences(); }
    PrintPreferences printPreferences() override {
        const Preferences& p = workspace_->preferences();
        // A percentage taken from the live print settings: a factor of 0.5 gives 50, and
        // applyPrintPreferences stores 50 as 0.5 again.
        return {static_cast<int>(printSettings().printExpansion * 100), p.printHeaderPage, p.printProgramExplorer,
                p.printOverviewPage, printIoConfiguration_};
    }
    void applyPrintPreferences(const PrintPreferences& print) override {
        Preferences p = workspace_->preferences();
        p.printerMagnification = print.magnification * 0.01;
        p.printHeaderPage = print.headerPage;
        p.printProgramExplorer = print.programExplorer;
        p.printOverviewPage = print.overviewPage;
        printIoConfiguration_ = print.ioConfiguration;
        workspace_->preferences(p);
    }
    WebServerPreferences webServerPreferences() override {
        return {qel::webServerRunning(), httpGetDocRoot(), webGetPort(), static_cast<int>(webGetTimeout()), webGetLogFile()};
    }
    bool webPortFree(int port) override { return httpCheck(port) == 0; }
    void applyWebServerPreferences(const WebServerPreferences& w, bool enable) override {
        // Root, log file and timeout are set before the server is started or restarted below, so
        // they are in place when it comes up.
        httpSetDocRoot(w.root.c_str());
        webSetLogFile(w.logFile.c_str());
        webSetTimeout(w.timeout);
        StatusBar* bar = StatusBar::mainBar();
        // The old error goes before the attempt, so one shown afterwards belongs to this attempt.
        // There may be no status bar.
        if (bar) bar->clearHttpServerError();
        // The wanted port is compared before webSetPort stores it; stored earlier, the two would
        // be equal and the restart would never be chosen. With 8080 set, asking for 8081 restarts
        // the server and asking for 8080 starts it. Turning the server off still stores the port.
        if (!enable) {
            webSetPort(w.port);
            webStopServer();
        } else if (w.port != webGetPort()) {
            webSetPort(w.port);
            webRestartServer(w.port);
        } else {
            webStartServer(w.port);
        }
        if (bar) bar->updateState();
    }
    void enterPreferredMode() override { workspace_->compatMode(workspace_->preferences().execMode); }
    bool compressSecuredPrograms() override { return workspace_->preferences().binaryRunTime; }
    // The qualifier is needed: inside this class the bare name is this method, which would call
    // itself without end.
    bool webServerRunning() override { return qel::webServerRunning(); }
    RootContext* readProgramFile(const std::string& path, std::string& chosen) override {
        // Loading also switches the workspace to the mode the program wants. chosen receives the
        // name really opened, which may have ".qel" added.
        return loadProgramFile(workspace_, path, &chosen);
    }

private:
    // Borrowed and used without a null check, so it must be set and must outlive the calls the
    // frame makes here.
    Workspace* workspace_;
    // Not kept in the preferences file: every session starts with it on.
    bool printIoConfiguration_ = true;
};

ScreenStartOptions screenStartOptions(const StartSettings& s) {
    ScreenStartOptions options;
    options.iconic = s.iconicStart;
    options.maximize = s.maximizedStart;
    options.applicationTitle = productTitle;
    return options;
}

// The settings are kept by reference and read again in build, so the caller's StartSettings must
// outlive the session.
MainWindowSession::MainWindowSession(const StartSettings& s, DispDriver* driver) : settings_(s), driver_(driver) {}

std::unique_ptr<MainWindowSession> MainWindowSession::open(const StartSettings& s, bool logo) {
    if (!screenDriverOpener()) return nullptr;
    ScreenStartOptions options = screenStartOptions(s);
    // A service's window stays hidden until a debugged call shows it.
    options.serviceMode = s.serviceHost.has_value();
    DispDriver* driver = openScreenDriver(options, s.display ? s.display->c_str() : nullptr,
                                          s.geometry ? s.geometry->c_str() : nullptr);
    if (!driver) {
        std::fputs("No display can be reached: the main window cannot open\n", stderr);
        return nullptr;
    }
    std::unique_ptr<MainWindowSession> session = adopt(s, driver);
    // Shown only after adopt has made the driver the current one.
    if (logo) qelShowAbout(false);
    return session;
}

std::unique_ptr<MainWindowSession> MainWindowSession::adopt(const StartSettings& s, DispDriver* driver) {
    currentDispDriver = driver;
    offerConfirmKeysTo(driver);
    std::unique_ptr<MainWindowSession> session(new MainWindowSession(s, driver));
    return session;
}

MainWindowSession::~MainWindowSession() {
    // The About box can still be open here when build was never called. The frame goes next, and
    // the driver it was opened on goes last.
    destroyStartupAbout();
    if (frame_) frame_->free();
    // The globals are cleared only while they still name this session's objects, so a frame or
    // driver set by another session stays.
    if (mainFrame == frame_) mainFrame = nullptr;
    driver_->free();
    if (currentDispDriver == driver_) currentDispDriver = nullptr;
}

void MainWindowSession::build(Workspace* workspace) {
    // A second call changes nothing: the first workspace stays linked.
    if (frame_) return;
    // The frame is given only the bare pointer. Members are destroyed after the destructor's body,
    // so the link is still there when the frame is freed.
    link_ = std::make_unique<Link>(workspace);
    driver_->setCursor(stdCursors[runCursor]);
    // The run option wins over a service host when both are set.
    const int mode = settings_.runOption     ? WorkspaceFrame::modeRunOnly
                     : settings_.serviceHost ? WorkspaceFrame::modeService
                                             : WorkspaceFrame::modeFull;
    frame_ = WorkspaceFrame::openOn(driver_, mode, settings_.menuFile, settings_.addMenuFiles);
    // The queries, the link and the close rule are all set before display, so the window has them
    // from its first drawing on.
    frame_->runningQuery([] { return isRunning(); });
    frame_->application(link_.get());
    frame_->disallowClose(settings_.disallowClose);
    frame_->preferenceSettings(link_.get());
    linkRunTools();
    frame_->runner(link_.get());
    ErrorView::runOptionGiven(settings_.runOption);
    destroyStartupAbout();
    frame_->display();
    driver_->flush();
}

// The run tools read the workspace's run and debugging state through these.
void MainWindowSession::linkRunTools() {
    RunToolLinks& links = runToolLinks();
    // theWorkspace is looked up at each call, not captured, so the links stay usable when it
    // changes or is nil. Without a workspace there is no call stack information, yet debugging
    // counts as enabled.
    links.callStackInfoAvailable = [] { return theWorkspace && theWorkspace->callStackInfoAvailable(); };
    links.debuggingEnabled = [] { return !theWorkspace || theWorkspace->debuggingEnabled(); };
    links.pauseProgram = [] {
        if (theWorkspace) theWorkspace->pauseProgram();
    };
    InternalsMenu::engineStateWriter([](Stream* sink) {
        if (theWorkspace) theWorkspace->showEngineStateOn(sink);
    });
}

void MainWindowSession::run(const std::function<void()>& first) {
    // The window is on the screen from here on, so a dialog the first step opens can be
    // answered; the step runs before the loop serves anything else.
    driver_->setErased(false);
    // The default argument is an empty function, and calling one throws.
    if (first) first();
    driver_->controlStart();
}

}  // namespace qel
