#pragma once

// The main window and application object: one instance, theWorkspace. Sets and answers
// the compatibility mode in which programs run (kept in values/compatmode.h, where the
// value classes read it), holds the user's preferences and the debugging switches.

#include <cstdint>
#include <optional>
#include <string>

#include "app/preferences.h"
#include "runtime/depobject.h"
#include "values/compatmode.h"

namespace qel {

class Workspace : public DepObject {
    QEL_CLASS(Workspace, DepObject)
public:
    std::int16_t compatMode() const { return currentCompatMode(); }
    Workspace* compatMode(std::int16_t mode);
    bool is3xCompatMode() const { return qel::is3xCompatMode(); }
    bool is4xCompatMode() const { return qel::is4xCompatMode(); }
    bool is50CompatMode() const { return qel::is50CompatMode(); }

    const Preferences& preferences() const { return preferences_; }
    // Makes the I/O configuration file from the installed default when the user has
    // none, then reads the preferences file; each error is reported and start-up goes on.
    Workspace* readConfigFiles(const std::optional<std::string>& ioConfigFile);
    const std::string& ioConfigFile() const { return ioConfigFile_; }
    // The mode a program starts in when no file chose one: the preferred engine.
    Workspace* configInitialExecuteEngine();

    bool debuggingEnabled() const { return preferences_.debuggingEnabled; }
    bool breakpointsActive() const { return breakpointsActive_; }
    Workspace* deactivateBreakpoints();

private:
    Preferences preferences_;
    std::string ioConfigFile_;
    bool breakpointsActive_ = true;
};

// The one workspace; nil until start-up makes it.
extern Workspace* theWorkspace;

}  // namespace qel
