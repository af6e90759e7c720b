/*
 * Passes its input on as a copy when executed directly, or as a shared reference in generated
 * code. Across the executions of one run it reuses the output's container while the value's class
 * stays the same.
 */
#include "kinds/gate.h"

#include "engine/pcode.h"
#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "values/container.h"
#include "values/inferredtype.h"

namespace qel {

QEL_DEFINE_CLASS(Gate, "@@");

Object* Gate::initialize() {
    NPortDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(1);
    return this;
}

NPortDevice* Gate::preRun() {
    NPortDevice::preRun();
    if (numDataInputs() < 1) errNamed(NamedError::dataInputMissing);
    // Cleared so the first execution of a run makes a fresh copy and never writes through a
    // pointer from an earlier run.
    held_ = nullptr;
    return this;
}

void Gate::execute() {
    Container* value = inputAt(1)->signal();
    // A different class, or a null on either side, needs a new container or an empty output.
    if (held_ && value && held_->class_() == value->class_()) {
        held_->copyFrom(value);
        return;
    }
    OutputTerm* out = outputAt(1);
    if (!out) errNamed(NamedError::dataOutputMissing);
    held_ = value ? static_cast<Container*>(value->copy()) : nullptr;
    out->replaceSignal(held_);
}

NPortDevice* Gate::inferTypes() {
    if (OutputTerm* out = outputAt(1); out && numInputs() >= 1) setOutputInferredTypeAtTo(1, inputInferredTypeAt(1));
    return NPortDevice::inferTypes();
}

void Gate::genPCodeInto(PCode& code) {
    const std::int32_t reg = code.nextQDCVar();
    code.emit({static_cast<PCodeWord>(PCodeOp::new_qdc_ref), reg, inputAt(1)->qdcReg()});
    // Later code finds the value through this register.
    outputAt(1)->qdcReg(reg);
}

}  // namespace qel
