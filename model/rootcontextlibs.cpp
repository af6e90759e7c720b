// The libraries a program imports: user functions of other program files, compiled
// functions and remote functions, each kind in import order, found by name.

#include <strings.h>

#include <cstring>
#include <string>

#include "expr/namescope.h"
#include "model/library.h"
#include "model/locuflib.h"
#include "model/namespace.h"
#include "model/rootcontext.h"
#include "runtime/namederrors.h"
#include "runtime/strarray.h"
#include "values/compatmode.h"

namespace qel {

namespace {

// The index into importedLibraries_: kinds 2, 3 and 4 give 0, 1 and 2. Any other kind gives -1,
// which must be tested before indexing.
int slotOf(std::int16_t libType) {
    return libType >= Library::importedUserFunctions && libType <= Library::remoteFunctions
               ? libType - Library::importedUserFunctions
               : -1;
}

// A null name matches nothing, not even another null, so a library without a name is never found
// by name.
bool sameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

}  // namespace

void RootContext::eachImportedLibrary(const std::function<void(Library*)>& each) const {
    // Walks a copy of each list, so that a callback may add or remove libraries without upsetting
    // the loop.
    for (const auto& list : importedLibraries_)
        for (Library* library : std::vector<Library*>(list)) each(library);
}

void RootContext::freeImportedLibraries() {
    for (auto& list : importedLibraries_) {
        std::vector<Library*> taken;
        // The list is emptied before the first library is freed, so a lookup or removeLibrary made
        // meanwhile does not meet a library already gone.
        taken.swap(list);
        for (Library* library : taken) library->free();
    }
}

// The kind and the name are checked before anything is stored, so a refused library enters neither
// the lists nor the name space. A library without a name skips the name checks.
void RootContext::addLibrary(Library* library, std::int16_t libType) {
    const int slot = slotOf(libType);
    if (slot < 0) raiseNamed(this, NamedError::libraryKindNotImportable);
    if (const char* name = library->name()) {
        NsItem item;
        if (currentCompatMode() == COMPAT_50 && findClosestItemNamedInto(name, &item))
            errorNumberWithStrWithStrWithStr(627, name, ", name is already in use as a ", nameSpaceTypeName(item.type));
        // Applies in every mode, and refuses "local" too once the local library exists.
        if (getLibraryNamed(name)) errorNumberWithStr(627, name);
    }
    importedLibraries_[slot].push_back(library);
    if (auto* functions = dynamic_cast<LocUFLib*>(library)) functions->makeLibraryLink();
    library->context(this);
    createNameSpace()->addLibraryIfRootContextLibType(library, this, libType);
}

void RootContext::deleteLibraryNamed(const char* name) {
    for (int slot = 0; slot < 3; ++slot) {
        auto& list = importedLibraries_[slot];
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            Library* library = *it;
            if (!sameName(library->name(), name)) continue;
            auto* functions = dynamic_cast<LocUFLib*>(library);
            // Asked before the list is touched, so a refused library stays imported.
            if (functions && functions->hasFuncsExecuting()) errorNumberWithStr(650, library->name());
            clearErrorSource();
            // The base of a reverse iterator lies one element further on, hence the step first:
            // for the last of three libraries, it.base() is the end and std::next(it).base() is
            // the third. Erasing spoils the iterators, so the method returns after this one
            // library.
            list.erase(std::next(it).base());
            library->free();
            return;
        }
    }
}

void RootContext::removeLibrary(Library* library) {
    for (auto& list : importedLibraries_)
        for (auto it = list.begin(); it != list.end(); ++it)
            if (*it == library) {
                list.erase(it);
                return;
            }
}

Library* RootContext::getLibraryNamed(const char* name) const {
    // Tested ahead of the imported libraries; null before the first local function.
    if (sameName(name, "local")) return localFunctions_;
    for (const auto& list : importedLibraries_)
        for (Library* library : list)
            if (sameName(library->name(), name)) return library;
    return nullptr;
}

const std::vector<Library*>& RootContext::librariesOfType(std::int16_t libType) const {
    // Static because a reference to it is returned.
    static const std::vector<Library*> none;
    const int slot = slotOf(libType);
    return slot < 0 ? none : importedLibraries_[slot];
}

StrArray* RootContext::libraryNamesOfType(std::int16_t libType) const {
    auto* names = static_cast<StrArray*>(StrArray::new_());
    // A library without a name gives an empty text, which keeps the names in step with
    // librariesOfType.
    for (Library* library : librariesOfType(libType)) names->addStr(library->name() ? library->name() : "");
    return names;
}

Context* RootContext::localOrExternalUserFuncNamed(const char* name) const {
    if (!name) return nullptr;
    if (const char* dot = std::strchr(name, '.')) {
        // Only the first point divides the name: "a.b.c" looks for "b.c" in library a. The cast
        // turns away a library that is not a LocUFLib, where symFuncNamed takes any kind.
        auto* library = dynamic_cast<LocUFLib*>(getLibraryNamed(std::string(name, dot).c_str()));
        return library ? dynamic_cast<Context*>(library->callableNamed(dot + 1)) : nullptr;
    }
    // A local function that is not a Context does not end the search; the imported ones are still
    // tried.
    if (auto* local = dynamic_cast<Context*>(localFunctionNamed(name))) return local;
    for (Library* library : librariesOfType(Library::importedUserFunctions))
        if (auto* found = dynamic_cast<Context*>(library->callableNamed(name))) return found;
    return nullptr;
}

Object* RootContext::symFuncNamed(const char* name) {
    if (!name) return nullptr;
    if (const char* dot = std::strchr(name, '.')) {
        const std::string libraryName(name, dot);
        Library* library = getLibraryNamed(libraryName.c_str());
        return library ? library->callableNamed(dot + 1) : nullptr;
    }
    if (NPortDevice* local = localFunctionNamed(name)) return local;
    // The lists stand in the order of their kinds, so an imported user function hides a compiled
    // or remote one of the same name.
    for (const auto& list : importedLibraries_)
        for (Library* library : list)
            if (Object* found = library->callableNamed(name)) return found;
    return nullptr;
}

}  // namespace qel
