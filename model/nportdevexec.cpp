// How an object runs: what the compiled engine and the interpretive engine of the 3.x
// mode ask of it, and what an object does when its kind does not override them.

#include <string>

#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "model/runcontrol.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "values/compatmode.h"
#include "values/longint.h"
#include "values/runsession.h"
#include "values/trigmode.h"

namespace qel {

// The compiled engine

NPortDevice* NPortDevice::executeFromPCode() {
    // The transfer to the output terminals comes after execute() has returned, so a kind must have
    // its results in place by the end of execute().
    execute();
    xferSymbolsToOutputTerm();
    return this;
}

int NPortDevice::executeAsyncStartRegisters(void*) { return executeAsyncStart(); }

NPortDevice* NPortDevice::unblockAsync() {
    if (context_) context_->unblockDevice(this);
    return this;
}

// Works on the last output alone, so the object must have at least one output. The escape code is
// written only when that pin is an exception pin already holding a LongInt, which is the signal
// addExceptionHandler() gives it. The call to propagateIfErrorPin() is made in either case.
NPortDevice* NPortDevice::propagateErrorPin() {
    OutputTerm* pin = outputs_[outputCount_ - 1];
    Container* value = pin->signal();
    if (pin->isExceptionPin() && value && value->isLongInt()) static_cast<LongInt*>(value)->longValue(escGetCode());
    pin->propagateIfErrorPin();
    return this;
}

NPortDevice* NPortDevice::propagateSeqOutPin() {
    if (OutputTerm* pin = sequenceOutput()) pin->propagate();
    return this;
}

// Defaults for steps that a kind must supply itself if it is asked for them. The double-valued
// ones have no return statement, so they rely on subclassResponsibility() not coming back.
double NPortDevice::startValue() { subclassResponsibility("startValue"); }
double NPortDevice::stepValue() { subclassResponsibility("stepValue"); }
double NPortDevice::thruValue() { subclassResponsibility("thruValue"); }
void NPortDevice::execIteratorInit() { subclassResponsibility("execIteratorInit"); }
void NPortDevice::executeXeqPin() { subclassResponsibility("executeXeqPin"); }
void NPortDevice::executeDataPins() { subclassResponsibility("executeDataPins"); }
void NPortDevice::outputValue(std::int16_t) { subclassResponsibility("outputValue:"); }
void NPortDevice::xferValueAt(std::int16_t) { subclassResponsibility("xferValueAt:"); }

// Both engines

NPortDevice* NPortDevice::preRun() {
    thread_ = nullptr;
    errorState.errorSource = this;
    if (!isCompilerEnabled()) verifyInputConnections();
    // Starts at 1: the sequence output keeps its state here and is invalidated by contextEntry()
    // or activate() instead.
    for (std::int16_t i = 1; i < outputCount_; ++i) {
        outputs_[i]->clearAlternates();
        outputs_[i]->invalidate();
    }
    return this;
}

NPortDevice* NPortDevice::postRun(bool) {
    thread_ = nullptr;
    return this;
}

bool NPortDevice::contextEntry() {
    invalidateInputs();
    invalidateOutputs();
    deactivate();
    return false;
}

bool NPortDevice::isRunning() const { return qel::isRunning(); }
bool NPortDevice::isPaused() const { return qel::isPaused(); }
bool NPortDevice::errorOccurred() const { return qel::errorOccurred(); }
void NPortDevice::stopProgram() { setStopState(); }
void NPortDevice::pauseProgram() { executeEngine()->pauseProgram(); }

NPortDevice* NPortDevice::manualTrigger() {
    // A start by hand is ignored while an error stands, while a program is running, or when the
    // object belongs to no context.
    if (!errorOccurred() && !isRunning() && context_) context_->run(this);
    return this;
}

// The interpretive engine

bool NPortDevice::pingWithMode(std::int16_t n, Container* value, int mode) {
    checkInput(n);
    const ModelSession& session = modelSession();
    // Sent before the value is examined, so a listener hears of the arrival even if the pin then
    // refuses the value, and also for the sequence input.
    if (session.dataFlowEnabled) changedAt(Change::dataArrived, n);
    // Mode 1 sticks: pings with modes 1 and then 0 leave propMode_ at 1 until deactivate() clears
    // it or propMode() sets another. propagate() later passes this mode on to the successors.
    if (propMode_ != 1) propMode_ = static_cast<std::uint8_t>(mode);
    // The sequence input takes no value, so it returns before the pin checks and before the
    // feedback test below.
    if (n == 0) return true;
    InputTerm* pin = inputs_[n];
    // takesAgain() is asked first; when it says yes, verify() and both terminal updates are
    // skipped for this value.
    if (!pin->takesAgain(value) && pin->verify(value)) {
        verifyInputTerminal(pin);
        updateInputTerminal(pin);
    }
    if (!isCompilerEnabled()) {
        if (pin->isTriggerPin()) triggered_ = true;
        if (pin->isControlPin()) {
            // A control pin acts at once by performing its message, and the false result keeps its
            // arrival from making the object ready to run.
            if (pin->message()) perform(pin->message());
            return false;
        }
    }
    // On a feedback cycle only a run begun at a Start object or by hand makes it ready.
    if (mode != 1 && inFeedback_) return false;
    return true;
}

// Delivers a value without the scheduling side of pingWithMode(): propMode_ and triggered_ stay as
// they are, no control message is performed, and verify() is asked without the takesAgain()
// shortcut.
void NPortDevice::pingWith(std::int16_t n, Container* value) {
    checkInput(n);
    if (modelSession().dataFlowEnabled) changedAt(Change::dataArrived, n);
    if (n == 0) return;
    InputTerm* pin = inputs_[n];
    if (pin->verify(value)) {
        verifyInputTerminal(pin);
        updateInputTerminal(pin);
    }
}

NPortDevice* NPortDevice::unping(std::int16_t n) {
    inputAt(n)->invalidate()->rawSignal(nullptr);
    return this;
}

NPortDevice* NPortDevice::unpingInputs() {
    for (std::int16_t i = 0; i < inputCount_; ++i) unping(i);
    return this;
}

// A trigger overrides everything, even an active object and missing data. Otherwise the object
// must be idle, its sequence input satisfied and its data inputs valid; control and trigger pins
// never hold it back. The call can change pins: those revalidated early in the loop stay so even
// if a later pin makes the answer false.
bool NPortDevice::isReady() {
    if (triggered_) return true;
    if (active_) return false;
    InputTerm* sequence = inputs_[0];
    if (!sequence->isValid() && !sequence->oldDataValid()) return false;
    for (std::int16_t i = 1; i < inputCount_; ++i) {
        InputTerm* pin = inputs_[i];
        if (!pin) return false;
        if (!pin->isDataPin() || pin->isValid()) continue;
        // Old data still valid upstream counts in the 3.x mode.
        if (!pin->oldDataValid()) return false;
        pin->revalidateInputForThreeOh();
    }
    return true;
}

ControlCode NPortDevice::executeWith(InterpThread* thread) {
    // activate() must precede execute(), because it invalidates the outputs and would otherwise
    // wipe out the new results. The object is still active on return, so isReady() refuses another
    // run until deactivate(), unless it has been triggered.
    thread_ = thread;
    activate();
    execute();
    propagate(thread);
    return ControlCode::Done;
}

NPortDevice* NPortDevice::activate() {
    for (std::int16_t i = 0; i < outputCount_; ++i) outputs_[i]->invalidate();
    active_ = true;
    return this;
}

NPortDevice* NPortDevice::deactivate() {
    active_ = false;
    triggered_ = false;
    propMode_ = 0;
    return this;
}

NPortDevice* NPortDevice::trigger() {
    triggered_ = true;
    return this;
}

NPortDevice* NPortDevice::terminate() {
    // Withdraws only the trigger; active_ and propMode_ keep their values, unlike in deactivate().
    triggered_ = false;
    return this;
}

NPortDevice* NPortDevice::propMode(int mode) {
    propMode_ = static_cast<std::uint8_t>(mode);
    return this;
}

NPortDevice* NPortDevice::propagate(InterpThread* thread) {
    // Only data outputs are sent from here. The sequence output and exception pins need their own
    // call, such as propagateOutputThread(), which does not look at the kind of pin.
    for (std::int16_t i = 1; i < outputCount_; ++i)
        if (outputs_[i]->isDataPin()) outputs_[i]->propagateMode(thread, propMode_);
    return this;
}

NPortDevice* NPortDevice::propagateOutputThread(OutputTerm* pin, InterpThread* thread) {
    if (pin) pin->propagateMode(thread, propMode_);
    return this;
}

NPortDevice* NPortDevice::propagateOutputAtThread(std::int16_t n, InterpThread* thread) {
    checkOutput(n);
    return propagateOutputThread(outputs_[n], thread);
}

NPortDevice* NPortDevice::invalidateInputs() {
    for (std::int16_t i = 0; i < inputCount_; ++i) {
        InputTerm* pin = inputs_[i];
        if (!pin->reset() && i >= 1) updateInputTerminal(pin);
    }
    return this;
}

NPortDevice* NPortDevice::invalidateOutputs() {
    for (std::int16_t i = 0; i < outputCount_; ++i) outputs_[i]->invalidate();
    return this;
}

NPortDevice* NPortDevice::invalidateOutputAt(std::int16_t n) {
    checkOutput(n);
    outputs_[n]->invalidate();
    return this;
}

NPortDevice* NPortDevice::verifyInputConnections() {
    for (std::int16_t i = 1; i < inputCount_; ++i) {
        const InputTerm* pin = inputs_[i];
        // Control inputs may stay unbound, but a trigger input is checked like a data input. An
        // unbound pin B at position 2 is reported as "B" (pin number 2).
        if (pin->isControlPin() || pin->isBound()) continue;
        const std::string text = std::string("\"") + pin->name() + "\" (pin number " + std::to_string(i) + ")";
        errorNumberWithStr(300, text.c_str());
    }
    return this;
}

NPortDevice* NPortDevice::abort() {
    // The end is announced if the object is active or execution flow is being shown; active_
    // itself is not cleared here.
    if (active_ || modelSession().execFlowEnabled) changedAt(Change::executionEnds, 0);
    return this;
}

NPortDevice* NPortDevice::nrAbort() { return abort(); }

}  // namespace qel
