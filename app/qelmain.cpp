#include "app/qelmain.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/mainwindow.h"
#include "app/programload.h"
#include "app/servicemode.h"
#include "app/startoptions.h"
#include "app/workspace.h"
#include "editor/operatorpopups.h"
#include "editor/workspaceframe.h"
#include "extcall/netman.h"
#include "model/iperror.h"
#include "model/modelsession.h"
#include "model/progfile.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/sctext.h"
#include "toolkit/errorview.h"
#include "toolkit/screendriver.h"
#include "toolkit/sensor.h"

namespace qel {
namespace {

// Interrupt, termination, hang-up and quit become errors at the next poll; faults keep
// their default handling, and a child's end is never caught.
void installSignalHandlers() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) escSetSignalAction(signal, 1);
}

// The error through the reporter, then its number negated, on the error stream.
void reportFailure(int code) {
    if (ClassRecord* reporter = errorState.errorReporter) reporter->reportError();
    std::fprintf(stderr, "Error code %ld\n", -static_cast<long>(code));
    errClear();
}

// The run command of the main window, on the loaded program.
int runProgram(Workspace* workspace, RootContext* program) {
    workspace->rootContext(program);
    int code = 0;
    escGuard([&] { code = workspace->runProgram(); },
             [&](int raised) {
                 workspace->rootContext(nullptr);
                 escRaise(raised);
             });
    workspace->rootContext(nullptr);
    return code;
}

// The run-only copy beside the program, under the name File Save Secured proposes.
void saveSecuredCopy(Workspace* workspace, const std::string& programFile) {
    Owned<RootContext> program(loadProgramFile(workspace, programFile));
    ProgramFile::SaveOptions options;
    options.secured = true;
    options.compressed = workspace->preferences().binaryRunTime;
    ProgramFile::saveToFile(program.get(), WorkspaceFrame::securedNameFor(programFile.c_str()).c_str(), options);
}

bool clearedCode(int code) { return code == 0 || code == 913 || code == 951; }

int startPaths(const StartSettings& s, bool logo) {
    int result = s.exitOption;
    auto failed = [&](int code) {
        if (clearedCode(code)) {
            errClear();
            return;
        }
        result = 255;
        if (code == 972 || code == 973) {
            std::fprintf(stderr, "Terminated on signal %s\n", code == 972 ? "SIGHUP" : "SIGQUIT");
            errClear();
            return;
        }
        if (code == 982) std::fprintf(stderr, "Terminated on signal 15 (SIGTERM)\n");
        reportFailure(code);
    };
    escGuard(
        [&] {
            // A start that ends in the event loop needs a display for its main window.
            std::unique_ptr<MainWindowSession> window;
            if (startRunsEventLoop(s) && !(window = MainWindowSession::open(s, logo))) {
                result = 255;
                return;
            }
            // Without the window a dialog object opens the screen when it first asks.
            if (!window) operatorPopupsScreen(screenStartOptions(s), s.display ? s.display->c_str() : nullptr);
            // A file that cannot be opened is reported and the start goes on without it.
            if (s.recordEvents) Sensor::startRecording(s.eventFile.c_str());
            else if (s.playbackEvents) Sensor::startPlayback(s.eventFile.c_str());
            // A played-back session must not stop at an error dialog nobody answers.
            if (Sensor::isPlayingBack()) errorState.errorReporter = Object::classRecord();
            // Freeing the workspace clears theWorkspace, on a raise too.
            Owned<Workspace> workspace(installWorkspace());
            workspace->readConfigFiles(s.ioConfigFile)->configPreferredExecuteEngine();
            // Editing the I/O configuration is all such a run does: a file it cannot read fails it.
            if (s.ioConfigOnly && !workspace->ioConfigRead()) result = 255;
            modelSession().deleteGlobalsAtPrerun = workspace->preferences().delGlob;
            if (s.serviceHost) {
                result = serveClient(workspace.get(), s);
                return;
            }
            if (s.secureSave) {
                saveSecuredCopy(workspace.get(), *s.programFile);
                return;
            }
            if (window) window->build(workspace.get());
            auto startProgram = [&] {
                // The main window holds the program it opens; without one the start does.
                if (window) window->frame()->getProgramFrom(s.programFile->c_str());
                Owned<RootContext> program(window ? nullptr : loadProgramFile(workspace.get(), *s.programFile));
                if (!s.autoStart) return;
                workspace->deactivateBreakpoints();
                // Reported while the program stands, so that the report names its
                // objects. An exit ends the run as it should; an abort goes on as its
                // escape.
                escGuard(
                    [&] {
                        const int code = program ? runProgram(workspace.get(), program.get()) : workspace->runProgram();
                        if (code != 0 && code != 952) escRaise(code);
                    },
                    failed);
                // A run that paused holds threads on the program's objects.
                workspace->stopProgram();
            };
            if (!window) {
                if (s.programFile) startProgram();
                return;
            }
            // The window opens the program once it is shown: what the file lacks
            // is asked of the user as when it is opened from the File menu, and a file that
            // fails is reported there, the window staying open.
            std::function<void()> first;
            if (s.programFile) first = [&] { escGuard(startProgram, failed); };
            window->run(first);
        },
        failed);
    closeOperatorPopupsScreen();
    Sensor::stopRecordingAndPlayback();
    return result;
}

}  // namespace

MainResult qelMain(const std::vector<std::string>& words) {
    StartParse parse = parseStartOptions(words, runOnly);
    std::fputs(parse.messages.c_str(), stderr);
    if (parse.usageStatus) {
        const std::string text = startUsageText(runOnly || parse.settings.runOnly, productTitle);
        std::fputs(text.c_str(), *parse.usageStatus == 0 ? stdout : stderr);
        return {*parse.usageStatus, true};
    }
    StartSettings& s = parse.settings;
    if (s.runOnly) runOnly = true;
    if (s.installDir) installDir = sc_strassign(installDir, s.installDir->c_str());
    errorState.debugLevel = s.debugLevel;
    modelSession().force50 = s.force50;
    modelSession().force4x = s.force4x;
    modelSession().force3x = s.force3x;
    NetMan::keepServiceManagers(s.keepServiceManagers);
    if (!homeDir) homeDir = sc_gethomedir();
    sc_free(startDir);
    startDir = sc_getcwd();
    if (runOnly) {
        s.runOption = s.autoStart = s.autoExit = true;
        if (!s.geometry && !s.ioConfigOnly) s.geometry = "600x300";
        if (s.ioConfigOnly) s.programFile.reset();
    }
    installSignalHandlers();
    errorState.errorReporter = IPError::reporter(ErrorView::reporter());
    struct stat st {};
    if (!installDir || ::stat(installDir, &st) != 0)
        std::fprintf(stderr, "\nERROR:  Cannot open install directory:  \"%s\"\n\n", installDir ? installDir : "");
    return {startPaths(s, startShowsLogo(words, runOnly)), false};
}

}  // namespace qel
