#include "model/rootcontext.h"

#include <limits>

#include "model/modelsession.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/scinstall.h"
#include "runtime/sctext.h"

namespace qel {

QEL_DEFINE_CLASS(RootContext, nullptr,
                 QEL_METHOD("deleteGlobalsAtPrerun",
                            static_cast<bool (RootContext::*)() const>(&RootContext::deleteGlobalsAtPrerun)),
                 QEL_METHOD("deleteGlobalsAtPrerun:",
                            static_cast<RootContext* (RootContext::*)(bool)>(&RootContext::deleteGlobalsAtPrerun)));

Object* RootContext::initialize() {
    Context::initialize();
    name(defaultName());
    if (defPopupMoveable()) popupMoveable(true);
    popupTitle(defPopupTitle());
    return this;
}

Object* RootContext::free() {
    // Taken out first: a function freed here must not find itself in the list.
    auto functions = std::move(localFunctions_);
    localFunctions_.clear();
    for (NPortDevice* function : functions) function->free();
    return Context::free();
}

void RootContext::addLocalUF(NPortDevice* function) {
    if (!function) return;
    localFunctions_.push_back(function);
    function->NPortDevice::context(this);
    if (function->IDNumber() == -1) function->IDNumber(nextFuncIDNumber_++);
}

NPortDevice* RootContext::localFunctionNamed(const char* name) const {
    for (NPortDevice* function : localFunctions_)
        if (sc_strieq(function->name(), name)) return function;
    return nullptr;
}

bool RootContext::defPopupMoveable() const { return !runOnly; }

RootContext* RootContext::nextFuncIDNumber(std::int32_t id) {
    // Never at or below a function's number, which the next function would be given again.
    for (const NPortDevice* function : localFunctions_) {
        const std::int32_t used = function->IDNumber();
        if (used >= id && used < std::numeric_limits<std::int32_t>::max()) id = used + 1;
    }
    nextFuncIDNumber_ = id;
    return this;
}

RootContext* RootContext::revNumber(std::int32_t revision) {
    revNumber_ = revision;
    return this;
}

RootContext* RootContext::wantCompatMode(std::int16_t mode) {
    wantCompatMode_ = mode;
    return this;
}

bool RootContext::deleteGlobalsAtPrerun() const { return modelSession().deleteGlobalsAtPrerun; }

RootContext* RootContext::deleteGlobalsAtPrerun(bool flag) {
    modelSession().deleteGlobalsAtPrerun = flag;
    return this;
}

PropertyList* RootContext::createPropertyList() {
    Owned<PropertyList> list(Context::createPropertyList());
    list->addPropExtTypeFlagsSetGetDef("deleteGlobals", "Delete Globals at Prerun", propBoolean, PROP_NOFIND,
                                       "deleteGlobalsAtPrerun:", "deleteGlobalsAtPrerun", "boolYES");
    return list.release();
}

}  // namespace qel
