/*
 * Schedules the devices of one thread of execution and deals with how each run ends. nextDevice
 * picks a device from the sleepers, the queue or the lists of postponed devices;
 * executeProcessDeep runs it and sorts the outcome into finished, blocked, asleep, stopped or
 * failed. Finished devices wait in finished_ until the queue is empty, and only then is their
 * sequence output sent, which may bring new work. Devices that have run are also chained, through
 * links stored in the devices themselves, in the order of their latest run. An error climbs the
 * chain of calling devices until one has an exception pin to take it.
 */
#include "engine/thread.h"

#include "engine/qthread.h"
#include "engine/task.h"
#include "model/deviceenvironment.h"
#include "model/exectrail.h"
#include "model/interpprocess.h"
#include "model/interpsession.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "model/profiler.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/timer.h"
#include "values/longint.h"
#include "values/runsession.h"

namespace qel {

QEL_DEFINE_CLASS(Thread, nullptr);

namespace {

// No pin took the error: the loops at work before the search show as executed.
[[noreturn]] void raiseUntaken(Collection* atWork, int code) {
    concludeTascorTrail(atWork);
    escRaise(code);
}

// The lists hold a few objects at most: plain loops, which cost less than the
// unrolled searches of the library on so few.
bool holds(const std::vector<NPortDevice*>& list, const NPortDevice* d) {
    for (const NPortDevice* x : list)
        if (x == d) return true;
    return false;
}

// Keeps a list free of duplicates, which matters because removeFrom erases only the first match.
inline void addOnce(std::vector<NPortDevice*>& list, NPortDevice* d) {
    if (!holds(list, d)) list.push_back(d);
}

void removeFrom(std::vector<NPortDevice*>& list, const NPortDevice* d) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == d) {
            list.erase(it);
            return;
        }
}

// The list must not be empty; nextDevice tests that before each call.
NPortDevice* takeFirst(std::vector<NPortDevice*>& list) {
    NPortDevice* d = list.front();
    list.erase(list.begin());
    return d;
}

bool execFlowShown() { return modelSession().execFlowEnabled; }

}  // namespace

Object* Thread::initialize() {
    Queue::initialize();
    priority_ = 1;
    return this;
}

Object* Thread::free() {
    // Devices in the order carry this thread as their link's owner, and unlink follows that
    // pointer, so the links must be reset before the thread goes away.
    clearOrder();
    if (timer_) timer_->free();
    return Queue::free();
}

// The copy starts without host, task or work. A device has just one order link and so can be
// chained in one thread only, and a shared timer would be freed by both threads.
Object* Thread::copy() const {
    auto* other = static_cast<Thread*>(Queue::copy());
    other->host_ = nullptr;
    other->hostTask_ = nullptr;
    for (auto* list : {&other->iterators_, &other->junctions_, &other->sleepers_, &other->blockers_, &other->finished_})
        list->clear();
    other->orderFirst_ = other->orderLast_ = nullptr;
    other->errorHandler_ = nullptr;
    other->timer_ = nullptr;
    return other;
}

Thread* Thread::host(NPortDevice* owner) {
    host_ = owner;
    return this;
}

InterpProcess* Thread::hostProcess() const { return hostTask_ ? hostTask_->hostProcess() : nullptr; }

void Thread::addPingedInput(NPortDevice* device, std::int16_t) {
    interpSession().noteWorkGiven();
    add(device);
}

Thread* Thread::makeReady(NPortDevice* device) {
    interpSession().noteWorkGiven();
    push(device);
    return this;
}

// Ignored once the thread has stopped. The device must leave blockers_ as it is queued, since
// nextDevice does not let the thread run dry while that list has entries.
void Thread::reactivate(NPortDevice* device) {
    if (!active_ || !device) return;
    interpSession().noteWorkGiven();
    removeFrom(blockers_, device);
    push(device);
}

