/*
 * Keeps the run state, the pause and stop requests and the parent-child chain that engines share,
 * and leaves the threads to overridden hooks. A run starts with one of the init methods, which
 * make a thread and leave the engine Holding; runIn then sets the state, calls interpret and reads
 * the state it left to choose its answer.
 */
#include "engine/executeengine.h"

#include <utility>

#include "engine/pcode.h"
#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(ExecuteEngine, "@@CCCCCCCC");

// Both neighbours in the chain drop their pointers here, since neither owns this engine. The idle
// child is owned and is freed with it.
Object* ExecuteEngine::free() {
    if (parent_ && parent_->child_ == this) parent_->child_ = nullptr;
    if (child_) child_->parent_ = nullptr;
    if (idleChild_) idleChild_->free();
    idleChild_ = nullptr;
    return Object::free();
}

RunSession& ExecuteEngine::sessionOutsideOperations() const { return parent_ ? parent_->session() : runSession(); }

// The exchange saves the session of any operation already under way, so a nested operation gives
// the outer one back when it ends.
ExecuteEngine::SessionHeld::SessionHeld(ExecuteEngine& engine, RunSession& session)
    : engine_(engine), previous_(std::exchange(engine.session_, &session)), inForce_(session) {}

ExecuteEngine::SessionHeld::~SessionHeld() { engine_.session_ = previous_; }

RunState ExecuteEngine::runIn(RunMode mode, RunSession& session) {
    const SessionHeld held(*this, session);
    state_ = mode == RunMode::Continue ? EngineState::Running : EngineState::Stepping;
    interpret(mode);
    return state_ == EngineState::Holding ? RunState::Pause : RunState::Stop;
}

void ExecuteEngine::pauseProgram() {
    if (pauseEnabled_) pauseRequested_ = true;
}

// The request goes down the whole chain of children. Unlike pauseProgram it ignores pauseEnabled_,
// and it sets the pause request along with the stop.
void ExecuteEngine::stopProgram() {
    if (child_) child_->stopProgram();
    pauseRequested_ = true;
    stopRequested_ = true;
}

void ExecuteEngine::clearRequests() {
    pauseRequested_ = false;
    stopRequested_ = false;
}

bool ExecuteEngine::isRunning() const {
    return state_ == EngineState::Running || state_ == EngineState::Stepping;
}

RunState ExecuteEngine::stopTasks() {
    killAllThreads();
    state_ = EngineState::Stopped;
    return RunState::Stop;
}

void ExecuteEngine::flush() {
    state_ = EngineState::Stopped;
    killAllThreads();
}

void ExecuteEngine::showExecFlow(bool flag) {
    showExecFlow_ = flag;
    if (child_) child_->showExecFlow(flag);
}

// Walks down to the engine that has no child. Passing null therefore detaches nothing.
void ExecuteEngine::childEngine(ExecuteEngine* engine) {
    if (child_) {
        child_->childEngine(engine);
        return;
    }
    child_ = engine;
    if (engine) engine->parent_ = this;
}

void ExecuteEngine::unblockDevice(NPortDevice* device) {
    if (child_) child_->unblockDevice(device);
    unblockHere(device);
}

void ExecuteEngine::initStartupThreadContext(Object*, NPortDevice* context) {
    startThread(nullptr, context, nullptr, nullptr);
    state_ = EngineState::Holding;
}

void ExecuteEngine::initChildEngineStartupThreadContextInputsOutputs(Object* code, NPortDevice* context,
                                                                     ParmList* inputs, ParmList* outputs) {
    startThread(static_cast<PCode*>(code), context, inputs, outputs);
    state_ = EngineState::Holding;
}

}  // namespace qel
