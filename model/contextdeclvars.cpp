// The variables declared in a context: the table its objects declare into, the name
// space that lists them, what is asked of one declaration, and resetting them before a
// run.

#include <string>

#include "model/context.h"
#include "model/declaredvars.h"
#include "model/namespace.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/declsymtab.h"

namespace qel {

void Context::declareVariableScope(Container* variable, std::int16_t scope) {
    declareVariableByRefScope(variable, false, scope);
}

// Nothing is entered until the scope, the variable and the name have passed their checks, so a
// refused declaration leaves the table as it was.
void Context::declareVariableByRefScope(Container* variable, bool byRef, std::int16_t scope) {
    // A variable given by value is ours from here on, whatever is raised below.
    Owned<Container> taken(byRef ? nullptr : variable);
    if (scope != contextScope) raiseNamed(this, NamedError::badDeclaredVariableScope);
    if (!variable) raiseNamed(this, NamedError::noVariableToDeclare);
    const char* name = variable->name();
    // A name declared but not set yet counts as taken too. The variable is handed over with the
    // call, as its name must stay readable while the error is made.
    if (declaredVarEvenNotSet(name)) refuseSecondDeclaration(this, name, taken.release(), "and the same Context scope");
    if (!declaredVars_) declaredVars_ = static_cast<DeclSymTab*>(DeclSymTab::new_());
    if (nameSpace_ && !NameSpace::allowDuplicates()) nameSpace_->errorOnDuplicateNameFreeOnError(name, taken.release());
    // The last three arguments are owned, set yet and overwritable. A variable given by value is
    // owned, not set yet and overwritable; one given by reference is the opposite in all three.
    declaredVars_->addNameValueOwnedSetYetIsOverWritable(name, variable, !byRef, byRef, !byRef);
    (void)taken.release();
    // The name space is made here if there is none, so the duplicate check above is skipped for
    // the first variable of a context without one.
    createNameSpace()->addContextVariableToContextHTreeItem(name, this, hTreeItem());
}

void Context::removeDeclaredVariableScope(const char* name, std::int16_t scope) {
    if (scope != contextScope) raiseNamed(this, NamedError::badDeclVarScope);
    // The name may be the variable's own, freed with it.
    const std::string gone(name ? name : "");
    if (declaredVars_) declaredVars_->removeSymbol(gone.c_str());
    if (nameSpace_) nameSpace_->deleteContextVariableFromContext(gone.c_str(), this);
}

void Context::setDeclaredVariableValue(const char* name, Container* value) {
    storeDeclaredValue(this, declaredVars_, name, value);
}

Container* Context::declaredVariableWithNameNotSetYetFound(const char* name, bool* notSetYet, bool* found) const {
    return declaredValueIn(declaredVars_, name, notSetYet, found);
}

// Without a table this gives -1, the same as for no such name; the other offset queries answer
// with an empty name, null or false, so callers need not ask whether anything was declared.
std::int32_t Context::offsetOfNameEvenIfNotSet(const char* name) const {
    return declaredVars_ ? declaredVars_->offsetOfNameEvenIfNotSet(name) : -1;
}

const char* Context::declaredVariableSymbolNameAt(std::int32_t offset) const {
    return declaredVars_ ? declaredVars_->nameAt(offset) : "";
}

Container* Context::valueAtOffset(std::int32_t offset) const {
    return declaredVars_ ? declaredVars_->valueAtOffset(offset) : nullptr;
}

bool Context::isVariableSetAtOffset(std::int32_t offset) const {
    return declaredVars_ && declaredVars_->setYetAtOffset(offset);
}

bool Context::isOverWritableAtOffset(std::int32_t offset) const {
    return declaredVars_ && declaredVars_->isOverWritableAtOffset(offset);
}

Context* Context::setSetYetAtOffset(std::int32_t offset) {
    if (declaredVars_) declaredVars_->setSetYetAtOffset(offset);
    return this;
}

std::int32_t Context::numDeclaredVars() const { return declaredVars_ ? declaredVars_->size() : 0; }

// The context's own table is asked first, then the user objects inside, at any depth; the search
// stops at the first that has a variable.
bool Context::hasDeclaredVars() const {
    if (numDeclaredVars() > 0) return true;
    for (int i = 0; i < numDevices(); ++i) {
        NPortDevice* device = deviceAt(i);
        const Context* inner = device->isUserObject() ? asContext(device) : nullptr;
        if (inner && inner->hasDeclaredVars()) return true;
    }
    return false;
}

// Goes down through every user object inside, so one call on the outermost context resets them
// all. The result is 0 whatever was unset.
std::int32_t Context::unSetAllDeclaredVars() {
    if (declaredVars_) declaredVars_->unSetAll();
    for (int i = 0; i < numDevices(); ++i) {
        NPortDevice* device = deviceAt(i);
        if (Context* inner = device->isUserObject() ? asContext(device) : nullptr) inner->unSetAllDeclaredVars();
    }
    return 0;
}

// Touches this context's table only; the same name declared in a user object inside keeps its
// value.
Context* Context::unSetOneDeclaredVar(const char* name) {
    if (declaredVars_) declaredVars_->unSetAtName(name);
    return this;
}

std::string Context::nextUndeclaredName(const char* prefix) const {
    // A candidate is refused when it is declared here, set or not. In the 5.0 mode a name the name
    // space lists as anything else is refused too.
    return firstFreeName(prefix, [this](const char* candidate) {
        return declaredVarEvenNotSet(candidate) || (is50CompatMode() && nameSpace_ && nameSpace_->typeIfNameExists(candidate));
    });
}

// A new name space starts with the entry "me" for the context itself. Code that needs one must
// come through here, since the member stays null until the first call.
NameSpace* Context::createNameSpace() {
    if (!nameSpace_) {
        nameSpace_ = static_cast<NameSpace*>(NameSpace::new_());
        nameSpace_->addNameValueType("me", this, NS_USER_OBJECT);
    }
    return nameSpace_;
}

}  // namespace qel
