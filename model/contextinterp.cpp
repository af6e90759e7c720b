// A context in the 3.x mode: entry, readiness, handing its inside to the interpretive
// engine as tasks, and handing on the outputs once they are done.

#include "model/context.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/interpprocess.h"
#include "model/interptask.h"
#include "model/interpthread.h"
#include "model/modelhooks.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "model/profiler.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "values/compatmode.h"
#include "values/container.h"

namespace qel {

namespace {

// Runs a context as one object of a calling thread while its inside runs as tasks of an
// interpretive process. The first execution enters the context, passes the input signals to the
// input buffers and restarts one task per entry of threadStarts_; the caller is then blocked,
// unless the tasks run on the spot or there are no threads. An execution that finds the context
// already active copies out the outputs that fired and propagates them. isReady tells from
// isExecuting_ and the tasks' activity whether an execution is due.
InterpTask* taskIn(const Collection* tasks, int i) { return static_cast<InterpTask*>(tasks->at(i)); }

// A context aborts its tasks with the code of an exit.
void abortTasks(const Collection* tasks, Object* soloTask) {
    const int code = static_cast<int>(ControlCode::Exit);
    for (int i = 0; tasks && i < tasks->size(); ++i) taskIn(tasks, i)->abort(code);
    if (soloTask) static_cast<InterpTask*>(soloTask)->abort(code);
}

}  // namespace

// insideAtEntry_ is cleared first, so a raise halfway through the entry leaves it false and
// activateForCode does the full entry again.
NPortDevice* Context::activate() {
    insideAtEntry_ = false;
    if (!isCompilerEnabled()) clearAllExecutedHighlight();
    NPortDevice::activate();
    // The compiled modes count calls in the engine.
    if (profilerEnabled() && !isCompilerEnabled()) incrementExecutionCounter();
    for (InBuffer* buffer : inputBuffers_)
        if (buffer) buffer->contextEntry();
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->contextEntry();
    for (OutBuffer* buffer : outputBuffers_)
        if (buffer) buffer->contextEntry();
    isExecuting_ = true;
    showShowOnExecPanel();
    return this;
}

// In a compiled context with codeRunsObjects false, the first call enters the whole inside and
// sets insideAtEntry_; the second finds it set and activates only the context itself. With
// codeRunsObjects true each call takes the full entry and leaves the flag false.
NPortDevice* Context::activateForCode(bool codeRunsObjects) {
    const bool compiled = isCompilerEnabled();
    if (codeRunsObjects || !compiled || !insideAtEntry_) {
        activate();
        // Must follow activate, which clears the flag.
        insideAtEntry_ = compiled && !codeRunsObjects;
        return this;
    }
    NPortDevice::activate();
    isExecuting_ = true;
    // Most contexts show no panel as they run: a call each entry and exit saved.
    if (showOnExec_) showShowOnExecPanel();
    return this;
}

NPortDevice* Context::terminate() {
    isExecuting_ = false;
    if (showOnExec_) hideShowOnExecPanel();
    return this;
}

bool Context::anyTaskActive() const {
    for (int i = 0; tasks_ && i < tasks_->size(); ++i)
        if (taskIn(tasks_, i)->isActive()) return true;
    return false;
}

// An active context waits for its tasks. Once they are idle, isExecuting_ means that outputs are
// still to be handed on; otherwise a new trigger is needed, and contextEntry runs before the
// answer.
bool Context::isReady() {
    if (!isActive()) return NPortDevice::isReady();
    if (anyTaskActive()) return false;
    if (isExecuting_) return true;
    if (!triggered()) return false;
    contextEntry();
    return true;
}

void Context::unblock() {
    if (isActive() && !anyTaskActive() && thread()) thread()->reactivate(this);
}

// Task j takes the starts at index j, so tasks_ must hold at least as many entries as
// threadStarts_.
void Context::handTasksTo(InterpProcess* process, std::int32_t priority, NPortDevice* host) {
    for (int j = 0; threadStarts_ && j < threadStarts_->size(); ++j) {
        InterpTask* task = taskIn(tasks_, j);
        task->restart(static_cast<Collection*>(threadStarts_->at(j)), host, priority);
        process->addTask(task);
    }
}

ControlCode Context::executeWith(InterpThread* caller) {
    return executeWithProcessDeep(caller, caller->hostProcess(), false);
}

ControlCode Context::executeWithProcessDeep(InterpThread* caller, InterpProcess* process, bool deep) {
    if (!isActive()) {
        // The thread is recorded before the tasks start, because unblock reactivates the context
        // through it.
        thread(caller);
        activate();
        for (std::int16_t i = 1; i <= numInputs(); ++i)
            if (inputAt(i)->isDataPin()) inputBufferAt(i)->outputAt(1)->sharedSignal(inputAt(i)->signal());
        handTasksTo(process, caller->priority(), this);
        if (deep) {
            if (process->runTasksPaused()) escRaise(static_cast<int>(ControlCode::Paused));
        } else if (threads_ && threads_->size() > 0) {
            // The caller waits until the tasks are done and unblock wakes it.
            return ControlCode::Blocked;
        }
    }
    for (std::int16_t n = 1; n <= numOutputs(); ++n) {
        const OutBuffer* buffer = outputBufferAt(n);
        if (!buffer->wasPinged()) continue;
        Container* value = buffer->inputAt(1)->signal();
        OutputTerm* pin = outputAt(n);
        // A signal of the same class is overwritten in place; otherwise the pin gets its own copy,
        // or null.
        if (pin->signal() && value && pin->signal()->class_() == value->class_())
            pin->signal()->copyFrom(value);
        else
            pin->replaceSignal(value ? static_cast<Container*>(value->copy()) : nullptr);
    }
    propagate(caller);
    return ControlCode::Done;
}

NPortDevice* Context::propagate(InterpThread* caller) {
    for (std::int16_t n = 1; n <= numOutputs(); ++n)
        if (outputBufferAt(n)->wasPinged()) propagateOutputAtThread(n, caller);
    return this;
}

NPortDevice* Context::unping(std::int16_t n) {
    if (InBuffer* buffer = inputBufferAt(n)) buffer->unping();
    return NPortDevice::unping(n);
}

// Output n goes to fired[n - 1], so the array needs numOutputs() entries; without a hook or pCode_
// it is left untouched.
void Context::queryOutputPinsState(std::uint8_t* fired) const {
    const auto produced = modelHooks().contextCompiler.outputProduced;
    if (!fired || !produced || !pCode_) return;
    for (std::int16_t n = 1; n <= numOutputs(); ++n) fired[n - 1] = produced(pCode_, n);
}

NPortDevice* Context::abort() {
    insideAtEntry_ = false;
    for (int i = 0; i < numDevices(); ++i) deviceAt(i)->abort();
    abortTasks(tasks_, soloTask_);
    return NPortDevice::abort();
}

// Unlike abort, this does not pass the abort on to the devices inside.
NPortDevice* Context::nrAbort() {
    insideAtEntry_ = false;
    abortTasks(tasks_, soloTask_);
    isExecuting_ = false;
    return NPortDevice::nrAbort();
}

}  // namespace qel
