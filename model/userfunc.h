#pragma once

// A user function: a context called by name rather than placed on a work area, with
// arguments for its data inputs, handing back the values of its data outputs. Callers
// from outside compiled code (formulas of the 3.x mode, the remote service, event
// handlers) run it to its end on a child engine; compiled formulas enter it as a
// nested frame on their own green thread and take turns through lockUF/unlockUF.
// One call at a time: a second call while it runs is refused.

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "expr/namescope.h"
#include "model/callerturns.h"
#include "model/context.h"

struct QDC;

namespace qel {

class InBuffer;
class InputTerm;
class InterpProcess;
class InterpThread;
class Library;
class NPortSym;
class OutBuffer;
class OutputTerm;

class UserFunc : public Context, public FormulaCallee {
    QEL_CLASS(UserFunc, Context)
public:
    Object* initialize() override;
    Object* free() override;

    const char* defaultName() const override { return isImported() ? "Imported UserFunction" : "UserFunction"; }
    bool isUserFunction() const override { return true; }
    bool isUserObject() const override { return false; }
    bool delayGettingCarrier() const override { return true; }
    bool isHidden() const override { return hidden_; }
    UserFunc* isHidden(bool flag);
    // The library it belongs to (not owned); names used inside are looked up there
    // after the function itself. Declared variables of library scope move with it.
    Library* library() const { return library_; }
    UserFunc* library(Library* owner);
    const char* libraryName() const;
    // Its row in the program's name space follows the new name, and its callers look
    // the new name up.
    NPortDevice* name(const char* text) override;
    using Context::name;

    // Unconnected inputs are arguments: nothing to check before a run.
    NPortDevice* verifyInputConnections() override { return this; }

    // The objects bound to the function by name; nil before the first bind.
    Collection* callers() const { return callers_; }
    // Callers are formula nodes and objects.
    UserFunc* bind(Object* caller);
    void bindCaller(Object* caller) override { bind(caller); }
    void unbindCaller(Object* caller) override;
    // 999 for a caller not bound.
    UserFunc* unbind(Object* caller);
    // Every caller forgets the function and binds again by name on its next use.
    UserFunc* unbindall();
    // Its callers, not its context, use its output types.
    void uncompileCallers() override;

    // The object that called it, nil when idle: a formula, a Call object, or the error
    // source when an outside call began.
    NPortDevice* callingDevice() const override { return callingDevice_; }
    UserFunc* callingDevice(NPortDevice* caller) {
        callingDevice_ = caller;
        return this;
    }
    bool needsPreRun() const { return needsPreRun_; }

    // The value it left on output n (kept by its output buffer), and whether the last
    // run reached that output.
    Container* outputSignalAt(std::int16_t n) const;
    bool isOutputValidAt(std::int16_t n) const;
    bool isFinished() const;

    // Calls from outside compiled code. Arguments are checked against the input pins'
    // type and shape, all of them before any is taken; an accepted argument's slot
    // becomes nil (the function owns it), the others stay the caller's. The caller
    // ends the call with terminate and deactivate, after an error too.
    // Results stay on the output buffers (outputSignalAt).
    UserFunc* executeWithArgsCount(Container** args, int count);
    // Results come back after the arguments: slot inCount + n - 1 holds a new value for
    // output n, nil when the function gave none. Always on a compiled child engine.
    UserFunc* executeWithArgsInCountOutCount(Container** area, int inCount, int outCount);
    // The arguments' containers as compiled code takes them, inputs[n - 1] holding one
    // reference for input n (a converted argument goes as its conversion); each argument
    // taken is freed and its slot cleared. Raises on an argument an input refuses.
    void takeCompiledArguments(Container** area, QDC** inputs);
    // The 3.x mode's asynchronous start for a Call object: the tasks join the host's
    // process and the host waits until isFinished.
    UserFunc* beginExecWithArgsCountHostDev(Container** args, int count, NPortDevice* host);
    // Compiles and pre-runs the function when it needs it, before a call.
    void readyForCall();
    // Hands the 3.x tasks to the engine that runs the call.
    UserFunc* startTasksOn(InterpProcess* process, std::int32_t priority, NPortDevice* host);

