#include "kinds/loopobject.h"

#include <cstring>

#include "model/outputterm.h"
#include "runtime/classrecord.h"
#include "runtime/strarray.h"
#include "values/container.h"
#include "values/inferredtype.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(LoopObject, "#@**@@@iiiiCssss@@@CCCCCCCCCCCC@C@@");

Object* LoopObject::free() {
    for (Container* c : components_) c->free();
    components_.clear();
    return NPortDevice::free();
}

Container* LoopObject::componentNamed(const char* name) {
    for (Container* c : components_)
        if (name && std::strcmp(c->name(), name) == 0) return c;
    return nullptr;
}

StrArray* LoopObject::dataInputNames() const {
    StrArray* names = StrArray::new_();
    for (const Container* c : components_)
        if (!inputNamed(c->name())) names->addStr(c->name());
    return names;
}

NPortDevice* LoopObject::inferTypes() {
    if (OutputTerm* out = outputAt(1))
        out->inferredType(carriesIndex() ? InferredType::newRealScalar() : InferredType::newNilNil());
    return NPortDevice::inferTypes();
}

Container* LoopObject::addComponent(Container* component) {
    components_.push_back(component);
    return component;
}

Real* LoopObject::addRealComponent(const char* name, double value) {
    Real* component = static_cast<Real*>(Real::new_())->realValue(value);
    component->name(name);
    addComponent(component);
    return component;
}

}  // namespace qel
