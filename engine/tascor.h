#pragma once

// The interpretive engine of the 3.x mode. It serves its tasks in turn, one object per
// step, services the user interface when the display driver's heartbeat has moved, and
// implements pause, breakpoints, step, step over (an inner context runs whole on a
// child engine) and step out. Control codes travel as values through the task and
// thread steps; only real errors, a pause taken inside a step over (950) and an abort
// (951) are raised. The tasks are not owned: the main window and the contexts keep
// them (a task freed leaves the list, so a run that ended part-way never leaves the
// list holding a task that an edit freed); the engine owns its list and its child
// engine.

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/executeengine.h"
#include "model/exectrail.h"
#include "model/interpprocess.h"
#include "engine/task.h"

namespace qel {

class Collection;
class List;
class PCodeEngineHost;

class Tascor : public ExecuteEngine, public InterpProcess, public TrailSource {
    QEL_CLASS(Tascor, ExecuteEngine)
public:
    Object* initialize() override;
    // Frees the child engine and the list, not the tasks.
    Object* free() override;
    // The heartbeat and the servicing come from the host (the standard one until set).
    Tascor* host(PCodeEngineHost* host);
    PCodeEngineHost* hostForChildren() const override { return host_; }
    // Forgets the tasks of a run that ended part-way, the priority level kept.
    Tascor* forgetTasks();

    // Nil is ignored; the task is activated under this engine and served last.
    void addTask(InterpTask* task) override;
    Tascor* removeTask(Task* task);
    int numTasks() const;
    Task* currentTask() const { return current_; }
    // Back to the first task, priority level 1, no pause request.
    Tascor* reset();

    RunState continueTasks(RunSession& session) override;
    RunState stepTasks(RunSession& session) override { return stepTascorTasks(session, false); }
    RunState stepOverTasks(RunSession& session) override { return stepTascorTasks(session, true); }
    RunState stepOutTasks(RunSession& session) override;
    RunState stepTascorTasks(RunSession& session, bool over);

    // Pausing counts every request; two before the engine checks abort the run (951).
    void pauseProgram() override;
    // Aborts after the current step.
    void stopProgram() override;
    // The record error pins deliver, shared with the p-code engine.
    void forgetLastError() override;
    // The object that runs next; its task keeps it as its pending object.
    NPortDevice* pendingDevice() const override;
    NPortDevice* nextPendingDevice();
    Tascor* parent() const { return static_cast<Tascor*>(parentEngine()); }
    NPortDevice* rootContextOf(const ContextMessages* device) override;
    void taskFreed(InterpTask* task) override;
    RunSession& session() const { return ExecuteEngine::session(); }
    // Only a run going on with no pause asked, the heartbeat unmoved and every other task
    // only waiting takes the task's next step straight after this one.
    bool takesNextStepStraight(const InterpTask* task, bool* breaks) override;
    // The same, inline where a task takes its steps (Task::executeNextStep); othersWait:
    // nothing since the last asking can have given another task work.
    bool straightAhead(const InterpTask* task, bool* breaks, bool othersWait = false) const;
    [[nodiscard]] bool runTasksPaused() override;
    Collection* activeObjects() const override;
    Collection* activeIterators() const override;

protected:
    void killAllThreads() override;
    // The run preparation of the 3.x mode: the engine's own main task gets the context
    // (started by hand) and is served from now on.
    void startThread(PCode* code, NPortDevice* context, ParmList* inputs, ParmList* outputs) override;
    RunSession& sessionNotKept() const override { return ExecuteEngine::session(); }

private:
    RunState continueGuts();
    RunState stepGuts(bool over);
    RunState stepOutOfTascorTasks();
    // A step over or continue under way on the child engine.
    bool childStillPaused();
    RunState stepAnswer(TaskStatus last);
    TaskStatus stepTask(Task* task);
    bool isInnerContext(const NPortDevice* device) const;
    void freeChild();
    // Out of the list, and the task no longer tells this engine when it is freed.
    void dropTask(Task* task);
    void forgetMember(const InterpTask* task);
    void dropAllTasks();
    void clearPause();
    // A round of the tasks in which each only waited turns the top thread of each
    // stack to the bottom: after as many rounds as the deepest stack has threads every
    // thread has looked and none could run.
    std::int32_t deepestStack() const;
    // Services the user interface when the display driver's heartbeat has moved.
    void serviceUser() {
        const std::uint32_t beat = heartBeat_->load(std::memory_order_relaxed);
        if (beat != lastBeat_) serviceUserAt(beat);
    }
    void serviceUserAt(std::uint32_t beat);
    // Runs the operation in the state given, and leaves the engine stopped or holding.
    template <class Operation>
    RunState running(RunSession& session, EngineState state, Operation operation);
    void programCompleted();

    List* tasks_ = nullptr;
    // The same tasks in no particular order, read inline: whether every other task only
    // waits is asked between any two steps of a joined run.
    std::vector<const Task*> members_;
    Task* current_ = nullptr;
    Task* mainTask_ = nullptr;  // owned
    PCodeEngineHost* host_ = nullptr;
    const std::atomic<std::uint32_t>* heartBeat_ = nullptr;
    std::uint32_t lastBeat_ = 0;
};

}  // namespace qel
