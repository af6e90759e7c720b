/*
 * Keeps a stack of threads and, at each step, runs one object of the top thread or answers why
 * none ran. Emptied threads are popped until one has work, and a waiting one goes to the bottom so
 * that the next gets its turn. An object held at a breakpoint stays in pending_, which the next
 * step runs before it looks at the threads. Once the stack has run empty, flush or abort must put
 * the base thread back before devices are added.
 */
#include "engine/task.h"

#include "engine/tascor.h"
#include "engine/thread.h"
#include "model/interpprocess.h"
#include "model/interpsession.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"

namespace qel {

QEL_DEFINE_CLASS(Task, nullptr);

Object* Task::initialize() {
    DepObject::initialize();
    baseThread_ = Thread::new_();
    stack_.push_back(baseThread_);
    return this;
}

Object* Task::free() {
    if (InterpProcess* process = process_) {
        process_ = nullptr;
        process->taskFreed(this);
    }
    if (baseThread_) baseThread_->free();
    baseThread_ = nullptr;
    stack_.clear();
    return DepObject::free();
}

NPortDevice* Task::host() const { return baseThread_->host(); }

Task* Task::host(NPortDevice* owner) {
    baseThread_->host(owner);
    return this;
}

Task* Task::nilAllHosts() {
    // The base thread may have left the stack when it ran empty, so it is handled apart from the
    // loop.
    baseThread_->host(nullptr);
    for (Thread* t : stack_) t->host(nullptr);
    return this;
}

std::int32_t Task::priority() const { return top() ? top()->priority() : baseThread_->priority(); }

Task* Task::priority(std::int32_t value) {
    interpSession().noteWorkGiven();
    (top() ? top() : baseThread_)->priority(value);
    return this;
}

bool Task::isActive() const { return baseThread_->isActive(); }

Task* Task::activate(InterpProcess* process) {
    process_ = process;
    if (Thread* t = top()) t->activate(this);
    pending_ = nullptr;
    return this;
}

Task* Task::leave(const InterpProcess* process) {
    // A task activated under another engine since then keeps that engine.
    if (process_ == process) process_ = nullptr;
    return this;
}

Task* Task::flush() {
    interpSession().noteWorkGiven();
    stack_.clear();
    baseThread_->flush();
    stack_.push_back(baseThread_);
    pending_ = nullptr;
    return this;
}

void Task::restart(const Collection* starts, NPortDevice* host, std::int32_t priority) {
    // After the flush the base thread is alone on the stack, so concat and priority, which act on
    // the top thread, both reach it.
    flush();
    concat(starts);
    this->host(host);
    this->priority(priority);
}

Task* Task::addDevice(NPortDevice* device) {
    interpSession().noteWorkGiven();
    top()->add(device);
    return this;
}

Task* Task::concat(const Collection* devices) {
    interpSession().noteWorkGiven();
    for (int i = 0; i < devices->size(); ++i)
        if (Object* d = devices->at(i)) top()->add(d);
    return this;
}

Task* Task::addSubThread(Thread* thread) {
    if (!thread) return this;
    thread->activate(this);
    return pushSubThread(thread);
}

Task* Task::abort(int code) {
    interpSession().noteWorkGiven();
    while (!stack_.empty()) {
        Thread* t = stack_.back();
        // Each thread is off the stack before it aborts; the base thread goes back at the end even
        // if it had been popped earlier.
        stack_.pop_back();
        t->abort(code);
    }
    stack_.push_back(baseThread_);
    return this;
}

Task* Task::pushPendingDevice(NPortDevice* device) {
    interpSession().noteWorkGiven();
    pending_ = device;
    return this;
}

TaskStatus Task::run(Thread* thread, NPortDevice* device) {
    if (thread->executeProcessDeep(device, process_, false)) return TaskStatus::Ran;
    // Written only on an error, so it still names the earlier object after later steps that ran
    // well.
    errorHandler_ = thread->errorHandler();
    return TaskStatus::Error;
}

// A special breakpoint stops even when breaks is false, and even an active object; an ordinary one
// needs both breaks and an object that is not active.
bool Task::stopsAt(const NPortDevice* device, bool breaks) {
    // An object in the middle of its work (a loop between turns) does not stop again.
    return (interpSession().specialBreakpoints && device->specialBreakpoint()) ||
           (breaks && device->breakpoint() && !device->isActive());
}

TaskStatus Task::step(std::int32_t level, bool breaks) {
    // A pending object skips the level and breakpoint checks: it has left its thread already, and
    // a second test would hold it at the same breakpoint again.
    if (NPortDevice* d = pending_) {
        pending_ = nullptr;
        return run(top() ? top() : baseThread_, d);
    }
    while (Thread* t = top()) {
        if (!t->isServedAt(level)) return TaskStatus::Low;
        if (t->onlyWaitsForBlocked()) return waiting(t);
        NPortDevice* d = nullptr;
        if (t->ranThroughAlone() && (d = loopAfterItsBody(t, level))) {
            // The body has been popped, so the loop runs on the thread that is now on top.
            t = top();
            // One not ready waits to be pinged again, as from the queue.
            if (!d->isReady()) continue;
        } else {
            d = t->nextDevice();
        }
        if (d) {
            if (stopsAt(d, breaks)) {
                pending_ = d;
                return TaskStatus::Break;
            }
            return run(t, d);
        }
        if (!t->isEmpty()) return waiting(t);
        stack_.pop_back();
    }
    return TaskStatus::Done;
}

NPortDevice* Task::loopAfterItsBody(Thread* body, std::int32_t level) {
    if (stack_.size() < 2) return nullptr;
    Thread* below = stack_[stack_.size() - 2];
    NPortDevice* loop = body->host();
    // A loop (a host of a subthread that is no Junction) is put back on the thread below
    // when its body runs dry.
    if (!loop || loop->thread() != below || !below->takesBackAtOnce(loop, level) || !loop->hostsSubthread() ||
        loop->isJunction() || !body->runDryAlone())
        return nullptr;
    below->takeBack();
    stack_.pop_back();
    return loop;
}

// With A, B, C from bottom to top and C waiting, the stack becomes C, A, B, and B is served at the
// next step.
TaskStatus Task::waiting(Thread* top) {
    // A thread alone on the stack is its own bottom already.
    if (stack_.size() > 1) {
        stack_.pop_back();
        stack_.insert(stack_.begin(), top);
    }
    return TaskStatus::Waiting;
}

// Unlike step, this leaves a waiting thread on top and ignores breakpoints, but it still pops
// emptied threads and takes the object off its thread.
NPortDevice* Task::pendingDeviceStatus(std::int32_t level, TaskStatus* status) {
    *status = TaskStatus::Ran;
    if (pending_) return pending_;
    while (Thread* t = top()) {
        if (t->priority() < level) {
            *status = TaskStatus::Low;
            return nullptr;
        }
        if (NPortDevice* d = t->nextDevice()) return d;
        if (!t->isEmpty()) {
            *status = TaskStatus::Waiting;
            return nullptr;
        }
        stack_.pop_back();
    }
    *status = TaskStatus::Done;
    return nullptr;
}

TaskStatus Task::executeDeepStep(InterpProcess* process) {
    if (!pending_) errNamed(NamedError::expectedPendingDevice);
    // It stays pending while it runs: the child engine's errors stop at it.
    (top() ? top() : baseThread_)->executeProcessDeep(pending_, process, true);
    // Reached only when the run returns; a raised pause or error leaves the object pending.
    pending_ = nullptr;
    return TaskStatus::Ran;
}

}  // namespace qel
