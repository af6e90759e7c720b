/*
 * Calls a function by name: copies of the data inputs go in as arguments and copies of the results
 * come out on the data outputs. The name is looked up on first need, and the binding is kept until
 * a rename or the loss of the function drops it. Compiled and remote functions are called straight
 * from execute. A user function started from an interpreter thread blocks this object until
 * unblock wakes the thread, and a second executeWith then collects the results. Compiled code
 * enters through executeCallStart, while the executeAsync methods handle turns on a shared
 * function.
 */
#include "kinds/callfunc.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "expr/namescope.h"
#include "expr/symbolicexpr.h"
#include "extcall/dllfunc.h"
#include "extcall/rpcfunc.h"
#include "model/callerturns.h"
#include "model/inputterm.h"
#include "model/interpthread.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "values/compatmode.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(Call, "@@",
                 QEL_METHOD("pingFunctionName", &Call::pingFunctionName),
                 QEL_METHOD("printObject", &Call::printObject));

namespace {

constexpr const char* functionNamePin = "Function Name";
constexpr const char* printPin = "Print";

// The values on the data inputs, copied, in order; nil stays nil.
std::vector<Container*> inputCopies(const NPortDevice* device) {
    std::vector<Container*> values;
    for (std::int16_t i = 1; i <= device->numInputs(); ++i) {
        const InputTerm* pin = device->inputAt(i);
        // Skipping the other pins keeps argument numbers in step with the data inputs, so a
        // Function Name or Print pin in between shifts nothing.
        if (!pin->isDataPin()) continue;
        const Container* value = pin->signal();
        values.push_back(value ? static_cast<Container*>(value->copy()) : nullptr);
    }
    return values;
}

// Output n of the data outputs gets a copy of the value, or is made invalid without one.
void putOutputs(NPortDevice* device, int count, Container* (*valueAt)(void*, int), void* source) {
    int n = 0;
    for (std::int16_t i = 1; i <= device->numOutputs() && n < count; ++i) {
        OutputTerm* pin = device->outputAt(i);
        if (!pin->isDataPin()) continue;
        // n counts data outputs from 1, not pins, and is what the callback receives. The untyped
        // source lets one loop serve function objects and a plain array of values.
        Container* value = valueAt(source, ++n);
        if (value) pin->replaceSignal(static_cast<Container*>(value->copy()));
        else pin->invalidate();
    }
}

// Frees what the values still hold.
struct HeldValues {
    // A reference, so slots filled after this guard was made, such as results, are freed too. The
    // vector has to outlive the guard and so must be declared before it.
    std::vector<Container*>& values;
    ~HeldValues() {
        for (Container* v : values)
            if (v) v->free();
    }
};

}  // namespace

Object* Call::initialize() {
    NPortDevice::initialize();
    return this;
}

Object* Call::free() {
    waitingFor_ = nullptr;
    // The binding is dropped without unbind, which could also uncompile an object that is going
    // away.
    dropBinding();
    return NPortDevice::free();
}

PropertyList* Call::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<Call>(list.get())
        .add<propBoolean, &Call::isLocked, &Call::isLocked, false>("isLocked", "Call box is locked", PROP_HIDDEN)
        .add<propText, &Call::function, &Call::function>("callFunc", "Function name")
        .add<propWord, &Call::parmModeStr, &Call::parmModeStr>("parmMode", "", PROP_HIDDEN);
    return list.release();
}

Call* Call::function(const char* name) {
    // Unbinding comes before the new name is stored, which keeps the rule that a held binding
    // belongs to the current name.
    if (symFunc_) unbind();
    functionName_ = name ? name : "";
    return this;
}

const char* Call::parmModeStr() const {
    switch (parmMode_) {
    case rev30: return "rev30";
    case rev2x22: return "rev2x_22rules";
    case rev2x30: return "rev2x_30rules";
    default: return "unknown";
    }
}

