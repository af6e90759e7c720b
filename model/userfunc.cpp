/*
 * Runs a user function: a context that is called with arguments and gives back results. A call is
 * refused while another is running; then the arguments are counted and verified, the body is
 * compiled and pre-run if due, and the engine runs it. The interpretive form posts containers on
 * the input buffers and leaves results on the output buffers, while the compiled form passes lists
 * of QDCs and writes results into the slots behind the arguments. Formula calls try a quick path
 * before the interpretive form. Callers are kept in a collection and a set that must change
 * together.
 */
#include "model/userfunc.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "expr/exprnode.h"
#include "model/inbuffer.h"
#include "model/inputterm.h"
#include "model/interpprocess.h"
#include "model/interpsession.h"
#include "model/interptask.h"
#include "model/interpthread.h"
#include "model/library.h"
#include "model/modelhooks.h"
#include "model/modelsession.h"
#include "model/namespace.h"
#include "model/outbuffer.h"
#include "model/outputterm.h"
#include "model/rootcontext.h"
#include "model/runcontrol.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/parkederrorsource.h"
#include "runtime/qdc.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/declsymtab.h"

namespace qel {

QEL_DEFINE_CLASS(UserFunc, nullptr);

namespace {

// The object a caller stands for on the call chain: a formula node's owner. By class
// record, not dynamic_cast: this runs on every call.
NPortDevice* callerDevice(Object* caller) {
    if (caller && caller->isKindOf(ExprNode::classRecord())) caller = static_cast<ExprNode*>(caller)->owningNPort();
    // Tests the object left by the line above, so a formula node without an owner also ends as
    // nullptr.
    return caller && caller->isKindOf(NPortDevice::classRecord()) ? static_cast<NPortDevice*>(caller) : nullptr;
}

// The conversion, out of the argument's alternates and a value of its own; nil when it
// is not one of them.
Container* takenConversion(Container* arg, Container* conversion) {
    Collection* alternates = arg ? arg->alternates() : nullptr;
    if (!alternates || !alternates->remove(conversion)) return nullptr;
    // Out of the collection it is no longer the argument's, so its mark as an alternate must go as
    // well.
    conversion->isAlternate(false);
    return conversion;
}

// Each slot is emptied before its QDC is freed, so a second pass over the same list, as when an
// error follows a normal release, frees nothing twice.
template <std::size_t N>
void releaseAll(QDC* (&list)[N]) {
    for (QDC*& qdc : list)
        if (qdc) qdcFree(std::exchange(qdc, nullptr));
}

}  // namespace

// Marks the pre-run as due, so that the first call does it through readyForCall.
Object* UserFunc::initialize() {
    Context::initialize();
    needsPreRun_ = true;
    return this;
}

Object* UserFunc::free() {
    calleeGone();
    if (callers_) {
        // Callers are told while the function is still whole. The set is deleted only afterwards,
        // because unbindall erases from it.
        unbindall();
        callers_->free();
        callers_ = nullptr;
        delete std::exchange(callerSet_, nullptr);
    }
    turns_.clear();
    quickReady_ = false;
    if (callThread_) modelHooks().interp.freeCallThread(callThread_);
    callThread_ = nullptr;
    callingDevice_ = nullptr;
    // No error may name a freed function.
    if (errorState.errorSource == this) errorState.errorSource = nullptr;
    return Context::free();
}

UserFunc* UserFunc::isHidden(bool flag) {
    hidden_ = flag;
    return this;
}

UserFunc* UserFunc::library(Library* owner) {
    if (library_ == owner) return this;
    // The library's variables are on the function's names' path.
    DeclSymTab::namesMoved();
    if (library_)
        for (int i = 0; i < numDevices(); ++i) deviceAt(i)->undeclareVar();
    // The owner changes between the two loops, so that variables are undeclared under the old
    // library and declared under the new one. A null owner only undeclares them.
    library_ = owner;
    if (library_)
        for (int i = 0; i < numDevices(); ++i) deviceAt(i)->declareVar();
    return this;
}

const char* UserFunc::libraryName() const { return library_ ? library_->name() : nullptr; }

NPortDevice* UserFunc::name(const char* text) {
    // Copied before the base class replaces the name, since the old text is needed to find the row
    // in the name space.
    const std::string old(name() ? name() : "");
    Context::name(text);
    auto* program = dynamic_cast<RootContext*>(context());
    NameSpace* names = program ? program->nameSpace() : nullptr;
    // The row is looked up by name and may belong to a different function. Renaming this one from
    // "Scale" to "Gain" moves the row to "Gain" if it is ours; otherwise it goes back under
    // "Scale" unchanged.
    Object* row = names ? names->removeSymbolNameType(old.c_str(), NS_USER_FUNCTION) : nullptr;
    // Another function of the old name keeps its row.
    if (row) names->addNameValueType(row == this ? name() : old.c_str(), row, NS_USER_FUNCTION);
    // Callers were bound under the old name, so a rename lets them all go.
    if (callers_) unbindall();
    return this;
}

// The set answers quickly whether a caller is bound and the collection keeps the order. Binding
// twice has no further effect, so one unbind is enough however often a caller was bound.
UserFunc* UserFunc::bind(Object* caller) {
    if (!callers_) callers_ = Collection::new_();
    if (!callerSet_) callerSet_ = new std::unordered_set<const Object*>();
    if (callerSet_->count(caller)) return this;
    callers_->add(caller);
    callerSet_->insert(caller);
    return this;
}

// Raises an error for a caller that is not bound; unbindCaller is the form for those who don't
// know.
UserFunc* UserFunc::unbind(Object* caller) {
    if (!callers_ || !callers_->remove(caller)) raiseNamed(this, NamedError::removeOfUnboundCaller);
    callerSet_->erase(caller);
    if (caller == callingDevice_) callingDevice_ = nullptr;
    return this;
}

void UserFunc::unbindCaller(Object* caller) {
    if (callerSet_ && callerSet_->count(caller)) unbind(caller);
}

UserFunc* UserFunc::unbindall() {
    // From the end, each without a search: a function called from a thousand places
    // would otherwise search them all for each.
    while (callers_ && callers_->size() > 0) {
        // The caller leaves both containers before it is told, so if it answers with unbindCaller,
        // it is no longer found and nothing is raised.
        Object* caller = callers_->removeLast();
        callerSet_->erase(caller);
        if (auto* bound = dynamic_cast<SymFuncCaller*>(caller)) bound->unbindFromSymFunc();
    }
    callingDevice_ = nullptr;
    return this;
}

void UserFunc::uncompileCallers() {
    const ModelSession& session = modelSession();
    // While the program loads or the session exits, callers are left as they are.
    if (session.exiting || session.loadingProgram || !callers_) return;
    // A copy: a caller's uncompile may bind or unbind.
    Owned<Collection> list(static_cast<Collection*>(callers_->copy()));
    for (int i = 0; i < list->size(); ++i)
        if (NPortDevice* caller = callerDevice(list->at(i))) caller->uncompile();
}

// An output's value sits on the first input pin of its buffer. The container stays the buffer's,
// so callFromFormula copies it before shutting the function down.
Container* UserFunc::outputSignalAt(std::int16_t n) const {
    OutBuffer* buffer = outputBufferAt(n);
    return buffer->inputAt(1)->signal();
}

bool UserFunc::isOutputValidAt(std::int16_t n) const { return outputBufferAt(n)->wasPinged(); }

bool UserFunc::isFinished() const { return !isActive() || !anyTaskActive(); }

// Calls.

void UserFunc::refuseRecursion() const { errorNumberWithStrWithStr(313, "Recursion", "in UserFunctions"); }

void UserFunc::checkArgCount(int count, bool sequencerLines, const Object* previous) const {
    if (count == numInputs()) return;
    // Reported against the caller: the function never started.
    const Object* raiser = previous ? previous : this;
    // The blocking calls ask for these hints; beginExecWithArgsCountHostDev does not.
    if (sequencerLines) {
        addErrorInfo("If you are using the Sequencer");
        addErrorInfo("to log transaction results to a function,");
        addErrorInfo("make sure that the number of input pins in the function");
        addErrorInfo("matches the number of arguments in the function call.");
    }
    raiser->errorNumberWithIntWithIntWithStr(640, numInputs(), count, " input arguments");
}

void UserFunc::verifyArguments(Container** args, int count) {
    // The pins borrow what they check; they forget it again whatever the outcome, so
    // that a refused call leaves every argument as the caller's, untouched by the pins.
    struct Forget {
        UserFunc* f;
        ~Forget() {
            for (std::int16_t n = 1; n <= f->numInputs(); ++n) f->inputAt(n)->signal(nullptr)->rawSignal(nullptr);
        }
    } forget{this};
    // Bounded by both counts, so args is never read past its end. Pins that are not data pins take
    // no value and are skipped.
    for (std::int16_t n = 1; n <= numInputs() && n <= count; ++n)
        if (inputAt(n)->isDataPin()) inputAt(n)->verify(args[n - 1]);
}

// Moves the arguments to the input buffers. A slot set to null has been taken over; one that still
// holds a container remains the caller's to free, also after an error.
void UserFunc::bindArguments(Container** args) {
    for (std::int16_t n = 1; n <= numInputs(); ++n) {
        InputTerm* pin = inputAt(n);
        if (!pin->isDataPin()) continue;
        Container*& arg = args[n - 1];
        if (!pin->verify(arg)) continue;
        Container* value = pin->signal();
        if (value != arg) {
            // The pin converted it: the function keeps the conversion, taken from the
            // argument when it is the argument's, else a copy.
            Container* taken = takenConversion(arg, value);
            value = taken ? taken : static_cast<Container*>(value->copy());
            // The pin forgets both containers before the argument is freed, so it is not left
            // pointing at a dead one.
            pin->signal(nullptr)->rawSignal(nullptr);
            if (arg) arg->free();
        }
        pin->signal(nullptr)->rawSignal(nullptr);
        arg = nullptr;
        inputBufferAt(n)->postSignal(value);
    }
}

// preRun clears its own flag, so later calls skip it until initPreRun sets the flag again.
void UserFunc::readyForCall() {
    if (!isCompiled()) compile();
    if (needsPreRun_) preRun();
}

UserFunc* UserFunc::executeWithArgsCount(Container** args, int count) {
    Object* previous = errorState.errorSource;
    // The caller's source comes back when the call ends well, kept where freeing the
    // caller clears it.
    const ParkedErrorSource callers;
    // The checks below still run with the caller as the error source; the function takes its place
    // only once it is active.
    errorState.errorSource = previous;
    if (isExecuting()) refuseRecursion();
    checkArgCount(count, true, previous);
    verifyArguments(args, count);
    readyForCall();
    if (isCompilerEnabled()) {
        // The compiled code takes its inputs from its parameter lists, so the call
        // goes as the other form does; the results are put on the output buffers.
        std::vector<Container*> area(static_cast<std::size_t>(count + numOutputs()), nullptr);
        // Arguments come first and results follow: with 2 arguments and 1 output, slots 0 and 1
        // are the arguments and slot 2 is the result.
        for (int i = 0; i < count; ++i) area[static_cast<std::size_t>(i)] = args[i];
        escGuard([&] { executeWithArgsInCountOutCount(area.data(), count, numOutputs()); },
                 [&](int code) {
                     // Copied back on failure too. Slots of arguments already taken are null by
                     // then, and without this the caller would still hold pointers to freed
                     // containers.
                     for (int i = 0; i < count; ++i) args[i] = area[static_cast<std::size_t>(i)];
                     escRaise(code);
                 });
        for (int i = 0; i < count; ++i) args[i] = area[static_cast<std::size_t>(i)];
        for (std::int16_t n = 1; n <= numOutputs(); ++n) {
            Container* value = area[static_cast<std::size_t>(count + n - 1)];
            OutBuffer* buffer = outputBufferAt(n);
            buffer->contextEntry();
            buffer->inputAt(1)->newOwnedSignal(value);
            // A null result clears the pin's value but does not execute the buffer.
            if (value) buffer->execute();
        }
        return this;
    }
    InterpThread* thread = callThread();
    escGuard(
        [&] {
            callingDevice_ = callerDevice(previous);
            this->thread(thread);
            activate();
            // Set after activation, so that errors from the body name the function and not its
            // caller.
            errorState.errorSource = this;
            bindArguments(args);
            executeEngine()->runChildCall(this, false, nullptr, nullptr);
        },
        [&](int code) {
            // The error source stays the object that raised it.
            terminate();
            // Comes after terminate, because the thread is kept or dropped by what is still left
            // on it.
            releaseCallThread();
            escRaise(code);
        });
    releaseCallThread();
    return this;
}

// Made at the first call and reused by later ones. Without an engine hook to make it, the call is
// refused.
InterpThread* UserFunc::callThread() {
    if (!callThread_) {
        const auto newThread = modelHooks().interp.newCallThread;
        if (!newThread) raiseNamed(this, NamedError::noEngineForFunction);
        callThread_ = newThread();
    }
    return callThread_;
}

void UserFunc::releaseCallThread() {
    thread(nullptr);
    // A thread something was left on goes; the next call starts on a new one.
    if (callThread_ && !callThread_->isUnused()) {
        modelHooks().interp.freeCallThread(callThread_);
        callThread_ = nullptr;
    }
}

// The area holds inCount arguments followed by outCount result slots. Arguments that are taken
// become null in place, and each result is a new container for the caller.
UserFunc* UserFunc::executeWithArgsInCountOutCount(Container** area, int inCount, int outCount) {
    Object* previous = errorState.errorSource;
    const ParkedErrorSource callers;
    errorState.errorSource = previous;
    if (isExecuting()) errorNumberWithStr(936, name() ? name() : "");
    checkArgCount(inCount, true, previous);
    verifyArguments(area, inCount);
    readyForCall();
    const std::int16_t ins = numInputs();
    const std::int16_t outs = numOutputs();
    // The containers handed on: a converted argument goes as its conversion.
    QDC* inputs[64] = {};
    QDC* outputs[64] = {};
    // Both lists have a fixed size, so 64 pins pass and 65 raise an error before anything is
    // activated or taken.
    if (ins > 64 || outs > 64) errorNumberWithInt(610, 64);
    escGuard(
        [&] {
            activate();
            takeCompiledArguments(area, inputs);
            // Whatever the caller left in the result slots is cleared, so a run that fails cannot
            // seem to have given results.
            for (int k = inCount; k < inCount + outCount; ++k) area[k] = nullptr;
            errorState.errorSource = previous;
            executeEngine()->runChildCall(this, true, inputs, outputs);
            releaseAll(inputs);
            for (std::int16_t n = 1; n <= outs; ++n) {
                // Taking the QDC out of the list first keeps the error handler from freeing it
                // again.
                QDC* qdc = std::exchange(outputs[n - 1], nullptr);
                // A formula asks for one result, so with three outputs the QDCs of the second and
                // third are freed here.
                if (!outputAt(n)->isDataPin() || n > outCount) {
                    if (qdc) qdcFree(qdc);
                    continue;
                }
                // With 2 arguments, output 1 goes to area[2].
                area[inCount + n - 1] = qdc ? Container::makeContainerWrapperFor(qdc) : nullptr;
            }
        },
        [&](int code) {
            releaseAll(inputs);
            releaseAll(outputs);
            terminate();
            escRaise(code);
        });
    return this;
}

void UserFunc::takeCompiledArguments(Container** area, QDC** inputs) {
    for (std::int16_t n = 1; n <= numInputs(); ++n) {
        InputTerm* pin = inputAt(n);
        Container*& arg = area[n - 1];
        if (!pin->isDataPin() || !arg) continue;
        pin->verify(arg);
        QDC* qdc = pin->signal()->writableQdp();
        pin->signal(nullptr)->rawSignal(nullptr);
        if (!qdc) continue;
        // The list's own reference is counted before the argument is freed; otherwise the QDC
        // could go with its container.
        ++qdc->refCount;
        inputs[n - 1] = qdc;
        arg->free();
        arg = nullptr;
    }
}

// Starts the function on the host's process and returns without waiting for it. The results are
// therefore not ready on return, and the function stays the error source.
UserFunc* UserFunc::beginExecWithArgsCountHostDev(Container** args, int count, NPortDevice* host) {
    Object* previous = errorState.errorSource;
    if (isExecuting()) refuseRecursion();
    checkArgCount(count, false, previous);
    verifyArguments(args, count);
    readyForCall();
    errorState.errorSource = this;
    callingDevice_ = callerDevice(previous);
    bindArguments(args);
    thread(host->thread());
    activate();
    InterpSession& session = interpSession();
    // Raised before the tasks are started, so a function begun at level 3 runs its tasks at 4.
    ++session.priorityLevel;
    InterpThread* hostThread = host->thread();
    // A host without a thread gives a null process, which startTasksOn refuses.
    startTasksOn(hostThread ? hostThread->hostProcess() : nullptr, session.priorityLevel, host);
    return this;
}

UserFunc* UserFunc::startTasksOn(InterpProcess* process, std::int32_t priority, NPortDevice* host) {
    if (!process) raiseNamed(this, NamedError::noEngineForFunction);
    handTasksTo(process, priority, host);
    return this;
}

bool UserFunc::lockUF(NPortDevice* caller) {
    // A caller waiting for a turn held further up its own chain would wait forever. If A calls B
    // and B calls A again, the walk up from the caller inside B reaches A and the call is refused.
    for (NPortDevice* d = caller; d; d = d->callingDevice())
        if (d == this) refuseRecursion();
    return turns_.take(caller);
}

// Without an execute engine there is nothing to unblock.
void UserFunc::wake(NPortDevice* next) {
    if (hasExecuteEngine()) executeEngine()->unblockDevice(next);
}

// Run bookkeeping.

UserFunc* UserFunc::initPreRun() {
    isExecuting(false);
    // Forgetting both findings lets the next formula call look at the body afresh.
    quickReady_ = quickDeclined_ = false;
    needsPreRun_ = true;
    callingDevice_ = nullptr;
    // A run that ended part-way left no caller holding or waiting.
    turns_.clear();
    return this;
}

NPortDevice* UserFunc::preRun() {
    isExecuting(false);
    quickReady_ = quickDeclined_ = false;
    callingDevice_ = nullptr;
    needsPreRun_ = false;
    escGuard(
        [&] {
            Context::preRun();
            for (std::int16_t n = numInputs(); n >= 1; --n) unping(n);
        },
        [&](int) {
            char line[256];
            // The line is cut to 255 characters, so a long name cannot overrun the buffer.
            std::snprintf(line, sizeof line, "Prerun failed on User Function: '%s'", name() ? name() : "");
            addErrorInfo(line);
            propagateError();
        });
    return this;
}

NPortDevice* UserFunc::terminate() {
    // The tasks let go of their hosts before the base class ends the run. The list may be null, so
    // it is asked for on each pass.
    for (int i = 0; tasks() && i < tasks()->size(); ++i) static_cast<InterpTask*>(tasks()->at(i))->nilAllHosts();
    return Context::terminate();
}

NPortDevice* UserFunc::abort() {
    isExecuting(false);
    quickReady_ = false;
    Context::abort();
    for (int i = 0; tasks() && i < tasks()->size(); ++i) static_cast<InterpTask*>(tasks()->at(i))->nilAllHosts();
    return this;
}

NPortDevice* UserFunc::nrAbort() {
    isExecuting(false);
    quickReady_ = false;
    Context::nrAbort();
    for (int i = 0; tasks() && i < tasks()->size(); ++i) static_cast<InterpTask*>(tasks()->at(i))->nilAllHosts();
    return this;
}

NPortDevice* UserFunc::deactivate() {
    Context::deactivate();
    // Ends the chain that lockUF walks, so a finished call no longer counts as a caller.
    callingDevice_ = nullptr;
    return this;
}

NPortDevice* UserFunc::activate() {
    // A full activation turns the quick path off; callFromFormula binds it again after the call.
    quickReady_ = false;
    return Context::activate();
}

NPortDevice* UserFunc::postRun(bool endedInError) {
    quickReady_ = false;
    return Context::postRun(endedInError);
}

void UserFunc::uncompile() {
    isExecuting(false);
    quickReady_ = quickDeclined_ = false;
    callingDevice_ = nullptr;
    Context::uncompile();
}

Container* UserFunc::callFromFormulaInto(Object* caller, Container** area, int count, Container* spare) {
    // The quick path is for interpreted bodies only. Null from it means that it did not take the
    // call, which then goes the ordinary way.
    if (!isCompilerEnabled())
        if (Container* quick = quickCall(area, count, spare)) return quick;
    return callFromFormula(caller, area, count);
}

// Tries the quick path alone. Null means that it did not take the call, and nothing else is
// attempted here.
Container* UserFunc::callFromFormulaLent(Container** args, int count, Container* spare) {
    return quickCall(args, count, spare, true);
}

Container* UserFunc::callFromFormula(Object* caller, Container** area, int count) {
    Container* value = nullptr;
    if (isCompilerEnabled()) {
        // Not while it runs: the call is refused, and its chain must not loop.
        if (!isExecuting()) callingDevice_ = callerDevice(caller);
        // Room for 64 arguments and the one result, which lands in the slot right behind the last
        // argument.
        Container* slots[65] = {};
        for (int i = 0; i < count; ++i) slots[i] = area[i];
        escGuard([&] { executeWithArgsInCountOutCount(slots, count, 1); },
                 [&](int code) {
                     for (int i = 0; i < count; ++i) area[i] = slots[i];
                     escRaise(code);
                 });
        for (int i = 0; i < count; ++i) area[i] = slots[i];
        value = slots[count];
    } else {
        if (Container* quick = quickCall(area, count)) return quick;
        executeWithArgsCount(area, count);
        // Only a valid first output gives a value. It is copied because the original stays with
        // the function, which is shut down next.
        if (numOutputs() > 0 && isOutputValidAt(1))
            if (Container* out = outputSignalAt(1)) value = static_cast<Container*>(out->copy());
    }
    // The result is already in hand, so the function can be shut down. The quick body is bound
    // only after this, since activation cleared quickReady_; a failed bind sets quickDeclined_,
    // which a pre-run or an uncompile resets.
    terminate();
    deactivate();
    // A body not found ready is not looked at again before the next pre-run.
    if (!isCompilerEnabled() && !quickDeclined_) quickDeclined_ = !(quickReady_ = bindQuickBody());
    return value;
}

}  // namespace qel
