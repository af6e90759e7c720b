/*
 * Clears either one named variable or all of them, as chosen by an owned two-way choice that also
 * decides whether the name input is offered. Execution branches on that choice: the "all" path
 * clears the declared and undeclared stores in turn, while deleteOne looks a single name up in the
 * scope. The lookup follows one of two sets of rules, depending on the 5.0 compatibility mode.
 */
#include "kinds/delglob.h"

#include <cstring>
#include <string>

#include "expr/namescope.h"
#include "kinds/componentset.h"
#include "model/context.h"
#include "model/declglobs.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "values/compatmode.h"
#include "values/declsymtab.h"
#include "values/enum.h"
#include "values/hal.h"

namespace qel {

QEL_DEFINE_CLASS(DelGlob, "@");

Object* DelGlob::initialize() {
    Globals::initialize();
    maxNumInputs(0);
    maxNumOutputs(0);
    allOrOne_ = newChoice("Delete", {{"All Variables", 0}, {"By Name:", 1}}, 1);
    // Registering as a dependent brings changes of the choice to updateBecauseChangedAt, which
    // marks the object modified. freeChoice is given this object as well when the choice is freed.
    allOrOne_->addDependent(this);
    return this;
}

Object* DelGlob::free() {
    freeChoice(allOrOne_, this);
    return Globals::free();
}

PropertyList* DelGlob::createPropertyList() {
    Owned<PropertyList> list(Globals::createPropertyList());
    TypedProps<DelGlob>(list.get())
        .add<propBoolean, &DelGlob::delAllGlobals, &DelGlob::delAllGlobals, false>("delAllGlobals",
                                                                                   "Delete all globals");
    return list.release();
}

bool DelGlob::delAllGlobals() const { return allOrOne_->enumValue() == 0; }

DelGlob* DelGlob::delAllGlobals(bool flag) {
    allOrOne_->enumValue(flag ? 0 : 1);
    // Announced so that the dependents hear of it; getComponentFrom sets the value without this
    // step while a file is being read.
    allOrOne_->changed(Change::value);
    return this;
}

void DelGlob::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (!sender || sender != allOrOne_) return Globals::updateBecauseChangedAt(sender, change, index);
    setModified();
}

StrArray* DelGlob::controlInputNames() const {
    // With all variables chosen, the call goes past Globals straight to NPortDevice, so the names
    // Globals would add are left out.
    return delAllGlobals() ? NPortDevice::controlInputNames() : Globals::controlInputNames();
}

void DelGlob::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "all") != 0) return Globals::getComponentFrom(name, reader);
    allOrOne_->enumValue(0);
    reader->nextArg();
}

void DelGlob::execute() {
    if (!delAllGlobals()) return deleteOne(globalNameStr());
    DeclGlobs::unSetAllDeclaredVars();
    // The program's own declared variables are a separate store from DeclGlobs, and the undeclared
    // globals in Hal are a third, so each needs its own call.
    if (auto* program = dynamic_cast<Context*>(rootContext())) program->unSetAllDeclaredVars();
    Hal::resetGlobalSymbolTable();
}

void DelGlob::deleteOne(const char* name) {
    NameScope* names = scope();
    if (!is50CompatMode()) {
        // Outside 5.0 mode the closest table declaring the name wins, and a global symbol of the
        // same name is left alone. Only when no table declares it is the global symbol removed,
        // and 603 is raised if there was none.
        if (DeclSymTab* table = names->closestDeclaringTable(name, false))
            table->unSetAtName(name);
        else if (!Hal::removeGlobalSymbol(name))
            errorNumberWithStr(603, name);
        return;
    }
    NsItem item;
    // In 5.0 mode the name is resolved first and its kind checked before anything is removed: 603
    // if not found, 440 if it is no variable, and 440 with added information if it is read-only.
    if (!names->findClosestItemNamedInto(name, &item)) errorNumberWithStr(603, name);
    if (!isVariableNameSpaceType(item.type))
        errorNumberWithStrWithStrWithStr(440, nameSpaceTypeName(item.type),
                                         ", expected type Container for Delete Variable: ", name);
    if (!item.overWritable) {
        addErrorInfo("ActiveX Controls and Constants are read-only");
        errorNumberWithStrWithStrWithStr(440, nameSpaceTypeName(item.type), ", cannot Delete this read-only variable ",
                                         name);
    }
    switch (item.type) {
        case NS_UNDECLARED_GLOBAL:
            Hal::removeGlobalSymbol(name);
            return;
        case NS_GLOBAL_DECLARED:
        case NS_CONTEXT_DECLARED:
        case NS_LIBRARY_DECLARED:
            // A declared item for which no declaring table is found falls through to the same
            // error as a kind the switch does not handle.
            if (DeclSymTab* table = names->closestDeclaringTable(name, false)) return static_cast<void>(table->unSetAtName(name));
            [[fallthrough]];
        default:
            raiseNamed(this, NamedError::setVarBadNamespaceType, item.type, name);
    }
}

}  // namespace qel
