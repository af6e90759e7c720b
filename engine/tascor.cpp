/*
 * Runs a list of tasks in turn, a step at a time, until the list is empty or a pause, a breakpoint
 * or an error ends the run. Continuing and stepping both go through running, which sets the engine
 * state around the work; continueGuts goes round the list, while stepGuts first asks
 * nextPendingDevice which object comes next. That search moves the list's cursor back, so the
 * following next() gives the task it found. tasks_ and members_ hold the same tasks and must
 * change together. A child engine runs a context that is stepped over, and while it exists it is
 * served first.
 */
#include "engine/tascor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/pcodeenginehost.h"
#include "engine/task.h"
#include "engine/thread.h"
#include "model/context.h"
#include "model/inbuffer.h"
#include "model/ipfiler.h"
#include "model/interpsession.h"
#include "model/modelsession.h"
#include "model/outbuffer.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/list.h"
#include "runtime/namederrors.h"

namespace qel {

QEL_DEFINE_CLASS(Tascor, nullptr);

namespace {

// Marked noreturn, so stepAnswer can end in its default case without a return after the switch.
[[noreturn]] void unknownStatus(TaskStatus status) {
    errNamed(NamedError::taskStatusUnknown, static_cast<int>(status));
}

// The cast is unchecked, so only tasks may enter tasks_. Null stays null, which is what ends the
// loops over next().
Task* taskOf(Object* x) { return static_cast<Task*>(x); }

// A task whose one thread only waits for blocked objects, served at the level: its
// step would answer Waiting and change nothing.
inline bool onlyWaits(const Task* task, std::int32_t level) {
    const std::vector<Thread*>& stack = task->threadStack();
    return !task->pendingDevice() && stack.size() == 1 && stack[0]->isServedAt(level) &&
           stack[0]->onlyWaitsForBlocked();
}

}  // namespace

Object* Tascor::initialize() {
    ExecuteEngine::initialize();
    tasks_ = List::new_();
    host(PCodeEngineHost::standard());
    return this;
}

// tasks_ goes last because dropAllTasks and taskFreed both reach through it.
Object* Tascor::free() {
    freeChild();
    if (mainTask_) mainTask_->free();
    mainTask_ = nullptr;
    dropAllTasks();
    if (tasks_) tasks_->free();
    tasks_ = nullptr;
    return ExecuteEngine::free();
}

// The current beat is taken as already served, so only a later one makes straightAhead hand
// control back.
Tascor* Tascor::host(PCodeEngineHost* host) {
    host_ = host;
    heartBeat_ = host->heartBeatCounter();
    lastBeat_ = heartBeat_->load(std::memory_order_relaxed);
    return this;
}

void Tascor::addTask(InterpTask* task) {
    if (!task) return;
    // Every task is one of the engine's own (installEngine makes them).
    static_cast<Task*>(task)->activate(this);
    // executeNextStep compares the session's workGiven before it relies on an earlier finding that
    // the other tasks only wait; a new task has to end that reliance.
    interpSession().noteWorkGiven();
    tasks_->add(task);
    members_.push_back(static_cast<Task*>(task));
}

Tascor* Tascor::removeTask(Task* task) {
    dropTask(task);
    return this;
}

// Unlike dropTask this does not call leave, since the task is going away itself. current_ is
// cleared so that it does not point to a freed task.
void Tascor::taskFreed(InterpTask* task) {
    if (current_ == task) current_ = nullptr;
    tasks_->remove(task);
    forgetMember(task);
}

void Tascor::dropTask(Task* task) {
    tasks_->remove(task);
    forgetMember(task);
    task->leave(this);
}

// Compares addresses only, so a task in the middle of being freed can be passed as its base type.
// A task that is not a member changes nothing.
void Tascor::forgetMember(const InterpTask* task) {
    const auto at = std::find(members_.begin(), members_.end(), task);
    if (at != members_.end()) members_.erase(at);
}

// Does nothing to the lists once tasks_ is gone. The index loop needs leave to keep tasks_ as it
// is: a removal there would shift the next task onto an index already passed.
void Tascor::dropAllTasks() {
    current_ = nullptr;
    if (!tasks_) return;
    for (int i = 0; i < tasks_->size(); ++i) taskOf(tasks_->at(i))->leave(this);
    tasks_->clear();
    members_.clear();
}

int Tascor::numTasks() const { return tasks_->size(); }

Tascor* Tascor::forgetTasks() {
    dropAllTasks();
    return this;
}

// Keeps the tasks and only rewinds the list, the priority level and the requests; killAllThreads
// is the one that drops them.
Tascor* Tascor::reset() {
    current_ = nullptr;
    tasks_->reset();
    interpSession().priorityLevel = 1;
    clearRequests();
    return this;
}

void Tascor::killAllThreads() {
    dropAllTasks();
    freeChild();
    interpSession().priorityLevel = 1;
    clearRequests();
}

// The main task is reused from start to start. killAllThreads takes it off the lists before flush
// empties it, and it is added again only when its device is in place and triggered. The code and
// parameter lists are not used here.
void Tascor::startThread(PCode*, NPortDevice* context, ParmList*, ParmList*) {
    if (!mainTask_) mainTask_ = Task::new_();
    killAllThreads();
    mainTask_->flush();
    mainTask_->addDevice(context);
    context->trigger();
    addTask(mainTask_);
}

void Tascor::freeChild() {
    if (ExecuteEngine* child = childEngine()) child->free();
}

// The request count lives in the session, so clearing it here clears it for a child engine too.
void Tascor::clearPause() {
    clearRequests();
    interpSession().pauseRequests = 0;
}

void Tascor::pauseProgram() {
    if (pauseEnabled()) {
        ExecuteEngine::pauseProgram();
        if (ExecuteEngine* child = childEngine()) child->pauseProgram();
    }
    // Counted even where pausing is disabled: a second request before the first is cleared makes
    // 2, and continueGuts then raises 951 instead of pausing.
    ++interpSession().pauseRequests;
}

void Tascor::stopProgram() {
    ExecuteEngine::stopProgram();
    // 2 is above the limit of 1 that continueGuts tests, so a single stop request is enough to end
    // the run with 951.
    interpSession().pauseRequests = 2;
}

void Tascor::forgetLastError() { forgetLastErrorRecord(); }

// The beat is stored before the host is called, so one that arrives while the user is being served
// still counts as new.
void Tascor::serviceUserAt(std::uint32_t beat) {
    lastBeat_ = beat;
    host_->serviceUserNoTimeCheck();
}

// Common frame of a run. The answer of operation decides the state left behind: Stop gives
// Stopped, everything else Holding, and Break also sets breakpointHit.
template <class Operation>
RunState Tascor::running(RunSession& session, EngineState state, Operation operation) {
    const SessionHeld held(*this, session);
    const SessionKept kept(*this, session);
    // Covers an operation left by an exception, where the lines after the call are skipped and the
    // engine would stay marked as running. Declared last, it is destroyed first, while the two
    // session guards are still in force.
    struct Settle {
        Tascor* engine;
        ~Settle() {
            if (engine->isRunning()) engine->engineState(EngineState::Holding);
        }
    } settle{this};
    engineState(state);
    breakpointHit(false);
    const RunState answer = operation();
    breakpointHit(answer == RunState::Break);
    engineState(answer == RunState::Stop ? EngineState::Stopped : EngineState::Holding);
    return answer;
}

RunState Tascor::continueTasks(RunSession& session) {
    return running(session, EngineState::Running, [this] { return continueGuts(); });
}

// Lets the child run on; the caller must have checked that there is one. If it pauses again it is
// kept and the answer is true. With any other answer the step over is finished, so the pending
// object is taken off the current task and the child is freed.
bool Tascor::childStillPaused() {
    auto* child = static_cast<Tascor*>(childEngine());
    if (child->continueTasks(session()) == RunState::Pause) {
        clearPause();
        return true;
    }
    if (current_) current_->pushPendingDevice(nullptr);
    freeChild();
    return false;
}

RunState Tascor::continueGuts() {
    InterpSession& session = interpSession();
    if (childEngine()) {
        if (childStillPaused()) return RunState::Pause;
        // A pause asked of this engine while the child ran is honoured before any of its own tasks
        // moves.
        if (pausePending()) {
            clearPause();
            return RunState::Pause;
        }
    }
    // The first step ignores breakpoints, so a run continued from one can execute the object it
    // stopped at instead of breaking there again.
    bool first = true;
    std::int32_t roundsWaiting = 0;
    for (;;) {
        bool idle = true;
        bool waitedOnly = true;
        while (Task* task = taskOf(tasks_->next())) {
            current_ = task;
            const TaskStatus status = onlyWaits(task, session.priorityLevel)
                                          ? TaskStatus::Waiting
                                          : task->executeNextStep(session.priorityLevel, !first && breakpointsActive());
            first = false;
            // One task that ran, finished or failed makes the round count as work, which keeps the
            // loop from sleeping below.
            if (status != TaskStatus::Waiting && status != TaskStatus::Low) waitedOnly = false;
            switch (status) {
                case TaskStatus::Done:
                    dropTask(task);
                    idle = false;
                    break;
                case TaskStatus::Ran:
                case TaskStatus::Waiting:
                    idle = false;
                    serviceUser();
                    break;
                case TaskStatus::Break:
                    // Moves the cursor back, so the next continue or step begins with the task
                    // that broke.
                    tasks_->prev();
                    return RunState::Break;
                case TaskStatus::Low:
                    break;
                case TaskStatus::Error: {
                    // A handler that another engine runs: this engine's run ends there.
                    const NPortDevice* handler = task->errorHandler();
                    const auto* thread = handler ? dynamic_cast<const Thread*>(handler->thread()) : nullptr;
                    if (thread && thread->hostProcess() != this) escRaise(0);
                    idle = false;
                    // The cursor goes back here as well: the failed task gets the next step, ahead
                    // of the tasks behind it.
                    tasks_->prev();
                    serviceUser();
                    break;
                }
                default:
                    unknownStatus(status);
            }
            // Tested before the ordinary pause, since a count of 2 or more means an abort. The
            // requests are cleared before raising, or the next run would fail on the same count.
            if (session.pauseRequests > 1) {
                clearPause();
                errNumber(951);
            }
            if (pausePending()) {
                clearPause();
                return RunState::Pause;
            }
        }
        tasks_->reset();
        // A round is idle when every task answered Low, so nothing can run until the level drops.
        if (idle) session.lowerPriorityLevel();
        if (tasks_->isEmpty()) return RunState::Stop;
        // Counts rounds in a row in which no task got further and at least one waited. The engine
        // sleeps only after as many of them as the deepest thread stack: with a depth of 3, rounds
        // one and two go straight on and the third waits in the host. This keeps an idle program
        // from using up the processor, and the count then starts again.
        roundsWaiting = idle || !waitedOnly ? 0 : roundsWaiting + 1;
        if (roundsWaiting > 0 && roundsWaiting >= deepestStack()) {
            roundsWaiting = 0;
            host_->serviceUserWaitFor(idleWaitSeconds);
        }
    }
}

std::int32_t Tascor::deepestStack() const {
    std::size_t n = 0;
    for (const Task* task : members_) n = std::max(n, task->threadStack().size());
    return static_cast<std::int32_t>(n);
}

// Inline in Task::executeNextStep below, which asks it between any two steps.
[[gnu::always_inline]] inline bool Tascor::straightAhead(const InterpTask* task, bool* breaks, bool othersWait) const {
    const InterpSession& session = interpSession();
    // Each of these needs continueGuts or its caller to act: a state other than Running, such as a
    // single step, a pause, an abort, or a new beat that calls for user service.
    if (engineState() != EngineState::Running || pausePending() || session.pauseRequests > 1 ||
        heartBeat_->load(std::memory_order_relaxed) != lastBeat_)
        return false;
    // othersWait is the caller's word that the scan would still succeed. Without it, one other
    // task that could do something ends the straight run, so tasks keep taking turns.
    if (!othersWait)
        for (const Task* other : members_)
            if (other != task && !onlyWaits(other, session.priorityLevel)) return false;
    // The step after the first of a continue.
    *breaks = breakpointsActive();
    return true;
}

bool Tascor::takesNextStepStraight(const InterpTask* task, bool* breaks) { return straightAhead(task, breaks); }

TaskStatus Task::executeNextStep(std::int32_t level, bool breaks) {
    // Only this step obeys the caller's breaks; later ones use the value straightAhead sets. The
    // status returned is that of the last step, so Ran may stand for many steps.
    TaskStatus status = step(level, breaks);
    // While every other task only waits and nothing could stop the engine in between, the
    // steps that follow (a loop's turns and its body's) are taken here, not one a round
    // of the engine's task list.
    bool breaksNext = false;
    // The other tasks were found only waiting at this level right before the step just
    // taken: where no work was given since (a loop taking its body up again gives none)
    // and the level is the same, they still are.
    bool othersWaited = false;
    std::uint32_t given = 0;
    InterpSession& session = interpSession();
    std::int32_t served = session.priorityLevel;
    // Only a Tascor activates a task (addTask): asked without the virtual call.
    while (status == TaskStatus::Ran && process_ &&
           static_cast<Tascor*>(process_)->straightAhead(
               this, &breaksNext, othersWaited && given == session.workGiven && served == session.priorityLevel)) {
        // Noted before the step, so that a change made by the step itself shows up: if workGiven
        // was 7 and the step brings it to 8, the next check scans the other tasks again.
        othersWaited = true;
        given = session.workGiven;
        served = session.priorityLevel;
        status = step(served, breaksNext);
    }
    return status;
}

NPortDevice* Tascor::pendingDevice() const {
    // Asking may pop threads that are done and keeps the answer as the task's pending object.
    return const_cast<Tascor*>(this)->nextPendingDevice();
}

// Finds the object to execute next without executing it. On success the task keeps it as pending
// and the cursor is moved back, so the caller gets that task from next(). Null does not mean the
// list is empty: tasks that wait give null too.
NPortDevice* Tascor::nextPendingDevice() {
    InterpSession& session = interpSession();
    TaskStatus status;
    // With a child engine, the object wanted is the one current_ is held up at, and the list is
    // left alone.
    if (childEngine()) {
        if (!current_) return nullptr;
        NPortDevice* d = current_->pendingDeviceStatus(session.priorityLevel, &status);
        if (d) current_->pushPendingDevice(d);
        return d;
    }
    while (!tasks_->isEmpty()) {
        bool allLow = true;
        tasks_->moveNextToStart();
        while (Task* task = taskOf(tasks_->next())) {
            current_ = task;
            NPortDevice* d = task->pendingDeviceStatus(session.priorityLevel, &status);
            switch (status) {
                case TaskStatus::Ran:
                    task->pushPendingDevice(d);
                    tasks_->prev();
                    return d;
                case TaskStatus::Done:
                    dropTask(task);
                    allLow = false;
                    break;
                case TaskStatus::Waiting:
                    allLow = false;
                    serviceUser();
                    break;
                case TaskStatus::Low:
                    break;
                default:
                    unknownStatus(status);
            }
        }
        // Only a round in which every task was Low is repeated at a lower level.
        if (!allLow) return nullptr;
        session.lowerPriorityLevel();
    }
    return nullptr;
}

// For a child engine the root is the object its parent holds as pending, which is the context
// being stepped over.
NPortDevice* Tascor::rootContextOf(const ContextMessages* device) {
    if (Tascor* p = parent()) return p->nextPendingDevice();
    return device->rootContext();
}

bool Tascor::runTasksPaused() { return continueTasks(session()) == RunState::Pause; }

// Builds a new collection on each call. An object found in several lists or threads is entered
// once.
Collection* Tascor::activeObjects() const {
    Collection* all = Collection::new_();
    for (int i = 0; i < tasks_->size(); ++i)
        for (const Thread* thread : taskOf(tasks_->at(i))->threadStack())
            for (const auto* list : {&thread->iterators(), &thread->blockers(), &thread->sleepers()})
                for (NPortDevice* d : *list) all->addIfAbsent(d);
    return all;
}

// Sleepers are left out here, unlike in activeObjects.
Collection* Tascor::activeIterators() const {
    Collection* all = Collection::new_();
    for (int i = 0; i < tasks_->size(); ++i)
        for (const Thread* thread : taskOf(tasks_->at(i))->threadStack()) {
            // A loop between turns waits among the blockers for its body; during a turn
            // it hosts the thread of its body.
            NPortDevice* host = thread->host();
            if (host && (host->optMask() & optIterator)) all->addIfAbsent(host);
            for (const auto* list : {&thread->iterators(), &thread->blockers()})
                for (NPortDevice* d : *list)
                    if (d->optMask() & optIterator) all->addIfAbsent(d);
        }
    return all;
}

// Null is accepted: the cast then gives null and the answer is false.
bool Tascor::isInnerContext(const NPortDevice* device) const {
    return dynamic_cast<const Context*>(device) && !device->isRootContext();
}

// Breakpoints are off, so the object stepped to executes even if it carries one. While the state
// is Stepping, straightAhead refuses, and the call takes exactly one step.
TaskStatus Tascor::stepTask(Task* task) { return task->executeNextStep(interpSession().priorityLevel, false); }

void Tascor::programCompleted() {
    // A service's debugged call ends with its run: nobody is there to be told.
    if (modelSession().serviceMode) return;
    reportCautionAsNotify();
    caution("Step: Program completed.");
}

RunState Tascor::stepTascorTasks(RunSession& session, bool over) {
    const RunState answer = running(session, EngineState::Stepping, [this, over] { return stepGuts(over); });
    if (answer == RunState::Stop) programCompleted();
    return answer;
}

RunState Tascor::stepGuts(bool over) {
    if (childEngine()) {
        // This step only carries on the earlier step over, and answers Pause whether the child is
        // done or not.
        childStillPaused();
        return RunState::Pause;
    }
    NPortDevice* next = nextPendingDevice();
    if (!next) return RunState::Stop;
    // Gives the task that owns next, because nextPendingDevice moved the cursor back.
    current_ = taskOf(tasks_->next());
    const bool inner = isInnerContext(next);
    const bool calls = next->callsFuncs();
    if (over && inner) {
        Tascor* child = Tascor::new_();
        // Linked before it runs, so that pauseProgram reaches the child too. Its breakpoints are
        // switched off, which keeps a step over from stopping inside the context.
        childEngine(child);
        child->host(host_);
        child->deactivateBreakpoints();
        const TaskStatus last = current_->executeDeepStep(child);
        current_->pushPendingDevice(nullptr);
        freeChild();
        return stepAnswer(last);
    }
    if (over && calls) {
        (void)stepTask(current_);
        // A step over a call is made of three parts: the step above enters it, this runs on until
        // it stops outside, and a plain step follows. The answers of all three are dropped in
        // favour of Pause.
        stepOutOfTascorTasks();
        stepTascorTasks(session(), false);
        return RunState::Pause;
    }
    if (calls || inner) {
        if (calls) next->setHasExecutedFlag(true);
        (void)stepTask(current_);
        // The context's entries pass within the same step; the first object inside shows.
        bool entered = false;
        // Passes the entry buffers and stops at the first other object, which is highlighted only
        // if at least one entry was passed.
        while (NPortDevice* d = nextPendingDevice()) {
            if (!d->isKindOf(InBuffer::classRecord())) {
                if (entered) d->setNextToExecuteHighlight(true);
                break;
            }
            entered = true;
            (void)stepTask(taskOf(tasks_->next()));
        }
        return RunState::Pause;
    }
    TaskStatus last = stepTask(current_);
    NPortDevice* d = nextPendingDevice();
    // A context's exits pass within the same step.
    while (d && d->isKindOf(OutBuffer::classRecord())) {
        // The exit may belong to another task than the one just stepped, so the task is fetched
        // again each time.
        current_ = taskOf(tasks_->next());
        last = stepTask(current_);
        d = nextPendingDevice();
    }
    if (!d) {
        current_ = taskOf(tasks_->next());
        d = nextPendingDevice();
        const auto* context = dynamic_cast<const Context*>(d);
        // current_ is tested because next() may have found no task. An object that calls functions
        // gets the extra step only as a context already executing, any other only as an inner
        // context.
        if (current_ && d && (d->callsFuncs() ? context && context->isExecuting() : isInnerContext(d)))
            last = stepTask(current_);
    }
    return stepAnswer(last);
}

RunState Tascor::stepOutTasks(RunSession& session) {
    NPortDevice* next = nextPendingDevice();
    if (!next) {
        programCompleted();
        return RunState::Stop;
    }
    // An object in the root context has no caller to stop in, so stepping out means running on.
    if (next->context() && next->context()->isRootContext()) return continueTasks(session);
    return running(session, EngineState::Stepping, [this] { return stepOutOfTascorTasks(); });
}

RunState Tascor::stepOutOfTascorTasks() {
    InterpSession& session = interpSession();
    session.specialBreakpoints = true;
    NPortDevice* pending = nextPendingDevice();
    // Goes up two calls, and either link may be null. Without a second caller no special
    // breakpoint is set, and the run goes on until something else ends it.
    NPortDevice* twoUp = pending ? pending->callingDevice() : nullptr;
    if (twoUp) twoUp = twoUp->callingDevice();
    if (twoUp) twoUp->specialBreakpoint(true);
    const RunState answer = continueGuts();
    NPortDevice* after = nextPendingDevice();
    if (after && after == pending)
        after->specialBreakpoint(false);
    else if (twoUp)
        twoUp->specialBreakpoint(false);
    session.specialBreakpoints = false;
    // This is the context of the object the run started from, not of the one it reached: the view
    // that was stepped out of is the one to close.
    NPortDevice* context = pending ? pending->context() : nullptr;
    if (context && host_->warpedCarrier(context)) host_->warpClose(context);
    errorState.errorSource = nullptr;
    return answer;
}

// Turns the status of the last step into the answer for the user. Done and Low are not expected
// after a step and raise an error; after an Error the list is rewound and the user sees a pause.
RunState Tascor::stepAnswer(TaskStatus last) {
    switch (last) {
        case TaskStatus::Ran:
            return RunState::Pause;
        case TaskStatus::Break:
            return RunState::Break;
        case TaskStatus::Waiting:
            serviceUser();
            return RunState::Stop;
        case TaskStatus::Error:
            tasks_->reset();
            return RunState::Pause;
        default:
            unknownStatus(last);
    }
}

}  // namespace qel
