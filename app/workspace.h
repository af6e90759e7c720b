#pragma once

// The main window and application object: one instance, theWorkspace. Sets and answers
// the compatibility mode in which programs run (kept in values/compatmode.h, where the
// value classes read it), owns the engine of that mode and installs it for the model's
// runs (model/runcontrol.h, which also holds the run state the workspace shows); holds
// the user's preferences and the breakpoint switch.

#include <cstdint>
#include <optional>
#include <string>

#include "app/preferences.h"
#include "runtime/depobject.h"
#include "values/compatmode.h"

namespace qel {

class ExecuteEngine;
class NPortDevice;
class Stream;
class RootContext;

class Workspace : public DepObject {
    QEL_CLASS(Workspace, DepObject)
public:
    // Uninstalls and frees the engine.
    Object* free() override;

    std::int16_t compatMode() const { return currentCompatMode(); }
    // Switches the mode and, when it changes engines, the engine.
    Workspace* compatMode(std::int16_t mode);
    bool is3xCompatMode() const { return qel::is3xCompatMode(); }
    bool is4xCompatMode() const { return qel::is4xCompatMode(); }
    bool is50CompatMode() const { return qel::is50CompatMode(); }
    bool isCompilerEnabled() const { return qel::isCompilerEnabled(); }

    // The engine of the mode in force; nil in the 3.x mode until its engine exists.
    ExecuteEngine* executeEngine() const { return engine_; }
    // Makes and installs the engine of the mode in force; from then on a mode switch
    // replaces it as needed.
    Workspace* configInitialExecuteEngine();
    bool engineChosen() const { return engineChosen_; }

    const Preferences& preferences() const { return preferences_; }
    // New settings from the preferences dialog, in force at once.
    Workspace* preferences(const Preferences& p);
    // The settings into the preferences file, which is replaced whole or not at all.
    Workspace* writeSysPreferences();
    // Makes the I/O configuration file from the installed default when the user has
    // none, then reads the preferences file and, with a screen driver open, applies its
    // colours and fonts; each error is reported and start-up goes on.
    Workspace* readConfigFiles(const std::optional<std::string>& ioConfigFile);
    const std::string& ioConfigFile() const { return ioConfigFile_; }
    // The I/O configuration file was read (or, not named, is absent) without an error.
    bool ioConfigRead() const { return ioConfigRead_; }
    // The preferences file again (the colours and fonts applied as above): each program
    // starts from the saved defaults.
    Workspace* readSysPreferences();
    // The engine of the preferred mode, for a start that loads no program or before one.
    Workspace* configPreferredExecuteEngine();

    // The open program (not owned); nil when none.
    RootContext* rootContext() const;
    Workspace* rootContext(RootContext* program);

    // The run commands. A run happens inside the call: each answers when the engine
    // stops, pauses, breaks or fails, with what the main program's run answered (0, or
    // the abort or exit code that ended it). An error while preparing leaves the error
    // state and is raised on; nothing runs then.
    int runProgram();
    // A request the engine takes at its next check; only while running with debugging.
    Workspace* pauseProgram();
    Workspace* stopProgram();
    int stepProgram();
    int stepIntoFunc() { return stepProgram(); }
    int stepOverFunc();
    int stepOutOfFunc();
    // Types (compiled modes), compile, pre-run and the start-up thread.
    Workspace* prepareForRun();
    // A stopped program is prepared; a paused one goes on where it was.
    Workspace* prepareForContinue();
    bool canBeContinued() const;
    // Set once a run is prepared, cleared when one is prepared again or stopped.
    bool callStackInfoAvailable() const { return callStackInfoAvailable_; }
    // The object that runs next while the run holds; nil otherwise.
    NPortDevice* pendingDevice() const;
    // The error's object loses its mark.
    Workspace* clearErrorSource();
    // The compiled engine lets a blocked object go on; the 3.x mode has nothing to do.
    Workspace* unblockDevice(NPortDevice* device);
    // The compiled engine's state, for debugging; nothing in the 3.x mode.
    Workspace* showEngineStateOn(Stream* stream);

    // Debugging aids. Switching debugging uncompiles the program in a compiled mode, so
    // that the next run compiles with or without the instructions pause, stepping and
    // breakpoints need; the 3.x engine always debugs.
    bool debuggingEnabled() const { return !isCompilerEnabled() || preferences_.debuggingEnabled; }
    Workspace* enableDebugging();
    Workspace* disableDebugging();
    // A secured program shows no active breakpoints.
    bool breakpointsActive() const;
    bool breakpointsActivated() const { return breakpointsActive_; }
    // The engine in force, and each engine that replaces it, follows the switch.
    Workspace* activateBreakpoints();
    Workspace* deactivateBreakpoints();
    // Every object of the program loses its breakpoint.
    Workspace* clearBreakpoints();
    // The switches are the model session's, where the objects and engines read them.
    bool dataFlowEnabled() const;
    bool execFlowEnabled() const;
    Workspace* toggleDataFlow();
    // The engine shows the objects it runs; the program shows which have run.
    Workspace* toggleExecFlow();

private:
    void replaceEngine();
    int stepBy(int (RootContext::*step)());

    Preferences preferences_;
    std::string ioConfigFile_;
    bool ioConfigRead_ = false;
    bool breakpointsActive_ = true;
    bool callStackInfoAvailable_ = false;

    ExecuteEngine* engine_ = nullptr;
    bool engineChosen_ = false;
    bool engineCompiles_ = false;
};

// The one workspace; nil until start-up makes it.
extern Workspace* theWorkspace;

// Start-up: makes theWorkspace, with the engine of the mode in force installed. A
// second call changes nothing.
Workspace* installWorkspace();

}  // namespace qel
