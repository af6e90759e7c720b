// The interpreter's outer loop: taking up threads, slice ends, servicing the user
// interface at heartbeat changes, pause and stop, and recovery from errors.

#include "engine/formulacall.h"
#include "engine/framepool.h"
#include "engine/pcodeengine.h"
#include "engine/pcodeenginehost.h"
#include "engine/runcode.h"
#include "expr/exprnode.h"
#include "model/interpsession.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "runtime/escapeframe.h"
#include "runtime/timer.h"
#include "values/runsession.h"
#include "values/trigmode.h"

namespace qel {

namespace {

// An expression names the object that owns it.
Object* sourceObject(Object* source) {
    if (auto* node = dynamic_cast<ExprNode*>(source))
        if (Object* owner = node->owningNPort()) return owner;
    return source;
}

// The raise names the object that raised (a value, the operator table); the program's
// object that ran it takes its place, unless a program object is named already. Either
// way the engine keeps a record of the error, which a handler reads with errorInfo().
void noteErrorSource(NPortDevice* object, int code) {
    if (!object) return;
    // recoverFrom calls this again for the outer frames it unwinds to. A program object named for
    // an inner frame is kept, so the innermost one is what gets recorded.
    if (Object* named = errorState.errorSource; !named || !named->isKindOf(NPortDevice::classRecord()))
        errorState.errorSource = sourceObject(object);
    const auto* source = dynamic_cast<const NPortDevice*>(errorState.errorSource);
    const char* title = errorState.errorSource->name();
    const char* type = source ? source->defaultName() : nullptr;
    noteLastErrorRecord(code, title ? title : "", type ? type : "");
}

}  // namespace

Record* PCodeEngine::lastErrorRecord() { return qel::lastErrorRecord(); }

void PCodeEngine::forgetLastError() { forgetLastErrorRecord(); }

// Runs the loop under an escape guard and starts it again after each error that recoverFrom could
// place with a handler. The new start uses the same mode, so requests are cleared again and a step
// chooses its target from the thread now first in the queue, which is the handler's.
void PCodeEngine::executePCodeStep(RunMode mode) {
    if (!showExecFlow()) blockedDevicesHighlight(false);
    stepTarget_ = nullptr;
    for (;;) {
        int failed = 0;
        escGuard([&] { executePCodeNoTryRecoverStep(mode); }, [&](int code) { failed = code; });
        if (!failed) return;
        // No handler took the error: the remaining threads go, the engine is left Holding, and the
        // same code is raised on to the caller.
        if (!recoverFrom(failed)) {
            killAllThreads();
            engineState(EngineState::Holding);
            escRaise(failed);
        }
    }
}

// Stepping over aims at the owner of the first ready thread's top frame. Stepping out aims at the
// owner of that frame's caller; a thread with no calling frame passes the search to its parent
// thread.
void PCodeEngine::chooseStepTarget(RunMode mode) {
    GreenThread* first = ready_.first();
    if (mode == RunMode::StepOver && first && first->top) stepTarget_ = first->top->owner;
    if (mode == RunMode::StepOut)
        for (GreenThread* t = first; t; t = t->parent)
            if (t->top && t->top->caller) {
                stepTarget_ = t->top->caller->owner;
                break;
            }
}

void PCodeEngine::chargeProfile(StackFrame* frame) {
    // Timed afresh from each charge, so a caller is not charged again for its callee.
    if (frame) host_->addTimeToTotal(frame->owner, profileTimer_->getElapsedUSeconds());
    profileTimer_->start();
}

void PCodeEngine::executePCodeNoTryRecoverStep(RunMode mode) {
    clearRequests();
    breakpointHit(false);
    if (mode == RunMode::Continue) {
        engineState(EngineState::Running);
    } else {
        engineState(EngineState::Stepping);
        chooseStepTarget(mode);
    }
    if (NPortDevice* marked = std::exchange(nextToExecute_, nullptr)) marked->setNextToExecuteHighlight(false);
    // Set one behind the counter so that the first slice is followed by a service of the user
    // interface: with the beat at 7 this holds 6, and the check below finds them different.
    if (engineState() == EngineState::Running) lastHeartBeat_ = heartBeat_->load(std::memory_order_relaxed) - 1;

    running_ = nullptr;
    for (;;) {
        // Both queues must be empty for the program to be complete. With blocked threads alone,
        // the loop below waits in the host until one becomes ready or a pause is pending.
        if (ready_.empty() && blocked_.empty()) {
            // A service's debugged call ends with its run: nobody is there to be told.
            if (engineState() == EngineState::Stepping && !modelSession().serviceMode) {
                reportCautionAsNotify();
                caution("Step: Program completed.");
            }
            engineState(EngineState::Stopped);
            forgetDecoded();
            return;
        }
        if (!running_) {
            bool paused = false;
            while (ready_.empty() && !paused) {
                host_->serviceUserWait();
                paused = pausePending();
            }
            if (paused) {
                if (holdOrStop()) continue;
                return;
            }
            running_ = ready_.first();
            host_->threadSwitched(running_->id, running_->top->run->pcOf(running_->resume));
        }
        GreenThread* t = running_;
        profiling_ = host_->profilerEnabled();
        if (profiling_) profileTimer_->start();
        // Only a used-up slice is renewed; a thread that kept its place with steps left goes on
        // with the remainder.
        if (t->slice <= 0) t->slice = stepsPerSlice_;
        polledInVain_ = false;
        const SliceEnd end = runSlice(t);
        if (running_ && running_->bodiesHere) spreadBodies(running_);
        if (end == SliceEnd::Hold) {
            if (holdOrStop()) continue;
            return;
        }
        // The slice may have taken up other threads: running_ is the last, if it lives.
        if (GreenThread* last = running_) {
            if (profiling_) chargeProfile(last->top);
            // A thread no longer at the front gives way to the one that is. One still in front
            // moves to the back when its slice is spent, others are ready and it is not boosted:
            // with A and B ready, A's spent slice leaves B, A. Alone, it stays and gets a new
            // slice on the next turn.
            if (ready_.first() != last)
                running_ = nullptr;
            else if (!ready_.holdsOnly(last) && !last->boosted && last->slice <= 0) {
                ready_.pushBack(last);
                running_ = nullptr;
            }
        }
        const bool slept = sleptWhileOnlyPolling();
        const std::uint32_t beat = heartBeat_->load(std::memory_order_relaxed);
        if (beat == lastHeartBeat_ && !slept) continue;
        host_->serviceUserNoTimeCheck();
        // Servicing the user interface may have changed the queue, so the running thread is kept
        // only if it is still first.
        if (running_ && ready_.first() != running_) running_ = nullptr;
        lastHeartBeat_ = heartBeat_->load(std::memory_order_relaxed);
        // A pause of a Running program does not hold here at once: it switches to Stepping and
        // lets the loop go on. If the request is still pending when this point is next reached,
        // the test below holds. A stop skips this stage.
        if (pausePending() && !stopPending() && engineState() == EngineState::Running) {
            engineState(EngineState::Stepping);
            continue;
        }
        if ((pausePending() && engineState() == EngineState::Stepping) || stopPending()) {
            if (holdOrStop()) continue;
            return;
        }
    }
}

// Sleeps only after as many slices in vain as there are ready threads, so the others get their
// turn first. With three ready, two calls answer false and the third waits, resets the count and
// answers true.
bool PCodeEngine::sleptAfterPollInVain() {
    std::int32_t ready = 0;
    for (const GreenThread* t = ready_.first(); t; t = ready_.nextAfter(t)) ++ready;
    if (++slicesInVain_ < ready) return false;
    slicesInVain_ = 0;
    host_->serviceUserWaitFor(idleWaitSeconds);
    return true;
}

// Answers whether the loop should turn once more: true after a stop, false once the engine is
// Holding with its threads still queued. A stop wins when a pause is pending too.
bool PCodeEngine::holdOrStop() {
    if (stopPending()) {
        // The loop's next turn finds no thread and ends the run.
        killAllThreads();
        return true;
    }
    for (const ThreadQueue* q : {&ready_, &blocked_})
        for (const GreenThread* t = q->first(); t; t = q->nextAfter(t)) touchInsides(t);
    if (!showExecFlow()) blockedDevicesHighlight(true);
    if (nextToExecute_) nextToExecute_->setNextToExecuteHighlight(true);
    engineState(EngineState::Holding);
    return false;
}

// Unwinds from the first ready thread's top frame through its callers, then through the parent
// threads, until a frame has a handler. True means that thread is set to resume at its handler;
// false means nothing took the error.
bool PCodeEngine::recoverFrom(int code) {
    if (running_ && running_->bodiesHere) spreadBodies(running_);
    running_ = nullptr;
    GreenThread* t = ready_.first();
    if (!t) return false;
    StackFrame* f = t->top;
    if (f) noteErrorSource(f->currentObject, code);
    for (;;) {
        while (!f) {
            // The bottom frame went: the error moves to the parent.
            GreenThread* parent = t->parent;
            if (!parent) {
                killThread(t);
                return false;
            }
            // The failed thread is among the children ended here, so the search moves on to the
            // parent and does not touch the old thread again.
            killAllChildThreads(parent);
            t = parent;
            f = t->top;
            if (f) noteErrorSource(f->currentObject, code);
        }
        touchInside(f);
        if (f->highlighted) f->highlighted->setHasExecutedFlag(true);
        // Both fields are emptied as they are read, because a frame with a handler stays in use
        // and must not have the same object or call stopped a second time.
        if (NPortDevice* current = std::exchange(f->currentObject, nullptr)) current->executeAsyncStop();
        if (ExprNode* call = std::exchange(f->callNode, nullptr))
            code == 951 ? formulacall::stop(call) : formulacall::stopFailed(call);
        // Code 951 passes by every handler, so it unwinds all the frames up to the last parent.
        if (f->handlerPos && code != 951) {
            t->resume = f->handlerPos;
            t->savedError = code;
            // A program object left here would be kept by noteErrorSource and wrongly named as the
            // source of the next error.
            errorState.errorSource = nullptr;
            // The handler's thread runs next.
            if (ready_.first() != t) ready_.pushFront(t);
            return true;
        }
        if (f->owner && f->owner == stepTarget_) stepTarget_ = nullptr;
        // The return position and caller are taken over before the frame is cleaned up, so the
        // thread does not point at a released frame.
        t->resume = f->returnPos;
        t->top = f->caller;
        StackFrame* popped = f;
        f = t->top;
        cleanupStackFrame(popped);
        if (f) {
            // The caller may compute in another angle unit than the frame just removed, so its own
            // is put back before its handler can run.
            session().angleUnit = f->trigMode;
            noteErrorSource(f->currentObject, code);
        }
    }
}

// Moves at most one thread, the first blocked one whose top frame is at this device, to the front
// of the ready queue.
void PCodeEngine::unblockHere(NPortDevice* device) {
    for (GreenThread* t = blocked_.first(); t; t = blocked_.nextAfter(t)) {
        if (!t->top || t->top->currentObject != device) continue;
        ThreadQueue::unlink(t);
        // The thread displaced from the front loses the rest of its slice, and gets a full one
        // when it is next taken up.
        if (GreenThread* first = ready_.first()) first->slice = 0;
        ready_.pushFront(t);
        return;
    }
}

}  // namespace qel
