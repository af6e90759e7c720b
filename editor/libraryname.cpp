/*
 * Takes a library name out of a field's value, where anything but a Container with a string counts
 * as empty, tests it with SymbolicExpr and raises error 660 for a bad one.
 */
#include "editor/libraryname.h"

#include "expr/symbolicexpr.h"
#include "model/nportdev.h"
#include "values/container.h"

namespace qel {

std::string libraryNameTyped(Object* value) {
    auto* c = dynamic_cast<Container*>(value);
    const char* s = c ? c->str() : nullptr;
    return s ? s : "";
}

bool isLibraryName(const std::string& name) { return SymbolicExpr::isValidNameIsIO(name.c_str(), false); }

void refuseLibraryName(NPortDevice* owner, const std::string& name) { owner->errorNumberWithStr(660, name.c_str()); }

}  // namespace qel