Call* Call::parmModeStr(const char* text) {
    // Null and unknown words fall through to rev2x30.
    parmMode_ = text && std::strcmp(text, "rev30") == 0           ? rev30
                : text && std::strcmp(text, "rev2x_22rules") == 0 ? rev2x22
                                                                  : rev2x30;
    return this;
}

Call* Call::isLocked(bool) {
    // The argument is not read: calling this setter locks the box, whichever value is passed.
    locked_ = true;
    return this;
}

StrArray* Call::controlInputNames() const {
    Owned<StrArray> names(NPortDevice::controlInputNames());
    // A locked box does not offer the Function Name pin, and configControlInputNamedAt refuses it
    // as well if it is asked for by name.
    if (!locked_) names->addStr(functionNamePin);
    names->addStr(printPin);
    return names.release();
}

void Call::configControlInputNamedAt(const char* name, std::int16_t n) {
    if (std::strcmp(name, printPin) == 0) {
        inputAt(n)->message(selectorFor("printObject"));
        return;
    }
    if (std::strcmp(name, functionNamePin) != 0) return NPortDevice::configControlInputNamedAt(name, n);
    if (locked_) errorNumberWithStrWithStr(304, "added:", functionNamePin);
    InputTerm* pin = inputAt(n);
    // The pin is open only while its tag, message and type are set, and is locked again at the
    // end.
    pin->unlock();
    pin->tag(functionNamePin);
    pin->message(selectorFor("pingFunctionName"));
    pin->requireType(EVAL_TEXT);
    pin->requireShape(SHAPE_SCALAR);
    pin->lock();
}

void Call::pingFunctionName() {
    const InputTerm* pin = inputTagged(functionNamePin);
    const Container* value = pin ? pin->signal() : nullptr;
    const char* text = value ? value->str() : "";
    // The name is checked before anything changes, so a malformed one leaves the old name and
    // binding in place.
    if (!SymbolicExpr::isValidDotNameIsIO(text, false)) errorNumberWithStr(629, text);
    if (symFunc_) unbind();
    functionName_ = text;
    changed(Change::value);
}

void Call::printObject() {
    // Looks the function up afresh by name and leaves the binding alone, so printing does not bind
    // a box that was unbound.
    auto* root = dynamic_cast<RootContext*>(rootContext());
    Object* function = root ? root->symFuncNamed(functionName_.c_str()) : nullptr;
    if (!function) errorNumberWithStr(517, functionName_.c_str());
    if (auto* context = dynamic_cast<Context*>(function)) context->printObject();
}

void Call::findAndBindToSymFunc() {
    // A name change unbinds first, so a kept binding is still the name's.
    if (symFunc_) return;
    const char* name = functionName_.c_str();
    auto* scope = dynamic_cast<NameScope*>(context());
    Object* found = nullptr;
    // In the 5.0 mode a name without a dot means the closest item in scope, and a miss there does
    // not fall back to the root's look-up. A dotted name goes to the root in either mode.
    if (is50CompatMode() && !std::strchr(name, '.') && scope) {
        NsItem item;
        if (scope->findClosestItemNamedInto(name, &item) && item.type == NS_USER_FUNCTION) found = item.value;
    } else if (auto* root = dynamic_cast<RootContext*>(rootContext())) {
        found = root->symFuncNamed(name);
    }
    auto* callee = dynamic_cast<FormulaCallee*>(found);
    // A failed look-up is silent and leaves symFunc_ null; the methods that need a function raise
    // the error themselves.
    if (!callee) return;
    callee->bindCaller(this);
    symFunc_ = found;
}

Object* Call::boundFunction() const {
    // Binding on demand lets a function appear after the box was made: while none is found, the
    // next request searches again.
    if (!symFunc_) const_cast<Call*>(this)->findAndBindToSymFunc();
    return symFunc_;
}

