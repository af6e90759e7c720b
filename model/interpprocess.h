#pragma once

// What the threads, tasks and contexts of the 3.x mode ask of the interpretive engine
// that runs them. The engine (in engine/) implements it.

#include <utility>

namespace qel {

class ContextMessages;
class InterpTask;
class NPortDevice;
struct RunSession;

class InterpProcess {
public:
    // The task is served from now on, after the others.
    virtual void addTask(InterpTask* task) = 0;
    // Runs the tasks at once (a context stepped over runs whole); true when a pause
    // stopped them.
    [[nodiscard]] virtual bool runTasksPaused() = 0;
    // Where the search for an error pin stops for the object: only what the object sends
    // its context is asked.
    virtual NPortDevice* rootContextOf(const ContextMessages* device) = 0;
    // The task is being freed: the engine must not serve or walk it again.
    virtual void taskFreed(InterpTask* task) = 0;
    // Whether the engine, once this task's step is done, would take its next step straight
    // away (running on, no pause asked, nothing else to serve); breaks tells whether
    // breakpoints count at that step.
    virtual bool takesNextStepStraight(const InterpTask* task, bool* breaks) = 0;
    // The session of the run: the objects it runs set their angle unit there. Every
    // object's run asks, so a running operation's session is kept here, not asked for.
    RunSession& session() const { return kept_ ? *kept_ : sessionNotKept(); }

protected:
    ~InterpProcess() = default;

    // For the length of a running operation: the session it was handed.
    class SessionKept {
    public:
        SessionKept(InterpProcess& process, RunSession& session)
            : process_(process), previous_(std::exchange(process.kept_, &session)) {}
        ~SessionKept() { process_.kept_ = previous_; }
        SessionKept(const SessionKept&) = delete;
        SessionKept& operator=(const SessionKept&) = delete;

    private:
        InterpProcess& process_;
        RunSession* previous_;
    };

    // The session outside every running operation.
    virtual RunSession& sessionNotKept() const = 0;

private:
    RunSession* kept_ = nullptr;
};

}  // namespace qel