// Ends a blocked device without running it again; through finished_ its sequence output still gets
// sent later.
Thread* Thread::unblockAndTerminate(NPortDevice* device) {
    interpSession().noteWorkGiven();
    removeFrom(blockers_, device);
    device->terminate();
    finished_.push_back(device);
    if (execFlowShown()) device->changed(Change::executionEnds);
    return this;
}

Thread* Thread::retire(NPortDevice* device) {
    interpSession().noteWorkGiven();
    device->terminate();
    finished_.push_back(device);
    return this;
}

Thread* Thread::activate(Task* task) {
    interpSession().noteWorkGiven();
    begin(task);
    return clearWorkInProgress();
}

// Undoes the traces of the last run in a single walk over the order: activation, highlight and
// link. The next pointer is read first because resetting the link wipes it. Unlike activate, this
// does not call noteWorkGiven.
Thread* Thread::startAfresh(Task* task) {
    for (NPortDevice* d = orderFirst_; d;) {
        NPortDevice* next = d->orderLink().next;
        d->deactivate();
        d->clearExecutedHighlight();
        d->orderLink() = {};
        d = next;
    }
    orderFirst_ = orderLast_ = nullptr;
    begin(task);
    clearWork();
    return this;
}

// Short form of startAfresh for when the given device is the only one in the order. Links of other
// devices would keep their old values, and the work lists are not cleared here, so they must
// already be empty.
void Thread::restartAfterOnly(NPortDevice* device, Task* task) {
    device->deactivate();
    device->clearExecutedHighlight();
    device->orderLink() = {};
    orderFirst_ = orderLast_ = nullptr;
    begin(task);
}

void Thread::begin(Task* task) {
    returnCode_ = 0;
    blockCount_ = 0;
    active_ = true;
    hostTask_ = task;
}

Thread* Thread::clearWorkInProgress() {
    interpSession().noteWorkGiven();
    clearWork();
    return this;
}

// Entries of the underlying Queue are not touched here; abort drops those with flush.
void Thread::clearWork() {
    iterators_.clear();
    junctions_.clear();
    sleepers_.clear();
    blockers_.clear();
    finished_.clear();
    clearOrder();
}

// The thread is marked stopped before the host is unblocked, so anything the host asks of it then
// finds it inactive. The work lists and the order are left as they are.
Thread* Thread::abort(int code) {
    interpSession().noteWorkGiven();
    returnCode_ = code;
    blockCount_ = 0;
    active_ = false;
    if (host_) host_->unblock();
    flush();
    return this;
}

// Without a host task the subthread still gets its priority and an empty queue, but is not handed
// on.
void Thread::addSubThread(InterpThread* interp) {
    if (!interp) return;
    auto* sub = static_cast<Thread*>(interp);
    interpSession().noteWorkGiven();
    sub->priority(priority_);
    sub->flush();
    if (hostTask_) hostTask_->addSubThread(sub);
}

bool Thread::rearmSubThread(InterpThread* sub, OutputTerm* feed, int mode) {
    return hostTask_ && static_cast<QThread*>(sub)->rearm(hostTask_, priority_, feed, mode);
}

Thread* Thread::block() {
    ++blockCount_;
    return this;
}

Thread* Thread::unblock() {
    if (blockCount_ > 0) --blockCount_;
    return this;
}

