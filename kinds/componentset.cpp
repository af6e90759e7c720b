/*
 * Builds named values, keeps them in insertion order in a set that owns them, and finds them again
 * by name. Each typed add names its value before handing it to the set, so the pointer a caller
 * gets back is borrowed and dies with clear(). The unfed list compares the set's names with the
 * owner's inputs.
 */
#include "kinds/componentset.h"

#include <cstring>

#include "model/nportdev.h"
#include "runtime/strarray.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/longint.h"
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

LongInt* ComponentSet::addLong(const char* name, std::int32_t value) {
    auto* component = static_cast<LongInt*>(LongInt::new_());
    component->longValue(value);
    component->name(name);
    add(component);
    return component;
}

Enum* newChoice(const char* name, EnumPairs pairs, std::int32_t ordinal) {
    Enum* choice = Enum::new_();
    choice->name(name);
    for (const auto& [text, value] : pairs) choice->addEnumStrValue(text, value);
    choice->enumValue(ordinal);
    return choice;
}

// The owner stops watching before the choice is freed. Nulling the caller's pointer makes a second
// call do nothing.
void freeChoice(Enum*& choice, Object* owner) {
    if (!choice) return;
    choice->removeDependent(owner);
    choice->free();
    choice = nullptr;
}

Enum* ComponentSet::addEnum(const char* name, EnumPairs pairs, std::int32_t ordinal) {
    return static_cast<Enum*>(add(newChoice(name, pairs, ordinal)));
}

// Returns the first match in insertion order, so a later component of the same name stays hidden.
// A null name matches nothing.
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
