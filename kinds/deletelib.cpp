/*
 * Holds one library name and, when run, asks the root context to delete the library of that name.
 * The name comes from the "libName" property or from the "Library Name" control input, whose pin
 * is configured to call pingLibraryName. Execution uses whichever name was stored last.
 */
#include "kinds/deletelib.h"

#include <cstring>

#include "expr/symbolicexpr.h"
#include "model/inputterm.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(Delete, "@@",
                 QEL_METHOD("pingLibraryName", &Delete::pingLibraryName));

namespace {

constexpr const char* libraryNamePin = "Library Name";

}  // namespace

Object* Delete::initialize() {
    NPortDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(0);
    return this;
}

PropertyList* Delete::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<Delete>(list.get()).add<propText, &Delete::libraryNameStr, &Delete::libraryNameStr>("libName",
                                                                                                  "Library Name");
    return list.release();
}

Delete* Delete::libraryNameStr(const char* text) {
    // Null is stored as an empty name, which execute refuses with 642. The name is not checked
    // here, unlike one arriving through the pin.
    libName_ = text ? text : "";
    return this;
}

StrArray* Delete::controlInputNames() const {
    Owned<StrArray> names(NPortDevice::controlInputNames());
    names->addStr(libraryNamePin);
    return names.release();
}

void Delete::configControlInputNamedAt(const char* name, std::int16_t n) {
    if (std::strcmp(name, libraryNamePin) != 0) return NPortDevice::configControlInputNamedAt(name, n);
    InputTerm* pin = inputAt(n);
    // The pin is unlocked for the changes and locked again at the end, so the tag, message, type
    // and shape set here stay fixed.
    pin->unlock();
    pin->tag(libraryNamePin);
    pin->message(selectorFor("pingLibraryName"));
    pin->requireType(EVAL_TEXT);
    pin->requireShape(SHAPE_SCALAR);
    pin->lock();
}

void Delete::pingLibraryName() {
    const InputTerm* pin = inputTagged(libraryNamePin);
    const Container* value = pin ? pin->signal() : nullptr;
    const char* text = value ? value->str() : nullptr;
    // No pin, no value or the name already held ends here, so no change is announced.
    if (!text || libName_ == text) return;
    // Checked before the assignment: a refused name raises 660 and leaves the old one in place.
    if (!SymbolicExpr::isValidNameIsIO(text, false)) errorNumberWithStr(660, text);
    libName_ = text;
    changed(Change::value);
}

void Delete::execute() {
    if (libName_.empty()) errorNumberWithStr(642, "library name must be specified");
    if (auto* root = dynamic_cast<RootContext*>(rootContext())) root->deleteLibraryNamed(libName_.c_str());
}

}  // namespace qel
