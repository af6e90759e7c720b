/*
 * Keeps a private running sum and sends copies of it to the output, since later additions may
 * change the sum in place. preRun has to come before execute: it finds the two terminals that
 * execute and publish use without checking. The first value after a clear is copied as the sum,
 * and later ones are added to it.
 */
#include "kinds/accumulator.h"

#include "model/inputterm.h"
#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "values/container.h"
#include "values/hal.h"
#include "values/inferredtype.h"

namespace qel {

QEL_DEFINE_CLASS(Accumulator, "@@@");

Object* Accumulator::free() {
    if (sum_) sum_->free();
    sum_ = nullptr;
    return Clearable::free();
}

// The member is emptied before the change is announced, so whoever reacts finds no sum.
void Accumulator::clear() {
    Owned<Container> old(sum_);
    sum_ = nullptr;
    changed(Change::value);
}

NPortDevice* Accumulator::preRun() {
    Clearable::preRun();
    sumInput_ = inputTagged("InData");
    if (!sumInput_) raiseNamed(this, NamedError::requiredInputMissing, "'InData'");
    sumOutput_ = outputTagged("accumData");
    if (!sumOutput_) raiseNamed(this, NamedError::requiredOutputMissing, "'accumData'");
    return this;
}

void Accumulator::execute() {
    Container* in = sumInput_->signal();
    if (!in) errorNumber(400);
    if (!sum_) {
        sum_ = static_cast<Container*>(in->copy());
        publish(in);
        changed(Change::value);
        return;
    }
    // The dispatcher may write into either operand: the input's value stays untouched.
    Owned<Container> right(static_cast<Container*>(in->copy()));
    Container* result = Hal::executeWith(ExprOp::ADD, sum_, right.get());
    // Here the copy itself becomes the new sum, so the local owner must let go of it or it would
    // be freed on return.
    if (result == right.get()) right.release();
    if (result == sum_) {
        sum_->changed(Change::value);
        publish(sum_);
        return;
    }
    Owned<Container> old(sum_);
    sum_ = result;
    publish(sum_);
    changed(Change::value);
}

void Accumulator::publish(Container* value) {
    Container* out = sumOutput_->signal();
    if (out && out->class_() == value->class_()) {
        out->copyFrom(value);
        return;
    }
    sumOutput_->replaceSignal(static_cast<Container*>(value->copy()));
}

// A sum kept from an earlier run may be Real while the input is Int32, so without clearing no type
// is promised.
NPortDevice* Accumulator::inferTypes() {
    if (clearAtPrerun() && numInputs() >= 1 && numOutputs() >= 1) setOutputInferredTypeAtTo(1, inputInferredTypeAt(1));
    return Clearable::inferTypes();
}

}  // namespace qel
