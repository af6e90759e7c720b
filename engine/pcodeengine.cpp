/*
 * Manages what the interpreter runs: threads in ready, blocked and suspended queues, pooled
 * records for threads and frames, and decoded code. startThread puts a root thread at the front of
 * the ready queue, and createChildThreadAtId forks further threads from a parent's top frame.
 * killThread undoes this: it unwinds frames and children, wakes whoever waited and returns the
 * record to its pool. Decoded forms are cached by code, and the cache is emptied at each start and
 * once killAllThreads leaves no thread in a queue.
 */
#include "engine/pcodeengine.h"

#include <utility>

#include "engine/coderefs.h"
#include "engine/formulacall.h"
#include "engine/framepool.h"
#include "engine/pcode.h"
#include "engine/pcodeenginehost.h"
#include "engine/runcode.h"
#include "model/context.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/timer.h"
#include "values/runsession.h"

namespace qel {

QEL_DEFINE_CLASS(PCodeEngine, "@@@@@@@@CCsCC@@@C");

PCodeEngine::~PCodeEngine() = default;

Object* PCodeEngine::initialize() {
    ExecuteEngine::initialize();
    for (ThreadQueue* q : {&ready_, &blocked_, &suspendedReady_, &suspendedBlocked_}) q->attach(getThreadFromPool());
    host(nullptr);
    profileTimer_ = Timer::new_();
    startupRefs_ = std::make_unique<CodeRefs>();
    return this;
}

Object* PCodeEngine::free() {
    killAllThreads();
    // The suspended threads are the engine's too.
    for (ThreadQueue* q : {&suspendedReady_, &suspendedBlocked_})
        while (GreenThread* t = q->first()) killThread(t);
    // The kills come first because they unlink threads from the queues these sentinels anchor and
    // return records to the pool emptied below.
    for (ThreadQueue* q : {&ready_, &blocked_, &suspendedReady_, &suspendedBlocked_}) delete q->sentinel();
    while (framePool_) delete std::exchange(framePool_, framePool_->caller);
    while (threadPool_) delete std::exchange(threadPool_, threadPool_->next);
    if (profileTimer_) profileTimer_->free();
    return ExecuteEngine::free();
}

void PCodeEngine::host(PCodeEngineHost* host) {
    host_ = host ? host : PCodeEngineHost::standard();
    heartBeat_ = host_->heartBeatCounter();
}

void PCodeEngine::fuseInstructions(bool flag) {
    // Forms decoded the other way stay with the threads that run them; new ones follow.
    fuse_ = flag;
}

StackFrame* PCodeEngine::madeStackFrame() {
    ++framesMade_;
    return new StackFrame;
}

StackFrame* PCodeEngine::getStackFrameFromPool() {
    StackFrame* f = takeStackFrame();
    // inputs, outputs and trigMode keep their old values, so the caller must set them, as
    // startThread does.
    f->returnPos = f->handlerPos = nullptr;
    f->regs = {};
    f->owner = f->currentObject = f->highlighted = nullptr;
    f->callNode = nullptr;
    f->code = nullptr;
    f->run = nullptr;
    f->caller = nullptr;
    f->bodyHere = false;
    return f;
}

GreenThread* PCodeEngine::getThreadFromPool() {
    GreenThread* t = threadPool_;
    if (t) {
        threadPool_ = t->next;
    } else {
        t = new GreenThread;
        ++threadsMade_;
    }
    t->reset();
    return t;
}

void PCodeEngine::putThreadIntoPool(GreenThread* thread) {
    thread->next = threadPool_;
    threadPool_ = thread;
}

std::int32_t PCodeEngine::framesInPool() const {
    std::int32_t n = 0;
    for (const StackFrame* f = framePool_; f; f = f->caller) ++n;
    return n;
}

std::int32_t PCodeEngine::threadsInPool() const {
    std::int32_t n = 0;
    for (const GreenThread* t = threadPool_; t; t = t->next) ++n;
    return n;
}

void PCodeEngine::leaveFrameObjects(StackFrame* frame) {
    // Each pointer is cleared before its stop call, so a call that leads back here finds nothing
    // to stop twice.
    if (NPortDevice* current = std::exchange(frame->currentObject, nullptr)) current->executeAsyncStop();
    if (ExprNode* call = std::exchange(frame->callNode, nullptr)) formulacall::stop(call);
    if (NPortDevice* lit = frame->highlighted) {
        // Skipped only while the engine is running with execution flow off; the executed mark is
        // set in either case.
        if (!(engineState() == EngineState::Running && !showExecFlow())) lit->setExecHighlight(1);
        lit->setHasExecutedFlag(true);
    }
}

void PCodeEngine::killThread(GreenThread* thread) {
    // Bodies sharing this stack get their own threads first, so the loop below unwinds this
    // thread's frames alone.
    if (thread->bodiesHere) spreadBodies(thread);
    if (thread == running_) running_ = nullptr;
    while (StackFrame* f = thread->top) {
        thread->top = f->caller;
        cleanupStackFrame(f);
    }
    while (!thread->children.empty()) {
        GreenThread* child = thread->children.front();
        // Without its parent link the child cannot push this dying thread back onto ready_ when
        // its own kill ends.
        child->parent = nullptr;
        thread->children.erase(thread->children.begin());
        killThread(child);
    }
    ThreadQueue::unlink(thread);
    if (GreenThread* parent = thread->parent) {
        parent->removeChild(thread);
        // Of two children A and B, killing A only shortens the list; killing B empties it and
        // readies the parent, ahead of the others.
        if (parent->children.empty()) ready_.pushFront(parent);
    }
    // Waiters are matched by address, so they must be released before the record can be reused for
    // another thread.
    unblockThreadsWaitingForThread(thread);
    putThreadIntoPool(thread);
}

void PCodeEngine::killAllThreads() {
    // Bodies spread first: their parents are killed with the rest.
    if (running_ && running_->bodiesHere) spreadBodies(running_);
    if (NPortDevice* marked = std::exchange(nextToExecute_, nullptr)) marked->setNextToExecuteHighlight(false);
    // Blocked threads go first: each kill may move a waiter or a parent to ready_, which the
    // second pass then empties. In the other order such threads could be left behind.
    for (ThreadQueue* q : {&blocked_, &ready_})
        while (GreenThread* t = q->first()) killThread(t);
    // The decoded forms go with the run; code may change before the next one.
    if (ready_.empty() && blocked_.empty() && suspendedReady_.empty() && suspendedBlocked_.empty())
        forgetDecoded();
}

void PCodeEngine::touchInside(const StackFrame* f) {
    if (f->owner && f->owner->isKindOf(Context::classRecord())) static_cast<Context*>(f->owner)->insideTouched();
}

void PCodeEngine::touchInsides(const GreenThread* t) const {
    for (const StackFrame* f = t->top; f; f = f->caller) touchInside(f);
    for (const GreenThread* child : t->children) touchInsides(child);
}

void PCodeEngine::killAllChildThreads(GreenThread* thread) {
    // All the children are touched before the first kill, because killing pops the frames that
    // touchInsides walks. They keep their parent link here, so the kill of the last one puts the
    // given thread at the front of ready_.
    for (const GreenThread* child : thread->children) touchInsides(child);
    while (!thread->children.empty()) killThread(thread->children.front());
}

GreenThread* PCodeEngine::createChildThreadAtId(GreenThread* parent, const RunInstr* start, std::int32_t id) {
    // Every field is the parent's or set here.
    StackFrame* f = takeStackFrame();
    *f = *parent->top;
    // The copied frame points at the parent's register files, so both threads read and write the
    // same registers. As the child's bottom frame it has nowhere to return to, and the formula
    // call stays the parent's alone to stop.
    f->returnPos = f->handlerPos = nullptr;
    f->callNode = nullptr;
    f->caller = nullptr;
    f->bodyHere = false;
    GreenThread* t = getThreadFromPool();
    t->top = f;
    t->resume = start;
    t->parent = parent;
    t->id = id;
    parent->children.push_back(t);
    ready_.pushBack(t);
    return t;
}

GreenThread* PCodeEngine::findThreadById(std::int32_t id) const {
    // Suspended threads are not searched.
    for (const ThreadQueue* q : {&blocked_, &ready_})
        for (GreenThread* t = q->first(); t; t = q->nextAfter(t))
            if (t->id == id) return t;
    return nullptr;
}

void PCodeEngine::terminateThreadId(std::int32_t id) {
    if (GreenThread* t = findThreadById(id)) {
        touchInsides(t);
        killThread(t);
    }
}

void PCodeEngine::unblockThreadsWaitingForThread(GreenThread* thread) {
    GreenThread* t = blocked_.first();
    while (t) {
        // Read before t moves, since pushFront relinks it into another queue.
        GreenThread* next = blocked_.nextAfter(t);
        if (t->awaited == thread) {
            t->awaited = nullptr;
            ready_.pushFront(t);
        }
        t = next;
    }
}

void PCodeEngine::suspendAllThreads() {
    // Threads already suspended are counted before the others join them, or the newcomers would be
    // counted twice.
    for (const ThreadQueue* q : {&suspendedReady_, &suspendedBlocked_})
        for (GreenThread* t = q->first(); t; t = q->nextAfter(t)) ++t->suspendCount;
    while (GreenThread* t = ready_.popFront()) {
        ++t->suspendCount;
        suspendedReady_.pushBack(t);
    }
    while (GreenThread* t = blocked_.popFront()) {
        ++t->suspendCount;
        suspendedBlocked_.pushBack(t);
    }
}

void PCodeEngine::unsuspendAllThreads() {
    const std::pair<ThreadQueue*, ThreadQueue*> moves[] = {{&suspendedReady_, &ready_}, {&suspendedBlocked_, &blocked_}};
    for (auto [from, to] : moves) {
        GreenThread* t = from->first();
        while (t) {
            GreenThread* next = from->nextAfter(t);
            // A thread suspended twice has a count of 2: the first call leaves it at 1 and in
            // place, the second brings it to 0 and back to the kind of queue it came from.
            if (--t->suspendCount <= 0) {
                t->suspendCount = 0;
                to->pushBack(t);
            }
            t = next;
        }
    }
}

const RunCode* PCodeEngine::runCodeFor(PCode* code) {
    // A loop calling one function asks for the same code each turn.
    if (code == lastDecoded_.first) return lastDecoded_.second;
    // A decode that throws leaves an empty slot, and the next call tries again. The form lives on
    // the heap, so the pointer in lastDecoded_ survives a rehash of the map.
    std::unique_ptr<RunCode>& slot = decoded_[code];
    if (!slot) slot = decode(code);
    lastDecoded_ = {code, slot.get()};
    return slot.get();
}

const RunCode* PCodeEngine::keptRunCodeFor(PCode* code) {
    if (RunCode* kept = code->keptRunCode(); kept && kept->fused() == fuse_) {
        kept->forgetRun();
        return kept;
    }
    // Code naming a freed object is decoded afresh, as it now reads.
    if (code->isUncompiled()) return runCodeFor(code);
    return code->keepRunCode(decode(code));
}

std::unique_ptr<RunCode> PCodeEngine::decode(const PCode* code) {
    const RegisterCounts counts{code->numReals(), code->numBytes(), code->numQDCs()};
    return std::make_unique<RunCode>(code->words(), counts, code->refs(), fuse_, gotoHandlers());
}

const void* const* PCodeEngine::gotoHandlers() {
    // The table is static, so the first decode fills it for every engine.
    if (!gotoHandlers_) (void)runSliceGoto(nullptr);
    return gotoHandlers_;
}

void PCodeEngine::forgetDecoded() {
    decoded_.clear();
    // The remembered pair points into the map just cleared, so the two must be emptied together.
    lastDecoded_ = {};
}

void PCodeEngine::startThread(PCode* code, NPortDevice* context, ParmList* inputs, ParmList* outputs) {
    forgetDecoded();
    StackFrame* f = getStackFrameFromPool();
    GreenThread* t = getThreadFromPool();
    t->id = 0;
    t->top = f;
    if (!code) {
        // The start program: call the context, then end the thread when it returns.
        startupRefs_->clear();
        const PCodeWord words[] = {static_cast<PCodeWord>(PCodeOp::call_device), startupRefs_->add(context),
                                   static_cast<PCodeWord>(PCodeOp::exit_thread)};
        // The counts 0, 1 and 1 are those a new PCode starts with, meaning no register is in use;
        // the frame's regs therefore stay empty.
        startup_ = std::make_unique<RunCode>(words, RegisterCounts{0, 1, 1}, *startupRefs_, false, gotoHandlers());
        f->trigMode = defaultAngleUnit;
        f->inputs = f->outputs = nullptr;
        f->run = startup_.get();
        t->resume = f->run->first();
    } else {
        f->owner = context;
        f->trigMode = context ? context->trigMode() : defaultAngleUnit;
        f->inputs = inputs;
        f->outputs = outputs;
        f->code = code;
        // The storage must exist before its addresses are taken for the frame. Code that ran
        // before still has its storage, and the call then does nothing.
        code->allocLocalStorage();
        f->regs = code->setStoragePtrsRealLongQdcByte();
        f->run = keptRunCodeFor(code);
        t->resume = f->run->first();
    }
    // At the front, so it comes ahead of threads that were already ready.
    ready_.pushFront(t);
}

}  // namespace qel
