#include "model/runcontrol.h"

#include "model/exectrail.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "values/compatmode.h"
#include "values/runsession.h"

namespace qel {

namespace {

RunEngine* engine_ = nullptr;

RunState& state() { return modelSession().runState; }

// The state changes and the open program's views hear of it.
void show(RunState s) {
    state() = s;
    if (NPortDevice* program = runSession().program) program->changed(Change::runState);
}

}  // namespace

RunEngine* executeEngine() {
    if (!engine_) errNamed(NamedError::noEngineInstalled);
    return engine_;
}

bool hasExecuteEngine() { return engine_ != nullptr; }

void installExecuteEngine(RunEngine* engine) { engine_ = engine; }

bool isRunning() { return state() == RunState::Run; }
bool isPaused() { return state() == RunState::Pause; }
bool isStopped() { return state() == RunState::Stop; }
bool breakpointHit() { return state() == RunState::Break; }
bool errorOccurred() { return state() == RunState::Error; }

void setRunState() {
    if (isRunning()) return;
    NPortDevice* program = runSession().program;
    if (program && (isStopped() || errorOccurred())) program->clearHilight();
    show(RunState::Run);
    if (program) program->suspendInitiators();
}

void setStopState() {
    if (engine_ && isCompilerEnabled()) {
        if (engine_->isRunning()) {
            engine_->stopProgram();
            return;
        }
        engine_->stopTasks();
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