    // Asynchronous callers of compiled code take turns, first come first served: true
    // when the caller must wait until it is unblocked. 313 when the caller is on the
    // function's own call chain.
    bool lockUF(NPortDevice* caller);
    UserFunc* unlockUF() {
        if (NPortDevice* next = turns_.release()) wake(next);
        return this;
    }
    std::int32_t lockCount() const { return turns_.count(); }

    // Run bookkeeping.
    UserFunc* initPreRun();
    NPortDevice* preRun() override;
    NPortDevice* terminate() override;
    NPortDevice* abort() override;
    NPortDevice* nrAbort() override;
    NPortDevice* deactivate() override;
    void uncompile() override;

    NPortDevice* activate() override;
    NPortDevice* postRun(bool endedInError) override;

    // A formula's call (the tree evaluator's side).
    Container* callFromFormula(Object* caller, Container** area, int count) override;
    Container* callFromFormulaInto(Object* caller, Container** area, int count, Container* spare) override;
    Container* callFromFormulaLent(Container** args, int count, Container* spare) override;

private:
    // A 3.x formula's call of a body that is one object between the inputs and the one
    // output, after a whole call left the body as this one leaves it: the arguments'
    // values go into the containers the last call left on the inputs, the object runs
    // again in place (rerunInPlace), and the marks and the environment are set as a run
    // sets them. The result as the whole call gives it; nil, with the arguments and
    // every pin's value as they were, where the whole call must run instead. Raises as
    // the whole call does for an argument an input refuses. The result goes into spare
    // where spare can take it as a copy of it. Lent arguments stay the caller's: they are
    // not freed, and only values that need no converting are taken.
    Container* quickCall(Container** area, int count, Container* spare = nullptr, bool lent = false);
    // Whether the body just run may be run so from now on; if so, what a call in place
    // reads is found and kept.
    bool bindQuickBody();
    // Raises 640 when count is not the number of inputs, in the caller's name.
    void checkArgCount(int count, bool sequencerLines, const Object* previous) const;
    // Raises on the first argument a data input refuses; answers nothing taken.
    void verifyArguments(Container** args, int count);
    void bindArguments(Container** args);
    void refuseRecursion() const;
    // The thread a call from outside compiled code runs on, kept for the next call.
    InterpThread* callThread();
    void releaseCallThread();
    // The caller waiting for the lock, handed it.
    void wake(NPortDevice* next);

    Collection* callers_ = nullptr;
    // The callers again, to look one up at once: a function bound from a thousand places
    // would otherwise search them all at each bind. Held by pointer, as callers_ is: the
    // object system may make the function with its fields zeroed.
    std::unordered_set<const Object*>* callerSet_ = nullptr;
    Library* library_ = nullptr;
    NPortDevice* callingDevice_ = nullptr;
    InterpThread* callThread_ = nullptr;
    CallerTurns turns_;
    bool needsPreRun_ = true;
    bool hidden_ = false;
    // Set by a whole call that left the body ready for quickCall; anything else that
    // enters, ends or changes the function clears it.
    bool quickReady_ = false;
    // A call in place declined, or a body was not found ready, since the last pre-run:
    // the calls run whole until the next.
    bool quickDeclined_ = false;
    // What bindQuickBody found, valid while quickReady_ and while no object has changed
    // since (editCount when bound: quickEdits_).
    struct QuickInput {
        InputTerm* pin;
        InBuffer* buffer;
        Container* held;  // the container the input hands the body
        std::int16_t type;
        std::int16_t shape;
        // A value of held's kind passes the pin as it is, converted and checked no further.
        bool asIs;
    };
    std::vector<QuickInput> quickInputs_;
    NPortSym* quickBody_ = nullptr;
    OutputTerm* quickResult_ = nullptr;
    OutBuffer* quickOut_ = nullptr;
    InputTerm* quickOutPin_ = nullptr;
    std::uint64_t quickEdits_ = 0;
};

}  // namespace qel
