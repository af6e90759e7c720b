/*
 * Holds the three numbers of a counting loop as named Real components and offers them as editable
 * properties. LoopObject asks for them through the overridden getters, so an edit is seen at the
 * next call.
 */
#include "kinds/fromthru.h"

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(FromThru, "@@@");

Object* FromThru::initialize() {
    LoopObject::initialize();
    maxNumInputs(3);
    maxNumOutputs(1);
    // A new loop goes from 0 to 0 in steps of 1 until its properties are edited.
    from_ = components.addReal("From", 0);
    thru_ = components.addReal("Thru", 0);
    step_ = components.addReal("Step", 1);
    return this;
}

PropertyList* FromThru::createPropertyList() {
    // Owned holds the inherited list while properties are added; release then passes it to the
    // caller.
    Owned<PropertyList> list(LoopObject::createPropertyList());
    TypedProps<FromThru>(list.get())
        .real<&FromThru::startValue, &FromThru::startValue>("from", "From Value")
        .real<&FromThru::thruValue, &FromThru::thruValue>("thru", "Thru Value")
        .real<&FromThru::stepValue, &FromThru::stepValue>("step", "Step Value");
    return list.release();
}

double FromThru::startValue() { return from_->realValue(); }
double FromThru::thruValue() { return thru_->realValue(); }
double FromThru::stepValue() { return step_->realValue(); }

// The value is stored as given, with no check against the end or step.
FromThru* FromThru::startValue(const double* value) {
    from_->realValue(*value);
    return this;
}

FromThru* FromThru::thruValue(const double* value) {
    thru_->realValue(*value);
    return this;
}

FromThru* FromThru::stepValue(const double* value) {
    step_->realValue(*value);
    return this;
}

}  // namespace qel
