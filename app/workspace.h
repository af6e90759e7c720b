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
    // Makes the I/O configuration file from the installed default when the user has
    // none, then reads the preferences file; each error is reported and start-up goes on.
    Workspace* readConfigFiles(const std::optional<std::string>& ioConfigFile);
    const std::string& ioConfigFile() const { return ioConfigFile_; }
    // The engine of the preferred mode, for a start that loads no program or before one.
    Workspace* configPreferredExecuteEngine();

    bool debuggingEnabled() const { return preferences_.debuggingEnabled; }
    bool breakpointsActive() const { return breakpointsActive_; }
    Workspace* deactivateBreakpoints();

private:
    void replaceEngine();

    Preferences preferences_;
    std::string ioConfigFile_;
    bool breakpointsActive_ = true;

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