NPortDevice* Thread::nextDevice() {
    if (!active_) return nullptr;
    // A sleeper that has become ready goes ahead of everything queued.
    for (auto it = sleepers_.begin(); it != sleepers_.end(); ++it)
        if ((*it)->isReady()) {
            NPortDevice* d = *it;
            sleepers_.erase(it);
            return d;
        }
    for (;;) {
        while (auto* d = static_cast<NPortDevice*>(pop())) {
            // One not ready is queued again when it is pinged again.
            if (!d->isReady()) continue;
            if (!d->hostsSubthread()) return d;
            // An iterator with nothing queued or set aside would be handed out at once.
            if (Queue::isEmpty() && iterators_.empty() && junctions_.empty() && !d->isJunction()) return d;
            addOnce(d->isJunction() ? junctions_ : iterators_, d);
        }
        if (!junctions_.empty()) return takeFirst(junctions_);
        if (!iterators_.empty()) return takeFirst(iterators_);
        // The queue is empty here too: nothing is left to take.
        if (finished_.empty()) break;
        // The latest finisher is served first. If a device that still sleeps or is blocked lies
        // downstream of it, its work is not complete: it stays in finished_ and a later call tests
        // it again.
        NPortDevice* top = finished_.back();
        // Mostly nothing waits: the walk over both lists is skipped then.
        if (!sleepers_.empty() || !blockers_.empty())
            for (const auto* waiting : {&sleepers_, &blockers_})
                for (NPortDevice* d : *waiting)
                    if (deviceIsUpstreamOf(top, d)) return nullptr;
        // Taken off before its output is sent, so that it is served once. Whatever the output
        // queues on this thread is popped by the next pass of the loop.
        finished_.pop_back();
        top->propagateOutputThread(top->sequenceOutput(), this);
    }
    if (!sleepers_.empty() || !blockers_.empty()) return nullptr;
    // The thread is marked as ended before its host is woken.
    endDry();
    if (host_) host_->unblock();
    return nullptr;
}

// Shortcut for a last device whose sequence output leads nowhere. finished_ must not be empty, and
// the caller must know that no other work is left, as the other lists are not looked at. An answer
// of false has changed nothing. Unlike nextDevice, this does not unblock the host.
bool Thread::runDryAlone() {
    NPortDevice* last = finished_.back();
    OutputTerm* out = last->sequenceOutput();
    if (out && out->hasSuccessors()) return false;
    finished_.pop_back();
    last->propagateOutputThread(out, this);
    endDry();
    return true;
}

void Thread::endDry() {
    active_ = false;
    returnCode_ = static_cast<int>(ControlCode::Continue);
}

void Thread::finish(NPortDevice* device) {
    device->terminate();
    finished_.push_back(device);
    if (execFlowShown()) device->changed(Change::executionEnds);
}

Timer* Thread::profileTimer() {
    if (!timer_) timer_ = Timer::new_();
    return timer_;
}

// Outcomes arrive in two ways, as a returned ControlCode or as a raise caught by escGuard; raised
// keeps them apart because only a raise leaves an error state to clear. The answer is this thread
// if the run can go on, or nullptr after an error was taken or a user object was left.
Thread* Thread::executeProcessDeep(NPortDevice* device, InterpProcess* process, bool deep) {
    // An engine around this one reads errorHandler_ to learn whether an error was taken, so a
    // handler from an earlier step must not linger.
    errorHandler_ = nullptr;
    const bool profiling = profilerEnabled();
    if (profiling) profileTimer()->start();
    if (execFlowShown()) {
        device->setExecHighlight(3);
        device->changed(Change::executionBegins);
    }
    bool raised = false;
    int code = 0;
    escGuard(
        [&] {
            // Names the device as the source in advance, so that a raise from its body is put down
            // to it unless something deeper sets another source.
            errorState.errorSource = device;
            if (!sleepers_.empty()) removeFrom(sleepers_, device);
            moveToOrderEnd(device);
            device->setEnvironment(process ? process->session() : runSession());
            const ControlCode answer =
                deep ? device->executeWithProcessDeep(this, process, true) : device->executeWith(this);
            if (answer != ControlCode::Done) {
                code = static_cast<int>(answer);
                // Leaves only the lambda; the code is dealt with after the guard.
                return;
            }
            finish(device);
            device->setHasExecutedFlag(true);
        },
        [&](int c) {
            raised = true;
            code = c;
        });
    // A pause or an abort leaves the object to run on later.
    if (profiling && code != static_cast<int>(ControlCode::Paused) && code != static_cast<int>(ControlCode::Aborted))
        addTimeToTotal(device, timer_->getElapsedUSeconds());
    if (!raised && code == 0) {
        errorState.errorSource = nullptr;
        return this;
    }
    // A loop handing its turn to its subthread, answered by value: parked, nothing to clear.
    if (!raised && code == static_cast<int>(ControlCode::Blocked)) {
        addOnce(blockers_, device);
        errorState.errorSource = nullptr;
        return this;
    }
    if (!isControlCode(code)) return takeError(device, process, code);
    return handleEscape(device, code, raised);
}

