/*
 * Counts runs in a Real of its own: execute raises it before writing it out, so the first run
 * after clear outputs 1.
 */
#include "kinds/counter.h"

#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "values/inferredtype.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(Counter, "@");

Object* Counter::initialize() {
    Clearable::initialize();
    count_ = static_cast<Real*>(Real::new_())->realValue(0);
    return this;
}

Object* Counter::free() {
    if (count_) count_->free();
    count_ = nullptr;
    return Clearable::free();
}

void Counter::clear() {
    count_->zeroDataBlock();
    count_->changed(Change::value);
}

NPortDevice* Counter::preRun() {
    Clearable::preRun();
    // execute writes to output 1 without checking that it exists, so a missing output has to be
    // stopped here.
    if (numDataOutputs() < 1) raiseNamed(this, NamedError::requiredOutputMissing, "'Count'");
    return this;
}

void Counter::execute() {
    OutputTerm* out = outputAt(1);
    // The pin gets a copy, so count_ stays the object's own; a container already there only takes
    // the new number.
    if (!out->signal()) out->replaceSignal(static_cast<Container*>(count_->copy()));
    count_->realValue(count_->realValue() + 1.0);
    count_->changed(Change::value);
    out->signal()->scalarValue(count_->scalarValue());
}

NPortDevice* Counter::inferTypes() {
    if (numOutputs() >= 1) setOutputInferredTypeAtTo(1, InferredType::newRealScalar());
    return Clearable::inferTypes();
}

}  // namespace qel
