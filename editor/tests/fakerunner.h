#pragma once

// A runner for the main window under test: records what the frame asks of it; its
// switches (debugging, breakpoints, the hold) are the test's.

#include <string>
#include <vector>

#include "editor/workspacerunner.h"
#include "model/modelsession.h"

namespace qel {

class FakeRunner final : public WorkspaceRunner {
public:
    void run() override { calls.push_back("run"); }
    void step(Step how) override { calls.push_back(how == Step::into ? "into" : how == Step::over ? "over" : "out"); }
    void pause() override { calls.push_back("pause"); }
    void stop() override { calls.push_back("stop"); }
    NPortDevice* pendingDevice() override { return pending; }
    bool stoppedAtBreakpoint() override { return atBreakpoint; }
    bool debuggingEnabled() override { return debugging; }
    bool breakpointsActivated() override { return breakpoints; }
    void activateBreakpoints(bool on) override { breakpoints = on; }
    void toggleDataFlow() override { modelSession().dataFlowEnabled = !modelSession().dataFlowEnabled; }
    void toggleExecFlow() override { modelSession().execFlowEnabled = !modelSession().execFlowEnabled; }

    std::vector<std::string> calls;
    NPortDevice* pending = nullptr;
    bool atBreakpoint = false;
    bool debugging = true;
    bool breakpoints = true;
};

}  // namespace qel
