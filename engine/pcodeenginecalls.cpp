// The engine's handlers that are too large to copy into both builds of the
// interpreter: frames pushed and popped by calls, blocking, and the guard buffer.

#include <algorithm>
#include <cstring>

#include "engine/formulacall.h"
#include "engine/frame.h"
#include "engine/opcodetable.h"
#include "engine/pcode.h"
#include "engine/pcodeengine.h"
#include "engine/pcodeenginehost.h"
#include "engine/runcode.h"
#include "model/nportdev.h"
#include "runtime/errors.h"
#include "runtime/timer.h"

namespace qel {

StackFrame* PCodeEngine::pushCallFrame(GreenThread* t, NPortDevice* callee, const RunInstr* returnPos,
                                       const RunInstr*& start) {
    PCode* code = host_->pCodeOf(callee);
    return pushFrameOn(t, callee, code, code ? runCodeFor(code) : nullptr, returnPos, start);
}

PCode* PCodeEngine::calleeCode(CallSite& site) {
    if (!formulacall::boundAsFound(site)) return host_->pCodeOf(formulacall::functionOf(site));
    if (site.code) return site.code;
    PCode* code = host_->pCodeOf(formulacall::functionOf(site));
    // Kept once the function is ready: a run changes neither.
    if (site.ready) site.code = code;
    return code;
}

void PCodeEngine::enterFormulaCall(GreenThread* t, CallSite& site, const RunInstr* returnPos, const RunInstr*& start) {
    PCode* code = calleeCode(site);
    const RunCode* run = code ? runCodeFor(code) : nullptr;
    NPortDevice* callee = formulacall::enter(site, !run || run->runsObjects());
    pushFrameOn(t, callee, code, run, returnPos, start);
}

StackFrame* PCodeEngine::pushFrameOn(GreenThread* t, NPortDevice* callee, PCode* code, const RunCode* run,
                                     const RunInstr* returnPos, const RunInstr*& start) {
    if (!code) errInternal("the called context has no compiled code");
    StackFrame* f = getStackFrameFromPool();
    f->owner = callee;
    f->trigMode = callee->trigMode();
    f->inputs = code->actualInputParms();
    f->outputs = code->actualOutputParmsInitialized();
    f->code = code;
    code->allocLocalStorage();
    f->regs = code->setStoragePtrsRealLongQdcByte();
    f->returnPos = returnPos;
    StackFrame* caller = t->top;
    f->caller = caller;
    t->top = f;
    host_->callingDevice(callee, caller->currentObject);
    if (profiling_) {
        host_->incrementExecutionCounter(callee);
        chargeProfile(caller);
    }
    start = run->first();
    return f;
}

StackFrame* PCodeEngine::pushGosubFrame(GreenThread* t, const RunInstr* returnPos) {
    StackFrame* f = getStackFrameFromPool();
    const StackFrame* current = t->top;
    f->owner = current->owner;
    f->trigMode = current->trigMode;
    f->regs = current->regs;
    f->inputs = current->inputs;
    f->outputs = current->outputs;
    f->code = current->code;
    f->returnPos = returnPos;
    f->caller = t->top;
    t->top = f;
    return f;
}

void PCodeEngine::popFrame(GreenThread* t) {
    StackFrame* f = t->top;
    t->resume = f->returnPos;
    t->top = f->caller;
    cleanupStackFrame(f);
}

GreenThread* PCodeEngine::takeUpNextHere() {
    if (profiling_ || heartBeat_->load(std::memory_order_relaxed) != lastHeartBeat_) return nullptr;
    GreenThread* next = ready_.first();
    if (!next) return nullptr;
    running_ = next;
    host_->threadSwitched(next->id, next->resume->code->pcOf(next->resume));
    if (next->slice <= 0) next->slice = stepsPerSlice_;
    return next;
}

void PCodeEngine::blockRunning(GreenThread* t) {
    blocked_.pushBack(t);
}

bool PCodeEngine::debugAt(GreenThread* t, NPortDevice* device) {
    const bool step = engineState() == EngineState::Stepping && (!stepTarget_ || stepTarget_ == t->top->owner);
    const bool breaks = !step && breakpointsActive() && device && device->breakpoint();
    if (!step && !breaks) return false;
    nextToExecute_ = device;
    breakpointHit(breaks);
    return true;
}

std::uint8_t* PCodeEngine::guardScratch(std::int32_t n) {
    if (static_cast<std::int32_t>(guardScratch_.size()) < n) guardScratch_.resize(static_cast<std::size_t>(n) + 10);
    return guardScratch_.data();
}

void PCodeEngine::propagateGuards(const RunInstr* in, std::uint8_t* bytes) {
    // Both instructions that set guards name their object and then the guards.
    constexpr PCodeOp op = PCodeOp::propagate_and_set_guards;
    static_assert(operandWord(op, 1) == operandWord(PCodeOp::stop_async_propagate_set_guards, 1));
    const std::int32_t n = operand<op, 1>(in->ip);
    const PCodeWord* guards = listOperand<op, 1>(in->ip);
    std::uint8_t* fired = guardScratch(std::max<std::int32_t>(n, in->device->numOutputs()));
    // The object marks only the pins that fired, one byte for each of its outputs.
    std::fill_n(fired, std::max<std::int32_t>(n, in->device->numOutputs()), std::uint8_t{0});
    in->device->queryOutputPinsState(fired);
    for (std::int32_t k = 0; k < n; ++k) bytes[guards[k]] = fired[k];
}

}  // namespace qel
