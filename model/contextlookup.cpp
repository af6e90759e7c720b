// A context as the scope of the formulas inside it: names are looked up from the
// context outwards, through the enclosing contexts to the main program, then among
// the main program's names and the undeclared globals.

#include <cstring>

#include "model/context.h"
#include "model/rootcontext.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/hal.h"

namespace qel {

namespace {

Context* enclosing(const Context* context) { return dynamic_cast<Context*>(context->context()); }

// Storing the value cannot raise: declaredVarMatches answers it unchanged and it can
// be named.
bool storesAsGiven(const Container* declared, const Container* value) {
    return declared && value && !value->isAlternate() && declared->evaltype() == value->evaltype() &&
           declared->numDims() == value->numDims() && !declared->isRecord() && !declared->isCoord() &&
           !declared->isComObject();
}

}  // namespace

bool Context::declaredItemInto(const char* name, NsItem* item) const {
    const std::int32_t i = offsetOfNameEvenIfNotSet(name);
    if (i < 0) return false;
    const bool set = isVariableSetAtOffset(i);
    *item = {set ? valueAtOffset(i) : nullptr, NS_CONTEXT_DECLARED, set, true, isOverWritableAtOffset(i)};
    return true;
}

bool Context::programItemInto(const char* name, NsItem* item) const {
    if (auto* root = dynamic_cast<RootContext*>(rootContext())) {
        if (root->declaredItemInto(name, item)) return true;
        if (NPortDevice* function = root->localFunctionNamed(name)) {
            *item = {function, NS_USER_FUNCTION, true, true, false};
            return true;
        }
    }
    if (Hal::offsetOfGlobalName(name) < 0) return false;
    Container* value = Hal::atGlobalSymbol(name);
    *item = {value, NS_UNDECLARED_GLOBAL, value != nullptr, true, true};
    return true;
}

bool Context::findClosestItemNamedInto(const char* name, NsItem* item) {
    *item = NsItem{};
    for (const Context* c = this; c; c = enclosing(c)) {
        if (c->declaredItemInto(name, item)) return true;
        // A function sees its own names and the program's, not those where it is called.
        if (c->isUserFunction()) break;
    }
    return programItemInto(name, item);
}

Container* Context::findClosestVariableWithNameNotSetYetFound(const char* name, bool* notSetYet, bool* found) {
    if (is50CompatMode()) raiseInternal("shouldnt be in findClosestVar in 50");
    *notSetYet = false;
    *found = false;
    for (const Context* c = this; c; c = enclosing(c)) {
        Container* value = c->declaredVariableWithNameNotSetYetFound(name, notSetYet, found);
        if (value || *found) return value;
        if (c->isUserFunction()) break;
    }
    if (Container* value = Hal::atGlobalSymbol(name)) return value;
    if (Hal::offsetOfGlobalName(name) >= 0) *found = true;
    return nullptr;
}

Object* Context::findClosestContextDeclaringVariable(const char* name) {
    for (Context* c = this; c; c = enclosing(c))
        if (c->declaredVarEvenNotSet(name)) return c;
    return nullptr;
}

Object* Context::findClosestContextWithLocConVar(const char* name) {
    if (!is50CompatMode()) raiseInternal("shouldnt be in findClosestContWV in non-50");
    if (Object* declaring = findClosestContextDeclaringVariable(name)) return declaring;
    errorNumberWithStr(603, name);
}

bool Context::setClosestDeclaredVariable(const char* name, Container* value) {
    auto* declaring = static_cast<Context*>(findClosestContextDeclaringVariable(name));
    if (!declaring) return false;
    // The value is the caller's until this answers true, also when the check raises:
    // the check is given a copy unless it cannot raise.
    const std::int32_t i = declaring->offsetOfNameEvenIfNotSet(name);
    if (declaring->isOverWritableAtOffset(i) && storesAsGiven(declaring->valueAtOffset(i), value)) {
        declaring->setDeclaredVariableValue(name, value);
        return true;
    }
    declaring->setDeclaredVariableValue(name, value ? static_cast<Container*>(value->copy()) : nullptr);
    if (value) value->free();
    return true;
}

Object* Context::symFuncNamed(const char* name) {
    if (!name || std::strchr(name, '.')) return nullptr;
    auto* root = dynamic_cast<RootContext*>(rootContext());
    return root ? root->localFunctionNamed(name) : nullptr;
}

Container* Context::declaredValueOf(const char* name) {
    auto* declaring = static_cast<Context*>(findClosestContextDeclaringVariable(name));
    return declaring ? declaring->valueAtOffset(declaring->offsetOfNameEvenIfNotSet(name)) : nullptr;
}

}  // namespace qel
