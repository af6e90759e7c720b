// A context as the scope of the formulas inside it: names are looked up from the
// context outwards through the name spaces of the enclosing contexts (a user function
// looks at its library's next and no further), then in the current program's name
// space with its built-ins and libraries, then among the undeclared globals.

#include <cstring>
#include <string>

#include "model/context.h"
#include "model/declaredvars.h"
#include "model/declglobs.h"
#include "model/library.h"
#include "model/namespace.h"
#include "model/rootcontext.h"
#include "model/userfunc.h"
#include "runtime/classrecord.h"
#include "runtime/kindcast.h"
#include "runtime/namederrors.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/declsymtab.h"
#include "values/hal.h"

namespace qel {

namespace {

// Finds what a name means to a formula by walking from this context outwards, one enclosing
// context at a time, until a declaration or item turns up. Reading walks stop at the first user
// function, after trying its library, and then fall back to program or global names. The owner
// search in findClosestContextDeclaringVariable goes on past functions, and assignment and
// declaredValueOf build on it. The same name can therefore resolve differently for reading and for
// assigning.
Context* enclosing(const Context* context) { return kindCast<Context>(context->context()); }

Library* libraryOf(const Context* function) {
    auto* f = dynamic_cast<const UserFunc*>(function);
    return f ? f->library() : nullptr;
}

// A name declared without a value counts too; a negative offset means that it is not declared.
bool declares(Object* owner, const char* name) {
    const DeclSymTab* table = declaredVarsOf(owner);
    return table && table->offsetOfNameEvenIfNotSet(name) >= 0;
}

// Storing the value cannot raise: declaredVarMatches answers it unchanged and it can
// be named.
bool storesAsGiven(const Container* declared, const Container* value) {
    // A null on either side also fails the test, which sends setClosestDeclaredVariable down its
    // copying path.
    return declared && value && !value->isAlternate() && declared->evaltype() == value->evaltype() &&
           declared->numDims() == value->numDims() && !declared->isRecord() && !declared->isCoord() &&
           !declared->isComObject();
}

}  // namespace

// The caller passes in asked the name space it has already searched, so that it is not searched
// twice. The current program is preferred; this context's own root serves only when there is none.
bool Context::programItemInto(const char* name, NsItem* item, const NameSpace* asked) const {
    RootContext* program = RootContext::current();
    if (!program) program = dynamic_cast<RootContext*>(rootContext());
    NameSpace* names = program ? program->createNameSpace() : nullptr;
    if (names && names != asked && names->findItemNamedInto(name, item)) return true;
    // The offset tells an unknown name from a global without a value: the first answers false, the
    // second true with a null value in the item.
    if (Hal::offsetOfGlobalName(name) < 0) return false;
    Container* value = Hal::atGlobalSymbol(name);
    *item = {value, NS_UNDECLARED_GLOBAL, value != nullptr, true, true};
    return true;
}

bool Context::findClosestItemNamedInto(const char* name, NsItem* item) {
    clearNsItem(item);
    const NameSpace* asked = nullptr;
    for (const Context* c = this; c; c = enclosing(c)) {
        if (c->nameSpace_ && c->nameSpace_->findItemNamedInto(name, item)) return true;
        if (c->isRootContext()) asked = c->nameSpace_;
        // A function sees its own names, its library's and the program's, not those
        // where it is called.
        if (c->isUserFunction()) {
            // A function without a library, or whose library has no name space, still ends the
            // walk here; the lookup then goes on with the program's names.
            Library* library = libraryOf(c);
            NameSpace* names = library ? library->nameSpace() : nullptr;
            if (names && names->findItemNamedInto(name, item)) return true;
            if (names && library->libType() == Library::localUserFunctions) asked = names;
            break;
        }
    }
    return programItemInto(name, item, asked);
}

// The result has to be read together with found. A null value with found true means the name
// exists but has no value; a null value with found false means it is unknown.
Container* Context::findClosestVariableWithNameNotSetYetFound(const char* name, bool* notSetYet, bool* found) {
    if (is50CompatMode()) raiseNamed(this, NamedError::findClosestVarIn50);
    *notSetYet = false;
    *found = false;
    for (const Context* c = this; c; c = enclosing(c)) {
        Container* value = c->declaredVariableWithNameNotSetYetFound(name, notSetYet, found);
        if (value || *found) return value;
        if (c->isUserFunction()) {
            value = declaredValueIn(declaredVarsOf(libraryOf(c)), name, notSetYet, found);
            if (value || *found) return value;
            break;
        }
    }
    Container* value = declaredValueIn(DeclGlobs::declaredVars(), name, notSetYet, found);
    if (value || *found) return value;
    // A global that has a value is returned with found still false, so a caller must test the
    // value as well.
    if ((value = Hal::atGlobalSymbol(name))) return value;
    if (Hal::offsetOfGlobalName(name) >= 0) *found = true;
    return nullptr;
}

// Answers the nearest owner: a context, the library of a user function on the way, the DeclGlobs
// class record for a declared global, or null. A context's own declaration wins over its
// library's.
Object* Context::findClosestContextDeclaringVariable(const char* name) {
    for (Context* c = this; c; c = enclosing(c)) {
        if (c->declaredVarEvenNotSet(name)) return c;
        Library* library = c->isUserFunction() ? libraryOf(c) : nullptr;
        if (library && declares(library, name)) return library;
    }
    return DeclGlobs::declaredVarEvenNotSet(name) ? DeclGlobs::classRecord() : nullptr;
}

// Suppose x is declared only in a context P that encloses a user function F. Asked from F, an
// assignment gets P's table, while a read stops at F and gets the globals' table if x is declared
// there, else null.
DeclSymTab* Context::closestDeclaringTable(const char* name, bool forAssignment) {
    if (forAssignment) return declaredVarsOf(findClosestContextDeclaringVariable(name));
    // The path of findClosestVariableWithNameNotSetYetFound, stopping at a declaration
    // without value too.
    for (const Context* c = this; c; c = enclosing(c)) {
        if (c->declaredVarEvenNotSet(name)) return c->declaredVars_;
        if (c->isUserFunction()) {
            if (Library* library = libraryOf(c); library && declares(library, name)) return declaredVarsOf(library);
            break;
        }
    }
    DeclSymTab* globals = DeclGlobs::declaredVars();
    return globals && globals->nameExistsEvenIfNotSet(name) ? globals : nullptr;
}

// Usable in 5.0 mode only. A name that is not found raises error 603 instead of answering null, so
// callers need no null test.
Object* Context::findClosestContextWithLocConVar(const char* name) {
    if (!is50CompatMode()) raiseNamed(this, NamedError::findClosestContOutside50);
    for (Context* c = this; c; c = enclosing(c))
        if (c->declaredVarEvenNotSet(name)) return c;
    errorNumberWithStr(603, name);
}

// Variables declared in the contexts themselves are passed over; only the libraries of user
// functions along the whole outward path are tried.
Object* Context::findClosestLibraryWithLocLibVar(const char* name) {
    if (!is50CompatMode()) raiseNamed(this, NamedError::findClosestLibOutside50);
    for (Context* c = this; c; c = enclosing(c)) {
        Library* library = c->isUserFunction() ? libraryOf(c) : nullptr;
        if (library && declares(library, name)) return library;
    }
    addErrorInfo("Cannot access Local to Library Declared variable from outside that library's UserFunctions");
    errorNumberWithStr(603, name);
}

Object* Context::globalDeclarations() { return DeclGlobs::classRecord(); }

// On true the value has been taken over, either stored itself or copied and freed, and the caller
// must not use it again. On false nothing declares the name and the caller still owns the value.
bool Context::setClosestDeclaredVariable(const char* name, Container* value) {
    Object* owner = findClosestContextDeclaringVariable(name);
    DeclSymTab* table = declaredVarsOf(owner);
    if (!table) return false;
    // The value is the caller's until this answers true, also when the check raises:
    // the check is given a copy unless it cannot raise.
    const std::int32_t i = table->offsetOfNameEvenIfNotSet(name);
    // A value of the same type and number of dimensions as the declared one is stored without a
    // copy; one with two dimensions for a declaration with one takes the copying path below.
    if (table->isOverWritableAtOffset(i) && storesAsGiven(table->valueAtOffset(i), value)) {
        storeDeclaredValue(owner, table, name, value);
        return true;
    }
    storeDeclaredValue(owner, table, name, value ? static_cast<Container*>(value->copy()) : nullptr);
    // Freed only after the store has returned, so a raise in it leaves the caller's value intact.
    if (value) value->free();
    return true;
}

Object* Context::symFuncNamed(const char* name) {
    auto* root = dynamic_cast<RootContext*>(rootContext());
    // The test against this keeps a root context from calling itself without end.
    return root && root != this ? root->symFuncNamed(name) : nullptr;
}

// Uses the owner search of assignments, so it can answer a variable from beyond a user function
// that a reading walk would not reach.
Container* Context::declaredValueOf(const char* name) {
    DeclSymTab* table = declaredVarsOf(findClosestContextDeclaringVariable(name));
    return table ? table->valueAtOffset(table->offsetOfNameEvenIfNotSet(name)) : nullptr;
}

// Answers the number of lines added, nested contexts included. An inner context reports under its
// own label, other devices under this one's.
int Context::addErrorInfoOnEnabling50Mode() {
    const std::string label = std::string("Context '") + (name() ? name() : "") + "'";
    int lines = nameSpace_ ? nameSpace_->addErrorInfoOnDups(label.c_str()) : 0;
    for (int i = 0; i < numDevices(); ++i) {
        NPortDevice* device = deviceAt(i);
        auto* inner = device->isUserObject() ? dynamic_cast<Context*>(device) : nullptr;
        lines += inner ? inner->addErrorInfoOnEnabling50Mode() : device->addErrorInfoOnEnabling50Mode(label.c_str());
    }
    return lines;
}

bool Context::reparseAllExpressionsIntoCautionInfo() {
    bool any = false;
    // The call stands left of the || so that each device is reparsed even after an earlier one has
    // answered true.
    for (int i = 0; i < numDevices(); ++i) any = deviceAt(i)->reparseAllExpressionsIntoCautionInfo() || any;
    return any;
}

}  // namespace qel