// Takes the control codes only; real errors go to takeError. Blocked devices wait for reactivate
// or unblockAndTerminate, while sleeping ones are polled by nextDevice.
Thread* Thread::handleEscape(NPortDevice* device, int code, bool raised) {
    switch (static_cast<ControlCode>(code)) {
        case ControlCode::Paused:
            addOnce(blockers_, device);
            // escRaise does not return, so no break is needed. A paused device is noted in
            // blockers_ first; an aborted one is not.
            escRaise(code);
        case ControlCode::Aborted:
            escRaise(code);
        case ControlCode::Exit:
        case ControlCode::Break:
        case ControlCode::Continue:
        case ControlCode::Next: {
            finish(device);
            if (execFlowShown()) device->setExecHighlight(1);
            // Aborting a blocked iterator wakes it through this thread: work on a copy.
            const std::vector<NPortDevice*> blocked = blockers_;
            // These go before the thread's own abort, whose flush then also drops anything they
            // queued while waking.
            for (NPortDevice* d : blocked) d->abort();
            abort(code);
            break;
        }
        case ControlCode::Blocked:
            addOnce(blockers_, device);
            break;
        case ControlCode::Asleep:
            addOnce(sleepers_, device);
            break;
        case ControlCode::NotReady:
            // Not added to finished_, so no sequence output follows from this attempt.
            device->terminate();
            if (execFlowShown()) device->changed(Change::executionEnds);
            break;
        case ControlCode::ExitUserObject:
            finish(device);
            if (device->context()) device->context()->abort();
            errClear();
            return nullptr;
        case ControlCode::Done:
            break;
    }
    // A code answered by value left the error state as it was.
    if (raised) errClear();
    errorState.errorSource = nullptr;
    return this;
}

// Finds who handles a failure. The search starts at the device itself if it is the source,
// otherwise at its caller, and climbs until a device has an exception pin. With D and its caller C
// lacking one and root R having one, R takes the error, because a device's pin is looked up before
// it is compared with root. If no pin turns up, the code is raised again.
Thread* Thread::takeError(NPortDevice* device, InterpProcess* process, int code) {
    // The loops at work, before finding the root context lets go of finished threads and
    // the search aborts the loops around the object: an error no pin takes shows them as
    // executed, as the run's end would.
    Owned<Collection> atWork(tascorTrailAtWork());
    NPortDevice* root = process ? process->rootContextOf(device) : nullptr;
    // A raise in no object's name (a value's, a class's) is the running object's own;
    // it is noted so, for the reporter and for the engines around this one.
    auto* source = dynamic_cast<NPortDevice*>(errorState.errorSource);
    if (!source) errorState.errorSource = source = device;
    NPortDevice* candidate = nullptr;
    if (source == device) {
        candidate = device;
    } else if (source && device->isOnCallStackOf(source)) {
        // The failure lies inside something the object called: the thread there took it.
        auto* inner = dynamic_cast<Thread*>(source->thread());
        // The inner thread recorded its handler in errorHandler_. One other than root means that
        // the error was dealt with inside, so this step ends quietly; otherwise the code is raised
        // further.
        NPortDevice* handler = inner ? inner->errorHandler() : nullptr;
        if ((handler && handler != root) || code == 0) return nullptr;
        escRaise(code);
    } else {
        candidate = device->callingDevice();
    }
    if (candidate) candidate->abort();
    OutputTerm* pin = candidate ? candidate->exceptionHandler() : nullptr;
    while (!pin) {
        if (!candidate || candidate == root) raiseUntaken(atWork.release(), code);
        candidate = candidate->callingDevice();
        if (!candidate) raiseUntaken(atWork.release(), code);
        candidate->nrAbort();
        pin = candidate->exceptionHandler();
    }
    errorHandler_ = candidate;
    const char* title = source ? source->name() : nullptr;
    const char* type = source ? source->defaultName() : nullptr;
    noteLastErrorRecord(code, title ? title : "", type ? type : "");
    // The code is stored in the pin's value before the pin fires, so that what runs behind it can
    // read the number.
    if (Container* value = pin->signal(); value && value->isLongInt()) static_cast<LongInt*>(value)->longValue(code);
    auto* handlerThread = dynamic_cast<Thread*>(candidate->thread());
    candidate->propagateOutputThread(pin, handlerThread);
    candidate->abort();
    // Done after the pin has fired: the handler now sits in finished_, and its sequence output
    // waits until the work queued in its thread has run.
    if (handlerThread) handlerThread->retire(candidate);
    // errorSource stays: an engine that ran this one inside a step learns from it
    // that the error was taken.
    errClear();
    return nullptr;
}

