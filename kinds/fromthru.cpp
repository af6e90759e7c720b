#include "kinds/fromthru.h"

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "values/real.h"

namespace qel {

namespace {

using Get = void (FromThru::*)(double*);
using Set = FromThru* (FromThru::*)(const double*);

}  // namespace

QEL_DEFINE_CLASS(FromThru, "#@**@@@iiiiCssss@@@CCCCCCCCCCCC@C@@ddd@@@",
                 QEL_METHOD("startValue", static_cast<Get>(&FromThru::startValue)),
                 QEL_METHOD("startValue:", static_cast<Set>(&FromThru::startValue)),
                 QEL_METHOD("thruValue", static_cast<Get>(&FromThru::thruValue)),
                 QEL_METHOD("thruValue:", static_cast<Set>(&FromThru::thruValue)),
                 QEL_METHOD("stepValue", static_cast<Get>(&FromThru::stepValue)),
                 QEL_METHOD("stepValue:", static_cast<Set>(&FromThru::stepValue)));

Object* FromThru::initialize() {
    LoopObject::initialize();
    maxNumInputs(3);
    maxNumOutputs(1);
    from_ = components.addReal("From", 0);
    thru_ = components.addReal("Thru", 0);
    step_ = components.addReal("Step", 1);
    return this;
}

PropertyList* FromThru::createPropertyList() {
    Owned<PropertyList> list(LoopObject::createPropertyList());
    list->addPropExtTypeFlagsSetGet("from", "From Value", propReal, PROP_NONE, "startValue:", "startValue");
    list->addPropExtTypeFlagsSetGet("thru", "Thru Value", propReal, PROP_NONE, "thruValue:", "thruValue");
    list->addPropExtTypeFlagsSetGet("step", "Step Value", propReal, PROP_NONE, "stepValue:", "stepValue");
    return list.release();
}

double FromThru::startValue() { return from_->realValue(); }
double FromThru::thruValue() { return thru_->realValue(); }
double FromThru::stepValue() { return step_->realValue(); }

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
