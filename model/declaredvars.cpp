/*
 * Finds, reads and stores the values of declared variables, and refuses a name declared twice. The
 * table is looked up from an owner first and then passed to the reading and storing calls, which
 * accept a null table. Values handed in for storing or refusal are owned by the callee from that
 * moment, also when an error is raised. Errors are raised on behalf of the object passed as
 * raiser, with the detail lines added before the error number.
 */
#include "model/declaredvars.h"

#include "runtime/kindcast.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "values/container.h"
#include "values/declsymtab.h"

namespace qel {

// The owner may be the table itself or any object that answers declaredVars; null and all others
// give null.
DeclSymTab* declaredVarsOf(Object* owner) {
    if (auto* table = kindCast<DeclSymTab>(owner)) return table;
    static const SelectorId declaredVars = msgInternSelector("declaredVars")->id;
    if (owner && owner->respondsTo(declaredVars))
        return kindCast<DeclSymTab>(reinterpret_cast<Object*>(owner->perform(declaredVars)));
    return nullptr;
}

void refuseSecondDeclaration(const Object* raiser, const char* name, Container* value, const char* scopeLine) {
    const std::string shown(name ? name : "");
    raiser->addErrorInfo("Multiple DeclareVariable objects have the same global name");
    raiser->addErrorInfo(shown.c_str());
    // The name may be the value's own: kept above before the value goes.
    if (value) value->free();
    raiser->addErrorInfo(scopeLine);
    raiser->errorNumberWithStr(621, shown.c_str());
}

void storeDeclaredValue(const Object* raiser, DeclSymTab* table, const char* name, Container* value) {
    Owned<Container> taken(value);
    // Found even when declared but not yet set, so a first assignment works; -1 stands for no
    // table or no such name.
    const int i = table ? table->offsetOfNameEvenIfNotSet(name) : -1;
    if (i >= 0 && !table->isOverWritableAtOffset(i)) {
        // The value is its object's (a control): the table cannot take another.
        raiser->addErrorInfo(("Variable Name " + std::string(name) + " is already defined as an ActiveX Control").c_str());
        raiser->addErrorInfo("ActiveX Controls are read-only");
        raiser->errorNumberWithStr(444, name);
    }
    if (!table) raiseNamed(raiser, NamedError::declaredVarMissing, name);
    // Ownership passes through the check, which may hand back a different container than it was
    // given; only the returned one may be used from here on.
    Owned<Container> checked(table->declaredVarMatches(name, taken.release()));
    // Spelled as declared, whatever the assignment's spelling.
    checked->name(table->nameAt(i));
    table->atNamePutValue(name, checked.release());
}

// Three outcomes: a value with found set, null with notSetYet set for a declared name without a
// value, or null with neither. The flags are only ever set to true, so the caller must clear them
// first.
Container* declaredValueIn(const DeclSymTab* table, const char* name, bool* notSetYet, bool* found) {
    if (!table) return nullptr;
    if (Container* value = table->atName(name)) {
        *found = true;
        return value;
    }
    if (table->offsetOfNameEvenIfNotSet(name) >= 0) *notSetYet = true;
    return nullptr;
}

// Counts up from 1 until a name is free: with x1 and x2 taken, base "x" gives "x3", and a null
// base gives plain numbers. The loop ends only when taken() returns false.
std::string firstFreeName(const char* base, const std::function<bool(const char*)>& taken) {
    const std::string prefix = base ? base : "";
    for (int n = 1;; ++n) {
        std::string candidate = prefix + std::to_string(n);
        if (!taken(candidate.c_str())) return candidate;
    }
}

}  // namespace qel
