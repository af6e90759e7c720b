/*
 * Keeps the variable name shared by the Get, Set and Delete kinds in a CString and reacts when it
 * changes. An edit, or a text arriving on the name input through globalNamePing, changes that
 * CString, and updateBecauseChangedAt then checks the name and rewrites the title. Derived kinds
 * read the name with globalNameStr and look it up through scope.
 */
#include "kinds/globals.h"

#include <string>

#include "expr/namescope.h"
#include "expr/symbolicexpr.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/typedprops.h"
#include "values/container.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(Globals, "@",
                 QEL_METHOD("globalNamePing", &Globals::globalNamePing));

Object* Globals::initialize() {
    NPortDevice::initialize();
    globalName_ = static_cast<CString*>(CString::new_())->strValue("globalA");
    globalName_->name("Name");
    // As a dependent, this object hears of name changes in updateBecauseChangedAt.
    globalName_->addDependent(this);
    return this;
}

Object* Globals::free() {
    if (globalName_) globalName_->free();
    globalName_ = nullptr;
    return NPortDevice::free();
}

PropertyList* Globals::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<Globals>(list.get())
        .add<propText, &Globals::globalNameStr, &Globals::globalNameStr>("globalName", "Variable Name");
    return list.release();
}

const char* Globals::globalNameStr() const { return globalName_->strValue(); }

Globals* Globals::globalNameStr(const char* text) {
    globalName_->strValue(text ? text : "");
    return this;
}

// The pin is found by the CString's own name, "Name", not by the variable name it holds.
InputTerm* Globals::globalNameInput() const { return controlInputNamed(globalName_->name()); }

void Globals::globalNamePing() {
    const InputTerm* in = globalNameInput();
    if (!in) raiseNamed(this, NamedError::requiredInputMissing, "globalName");
    const Container* value = in->signal();
    const char* text = value ? value->str() : "";
    // An unchanged name stops here, so repeated pings do not mark the program modified or run the
    // name check again.
    if (std::string(text) == globalNameStr()) return;
    globalName_->strValue(text);
    // Announcing the change is what brings the new name to the check and the title.
    globalName_->changed(Change::value);
}

StrArray* Globals::controlInputNames() const {
    Owned<StrArray> names(NPortDevice::controlInputNames());
    names->addStr(globalName_->name());
    return names.release();
}

void Globals::configControlInputNamedAt(const char* name, std::int16_t n) {
    if (!sc_strieq(name, globalName_->name())) return NPortDevice::configControlInputNamedAt(name, n);
    InputTerm* pin = inputAt(n);
    // The pin is unlocked for the message and the constraints, then locked again against later
    // changes.
    pin->unlock();
    pin->message(selectorFor("globalNamePing"));
    pin->requireType(EVAL_TEXT);
    pin->requireShape(SHAPE_SCALAR);
    pin->lock();
}

void Globals::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender != globalName_) return NPortDevice::updateBecauseChangedAt(sender, change, index);
    const std::string text = globalNameStr();
    setModified();
    // The new text is already stored when this check runs; an invalid name raises 622 before the
    // title is touched.
    if (!SymbolicExpr::isValidNameIsIO(text.c_str(), false)) errorNumber(622);
    // A Get of globalA is titled "Get globalA"; a kind that neither gets nor sets is a Delete.
    setTitle(((isGet() ? "Get " : isSet() ? "Set " : "Delete ") + text).c_str());
}

NameScope* Globals::scope() const {
    auto* names = dynamic_cast<NameScope*>(context());
    // The cast also gives null when there is no context at all, so both cases end in 603.
    if (!names) errorNumberWithStr(603, globalNameStr());
    return names;
}

}  // namespace qel
