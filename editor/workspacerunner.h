#pragma once

// What the main window's run commands ask of the application: the run, continue and
// step entry that the headless runner uses too, and the debugging switches the
// application keeps with its engine. The run state itself is the model's
// (model/runcontrol.h), which the frame reads directly.

namespace qel {

class NPortDevice;

class WorkspaceRunner {
public:
    enum class Step { into, over, out };

    // Each runs inside the call and answers when the engine stops, pauses, breaks or
    // fails; an error is raised on to the event loop, which reports it.
    virtual void run() = 0;
    virtual void step(Step how) = 0;
    // Requests the engine takes at its next check.
    virtual void pause() = 0;
    virtual void stop() = 0;

    // While the run holds: the object that runs next, and whether a breakpoint (not a
    // step or Pause) stopped it there.
    virtual NPortDevice* pendingDevice() = 0;
    virtual bool stoppedAtBreakpoint() = 0;

    virtual bool debuggingEnabled() = 0;
    virtual bool breakpointsActivated() = 0;
    virtual void activateBreakpoints(bool on) = 0;
    virtual void toggleDataFlow() = 0;
    virtual void toggleExecFlow() = 0;

protected:
    ~WorkspaceRunner() = default;
};

}  // namespace qel
