/*
 * Keeps one table of declared variables for the whole process, reached through globals(), and
 * enters each declared name in the current program's name space when there is one. A declaration
 * passes all its checks before its name goes into either; a removal takes it out of both. Setting
 * and reading a value go through the functions shared with the other owners of declared variables.
 */
#include "model/declglobs.h"

#include "model/declaredvars.h"
#include "model/namespace.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/declsymtab.h"
#include "values/hal.h"

namespace qel {

QEL_DEFINE_CLASS(DeclGlobs, nullptr, QEL_CLASS_METHOD("declaredVars", &DeclGlobs::declaredVars));

namespace {

// A reference to the pointer itself, so that callers can put a new table in place or set it back
// to nil for all.
DeclSymTab*& globals() {
    static DeclSymTab* table = nullptr;
    return table;
}

// The current program's names, made when asked for; nil without a current program.
NameSpace* programNames(bool make) {
    RootContext* program = RootContext::current();
    if (!program) return nullptr;
    return make ? program->createNameSpace() : program->nameSpace();
}

}  // namespace

DeclSymTab* DeclGlobs::declaredVars() { return globals(); }

void DeclGlobs::declareVariableScope(Container* value, std::int16_t scope) {
    // Holds the value through the checks, so that a raise on the way out does not leak it.
    Owned<Container> taken(value);
    const ClassRecord* self = classRecord();
    if (scope != globalScope) raiseNamed(self, NamedError::badDeclaredVariableScope);
    if (!value) raiseNamed(self, NamedError::noVariableToDeclare);
    const char* name = value->name();
    DeclSymTab*& table = globals();
    // A variable declared without value counts too, so its name cannot be declared again.
    if (table && table->offsetOfNameEvenIfNotSet(name) >= 0)
        refuseSecondDeclaration(self, name, taken.release(), "and the same Global scope");
    if (!table) table = static_cast<DeclSymTab*>(DeclSymTab::new_());
    if (Hal::offsetOfGlobalName(name) >= 0) {
        // The name belongs to the value, which is freed before the error is raised, so the message
        // needs its own copy.
        const std::string shown(name);
        self->addErrorInfo("There is already an undeclared global with the same global name");
        self->addErrorInfo(shown.c_str());
        taken.reset();
        self->errorNumberWithStr(621, shown.c_str());
    }
    NameSpace* names = programNames(false);
    // Looks only at a name space that exists already: a refused declaration makes none. The guard
    // gives the value up before the call, which frees it on a duplicate; otherwise the plain
    // pointer goes on to the table.
    if (names && !NameSpace::allowDuplicates()) names->errorOnDuplicateNameFreeOnError(name, taken.release());
    table->addNameValueOwnedSetYetIsOverWritable(name, value, 1, 0, 1);
    (void)taken.release();
    if ((names = programNames(true))) names->addGlobalVariable(name);
}

void DeclGlobs::removeDeclaredVariableScope(const char* name, std::int16_t scope) {
    if (scope != globalScope) raiseNamed(classRecord(), NamedError::badDeclVarScope);
    DeclSymTab*& table = globals();
    if (!table) return;
    // The name may be the variable's own, freed with it.
    const std::string gone(name ? name : "");
    table->removeSymbol(gone.c_str());
    if (NameSpace* names = programNames(false)) names->deleteGlobalVariable(gone.c_str());
    // The reference clears the shared pointer as well, so the next declaration starts a new table.
    if (table->size() == 0) {
        table->free();
        table = nullptr;
    }
}

void DeclGlobs::setDeclaredVariableValue(const char* name, Container* value) {
    storeDeclaredValue(classRecord(), globals(), name, value);
}

Container* DeclGlobs::declaredVariableWithNameNotSetYetFound(const char* name, bool* notSetYet, bool* found) {
    return declaredValueIn(globals(), name, notSetYet, found);
}

std::int32_t DeclGlobs::offsetOfGlobalName(const char* name) {
    // Row 0 is a valid answer, so a missing table has to answer -1.
    return globals() ? globals()->offsetOfNameEvenIfNotSet(name) : -1;
}

const char* DeclGlobs::declaredGlobalSymbolNameAt(std::int32_t offset) {
    return globals() ? globals()->nameAt(offset) : "";
}

std::int32_t DeclGlobs::numDeclaredVars() { return globals() ? globals()->size() : 0; }

void DeclGlobs::unSetAllDeclaredVars() {
    if (globals()) globals()->unSetAll();
}

void DeclGlobs::unSetOneDeclaredVar(const char* name) {
    if (globals()) globals()->unSetAtName(name);
}

// With x1 declared and x2 an undeclared global, the base x gives x3, unless the standard mode
// finds x3 among the program's names.
std::string DeclGlobs::nextUndeclaredName(const char* base) {
    NameSpace* names = programNames(false);
    return firstFreeName(base, [names](const char* candidate) {
        return declaredVarEvenNotSet(candidate) || Hal::offsetOfGlobalName(candidate) >= 0 ||
               (is50CompatMode() && names && names->typeIfNameExists(candidate) != 0);
    });
}

void DeclGlobs::deleteGlobalsBeforeRun(Context* program) {
    Hal::resetGlobalSymbolTable();
    unSetAllDeclaredVars();
    if (program) program->unSetAllDeclaredVars();
}

// Unlike a removal, this leaves the current program's name space as it is.
void DeclGlobs::reset() {
    DeclSymTab*& table = globals();
    if (table) table->free();
    table = nullptr;
}

}  // namespace qel
