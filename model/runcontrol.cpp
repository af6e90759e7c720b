/*
 * Moves the session's run state from value to value and tells the open program of each change. The
 * setters skip the change when the state already holds, so views are not told twice. Starting and
 * stopping also prepare and close the program, which may be absent.
 */
#include "model/runcontrol.h"

#include "model/exectrail.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "values/compatmode.h"
#include "values/runsession.h"

namespace qel {

namespace {

RunState& state() { return modelSession().runState; }

// The state changes and the open program's views hear of it.
void show(RunState s) {
    // Stored first, so a view that asks during changed reads the new state.
    state() = s;
    if (NPortDevice* program = runSession().program) program->changed(Change::runState);
}

}  // namespace

void setRunState() {
    if (isRunning()) return;
    NPortDevice* program = runSession().program;
    // Resuming from pause or break keeps the highlights.
    if (program && (isStopped() || errorOccurred())) program->clearHilight();
    show(RunState::Run);
    if (program) program->suspendInitiators();
}

void setStopState() {
    if (hasExecuteEngine() && isCompilerEnabled()) {
        RunEngine* engine = executeEngine();
        if (engine->isRunning()) {
            engine->stopProgram();
            return;
        }
        engine->stopTasks();
    }
    if (isStopped()) return;
    concludeTascorTrail();
    if (NPortDevice* program = runSession().program) {
        NPortDevice::clearErrorSource();
        // Ended by its end or by Stop (951): neither is an error.
        program->postRun(false);
    }
    show(RunState::Stop);
}

void setPauseState() {
    if (!isPaused()) show(RunState::Pause);
}

void setBreakState() {
    if (!breakpointHit()) show(RunState::Break);
}

void setErrorState() {
    if (!errorOccurred()) show(RunState::Error);
    concludeTascorTrail();
}

}  // namespace qel