// True only if second ran after first in this thread and is connected to it through devices that
// ran in between. For the order A, B, C, D with A and C asked about, between is {B, C}; D is not
// considered.
bool Thread::deviceIsUpstreamOf(NPortDevice* first, NPortDevice* second) {
    if (first->orderLink().owner != this || second->orderLink().owner != this) return false;
    std::vector<NPortDevice*> between;
    bool reached = false;
    for (NPortDevice* d = first->orderLink().next; d; d = d->orderLink().next) {
        between.push_back(d);
        if (d == second) {
            reached = true;
            break;
        }
    }
    if (!reached) return false;
    // Traversal marks are reset on just the devices that the search may visit.
    first->initTraverse();
    for (NPortDevice* d : between) d->initTraverse();
    return first->isConnectedToVia(second, between.data(), static_cast<int>(between.size()));
}

// Does nothing unless the device's order link names this thread; a match is removed from the
// order, the work lists and the queue.
Thread* Thread::forget(NPortDevice* device) {
    if (device->orderLink().owner != this) return this;
    interpSession().noteWorkGiven();
    unlink(device);
    for (auto* list : {&iterators_, &junctions_, &sleepers_, &blockers_, &finished_}) removeFrom(*list, device);
    remove(device);
    return this;
}

std::vector<NPortDevice*> Thread::executionOrder() const {
    std::vector<NPortDevice*> order;
    for (NPortDevice* d = orderFirst_; d; d = d->orderLink().next) order.push_back(d);
    return order;
}

// A device that runs again moves instead of appearing twice: with A, B, C in order, running A
// gives B, C, A. If it is already last, nothing changes.
void Thread::moveToOrderEnd(NPortDevice* device) {
    NPortDevice::OrderLink& link = device->orderLink();
    if (link.owner == this && !link.next) return;
    unlink(device);
    link.owner = this;
    link.prev = orderLast_;
    link.next = nullptr;
    (orderLast_ ? orderLast_->orderLink().next : orderFirst_) = device;
    orderLast_ = device;
}

// Works on the thread named in the link, which need not be this one, so a device can move from one
// thread's order to another's. A missing neighbour means that the owner's first or last pointer is
// adjusted instead: removing A from A, B makes B the first. Without an owner, the link is simply
// reset.
void Thread::unlink(NPortDevice* device) {
    NPortDevice::OrderLink& link = device->orderLink();
    if (auto* owner = static_cast<Thread*>(link.owner)) {
        (link.prev ? link.prev->orderLink().next : owner->orderFirst_) = link.next;
        (link.next ? link.next->orderLink().prev : owner->orderLast_) = link.prev;
    }
    link = {};
}

void Thread::clearOrder() {
    for (NPortDevice* d = orderFirst_; d;) {
        NPortDevice* next = d->orderLink().next;
        d->orderLink() = {};
        d = next;
    }
    orderFirst_ = orderLast_ = nullptr;
}

}  // namespace qel
