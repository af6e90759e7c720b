/*
 * Holds a copy of the last input value and puts it on the output on request. Compiled runs sample
 * in executeDataPins and emit in executeXeqPin; the 3.x mode samples in pingWithMode and emits in
 * execute. Both paths share held_, which this object owns, and use the pins that preRun looks up.
 */
#include "kinds/samplehold.h"

#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(SampleHold, "@@@@");

Object* SampleHold::initialize() {
    NPortDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(1);
    return this;
}

Object* SampleHold::free() {
    dropHeld();
    return NPortDevice::free();
}

void SampleHold::dropHeld() {
    if (held_) held_->free();
    held_ = nullptr;
}

bool SampleHold::contextEntry() {
    dropHeld();
    return NPortDevice::contextEntry();
}

NPortDevice* SampleHold::preRun() {
    NPortDevice::preRun();
    seqPin_ = sequenceInput();
    dataPin_ = inputTagged("InData");
    outPin_ = numOutputs() >= 1 ? outputAt(1) : nullptr;
    if (!dataPin_) errNamed(NamedError::dataInputMissing);
    if (!outPin_) errNamed(NamedError::dataOutputMissing);
    return this;
}

void SampleHold::sample() {
    Container* value = dataPin_->signal();
    if (!value) return;
    // A copy: later changes to the source leave the held value as it was.
    auto* copy = static_cast<Container*>(value->copy());
    // The new copy exists before the old one is freed, so if copying raises an error the earlier
    // value stays held.
    dropHeld();
    held_ = copy;
}

void SampleHold::executeDataPins() { sample(); }

void SampleHold::executeXeqPin() {
    if (!held_) errorNumber(937);
    outPin_->replaceSignal(static_cast<Container*>(held_->copy()));
}

bool SampleHold::pingWithMode(std::int16_t n, Container* value, int mode) {
    const bool ready = NPortDevice::pingWithMode(n, value, mode);
    if (!dataPin_) return ready;
    const bool hasData = dataPin_->isValid() || dataPin_->oldDataValid();
    if (n == 0 && hasData) sample();
    // While a bound sequence input has not fired, a new data value is passed over here; the ping
    // with n = 0 samples it later. With the sequence input unbound, new data is sampled at once.
    if (inputAt(n) == dataPin_ && hasData) {
        const bool seqFired = !seqPin_ || !seqPin_->isBound() || seqPin_->isValid() || seqPin_->oldDataValid();
        if (seqFired) sample();
    }
    return ready;
}

bool SampleHold::isReady() { return !isActive() && triggered(); }

void SampleHold::execute() {
    if (!held_) errorNumber(937);
    Container* out = outPin_->signal();
    // A signal of the same class is overwritten in place; otherwise, or with an empty output, a
    // fresh copy goes out and held_ stays this object's own.
    if (out && out->class_() == held_->class_())
        out->copyFrom(held_);
    else
        outPin_->replaceSignal(static_cast<Container*>(held_->copy()));
}

NPortDevice* SampleHold::inferTypes() {
    const InputTerm* in = inputTagged("InData");
    for (std::int16_t i = 1; in && i <= numInputs() && numOutputs() >= 1; ++i)
        if (inputAt(i) == in) setOutputInferredTypeAtTo(1, inputInferredTypeAt(i));
    return NPortDevice::inferTypes();
}

}  // namespace qel
