#pragma once

// The named settings of an object that data inputs of the same name can feed
// (componentNamed:). The set owns them.

#include <vector>

namespace qel {

class Container;
class NPortDevice;
class Real;
class StrArray;

class ComponentSet {
public:
    ComponentSet() = default;
    ComponentSet(const ComponentSet&) = delete;
    ComponentSet& operator=(const ComponentSet&) = delete;
    ~ComponentSet() { clear(); }

    // Takes the component; its name is the one inputs feed it by.
    Container* add(Container* component);
    Real* addReal(const char* name, double value);
    Container* named(const char* name) const;
    // The names no input of the owner feeds yet; the caller frees the list.
    StrArray* unfedNames(const NPortDevice* owner) const;
    void clear();

private:
    std::vector<Container*> components_;
};

}  // namespace qel
