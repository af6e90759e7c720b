#pragma once

// The protocol both engines answer, so that the main window and a context's run entry
// can run, continue, step and stop a program without knowing which engine is active.
// This class keeps what the protocol itself decides (the run state a running
// operation answers, the pause and stop requests, the switches, the chain of child
// engines); an engine overrides the hooks that touch its threads.

#include <cstdint>

#include "model/runcontrol.h"
#include "runtime/object.h"
#include "values/runsession.h"

namespace qel {

class NPortDevice;
class ParmList;
class PCode;
class PCodeEngineHost;
class Stream;

// How far one call into the interpreter runs.
enum class RunMode : std::int8_t { Step = 1, StepOut = 2, StepOver = 3, Continue = 4 };

enum class EngineState : std::uint8_t { Stopped = 0, Holding = 1, Running = 2, Stepping = 3 };

// The p-code engine answers only Stop and Pause.
class ExecuteEngine : public Object, public RunEngine {
    QEL_CLASS(ExecuteEngine, Object)
public:
    // Detaches the engine from its parent.
    Object* free() override;

    // Each runs the interpreter until the engine holds, every thread has ended, or an
    // error no handler takes leaves as a raise: Pause when it holds, else Stop.
    RunState continueTasks(RunSession& session) override { return runIn(RunMode::Continue, session); }
    RunState stepTasks(RunSession& session) override { return runIn(RunMode::Step, session); }
    RunState stepOutTasks(RunSession& session) override { return runIn(RunMode::StepOut, session); }
    RunState stepOverTasks(RunSession& session) override { return runIn(RunMode::StepOver, session); }

    // Taken at the interpreter's next check.
    void pauseProgram() override;
    void stopProgram() override;
    bool stopPending() const override { return stopRequested_; }
    bool pausePending() const { return pauseRequested_; }
    // The interpreter takes a request when it acts on it.
    void clearRequests();

    bool isRunning() const override;
    EngineState engineState() const { return state_; }
    RunState stopTasks() override;
    void flush() override;
    // The object the engine holds at; nil when none.
    NPortDevice* pendingDevice() const override { return nullptr; }
    void forgetLastError() override {}

    void enablePause() { pauseEnabled_ = true; }
    void disablePause() { pauseEnabled_ = false; }
    bool pauseEnabled() const { return pauseEnabled_; }
    void activateBreakpoints() { breakpointsActive_ = true; }
    void deactivateBreakpoints() { breakpointsActive_ = false; }
    bool breakpointsActive() const { return breakpointsActive_; }
    bool breakpointHit() const { return breakpointHit_; }
    void debugMode(bool flag) { debugMode_ = flag; }
    bool debugMode() const { return debugMode_; }
    virtual void showExecFlow(bool flag);
    bool showExecFlow() const { return showExecFlow_; }

    // Attaches at the deepest end of the chain; the child records its parent. The
    // chain does not own its engines.
    void childEngine(ExecuteEngine* engine);
    ExecuteEngine* childEngine() const { return child_; }
    ExecuteEngine* parentEngine() const { return parent_; }
    // The child first, then this engine.
    void unblockDevice(NPortDevice* device) override;

    // Make the first thread of a run; the engine then holds. The code is a PCode.
    void initStartupThreadContext(Object* ignored, NPortDevice* context) override;
    void initChildEngineStartupThreadContextInputsOutputs(Object* code, NPortDevice* context, ParmList* inputs,
                                                          ParmList* outputs) override;
    virtual void showEngineStateOn(Stream* stream) { subclassResponsibility("showEngineStateOn:"); }

    // engine/childcall.cpp. The idle child is kept for the next call, so a warm call
    // makes no engine.
    void runChildCall(UserFunc* function, bool compiled, QDC* const* inputs, QDC** outputs) override;
    ExecuteEngine* idleChild() const { return idleChild_; }
    // What the engine's children service the user interface through; nil: the standard.
    virtual PCodeEngineHost* hostForChildren() const { return nullptr; }

    // The session of the operation under way; a child engine run from inside its
    // parent's operation is in the parent's; outside every operation, the one in force.
    RunSession& session() const { return session_ ? *session_ : sessionOutsideOperations(); }

protected:
    // For the length of a running operation: the session it was handed is the engine's
    // and the one in force.
    class SessionHeld {
    public:
        SessionHeld(ExecuteEngine& engine, RunSession& session);
        ~SessionHeld();
        SessionHeld(const SessionHeld&) = delete;
        SessionHeld& operator=(const SessionHeld&) = delete;

    private:
        ExecuteEngine& engine_;
        RunSession* previous_;
        RunSessionScope inForce_;
    };

    // The interpreter: runs until it holds (state Holding) or every thread has ended
    // (state Stopped).
    virtual void interpret(RunMode mode) { subclassResponsibility("interpret:"); }
    virtual void killAllThreads() { subclassResponsibility("killAllThreads"); }
    virtual void unblockHere(NPortDevice* device) { subclassResponsibility("unblockDevice:"); }
    virtual void startThread(PCode* code, NPortDevice* context, ParmList* inputs, ParmList* outputs) {
        subclassResponsibility("initStartupThread:context:");
    }
    void engineState(EngineState state) { state_ = state; }
    void breakpointHit(bool flag) { breakpointHit_ = flag; }

private:
    RunState runIn(RunMode mode, RunSession& session);
    RunSession& sessionOutsideOperations() const;

    // An idle child of the kind asked for, made when there is none; attached below.
    ExecuteEngine* takeChild(bool compiled);
    void putChildBack(ExecuteEngine* child);

    ExecuteEngine* child_ = nullptr;
    ExecuteEngine* parent_ = nullptr;
    ExecuteEngine* idleChild_ = nullptr;  // owned
    RunSession* session_ = nullptr;
    EngineState state_ = EngineState::Stopped;
    bool pauseEnabled_ = true;
    bool breakpointsActive_ = true;
    bool breakpointHit_ = false;
    bool debugMode_ = true;
    bool showExecFlow_ = false;
    bool pauseRequested_ = false;
    bool stopRequested_ = false;
};

}  // namespace qel
