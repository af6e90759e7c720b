#pragma once

// A thread of the 3.x mode. Compiling a context uses it as a plain list: the objects of
// one part of the context in the order they were reached. The interpretive engine runs
// it: its queue holds the objects pinged through an input, which may be ready; beside it
// the thread keeps the objects that wait (asleep, blocked), the ready objects that host a
// subthread (junctions and iterators, run after the plain ones), and the objects that ran
// and whose sequence outputs fire later, the last finished first.
//
// The execution order (the objects that ran, in the order of their last run) is linked
// through the objects themselves, so moving an object to its end costs the same however
// long the order is.

#include <cstdint>
#include <vector>

#include "model/interpthread.h"
#include "runtime/queue.h"

namespace qel {

class NPortDevice;
class Task;
class Timer;

class Thread : public Queue, public InterpThread {
    QEL_CLASS(Thread, Queue)
public:
    Object* initialize() override;
    Object* free() override;
    // No host, task or waiting objects; an execution order of its own.
    Object* copy() const override;

    // The object told unblock when the thread runs dry: the context whose part it is,
    // or the iterator whose loop body it runs. Not owned.
    NPortDevice* host() const { return host_; }
    Thread* host(NPortDevice* owner);
    Task* hostTask() const { return hostTask_; }
    InterpProcess* hostProcess() const override;

    // The queue. The input number matters only to a loop body's thread.
    void addPingedInput(NPortDevice* device, std::int16_t input) override;
    Thread* makeReady(NPortDevice* device);
    void reactivate(NPortDevice* device) override;
    Thread* unblockAndTerminate(NPortDevice* device);
    // Its sequence output fires later.
    Thread* retire(NPortDevice* device);

    // A new life under the task: active, return code 0, no work left over.
    virtual Thread* activate(Task* task);
    virtual Thread* clearWorkInProgress();
    // Ends the thread with the code; the host is told unblock.
    Thread* abort(int code);
    void addSubThread(InterpThread* sub) override;
    bool rearmSubThread(InterpThread* sub, OutputTerm* feed, int mode) override;
    // Nothing left to run or wait for (always when not active).
    bool isEmpty() const { return !active_ || isEmptyOfWork(); }
    bool isUnused() const final {
        return !active_ && !hostTask_ && !host_ && !errorHandler_ && !orderFirst_ && returnCode_ == 0 &&
               blockCount_ == 0 && priority_ == 1 && isEmptyOfWork();
    }
    // Active with nothing to take and only blocked objects to wait for: nextDevice
    // answers nil and changes nothing, and the thread is not empty.
    bool onlyWaitsForBlocked() const {
        return active_ && Queue::isEmpty() && finished_.empty() && sleepers_.empty() && iterators_.empty() &&
               junctions_.empty() && !blockers_.empty();
    }

    Thread* block();
    Thread* unblock();
    bool isBlocked() const { return active_ && blockCount_ > 0; }
    std::int32_t priority() const override { return priority_; }
    bool isServedAt(std::int32_t level) const { return priority_ >= level; }
    // Never below 1.
    Thread* priority(std::int32_t value) {
        priority_ = value < 1 ? 1 : value;
        return this;
    }
    bool isActive() const { return active_; }
    // 0 while running; 954 when it ran dry; else the code it was aborted with.
    int returnCode() const { return returnCode_; }
    NPortDevice* errorHandler() const { return errorHandler_; }
    const std::vector<NPortDevice*>& iterators() const { return iterators_; }
    const std::vector<NPortDevice*>& blockers() const { return blockers_; }
    const std::vector<NPortDevice*>& sleepers() const { return sleepers_; }

    // The object to run next, or nil: plain ready objects first, then junctions, then
    // iterators; then the newest finished object's sequence output fires, unless an
    // object waiting lies downstream of it. With nothing left the thread runs dry.
    NPortDevice* nextDevice();
    // The thread's one object ran and finished alone; unless its sequence output feeds
    // on, nextDevice would only run the thread dry.
    bool ranThroughAlone() const {
        return active_ && Queue::isEmpty() && finished_.size() == 1 && iterators_.empty() && junctions_.empty() &&
               sleepers_.empty() && blockers_.empty();
    }
    // What nextDevice does then, but for telling the host (the host's caller takes it
    // back); false, with nothing done, where that output feeds on.
    bool runDryAlone();
    // The loop, blocked here last, would be this thread's next object at once when woken.
    bool takesBackAtOnce(const NPortDevice* loop, std::int32_t level) const {
        return active_ && priority_ >= level && Queue::isEmpty() && sleepers_.empty() && iterators_.empty() &&
               junctions_.empty() && !blockers_.empty() && blockers_.back() == loop;
    }
    // That loop leaves the blocked objects, as a reactivation and the queue would take it.
    void takeBack() { blockers_.pop_back(); }
    // Runs one object; answers the thread when the step is done, nil when an error pin
    // took an error. Pause, abort and errors no error pin takes are raised again.
    Thread* executeProcessDeep(NPortDevice* device, InterpProcess* process, bool deep);
    // The first feeds the second through objects that ran between them.
    bool deviceIsUpstreamOf(NPortDevice* first, NPortDevice* second);
    // The object leaves the execution order (it is being freed).
    Thread* forget(NPortDevice* device);
    // The execution order, oldest first; the objects link on (orderLink).
    std::vector<NPortDevice*> executionOrder() const;

protected:
    // activate once a subclass cleared its own records, each object of the last
    // execution order deactivated and its executed mark cleared on the way: one walk
    // over the order for a loop's every turn.
    Thread* startAfresh(Task* task);
    // Inactive with no work left, the one object of its execution order the one given.
    bool ranOnly(const NPortDevice* device) const {
        return !active_ && orderFirst_ == device && orderLast_ == device && isEmptyOfWork();
    }
    // startAfresh for such a thread: nothing to walk or clear but that one object.
    void restartAfterOnly(NPortDevice* device, Task* task);

private:
    bool isEmptyOfWork() const {
        return Queue::isEmpty() && iterators_.empty() && junctions_.empty() && sleepers_.empty() && blockers_.empty() &&
               finished_.empty();
    }
    void endDry();
    // The helpers of a step, inline: the 3.x engine calls them on every object it runs.
    inline void begin(Task* task);
    inline void clearWork();
    Thread* handleEscape(NPortDevice* device, int code, bool raised);
    Thread* takeError(NPortDevice* device, InterpProcess* process, int code);
    inline void moveToOrderEnd(NPortDevice* device);
    inline void clearOrder();
    inline static void unlink(NPortDevice* device);
    inline void finish(NPortDevice* device);
    // Made when profiling first needs it.
    Timer* profileTimer();

    NPortDevice* host_ = nullptr;  // not owned
    Task* hostTask_ = nullptr;
    std::vector<NPortDevice*> iterators_;
    std::vector<NPortDevice*> junctions_;
    std::vector<NPortDevice*> sleepers_;
    std::vector<NPortDevice*> blockers_;
    std::vector<NPortDevice*> finished_;
    NPortDevice* orderFirst_ = nullptr;
    NPortDevice* orderLast_ = nullptr;
    std::int32_t priority_ = 1;
    std::int32_t blockCount_ = 0;
    bool active_ = false;
    int returnCode_ = 0;
    NPortDevice* errorHandler_ = nullptr;
    Timer* timer_ = nullptr;  // owned
};

}  // namespace qel
