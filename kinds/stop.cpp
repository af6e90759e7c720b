/*
 * One Int component holds the exit code, shared by the "code" property, the accessors and both
 * ways of running; a run copies it to the model session.
 */
#include "kinds/stop.h"

#include "model/modelsession.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/int.h"

namespace qel {

QEL_DEFINE_CLASS(Stop, "@");

Object* Stop::initialize() {
    FlowMark::initialize();
    // Leaves room for one input, the optional exit code; without it the setting kept in code_
    // stands.
    maxNumInputs(1);
    code_ = static_cast<Int*>(Int::new_())->shortValue(0);
    code_->name("Exit Code");
    components.add(code_);
    return this;
}

PropertyList* Stop::createPropertyList() {
    Owned<PropertyList> list(FlowMark::createPropertyList());
    TypedProps<Stop>(list.get()).add<propInteger, &Stop::exitCode, &Stop::exitCode>("code", "Exit code");
    return list.release();
}

std::int32_t Stop::exitCode() const { return code_->longValue(); }

Stop* Stop::exitCode(std::int32_t code) {
    code_->longValue(code);
    return this;
}

NPortDevice* Stop::executeFromPCode() {
    modelSession().exitCode = code_->shortValue();
    return this;
}

ControlCode Stop::executeWith(InterpThread*) {
    // executeFromPCode just records the code, so the executed flag and the Aborted answer that
    // ends the run are added here.
    setHasExecutedFlag(true);
    executeFromPCode();
    return ControlCode::Aborted;
}

}  // namespace qel
