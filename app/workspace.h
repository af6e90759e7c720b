#pragma once

// The main window and application object: one instance, theWorkspace. Sets and answers
// the compatibility mode in which programs run (kept in values/compatmode.h, where the
// value classes read it), owns the engine of that mode and installs it for the model's
// runs (model/runcontrol.h, which also holds the run state the workspace shows).

#include <cstdint>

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

private:
    void replaceEngine();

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
