// The main window's run commands: preparing the open program and handing it to the
// engine through the main program's run, continue and step.

#include "app/workspace.h"
#include "engine/executeengine.h"
#include "model/exectrail.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/escapeframe.h"
#include "toolkit/errorview.h"
#include "values/runsession.h"

namespace qel {

// Answers nil both when no program is set and when the session's program is of another class, so
// the callers' one null check covers both.
RootContext* Workspace::rootContext() const { return dynamic_cast<RootContext*>(processSession().program); }

Workspace* Workspace::rootContext(RootContext* program) {
    // Just the pointer changes: the former program is neither stopped nor freed here.
    processSession().program = program;
    return this;
}

Workspace* Workspace::prepareForRun() {
    RootContext* program = rootContext();
    if (!program) return this;
    // Cleared before anything can fail: an escape below leaves this method before the flag is set
    // again, so a failed preparation shows no call stack.
    callStackInfoAvailable_ = false;
    if (!isStopped()) stopProgram();
    escGuard(
        [&] {
            if (isCompilerEnabled()) program->inferFromTheLeaves();
            // The qualified name calls the free function; the bare one would find the member of
            // the same name.
            qel::executeEngine()->flush();
            program->compile();
            program->userFunctionsInitPrerun();
            program->preRun();
        },
        [&](int code) {
            // A nonzero code leaves the error state, zero the stopped state. Either is raised on,
            // so runProgram() and stepBy() never reach the program with a half-finished
            // preparation.
            if (code) {
                setErrorState();
            } else {
                setStopState();
            }
            escRaise(code);
        });
    qel::executeEngine()->initStartupThreadContext(nullptr, program);
    callStackInfoAvailable_ = true;
    return this;
}

Workspace* Workspace::prepareForContinue() {
    if (isStopped()) prepareForRun();
    return this;
}

int Workspace::runProgram() {
    RootContext* program = rootContext();
    if (!program || isRunning()) return 0;
    // A held run goes on through continue_() and keeps its last error dialog; just a fresh start
    // clears it and calls run().
    if (isPaused() || breakpointHit()) {
        clearTascorTrail(true);
        prepareForContinue();
        return program->continue_();
    }
    // A fresh run: the last run's error dialog goes.
    ErrorView::clearLastError();
    prepareForRun();
    return program->run();
}

Workspace* Workspace::pauseProgram() {
    if (!isRunning() || !debuggingEnabled()) return this;
    qel::executeEngine()->pauseProgram();
    markTascorTrail();
    return this;
}

Workspace* Workspace::stopProgram() {
    callStackInfoAvailable_ = false;
    // Sets the state and makes no call to the engine.
    setStopState();
    return this;
}

int Workspace::stepProgram() {
    if (isRunning()) return 0;
    return stepBy(&RootContext::step);
}

int Workspace::stepOverFunc() { return stepBy(&RootContext::stepOver); }

int Workspace::stepOutOfFunc() {
    if (rootContext()) clearTascorTrail(true);
    return stepBy(&RootContext::stepOut);
}

// A step from the stopped state prepares the run first; the loops the step leaves at
// work show as executing.
int Workspace::stepBy(int (RootContext::*step)()) {
    RootContext* program = rootContext();
    if (!program) return 0;
    program->clearCurrentHilight();
    // Prepares when stopped and otherwise does nothing, so a step from a pause keeps its place. If
    // preparing escapes, neither the step nor the marking below happens.
    prepareForContinue();
    const int answer = (program->*step)();
    markTascorTrail();
    return answer;
}

bool Workspace::canBeContinued() const {
    const RootContext* program = rootContext();
    // Being paused is not enough: once the program is no longer compiled, the held run cannot go
    // on, and pendingDevice() answers nil too.
    return program && program->isCompiled() && (isPaused() || breakpointHit());
}

NPortDevice* Workspace::pendingDevice() const {
    return canBeContinued() ? qel::executeEngine()->pendingDevice() : nullptr;
}

Workspace* Workspace::clearErrorSource() {
    // Without the qualifier this would call itself without end.
    Context::clearErrorSource();
    return this;
}

Workspace* Workspace::unblockDevice(NPortDevice* device) {
    if (engine_ && isCompilerEnabled()) engine_->unblockDevice(device);
    return this;
}

Workspace* Workspace::showEngineStateOn(Stream* stream) {
    if (engine_ && isCompilerEnabled()) engine_->showEngineStateOn(stream);
    return this;
}

}  // namespace qel
