#include "kinds/componentset.h"

#include <cstring>

#include "model/nportdev.h"
#include "runtime/strarray.h"
#include "values/container.h"
#include "values/real.h"

namespace qel {

Container* ComponentSet::add(Container* component) {
    components_.push_back(component);
    return component;
}

Real* ComponentSet::addReal(const char* name, double value) {
    Real* component = static_cast<Real*>(Real::new_())->realValue(value);
    component->name(name);
    add(component);
    return component;
}

Container* ComponentSet::named(const char* name) const {
    for (Container* c : components_)
        if (name && std::strcmp(c->name(), name) == 0) return c;
    return nullptr;
}

StrArray* ComponentSet::unfedNames(const NPortDevice* owner) const {
    StrArray* names = StrArray::new_();
    for (const Container* c : components_)
        if (!owner->inputNamed(c->name())) names->addStr(c->name());
    return names;
}

void ComponentSet::clear() {
    for (Container* c : components_) c->free();
    components_.clear();
}

}  // namespace qel
