#include "model/rootcontext.h"

#include "runtime/classrecord.h"
#include "runtime/sctext.h"

namespace qel {

QEL_DEFINE_CLASS(RootContext, nullptr);

Object* RootContext::initialize() {
    Context::initialize();
    name(defaultName());
    popupTitle("Untitled");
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

RootContext* RootContext::nextFuncIDNumber(std::int32_t id) {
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

}  // namespace qel
