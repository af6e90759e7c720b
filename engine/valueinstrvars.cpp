// Variables by name: the name space of the current object's context, the undeclared
// globals, declared variables of an owner object, and libraries.

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/coderefs.h"
#include "runtime/namederrors.h"
#include "values/namecache.h"
#include "engine/valueinstr.h"
#include "expr/namescope.h"
#include "model/declaredvars.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcdesc.h"
#include "values/comobject.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/declsymtab.h"
#include "values/hal.h"
#include "values/libcont.h"

namespace qel {

using namespace valueinstr;

namespace {

// Null until setLibraryFinder is called; getLibraryByName then reports every library as not found.
Object* (*libraryFinder)(const char* name) = nullptr;

// The const is cast away because callers retain the handle or write through it in place; the value
// object itself is not changed.
QDC* handleOf(const Container* value) { return value ? const_cast<QDC*>(value->qdp()) : nullptr; }

bool copiedInPlace(QDC* dest, const QDC* value) { return qdcCopyScalarInPlace(dest, value) != 0; }

// A copy of the value into the register, in place when it can be.
void copyInto(QDC*& reg, const QDC* value) {
    // Writing in place saves an allocation. Otherwise the register gets a new copy, or becomes
    // empty when there is no value. The copy is made before put releases the old container, so reg
    // and value may be the same one.
    if (!copiedInPlace(reg, value)) put(reg, value ? qdcCopy(value) : nullptr);
}

QDC* libraryValue(Object* library) {
    Owned<LibCont> value(static_cast<LibCont*>(LibCont::new_()));
    value->library(library);
    QDC* handle = value->writableQdp();
    // The wrapper gives up its own reference at the end of this function; the extra one keeps the
    // handle alive for the caller.
    qdcRetain(handle);
    return handle;
}

// The value of a name, the holder's container; nil for a variable without value.
// library receives an imported library's object instead.
const Container* fetch(Object* current, const char* name, Object*& library) {
    // Cleared first, because the caller tells a library from a variable without value by this
    // pointer alone: both answer nil.
    library = nullptr;
    NameScope* scope = nameScopeOf(current);
    // In this mode the look-up finds items of every type, so libraries and things that are not
    // variables are sorted out here. In the other mode the scope is asked for variables only.
    if (is50CompatMode()) {
        NsItem item;
        if (!scope || !scope->findClosestItemNamedInto(name, &item)) source()->errorNumberWithStr(603, name);
        if (item.type == NS_IMPORTED_LIBRARY) {
            library = item.value;
            return nullptr;
        }
        if (!isVariableNameSpaceType(item.type))
            source()->errorNumberWithStrWithStrWithStr(440, nameSpaceTypeName(item.type),
                                                       ", expected type Container for Get Variable: ", name);
        // A name that exists but has no value yet raises 445, an unknown one 603. The rest of this
        // function keeps the same distinction.
        if (!item.isSet) source()->errorNumberWithStr(445, name);
        return dynamic_cast<Container*>(item.value);
    }
    // With no name space only the undeclared globals remain, and the name must exist there before
    // its value is read.
    if (!scope) {
        if (Hal::offsetOfGlobalName(name) < 0) source()->errorNumberWithStr(603, name);
        return Hal::atGlobalSymbol(name);
    }
    bool notSetYet = false, found = false;
    Container* value = scope->findClosestVariableWithNameNotSetYetFound(name, &notSetYet, &found);
    // A nil answer has three meanings, told apart by the flags: declared but not set raises 445,
    // not found raises 603, and found with nothing in it is returned as nil.
    if (!value && notSetYet) source()->errorNumberWithStr(445, name);
    if (!value && !found) source()->errorNumberWithStr(603, name);
    return value;
}

void getGlobal(const PCodeWord* ip, RegisterFiles& regs, Object* current, bool copy) {
    QDC*& reg = slot(regs, ip[1]);
    // Released before the look-up, so the register is empty if the name turns out to be unknown.
    release(reg);
    const std::string name = wordText(ip + 2);
    Object* library = nullptr;
    const Container* value = fetch(current, name.c_str(), library);
    if (library) {
        reg = libraryValue(library);
        return;
    }
    QDC* handle = handleOf(value);
    // A copy is private to the register and may be changed in place. Without one the register is a
    // second holder of the variable's container, and a write through realDest and its like copies
    // it first.
    if (handle) reg = copy ? qdcCopy(handle) : qdcRetain(handle);
}

// The form decides what happens when the variable already holds an automation object: Plain passes
// the value to the object's default property, while the other two replace the object. Set also
// insists that the new value is an object.
enum class AssignForm { Plain, Set, NoDefaultProperty };

[[noreturn]] void readOnly(std::int16_t type, const char* name, const Container* held) {
    char line[200];
    // A name may have no container behind it, in which case the message shows an empty value.
    const char* shown = held ? const_cast<Container*>(held)->str() : "";
    switch (type) {
    case NS_ACTIVEX_CONSTANT:
        std::snprintf(line, sizeof line, "Variable Name %s is already defined as an ActiveX Constant with value %s",
                      name, shown);
        source()->addErrorInfo(line);
        source()->addErrorInfo("ActiveX Constants are read-only");
        break;
    case NS_BUILTIN_CONSTANT:
        std::snprintf(line, sizeof line, "Variable Name %s is already defined as a Built-In Constant with value %s",
                      name, shown);
        source()->addErrorInfo(line);
        source()->addErrorInfo("Built-In Constants are read-only");
        break;
    default:
        std::snprintf(line, sizeof line, "Variable Name %s is already defined as an ActiveX Control", name);
        source()->addErrorInfo(line);
        source()->addErrorInfo("ActiveX Controls are read-only");
    }
    // The lines added above must be in place by now, since this call does not return.
    source()->errorNumberWithStr(444, name);
}

Container* copyOf(const Container* value) { return value ? static_cast<Container*>(value->copy()) : nullptr; }

// Stores a copy in the nearest declaration of the name; false when none declares it.
bool storeDeclared(NameScope* scope, const char* name, const Container* value) {
    // The copy stays owned here until the scope has accepted it. If no declaration takes it, it is
    // freed on return; after success, ownership is given up so that it is not freed twice.
    Owned<Container> copy(copyOf(value));
    if (!scope || !scope->setClosestDeclaredVariable(name, copy.get())) return false;
    (void)copy.release();
    return true;
}

// The declared variable a cache holds for this look-up, stored in place: the table owns
// its value, nobody else holds it, and the new value is a scalar of its kind, so the
// declaration check has nothing to convert. False leaves everything as it was.
bool storedInPlace(const NameCache* cache, Object* current, QDC* rhs) {
    // Two things make a cached place stale: a changed generation of the tables, and another
    // current object, since the nearest declaration of a name depends on where the search starts.
    if (!cache || cache->generation != DeclSymTab::generation() || cache->current != current) return false;
    DeclSymTab* table = cache->table;
    const int i = cache->offset;
    // A value the table does not own may be in use elsewhere, so it must not be overwritten in
    // place.
    if (!table->isOwnedAtOffset(i)) return false;
    const Container* held = table->valueAtOffset(i);
    // A new value of another kind is refused by the in-place copy, and the caller then takes the
    // full path by name.
    if (!held || !copiedInPlace(handleOf(held), rhs)) return false;
    // The first value of a declared variable may arrive this way, and readers raise 445 until this
    // flag is set.
    table->setSetYetAtOffset(i);
    return true;
}

// After a store by name: where the variable is, when a table declares it.
void remember(NameCache* cache, Object* current, NameScope* scope, const char* name) {
    // Called only after a store has succeeded. The search is repeated to learn which table holds
    // the name; if none does, the cache is left as it was.
    if (!cache || !scope) return;
    DeclSymTab* table = declaredVarsOf(scope->findClosestContextDeclaringVariable(name));
    const int i = table ? table->offsetOfNameEvenIfNotSet(name) : -1;
    // The generation is recorded with the place, so a later change to the tables makes
    // storedInPlace and xferDeclVar ignore this entry.
    if (i >= 0) *cache = {DeclSymTab::generation(), current, table, i, table->placeAt(i)};
}

void assignGlobal(const PCodeWord* ip, RegisterFiles& regs, Object* current, AssignForm form, NameCache* cache) {
    QDC* rhs = regs.qdcs[ip[2]];
    // The quick path skips decoding the name and searching for it. Set is kept out because its
    // checks on the mode and on the right-hand side must run every time.
    if (form != AssignForm::Set && storedInPlace(cache, current, rhs)) {
        copyInto(slot(regs, ip[1]), rhs);
        return;
    }
    const std::string text = wordText(ip + 3);
    const char* name = text.c_str();
    const bool standard = is50CompatMode();
    if (form == AssignForm::Set) {
        // SET is accepted in one mode only; in the other, reaching this point is itself an error.
        if (!standard) raiseNamed(source(), NamedError::setWasParsed);
        // An empty register is refused as well, so past this point a Set has an object to store.
        if (!rhs || qdcDescKind(rhs->vs) != QEL_OBJECT)
            source()->errorNumberWithStrWithStr(313, "'SET x=a'", "for 'a' not an Object, don't use SET");
    }
    // Nil for an empty register, and the stores below are then handed a nil value.
    Owned<Container> value = borrow(rhs);
    NameScope* scope = nameScopeOf(current);
    if (!standard) {
        // The nearest declaration is tried first, so it hides an undeclared global of the same
        // name.
        if (!storeDeclared(scope, name, value.get())) {
            // An assignment makes no variable: only an existing global takes the value.
            if (Hal::offsetOfGlobalName(name) < 0) source()->errorNumberWithStr(603, name);
            Hal::atGlobalSymbolPutValue(name, value.get());
        } else {
            // Only declared variables are remembered; a store to an undeclared global looks the
            // name up again every time.
            remember(cache, current, scope, name);
        }
    } else {
        NsItem item;
        if (!scope || !scope->findClosestItemNamedInto(name, &item)) source()->errorNumberWithStr(603, name);
        if (!isVariableNameSpaceType(item.type))
            source()->errorNumberWithStrWithStrWithStr(440, nameSpaceTypeName(item.type),
                                                       ", expected type Container for lhs of assignment: ", name);
        auto* held = dynamic_cast<Container*>(item.value);
        // With no field name the value goes to the object's default property, and the variable
        // goes on holding the same object. This comes before the read-only test, so a control that
        // cannot be replaced can still have its default property assigned.
        if (form == AssignForm::Plain && item.isSet && held && held->isComObject()) {
            static_cast<ComObject*>(held)->setFieldNamedTo(nullptr, value.get());
        } else {
            // This call never returns, so the stores below see only names that may be overwritten.
            if (!item.overWritable) readOnly(item.type, name, held);
            // The item's type picks the store: undeclared globals live in Hal, everything else
            // must be taken by a declaration or raises 603.
            if (item.type == NS_UNDECLARED_GLOBAL)
                Hal::atGlobalSymbolPutValue(name, value.get());
            else if (!storeDeclared(scope, name, value.get()))
                source()->errorNumberWithStr(603, name);
            else
                remember(cache, current, scope, name);
        }
    }
    // The assignment has a value of its own: the register receives the right-hand side as given,
    // not what the variable holds after the declaration check or what a default property made of
    // it.
    copyInto(slot(regs, ip[1]), rhs);
}

int declOffset(DeclSymTab* table, const char* name) {
    // Names without a value are found too, since the first store to a declared variable looks for
    // one. A missing table and a missing name raise the same 603.
    const int i = table ? table->offsetOfNameEvenIfNotSet(name) : -1;
    if (i < 0) source()->errorNumberWithStr(603, name);
    return i;
}

// The cache keeps where the variable is, and the object current at the store, for the
// engine's store in place (which checks the same as storedInPlace).
void storeDeclVar(const PCodeWord* ip, RegisterFiles& regs, const CodeRefs& refs, Object* current,
                  NameCache* cache) {
    const std::string name = wordText(ip + 3);
    // The owner comes from the code's references and not from a search, so the current object
    // plays no part in finding the variable.
    DeclSymTab* table = declaredVarsOf(refs.object(ip[2]));
    const int i = declOffset(table, name.c_str());
    Owned<Container> value = borrow(regs.qdcs[ip[1]]);
    // The table gets a copy of its own, so later changes to the register do not reach the
    // variable. The copy is released from ownership only once the table has taken it.
    Owned<Container> copy(copyOf(value.get()));
    table->atNamePutValue(table->nameAt(i), copy.get());
    (void)copy.release();
    // The current object did not decide this place, but it is recorded because storedInPlace
    // compares it before trusting the entry.
    if (cache) *cache = {DeclSymTab::generation(), current, table, i, table->placeAt(i)};
}

}  // namespace

void setLibraryFinder(Object* (*finder)(const char* name)) { libraryFinder = finder; }

// The register gets its own copy, so the instructions that follow may change it without touching
// the variable.
void getGlobalByName(const PCodeWord* ip, RegisterFiles& regs, Object* current) { getGlobal(ip, regs, current, true); }

void getGlobalByNameNoCopy(const PCodeWord* ip, RegisterFiles& regs, Object* current) {
    getGlobal(ip, regs, current, false);
}

void evalAssignGlobal(const PCodeWord* ip, RegisterFiles& regs, Object* current, NameCache* cache) {
    assignGlobal(ip, regs, current, AssignForm::Plain, cache);
}

void setEvalAssignGlobal(const PCodeWord* ip, RegisterFiles& regs, Object* current) {
    // No cache is passed, since assignGlobal never takes its quick path for Set.
    assignGlobal(ip, regs, current, AssignForm::Set, nullptr);
}

void evalAssignGlobalNoSetDefProp(const PCodeWord* ip, RegisterFiles& regs, Object* current, NameCache* cache) {
    assignGlobal(ip, regs, current, AssignForm::NoDefaultProperty, cache);
}

void xferDeclVar(const PCodeWord* ip, RegisterFiles& regs, const CodeRefs& refs, NameCache* cache) {
    DeclSymTab* table = nullptr;
    int i = -1;
    // The generation alone is enough here: the owner is fixed by the instruction, so the same
    // place holds for every current object.
    if (cache && cache->generation == DeclSymTab::generation()) {
        table = cache->table;
        i = cache->offset;
    } else {
        const std::string name = wordText(ip + 3);
        table = declaredVarsOf(refs.object(operand<PCodeOp::xfer_declVar, 1>(ip)));
        i = declOffset(table, name.c_str());
        // No current object is recorded, so storedInPlace will not accept this entry for a store
        // made under a real one.
        if (cache) *cache = {DeclSymTab::generation(), nullptr, table, i, table->placeAt(i)};
    }
    // Tested on every read, cached or not, because the cached place says nothing about whether the
    // variable has been given a value. The name is decoded again only for the error.
    if (!table->setYetAtOffset(i)) source()->errorNumberWithStr(445, wordText(ip + 3).c_str());
    copyInto(slot(regs, operand<PCodeOp::xfer_declVar, 0>(ip)), handleOf(table->valueAtOffset(i)));
}

void xferQdcToDeclVar(const PCodeWord* ip, RegisterFiles& regs, const CodeRefs& refs, Object* current,
                      NameCache* cache) {
    if (is50CompatMode()) raiseNamed(source(), NamedError::declVarTransferOutside50);
    storeDeclVar(ip, regs, refs, current, cache);
}

void xferQdcToDeclVarNoSetDefProp(const PCodeWord* ip, RegisterFiles& regs, const CodeRefs& refs, Object* current,
                                  NameCache* cache) {
    storeDeclVar(ip, regs, refs, current, cache);
}

void getLibraryByName(const PCodeWord* ip, RegisterFiles& regs) {
    const std::string name = wordText(ip + 2);
    Object* library = libraryFinder ? libraryFinder(name.c_str()) : nullptr;
    // Raised before the register is touched, so a failed look-up leaves its old content in place.
    if (!library) source()->errorNumberWithStrWithStr(602, "no library named ", name.c_str());
    put(slot(regs, operand<PCodeOp::get_Library_by_name, 0>(ip)), libraryValue(library));
}

}  // namespace qel
