/*
 * Turns two settings and a control input into calls of the virtual clear that each kind supplies.
 * preRun and contextEntry let the base class act first and then clear if their own flag is set;
 * both flags start out true. The "Clear" input takes another way: configuring it stores the
 * selector of the registered clear method as the pin's message.
 */
#include "kinds/clearable.h"

#include <cstring>

#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"

namespace qel {

QEL_DEFINE_CLASS(Clearable, "CC",
                 QEL_METHOD("clear", &Clearable::clear));

Object* Clearable::initialize() {
    NPortDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(1);
    return this;
}

PropertyList* Clearable::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<Clearable>(list.get())
        .add<propBoolean, &Clearable::clearAtPrerun, &Clearable::clearAtPrerun, true>("clearAtPrerun",
                                                                                     "Clear At Prerun")
        .add<propBoolean, &Clearable::clearAtActivate, &Clearable::clearAtActivate, true>("clearAtActivate",
                                                                                         "Clear at Activate");
    return list.release();
}

Clearable* Clearable::clearAtPrerun(bool flag) {
    // Writing the value already held leaves the compiled state alone.
    const bool changed = flag != clearAtPrerun_;
    clearAtPrerun_ = flag;
    // Kinds whose output type depends on it are inferred afresh.
    if (changed) uncompile();
    return this;
}

Clearable* Clearable::clearAtActivate(bool flag) {
    clearAtActivate_ = flag;
    return this;
}

NPortDevice* Clearable::preRun() {
    NPortDevice::preRun();
    if (clearAtPrerun_) clear();
    return this;
}

bool Clearable::contextEntry() {
    // Clearing has no say in the answer: the base's is kept and handed back.
    const bool answer = NPortDevice::contextEntry();
    if (clearAtActivate_) clear();
    return answer;
}

StrArray* Clearable::controlInputNames() const {
    Owned<StrArray> names(NPortDevice::controlInputNames());
    if (offersClearInput()) names->addStr("Clear");
    return names.release();
}

void Clearable::configControlInputNamedAt(const char* name, std::int16_t n) {
    // A null name, another name, or a kind without the clear input goes to the base class. When
    // case is ignored "CLEAR" matches too; otherwise it must read "Clear" exactly.
    const bool named = offersClearInput() && name &&
                       (clearNameIgnoresCase() ? sc_strieq(name, "Clear") : std::strcmp(name, "Clear") == 0);
    if (!named) return NPortDevice::configControlInputNamedAt(name, n);
    inputAt(n)->message(msgInternSelector("clear")->id);
}

}  // namespace qel
