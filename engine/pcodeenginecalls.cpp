// The engine's handlers that are too large to copy into both builds of the
// interpreter: frames pushed and popped by calls, blocking, and the guard buffer.

#include <algorithm>
#include <cstring>

#include "engine/formulacall.h"
#include "engine/framepool.h"
#include "engine/opcodetable.h"
#include "engine/pcode.h"
#include "engine/pcodeengine.h"
#include "engine/pcodeenginehost.h"
#include "engine/runcode.h"
#include "model/nportdev.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/timer.h"

namespace qel {

StackFrame* PCodeEngine::pushCallFrame(GreenThread* t, NPortDevice* callee, const RunInstr* returnPos,
                                       const RunInstr*& start) {
    PCode* code = host_->pCodeOf(callee);
    return pushFrameOn(t, callee, code, code ? runCodeFor(code) : nullptr, returnPos, start);
}

PCode* PCodeEngine::calleeCodeFound(CallSite& site) {
    if (!formulacall::boundAsFound(site)) return host_->pCodeOf(formulacall::functionOf(site));
    if (site.code) return site.code;
    PCode* code = host_->pCodeOf(formulacall::functionOf(site));
    // Kept once the function is ready: a run changes neither.
    if (site.ready && code) {
        site.code = code;
        site.run = runCodeFor(code);
    }
    return code;
}

void PCodeEngine::enterFormulaCall(GreenThread* t, CallSite& site, const RunInstr* returnPos, const RunInstr*& start) {
    PCode* code = calleeCode(site);
    const RunCode* run = site.run && code == site.code ? site.run : code ? runCodeFor(code) : nullptr;
    // An object handed control may look at the threads.
    if (t->bodiesHere && (!run || run->runsObjects())) spreadBodies(t);
    NPortDevice* callee = formulacall::enter(site, !run || run->runsObjects());
    pushFrameOn(t, callee, code, run, returnPos, start);
}

StackFrame* PCodeEngine::pushFrameOn(GreenThread* t, NPortDevice* callee, PCode* code, const RunCode* run,
                                     const RunInstr* returnPos, const RunInstr*& start) {
    if (!code) errNamed(NamedError::calledContextNotCompiled);
    // Every field set once.
    StackFrame* f = takeStackFrame();
    f->handlerPos = nullptr;
    f->currentObject = f->highlighted = nullptr;
    f->callNode = nullptr;
    f->bodyHere = false;
    f->owner = callee;
    f->trigMode = callee->trigMode();
    f->inputs = code->actualInputParms();
    f->outputs = code->actualOutputParmsInitialized();
    f->code = code;
    f->run = run;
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

namespace {

// What the parent of a body run on its stack holds while it waits, kept in the body's
// bottom frame.
void takeParentFrom(GreenThread* t, const StackFrame* f) {
    t->resume = f->returnPos;
    t->id = f->parentId;
    t->slice = f->parentSlice;
    t->boosted = f->parentBoosted;
    t->savedError = f->parentSavedError;
}

}  // namespace

const RunInstr* PCodeEngine::runBodyHere(GreenThread* t, const RunInstr* create, std::int32_t slice) {
    // The child's frame, as createChildThreadAtId makes it, on top of the parent's.
    StackFrame* f = takeStackFrame();
    *f = *t->top;
    f->handlerPos = nullptr;
    f->callNode = nullptr;
    f->caller = t->top;
    // The parent goes on after its wait, which the branch after the create reaches.
    f->returnPos = (create + 1)->target() + 1;
    f->bodyHere = true;
    f->parentBoosted = t->boosted;
    f->parentId = t->id;
    f->parentSlice = slice;
    f->parentSavedError = t->savedError;
    t->top = f;
    ++t->bodiesHere;
    t->id = operand<PCodeOp::create_thread, 1>(create->ip);
    t->boosted = false;
    t->savedError = 0;
    t->resume = create->target();
    host_->threadSwitched(t->id, f->run->pcOf(create->target()));
    return create->target();
}

void PCodeEngine::endBodyHere(GreenThread* t) {
    StackFrame* f = t->top;
    t->top = f->caller;
    takeParentFrom(t, f);
    --t->bodiesHere;
    f->bodyHere = false;
    cleanupStackFrame(f);
    // As the child's end wakes its parent.
    if (running_ == t) running_ = nullptr;
    ready_.pushFront(t);
}

void PCodeEngine::spreadBodies(GreenThread* t) {
    GreenThread* original = t->parent;
    // The parents made, innermost first.
    std::vector<GreenThread*> parents;
    GreenThread* child = t;
    StackFrame* f = t->top;
    while (f && !f->bodyHere) f = f->caller;
    while (f) {
        GreenThread* p = getThreadFromPool();
        p->top = f->caller;
        takeParentFrom(p, f);
        f->caller = nullptr;
        f->returnPos = nullptr;
        f->bodyHere = false;
        child->parent = p;
        p->children.push_back(child);
        parents.push_back(p);
        child = p;
        f = p->top;
        while (f && !f->bodyHere) f = f->caller;
    }
    t->bodiesHere = 0;
    if (parents.empty()) return;
    // The outermost parent is the thread the others knew.
    child->parent = original;
    if (original) std::replace(original->children.begin(), original->children.end(), t, child);
    for (const ThreadQueue* q : {&ready_, &blocked_})
        for (GreenThread* w = q->first(); w; w = q->nextAfter(w))
            if (w->awaited == t) w->awaited = child;
    // Each parent blocked at its wait, before its child.
    const bool blocked = blocked_.holds(t);
    for (auto p = parents.rbegin(); p != parents.rend(); ++p) {
        if (blocked)
            ThreadQueue::insertBefore(*p, t);
        else
            blocked_.pushBack(*p);
    }
}

GreenThread* PCodeEngine::takeUpNextHere() {
    if (profiling_ || heartBeat_->load(std::memory_order_relaxed) != lastHeartBeat_) return nullptr;
    GreenThread* next = ready_.first();
    if (!next) return nullptr;
    running_ = next;
    // The thread before it blocked or ended: the slice has done work.
    slicesInVain_ = 0;
    host_->threadSwitched(next->id, next->top->run->pcOf(next->resume));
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
