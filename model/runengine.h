#pragma once

// The engine a run goes through. The engines live above the model: the model reaches the
// one of the mode in force through RunEngine, which the application installs at start-up
// and again whenever the mode changes; the engine outlives the session's resets.

#include "model/runstate.h"

struct QDC;

namespace qel {

class NPortDevice;
class Object;
class ParmList;
class UserFunc;
struct RunSession;

// What a run asks of the engine; ExecuteEngine answers it. Each running operation is
// handed the session the run belongs to (its mode, angle unit and program): the engine
// puts it in force for the operation's length and sets its angle unit as frames return.
class RunEngine {
public:
    virtual RunState continueTasks(RunSession& session) = 0;
    virtual RunState stepTasks(RunSession& session) = 0;
    virtual RunState stepOutTasks(RunSession& session) = 0;
    virtual RunState stepOverTasks(RunSession& session) = 0;
    // Requests taken at the engine's next check.
    virtual void pauseProgram() = 0;
    virtual void stopProgram() = 0;
    // A stop asked for and not yet acted on: long work inside one object ends on it.
    virtual bool stopPending() const { return false; }
    virtual bool isRunning() const = 0;
    virtual RunState stopTasks() = 0;
    virtual void flush() = 0;
    // The object that runs next while the engine holds; nil when none.
    virtual NPortDevice* pendingDevice() const = 0;
    virtual void unblockDevice(NPortDevice* device) = 0;
    // The first thread of a run: one that calls the context, or one that runs the
    // context's compiled code with the given parameter lists.
    virtual void initStartupThreadContext(Object* ignored, NPortDevice* context) = 0;
    virtual void initChildEngineStartupThreadContextInputsOutputs(Object* code, NPortDevice* context, ParmList* inputs,
                                                                  ParmList* outputs) = 0;
    // Frees the record of the last error, which error pins deliver.
    virtual void forgetLastError() = 0;
    // A call of a user function from outside compiled code: runs it to its end on an
    // idle child of the deepest engine of this one's chain, kept for the next call,
    // with breakpoints and pausing off. compiled: its code, handed the containers of
    // inputs (one per input pin, nil for none; the references stay the caller's) and
    // answering one new reference per output pin in outputs (nil where it gave none);
    // otherwise its 3.x tasks (startTasksOn). 951 when the user stopped the program
    // meanwhile.
    virtual void runChildCall(UserFunc* function, bool compiled, QDC* const* inputs, QDC** outputs) = 0;

protected:
    ~RunEngine() = default;
};

// The engine of the mode in force; 999 until the application installs one.
RunEngine* executeEngine();
bool hasExecuteEngine();
// Not owned; nil removes it.
void installExecuteEngine(RunEngine* engine);

}  // namespace qel
