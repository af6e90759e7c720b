#pragma once

// The named settings of an object that data inputs of the same name can feed
// (componentNamed:). The set owns them.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "model/nportdev.h"

namespace qel {

class Container;
class Enum;
class LongInt;
class Real;
class StrArray;

using EnumPairs = std::initializer_list<std::pair<const char*, std::int32_t>>;

// A named enumeration of the (text, ordinal) pairs, set to the ordinal given; the
// caller owns it.
Enum* newChoice(const char* name, EnumPairs pairs, std::int32_t ordinal);
// Frees an owned choice that its owner watches, and forgets it.
void freeChoice(Enum*& choice, Object* owner);

class ComponentSet {
public:
    ComponentSet() = default;
    ComponentSet(const ComponentSet&) = delete;
    ComponentSet& operator=(const ComponentSet&) = delete;
    ~ComponentSet() { clear(); }

    // Takes the component; its name is the one inputs feed it by.
    Container* add(Container* component);
    Real* addReal(const char* name, double value);
    LongInt* addLong(const char* name, std::int32_t value);
    Enum* addEnum(const char* name, EnumPairs pairs, std::int32_t ordinal);
    Container* named(const char* name) const;
    // The names no input of the owner feeds yet; the caller frees the list.
    StrArray* unfedNames(const NPortDevice* owner) const;
    void clear();

private:
    std::vector<Container*> components_;
};

// A kind over Base whose settings are components: data inputs named like them feed
// them, and the editor offers their names for new inputs.
template <class Base>
class WithComponents : public Base {
public:
    Object* free() override {
        components.clear();
        return Base::free();
    }
    Container* componentNamed(const char* name) override { return components.named(name); }
    StrArray* dataInputNames() const override { return components.unfedNames(this); }

protected:
    ComponentSet components;
};

}  // namespace qel
