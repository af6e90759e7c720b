#pragma once

// The library name typed into the Import and Delete Library views.

#include <string>

namespace qel {

class NPortDevice;
class Object;

// The text of the field's value, empty for none.
std::string libraryNameTyped(Object* value);
bool isLibraryName(const std::string& name);
// 660, raised through the object.
[[noreturn]] void refuseLibraryName(NPortDevice* owner, const std::string& name);

// The typed name, once it is a valid one; before refusing it, showKept shows the object's
// own name in the field again.
template <class ShowKept>
std::string acceptedLibraryName(NPortDevice* owner, Object* value, ShowKept showKept) {
    std::string name = libraryNameTyped(value);
    if (!isLibraryName(name)) {
        showKept();
        refuseLibraryName(owner, name);
    }
    return name;
}

}  // namespace qel
