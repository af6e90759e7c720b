/*
 * Stores the input value under a variable's name by one of two routes, chosen by the compatibility
 * mode. Outside 5.0 mode, execute tries a declared variable first and falls back to the global
 * table. In 5.0 mode it first looks up what holds the name, refuses a holder that cannot be
 * written with explanatory lines and error 465, and then stores by the holder's type.
 */
#include "kinds/toglob.h"

#include <cstdio>
#include <string>

#include "expr/namescope.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/hal.h"

namespace qel {

QEL_DEFINE_CLASS(ToGlob, nullptr);

namespace {

// Why a name that holds a read-only value takes none.
void addReadOnlyLines(const Object* raiser, const NsItem& item, const char* name) {
    // The precisions bound the text: 60 fixed characters plus at most 50, 10 and 20 make 140, so
    // 200 holds it.
    char line[200];
    if (item.type == NS_ACTIVEX_CONSTANT || item.type == NS_BUILTIN_CONSTANT) {
        // A null value, or one that is no Container, casts to null and is shown as empty text.
        const auto* value = dynamic_cast<const Container*>(item.value);
        const bool activeX = item.type == NS_ACTIVEX_CONSTANT;
        std::snprintf(line, sizeof line, "Variable Name '%.50s' is already defined as %s Constant with value %.20s",
                      name, activeX ? "an ActiveX" : "a Built-In", value ? value->str() : "");
        raiser->addErrorInfo(line);
        raiser->addErrorInfo(activeX ? "ActiveX Constants are read-only" : "Built-In Constants are read-only");
        raiser->addErrorInfo(activeX ? "Cannot create Undeclared Global, duplicate name:"
                                     : "Cannot create Undeclared Global, duplicate name");
        return;
    }
    std::snprintf(line, sizeof line, "Variable Name '%.50s' is already defined as an ActiveX Control", name);
    raiser->addErrorInfo(line);
    raiser->addErrorInfo("ActiveX Controls are read-only");
    raiser->addErrorInfo("Cannot create Undeclared Global, duplicate name");
}

}  // namespace

Object* ToGlob::initialize() {
    Globals::initialize();
    // Set after the base has run, so that these limits are the ones left standing.
    maxNumInputs(1);
    maxNumOutputs(0);
    return this;
}

void ToGlob::execute() {
    const InputTerm* in = inputTagged("Data");
    if (!in) raiseNamed(this, NamedError::requiredInputNotFound, "'Data'");
    Container* value = in->signal();
    const std::string name = globalNameStr();
    NameScope* names = scope();
    auto storeDeclared = [&] {
        // The variable takes over the copy only when the store succeeds. On failure the Owned
        // still holds it and frees it, and the caller may use the original value for another
        // route.
        Owned<Container> copy(value ? static_cast<Container*>(value->copy()) : nullptr);
        if (!names->setClosestDeclaredVariable(name.c_str(), copy.get())) return false;
        (void)copy.release();
        return true;
    };
    if (!is50CompatMode()) {
        if (!storeDeclared()) Hal::atGlobalSymbolPutValue(name.c_str(), value);
        return;
    }
    NsItem item;
    if (!names->findClosestItemNamedInto(name.c_str(), &item)) return Hal::atGlobalSymbolPutValue(name.c_str(), value);
    // Tested before writability, so that the read-only wording below is used only for names of a
    // variable type.
    if (!isVariableNameSpaceType(item.type)) {
        addErrorInfo("Cannot create Undeclared Global, duplicate name:");
        char line[160];
        std::snprintf(line, sizeof line, "A %.50s named '%.40s' already exists", nameSpaceTypeName(item.type),
                      name.c_str());
        addErrorInfo(line);
        errorNumberWithStrWithStr(465, "Set Variable ", name.c_str());
    }
    if (!item.overWritable) {
        addReadOnlyLines(this, item, name.c_str());
        errorNumberWithStrWithStr(465, "Set Variable ", name.c_str());
    }
    switch (item.type) {
        case NS_UNDECLARED_GLOBAL:
            return Hal::atGlobalSymbolPutValue(name.c_str(), value);
        case NS_GLOBAL_DECLARED:
        case NS_CONTEXT_DECLARED:
        case NS_LIBRARY_DECLARED:
            // A declaration that was found but does not take the value ends in the same error as
            // an unexpected type; it does not become an undeclared global.
            if (storeDeclared()) return;
            [[fallthrough]];
        default:
            raiseNamed(this, NamedError::setVarBadNamespaceType, item.type, name);
    }
}

}  // namespace qel
