#pragma once

// A program file loaded into a workspace of this process by the application's own loader
// and run through the main window's run command, run-only as qelrun runs it (or with the
// debugging instructions on, as qel compiles by default): the warm side of the benchmarks
// that time whole programs.

#include <string>

#include "app/installlayers.h"
#include "app/programload.h"
#include "app/workspace.h"
#include "model/rootcontext.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"

namespace qel {

// The layers as qelEntry starts them, once.
inline void startLayers() {
    static const bool started = [] {
        installLayers();
        return true;
    }();
    (void)started;
}

class RunOnlyProgram {
public:
    explicit RunOnlyProgram(const std::string& path, bool debugging = false) {
        startLayers();
        runOnly = !debugging;
        workspace_.reset(installWorkspace());
        workspace_->configPreferredExecuteEngine();
        if (debugging) workspace_->enableDebugging();
        else workspace_->disableDebugging();
        program_ = loadProgramFile(workspace_.get(), path);
        workspace_->rootContext(program_);
    }
    ~RunOnlyProgram() {
        workspace_->rootContext(nullptr);
        if (program_) program_->free();
        runOnly = false;
    }
    RunOnlyProgram(const RunOnlyProgram&) = delete;
    RunOnlyProgram& operator=(const RunOnlyProgram&) = delete;

    // Nil when the file did not load.
    RootContext* program() const { return program_; }
    // Runs the program once; answers the run's status (0 when it ended well).
    int run() { return workspace_->runProgram(); }

private:
    Owned<Workspace> workspace_;
    RootContext* program_ = nullptr;
};

}  // namespace qel