void Call::dropBinding() {
    // symFunc_ is already null when the function is told, so nothing it calls back here can see a
    // half-dropped binding.
    if (auto* callee = dynamic_cast<FormulaCallee*>(std::exchange(symFunc_, nullptr))) callee->unbindCaller(this);
}

void Call::bindTo(Object* function) {
    // Returning early for the same function avoids an uncompile that would gain nothing.
    if (function == symFunc_) return;
    unbind();
    auto* callee = dynamic_cast<FormulaCallee*>(function);
    if (!callee) return;
    callee->bindCaller(this);
    symFunc_ = function;
}

void Call::unbind() {
    dropBinding();
    // Compiled code goes stale with its binding but is left in place during a run.
    if (!isRunning()) uncompile();
}

// A function goes while its program is freed too: nothing is compiled again from here,
// the edit that renamed or deleted the function has its own.
void Call::unbindFromSymFunc() { symFunc_ = nullptr; }

Collection* Call::allCallees() const {
    Collection* callees = Collection::new_();
    // Lists the present binding and does not search for one, so an unbound box yields an empty
    // collection.
    if (symFunc_) callees->add(symFunc_);
    return callees;
}

void Call::checkOutputs(const char* name, int functionOutputs) const {
    if (functionOutputs == numDataOutputs()) return;
    addErrorInfo(("Function '" + std::string(name) + "' returns " + std::to_string(functionOutputs) + " outputs.").c_str());
    addErrorInfo(("This call box has " + std::to_string(numDataOutputs()) + " data output pins.").c_str());
    addErrorInfo("");
    errorNumberWithStrWithStrWithStr(309, "", "", "");
}

void Call::raiseNoFunction() const {
    const char* name = functionName_.c_str();
    auto* scope = dynamic_cast<NameScope*>(context());
    NsItem item;
    // The 5.0 mode's look-up may have met something else of that name: say what it is.
    if (is50CompatMode() && !std::strchr(name, '.') && scope && scope->findClosestItemNamedInto(name, &item) &&
        item.type != NS_USER_FUNCTION)
        errorNumberWithStrWithStrWithStr(440, nameSpaceTypeName(item.type), ", expected a User Function for ", name);
    errorNumberWithStr(517, name);
}

void Call::execute() {
    Object* function = boundFunction();
    if (!function) raiseNoFunction();
    if (dynamic_cast<DLLFunc*>(function)) return callCompiled(function);
    if (auto* remote = dynamic_cast<RPCFunc*>(function)) return callRemote(remote);
    if (dynamic_cast<UserFunc*>(function)) return callUserFunction(function);
    errorNumberWithStr(517, functionName_.c_str());
}

void Call::callCompiled(Object* function) {
    auto* f = static_cast<DLLFunc*>(function);
    f->charStarIsValidOutput(parmMode_ != rev2x22);
    // The flag changes how many outputs the function counts. If a rev2x22 box does not match, the
    // other count is tried: a box with 2 outputs whose function counts 1 without the flag and 2
    // with it becomes rev2x30 and matches directly from then on. If neither fits, the flag goes
    // back and checkOutputs reports the first count.
    if (f->numOutputs() != numDataOutputs() && parmMode_ == rev2x22) {
        f->charStarIsValidOutput(true);
        if (f->numOutputs() == numDataOutputs()) parmMode_ = rev2x30;
        else f->charStarIsValidOutput(false);
    }
    checkOutputs(f->name(), f->numOutputs());
    std::vector<Container*> values = inputCopies(this);
    f->executeWithArgs(values.data(), static_cast<int>(values.size()));
    putOutputs(
        this, f->numOutputs(), [](void* g, int n) { return static_cast<DLLFunc*>(g)->outputSignalAt(n); }, f);
}

