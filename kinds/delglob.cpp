#include "kinds/delglob.h"

#include <cstring>
#include <string>

#include "expr/namescope.h"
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
#include "values/hal.h"

namespace qel {

QEL_DEFINE_CLASS(DelGlob, "#@**@@@iiiiCssss@@@CCCCCCCCCCCC@@@");

Object* DelGlob::initialize() {
    Globals::initialize();
    maxNumInputs(0);
    maxNumOutputs(0);
    return this;
}

PropertyList* DelGlob::createPropertyList() {
    Owned<PropertyList> list(Globals::createPropertyList());
    TypedProps<DelGlob>(list.get())
        .add<propBoolean, &DelGlob::delAllGlobals, &DelGlob::delAllGlobals, false>("delAllGlobals",
                                                                                   "Delete all globals");
    return list.release();
}

DelGlob* DelGlob::delAllGlobals(bool flag) {
    all_ = flag;
    setModified();
    return this;
}

StrArray* DelGlob::controlInputNames() const {
    return all_ ? NPortDevice::controlInputNames() : Globals::controlInputNames();
}

void DelGlob::getComponentFrom(const char* name, Stream* reader) {
    if (std::strcmp(name, "all") != 0) return Globals::getComponentFrom(name, reader);
    all_ = true;
    reader->nextArg();
}

void DelGlob::execute() {
    if (!all_) return deleteOne(globalNameStr());
    DeclGlobs::unSetAllDeclaredVars();
    if (auto* program = dynamic_cast<Context*>(rootContext())) program->unSetAllDeclaredVars();
    Hal::resetGlobalSymbolTable();
}

void DelGlob::deleteOne(const char* name) {
    NameScope* names = scope();
    if (!is50CompatMode()) {
        if (DeclSymTab* table = names->closestDeclaringTable(name, false))
            table->unSetAtName(name);
        else if (!Hal::removeGlobalSymbol(name))
            errorNumberWithStr(603, name);
        return;
    }
    NsItem item;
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
            if (DeclSymTab* table = names->closestDeclaringTable(name, false)) return static_cast<void>(table->unSetAtName(name));
            [[fallthrough]];
        default:
            raiseNamed(this, NamedError::setVarBadNamespaceType, item.type, name);
    }
}

}  // namespace qel
