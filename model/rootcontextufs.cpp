// The main program's list of user functions: adding with a unique or checked name,
// removing, deleting, sorting, numbering and merging another program's. Contexts inside
// pass these requests up to the main program.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/library.h"
#include "model/locuflib.h"
#include "model/namespace.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"

namespace qel {

namespace {

// Null when there is no enclosing object or it is not a Context, which ends the walks upward
// below.
Context* parentOf(const Context* c) { return dynamic_cast<Context*>(c->context()); }

bool lessByNameIgnoringCase(const NPortDevice* a, const NPortDevice* b) {
    return sc_stricmp(a->name() ? a->name() : "", b->name() ? b->name() : "") < 0;
}

}  // namespace

bool Context::hasLocalUF() const {
    // Each context asks the one around it until RootContext's override answers; a chain that ends
    // before it gives false.
    const Context* parent = parentOf(this);
    return parent && parent->hasLocalUF();
}

bool Context::hasLocalOrExtUF() const {
    const Context* parent = parentOf(this);
    return parent && parent->hasLocalOrExtUF();
}

void Context::removeUF(NPortDevice* function) {
    if (Context* parent = parentOf(this)) parent->removeUF(function);
}

void Context::deleteLocalUF(NPortDevice* function) {
    if (Context* parent = parentOf(this)) parent->deleteLocalUF(function);
}

StrArray* Context::localUFNames() {
    auto* root = dynamic_cast<RootContext*>(rootContext());
    return root ? root->localUFNames() : nullptr;
}

bool RootContext::hasLocalUF() const { return numLocalFunctions() > 0; }

bool RootContext::hasLocalOrExtUF() const {
    if (isSecured()) return false;
    return hasLocalUF() || !librariesOfType(Library::importedUserFunctions).empty();
}

StrArray* RootContext::localUFNames() {
    // Sorting reorders the library itself, not just the answer, so positions held from before may
    // no longer fit.
    sortLocalUserFunctionsByName();
    StrArray* names = StrArray::new_();
    eachLocalFunction([&](NPortDevice* f) { names->addStr(f->name() ? f->name() : ""); });
    return names;
}

// The function leaves the library and the name space; an emptied library goes. The
// function itself is the caller's.
void RootContext::removeUF(NPortDevice* function) {
    // A function this library does not hold is left alone, so a second removal does nothing.
    if (!function || !localFunctions_ || !localFunctions_->libObjects() ||
        !localFunctions_->libObjects()->contains(function))
        return;
    localFunctions_->remove(function);
    if (this == current() && nameSpace()) nameSpace()->removeUserFunction(function);
    if (localFunctions_->size() > 0) return;
    if (auto* f = dynamic_cast<UserFunc*>(function)) f->library(nullptr);
    LocUFLib* emptied = localFunctions_;
    // The field is cleared before the library is freed, so nothing reached from free can find the
    // dying library through it.
    localFunctions_ = nullptr;
    emptied->free();
}

void RootContext::deleteLocalUF(NPortDevice* function) {
    if (!function) return;
    if (localFunctions_ && localFunctions_->libObjects() && localFunctions_->libObjects()->contains(function)) {
        localFunctions_->remove(function);
        if (auto* f = dynamic_cast<UserFunc*>(function)) f->library(nullptr);
        if (localFunctions_->size() == 0) {
            LocUFLib* emptied = localFunctions_;
            localFunctions_ = nullptr;
            emptied->free();
        }
    }
    // Reached even for a function outside the library: it is freed either way, so the caller must
    // not use it afterwards. The qualified name runs NPortDevice's own setter, not an override.
    function->NPortDevice::context(nullptr);
    function->free();
}

bool RootContext::functionExists(const char* name) const {
    // The program's default name counts as taken too, so a checked add refuses it like a
    // duplicate.
    return name && (sc_strieq(name, defaultName()) || localFunctionNamed(name));
}

// Trailing digits of the base are dropped and counting starts at 1.
const char* RootContext::uniqueUFNameWithBase(const char* base) {
    // The answer points into this one string, so it holds only until the next call; copy it to
    // keep it.
    static std::string shared;
    std::string stem = base ? base : "";
    while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.pop_back();
    // With Func1 and Func2 present, a base of Func7 is cut to Func, 1 and 2 are taken and the
    // answer is Func3. A base of digits alone leaves an empty stem and gives plain numbers.
    for (long k = 1;; ++k) {
        shared = stem + std::to_string(k);
        if (!functionExists(shared.c_str())) return shared.c_str();
    }
}

void RootContext::addLocalUFCheckForDups(NPortDevice* function, bool check) {
    if (!function) return;
    if (!function->name() || !*function->name()) {
        errorState.errorSource = this;
        errorNumberWithStr(642, "function name");
    }
    if (check && functionExists(function->name())) errorNumberWithStrWithStr(621, function->name(), " (function name)");
    addLocalUF(function);
}

void RootContext::addNewLocalUF(NPortDevice* function) {
    // Named before it is added, since the add refuses an empty name; the function must not be null
    // here.
    function->name(uniqueUFName());
    function->changed(Change::title);
    if (auto* c = dynamic_cast<Context*>(function)) c->popupTitle(function->name());
    function->IDNumber(-1);
    addLocalUFCheckForDups(function, true);
}

namespace {

void sortFunctionsByName(const Library* library) {
    Collection* list = library ? library->libObjects() : nullptr;
    if (!list) return;
    std::vector<NPortDevice*> sorted;
    for (int i = 0; i < list->size(); ++i) sorted.push_back(static_cast<NPortDevice*>(list->at(i)));
    // Names equal but for case keep their order, and a missing name sorts as an empty one, ahead
    // of the rest. The sorted pointers are then written back into the same list.
    std::stable_sort(sorted.begin(), sorted.end(), lessByNameIgnoringCase);
    for (int i = 0; i < list->size(); ++i) list->atPut(i, sorted[static_cast<size_t>(i)]);
}

}  // namespace

void RootContext::sortLocalUserFunctionsByName() { sortFunctionsByName(localFunctions_); }

void RootContext::sortAllUserFunctionsByName() {
    sortFunctionsByName(localFunctions_);
    for (const Library* imported : librariesOfType(Library::importedUserFunctions)) sortFunctionsByName(imported);
}

void RootContext::renumberEverything() {
    renumberContext();
    // Numbers follow list order from 0: three functions get 0, 1 and 2, and nextFuncIDNumber_
    // becomes 3.
    std::int32_t n = 0;
    eachLocalFunction([&](NPortDevice* f) {
        f->IDNumber(n++);
        f->renumberContext();
    });
    nextFuncIDNumber_ = n;
}

// All or none: every name is checked before the first function is added.
void RootContext::mergeUserFunctionsFrom(Library* source) {
    // The list is taken out before its library is freed, and from then on this method must free
    // it. The source is used up whether the merge succeeds or not.
    Collection* list = source ? source->libObjects() : nullptr;
    if (source) {
        source->releaseLibObjects();
        source->free();
    }
    if (!list) return;
    auto freeAll = [&] {
        list->freeContents();
        list->free();
    };
    for (int i = 0; i < list->size(); ++i) {
        const char* name = static_cast<NPortDevice*>(list->at(i))->name();
        if (!localFunctionNamed(name)) continue;
        // Copied because freeAll frees the function the name belongs to.
        const std::string taken = name ? name : "";
        freeAll();
        errorNumberWithStrWithStrWithStr(621, taken.c_str(), ", name is already in use as a ", "UserFunction");
    }
    for (int i = 0; i < list->size(); ++i) {
        auto* f = static_cast<NPortDevice*>(list->at(i));
        f->IDNumber(-1);
        addLocalUF(f);
    }
    // Only the list goes; its functions have been handed to this program.
    list->free();
    uncompileAll();
}

}  // namespace qel