void Call::callRemote(RPCFunc* f) {
    checkOutputs(f->name(), f->numOutputs());
    std::vector<Container*> values = inputCopies(this);
    f->executeWithArgs(values.data(), static_cast<int>(values.size()));
    putOutputs(
        this, f->numOutputs(), [](void* g, int n) { return static_cast<RPCFunc*>(g)->outputSignalAt(n); }, f);
}

void Call::callUserFunction(Object* function) {
    auto* f = static_cast<UserFunc*>(function);
    const int outputs = f->numDataOutputs();
    checkOutputs(f->name(), outputs);
    std::vector<Container*> values = inputCopies(this);
    const int k = static_cast<int>(values.size());
    // The arguments take the first k slots, the results the next ones, and one null slot closes
    // the array. With 2 arguments and 1 output the size is 4 and the result lands at index 2.
    values.resize(k + outputs + 1, nullptr);
    HeldValues held{values};
    escGuard(
        [&] {
            // With the compiler on, the function writes its results into the slots after the
            // arguments. Without it they are read from the function's own outputs, and one that is
            // not valid yields null, which invalidates the matching output here.
            if (isCompilerEnabled()) {
                f->executeWithArgsInCountOutCount(values.data(), k, outputs);
                putOutputs(
                    this, outputs, [](void* area, int n) { return static_cast<Container**>(area)[n - 1]; },
                    values.data() + k);
            } else {
                f->executeWithArgsCount(values.data(), k);
                putOutputs(
                    this, outputs,
                    [](void* g, int n) {
                        auto* u = static_cast<UserFunc*>(g);
                        return u->isOutputValidAt(static_cast<std::int16_t>(n))
                                   ? u->outputSignalAt(static_cast<std::int16_t>(n))
                                   : nullptr;
                    },
                    f);
            }
        },
        [&](int code) {
            // An error leaves by escRaise and does not reach the two calls at the end of the
            // method, so the function is shut down here before the same code is raised again.
            f->terminate();
            f->deactivate();
            escRaise(code);
        });
    f->terminate();
    f->deactivate();
}

ControlCode Call::executeWith(InterpThread* t) {
    // A user function brings the thread here twice: first to start it, then, with waitingFor_ set,
    // to collect its results. Other kinds take the base class's path and end up in execute.
    if (waitingFor_) return finishUserFunction(t);
    auto* f = dynamic_cast<UserFunc*>(boundFunction());
    if (!f) return NPortDevice::executeWith(t);
    return startUserFunction(f, t);
}

ControlCode Call::startUserFunction(UserFunc* f, InterpThread* t) {
    // unblock needs this thread later to wake it.
    thread(t);
    activate();
    checkOutputs(f->name(), f->numDataOutputs());
    std::vector<Container*> values = callArguments();
    HeldValues held{values};
    // The function's tasks join the caller's engine a priority level up; the caller's
    // thread waits at this object until they have ended and unblock wakes it.
    f->beginExecWithArgsCountHostDev(values.data(), static_cast<int>(values.size()), this);
    // Set only after the start has succeeded, so an error raised while starting does not leave the
    // box waiting for a function that never ran.
    waitingFor_ = f;
    // A function without threads has nothing to wait for.
    return f->isFinished() ? finishUserFunction(t) : ControlCode::Blocked;
}

std::vector<Container*> Call::callArguments() { return inputCopies(this); }

ControlCode Call::finishUserFunction(InterpThread* t) {
    // Cleared first, so the next executeWith begins a new call even if something below raises an
    // error.
    UserFunc* f = std::exchange(waitingFor_, nullptr);
    putOutputs(
        this, f->numDataOutputs(),
        [](void* g, int n) {
            auto* u = static_cast<UserFunc*>(g);
            const auto pin = static_cast<std::int16_t>(n);
            return u->isOutputValidAt(pin) ? u->outputSignalAt(pin) : nullptr;
        },
        f);
    // The results were copied above because they are read from the function's own outputs; it is
    // shut down only after that, and the values then travel on.
    f->terminate();
    f->deactivate();
    propagate(t);
    return ControlCode::Done;
}

