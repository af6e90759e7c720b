#pragma once

// A task of the 3.x mode: what the interpretive engine serves in turn, one object per
// step. It is a stack of threads whose top one runs (an iterator's loop body runs on
// top of the thread that ran the iterator); it owns its base thread, whose host is the
// context the task runs a part of.

#include <cstdint>
#include <vector>

#include "model/interptask.h"

namespace qel {

class Collection;
class InterpProcess;
class NPortDevice;
class Thread;

// The answer of one step of a task.
enum class [[nodiscard]] TaskStatus : std::int16_t {
    Done = 0,     // no thread left
    Ran = 1,      // one object ran
    Break = 2,    // an object is held at a breakpoint (the task's pending object)
    Waiting = 3,  // the top thread waits for blocked or sleeping objects; it went to the bottom
    Low = 4,      // the top thread's priority is below the level served
    Error = 9,    // an error pin took an object's error (errorHandler)
};

class Task final : public InterpTask {
    QEL_CLASS(Task, DepObject)
public:
    Object* initialize() override;
    // Frees the base thread, not the other threads on the stack; the engine serving it
    // lets go of it.
    Object* free() override;

    Thread* baseThread() const { return baseThread_; }
    const std::vector<Thread*>& threadStack() const { return stack_; }
    NPortDevice* host() const override;
    Task* host(NPortDevice* owner);
    Task* nilAllHosts() override;
    InterpProcess* hostProcess() const { return process_; }
    // The top thread's priority.
    std::int32_t priority() const;
    Task* priority(std::int32_t value);
    NPortDevice* errorHandler() const { return errorHandler_; }
    bool isActive() const override;
    NPortDevice* pendingDevice() const { return pending_; }

    Task* activate(InterpProcess* process);
    // The engine let go of it (the task is done, or the engine forgot or freed it).
    Task* leave(const InterpProcess* process);
    Task* flush();
    void restart(const Collection* starts, NPortDevice* host, std::int32_t priority) override;
    Task* addDevice(NPortDevice* device);
    // The non-nil elements, in order.
    Task* concat(const Collection* devices);
    // Nil is ignored; else the thread runs on top from now on.
    Task* addSubThread(Thread* thread);
    // The same for a thread activated already.
    Task* pushSubThread(Thread* thread) {
        stack_.push_back(thread);
        return this;
    }
    Task* abort(int code) override;
    Task* pushPendingDevice(NPortDevice* device);

    // One step: the pending object, else the next object of the top thread that is
    // served at this level. Breakpoints count when breaks is set. Where the engine would
    // take this task's next step straight away, that step is taken too, and so on.
    TaskStatus executeNextStep(std::int32_t level, bool breaks);
    // The object that would run next (it has left its thread: the engine keeps it as
    // the pending object); nil with the status that says why there is none.
    NPortDevice* pendingDeviceStatus(std::int32_t level, TaskStatus* status);
    // Runs the pending object with the engine given (a step over); always Ran.
    TaskStatus executeDeepStep(InterpProcess* process);

private:
    TaskStatus step(std::int32_t level, bool breaks);
    static bool stopsAt(const NPortDevice* device, bool breaks);
    // The top thread is a loop's body whose one object ran through, and the loop would be
    // next on the thread below: the body runs dry and the loop is taken straight, not
    // through the queue below. Nil when that does not hold (nothing changed then).
    NPortDevice* loopAfterItsBody(Thread* body, std::int32_t level);
    // Inline: every step ends in it.
    inline TaskStatus run(Thread* thread, NPortDevice* device);
    // The top thread waits: it goes to the bottom of the stack.
    TaskStatus waiting(Thread* top);
    Thread* top() const { return stack_.empty() ? nullptr : stack_.back(); }

    NPortDevice* pending_ = nullptr;
    InterpProcess* process_ = nullptr;
    std::vector<Thread*> stack_;
    Thread* baseThread_ = nullptr;
    NPortDevice* errorHandler_ = nullptr;
};

}  // namespace qel
