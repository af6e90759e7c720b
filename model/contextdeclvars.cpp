// The variables declared in a context: the table its objects declare into, what is
// asked of one declaration, and resetting them before a run.

#include <string>

#include "model/context.h"
#include "runtime/owned.h"
#include "values/container.h"
#include "values/declsymtab.h"

namespace qel {

namespace {

Context* asContext(NPortDevice* device) { return dynamic_cast<Context*>(device); }

}  // namespace

void Context::declareVariableScope(Container* variable, std::int16_t scope) {
    declareVariableByRefScope(variable, false, scope);
}

void Context::declareVariableByRefScope(Container* variable, bool byRef, std::int16_t scope) {
    // A variable given by value is ours from here on, whatever is raised below.
    Owned<Container> taken(byRef ? nullptr : variable);
    if (scope != contextScope) raiseInternal("bad scope on declared variable");
    if (!variable) raiseInternal("no variable to declare");
    const char* name = variable->name();
    if (declaredVarEvenNotSet(name)) {
        addErrorInfo("Multiple DeclareVariable objects have the same global name");
        addErrorInfo(name);
        addErrorInfo("and the same Context scope");
        const std::string shown(name);
        taken.reset();
        errorNumberWithStr(621, shown.c_str());
    }
    if (!declaredVars_) declaredVars_ = static_cast<DeclSymTab*>(DeclSymTab::new_());
    declaredVars_->addNameValueOwnedSetYetIsOverWritable(name, variable, !byRef, byRef, !byRef);
    (void)taken.release();
}

void Context::removeDeclaredVariableScope(const char* name, std::int16_t scope) {
    if (scope != contextScope) raiseInternal("bad scope on declVar");
    if (declaredVars_) declaredVars_->removeSymbol(name);
}

void Context::setDeclaredVariableValue(const char* name, Container* value) {
    Owned<Container> taken(value);
    const std::int32_t i = offsetOfNameEvenIfNotSet(name);
    if (i >= 0 && !declaredVars_->isOverWritableAtOffset(i)) {
        // The value is its object's (a control): the table cannot take another.
        addErrorInfo(("Variable Name " + std::string(name) + " is already defined as an ActiveX Control").c_str());
        addErrorInfo("ActiveX Controls are read-only");
        errorNumberWithStr(444, name);
    }
    if (!declaredVars_) errorNumberWithStrWithStrWithStr(999, "Declared var ", name, "does not exist");
    Container* checked = declaredVars_->declaredVarMatches(name, taken.release());
    Owned<Container> stored(checked);
    // Spelled as declared, whatever the assignment's spelling.
    checked->name(declaredVars_->nameAt(i));
    declaredVars_->atNamePutValue(name, stored.release());
}

Container* Context::declaredVariableWithNameNotSetYetFound(const char* name, bool* notSetYet, bool* found) const {
    if (!declaredVars_) return nullptr;
    if (Container* value = declaredVars_->atName(name)) {
        *found = true;
        return value;
    }
    if (declaredVars_->offsetOfNameEvenIfNotSet(name) >= 0) *notSetYet = true;
    return nullptr;
}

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

bool Context::hasDeclaredVars() const {
    if (numDeclaredVars() > 0) return true;
    for (int i = 0; i < numDevices(); ++i) {
        NPortDevice* device = deviceAt(i);
        const Context* inner = device->isUserObject() ? asContext(device) : nullptr;
        if (inner && inner->hasDeclaredVars()) return true;
    }
    return false;
}

std::int32_t Context::unSetAllDeclaredVars() {
    if (declaredVars_) declaredVars_->unSetAll();
    for (int i = 0; i < numDevices(); ++i) {
        NPortDevice* device = deviceAt(i);
        if (Context* inner = device->isUserObject() ? asContext(device) : nullptr) inner->unSetAllDeclaredVars();
    }
    return 0;
}

Context* Context::unSetOneDeclaredVar(const char* name) {
    if (declaredVars_) declaredVars_->unSetAtName(name);
    return this;
}

std::string Context::nextUndeclaredName(const char* prefix) const {
    const std::string base = prefix ? prefix : "";
    for (int n = 1;; ++n) {
        std::string candidate = base + std::to_string(n);
        if (!declaredVarEvenNotSet(candidate.c_str())) return candidate;
    }
}

}  // namespace qel