bool Call::isReady() {
    if (!waitingFor_) return NPortDevice::isReady();
    // While a call is pending, readiness depends on the function having ended and not on the
    // inputs.
    return waitingFor_->isFinished();
}

void Call::unblock() {
    // The test for the finished state makes an early wake-up harmless: the thread is resumed only
    // when there are results to collect.
    if (waitingFor_ && waitingFor_->isFinished() && thread()) thread()->reactivate(this);
}

NPortDevice* Call::abort() {
    // The pointer is cleared before the function is aborted, so a call to unblock during the abort
    // finds nothing to wake.
    if (UserFunc* f = std::exchange(waitingFor_, nullptr)) f->abort();
    return NPortDevice::abort();
}

NPortDevice* Call::preRun() {
    // Forgets a call that an earlier run left pending; otherwise the first executeWith would try
    // to finish it.
    waitingFor_ = nullptr;
    return NPortDevice::preRun();
}

NPortDevice* Call::calledFunction() const {
    // Null means that compiled code cannot enter the function directly: the compiler is off, no
    // function was found, or it is not a user function.
    return isCompilerEnabled() ? dynamic_cast<UserFunc*>(boundFunction()) : nullptr;
}

NPortDevice* Call::executeCallStart(void*) {
    // The name may have come to stand for another kind of function since the compile.
    auto* f = static_cast<UserFunc*>(calledFunction());
    if (!f) raiseNoFunction();
    // The checks come before the function is touched, so a mismatch leaves its caller and state
    // unchanged.
    if (f->numInputs() != numDataInputs())
        errorNumberWithIntWithIntWithStr(640, f->numInputs(), numDataInputs(), " input arguments");
    checkOutputs(f->name(), f->numDataOutputs());
    // A function that is already executing cannot be entered again, which also rules out
    // recursion. The error is raised on the function, not on this box.
    if (f->isExecuting()) f->errorNumberWithStr(936, f->name() ? f->name() : "");
    f->callingDevice(this);
    f->activateForCode(true);
    return f;
}

// The function may be imported only when the run has begun, after the code was made:
// every call the code does not enter as a user function takes its turn.
bool Call::waitsItsTurn() const { return !calledFunction(); }

int Call::executeAsyncStart() {
    // Functions that take turns themselves are locked directly, whether or not the compiler is on;
    // executeAsyncStop has to make the same choice to release the same lock.
    if (auto* held = dynamic_cast<TurnTaker*>(boundFunction())) return held->lockUF(this) ? 3 : 2;
    auto* f = static_cast<UserFunc*>(calledFunction());
    if (!f) return NPortDevice::executeAsyncStart();
    // Compiled and pre-run before anyone holds it: never under a caller's feet.
    if (f->lockCount() == 0) f->readyForCall();
    return f->lockUF(this) ? 3 : 2;
}

int Call::executeAsyncPoll() {
    executeFromPCode();
    return 2;
}

void Call::executeAsyncStop() {
    if (auto* held = dynamic_cast<TurnTaker*>(boundFunction())) return held->unlockUF();
    auto* f = static_cast<UserFunc*>(calledFunction());
    if (!f) return;
    // The function is stopped only if it is running for this box. A box that gives up while still
    // in line must not end another caller's run.
    if (f->isExecuting() && f->callingDevice() == this) {
        f->terminate();
        f->deactivate();
    }
    // Unlocking comes last, so the next caller does not get a function that is still active.
    f->unlockUF();
}

void Call::queryOutputPinsState(std::uint8_t* fired) const {
    // For a compiled call the function itself knows which of its outputs have fired, so the
    // question is passed on to it.
    if (const NPortDevice* f = calledFunction()) return f->queryOutputPinsState(fired);
    NPortDevice::queryOutputPinsState(fired);
}

}  // namespace qel
