/*
 * Keeps a label's text and its object name equal from either side. A new text goes through
 * labelStr, whose change notice returns to updateBecauseChangedAt and renames the object; a new
 * name is written into the text directly. Both directions compare first, which ends the round
 * trip.
 */
#include "kinds/label.h"

#include <cstring>
#include <string>

#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(Label, "@@");

Object* Label::initialize() {
    NPortDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(0);
    labelValue_ = static_cast<CString*>(CString::new_())->strValue("Label");
    labelValue_->name("Label");
    labelValue_->addDependent(this);
    components.add(labelValue_);
    return this;
}

PropertyList* Label::createPropertyList() {
    Owned<PropertyList> list(NPortDevice::createPropertyList());
    TypedProps<Label>(list.get()).add<propText, &Label::labelStr, &Label::labelStr>("labelValue", "Label");
    return list.release();
}

const char* Label::labelStr() const { return labelValue_->str(); }

Label* Label::labelStr(const char* text) {
    labelValue_->strValue(text && *text ? text : " ");
    labelValue_->changed(Change::value);
    return this;
}

NPortDevice* Label::name(const char* text) {
    NPortDevice::name(text);
    // The value is nil until initialize has made it, and a rename before that must not touch it.
    if (labelValue_ && text && std::strcmp(labelValue_->str(), text) != 0) labelValue_->strValue(text);
    return this;
}

void Label::followText() {
    // Copied, because name() may rewrite the value this text comes from.
    const std::string text = labelValue_->str();
    if (text == name()) return;
    const bool wasModified = isModified();
    name(text.c_str());
    // Clears only a mark this rename set, never an earlier one.
    if (!wasModified) clearModified();
}

void Label::updateBecauseChangedAt(Object* sender, Change, int) {
    if (sender == labelValue_) followText();
}

void Label::execute() {
    if (InputTerm* pin = inputNamed(labelValue_->name()); pin && pin->signal() && pin->signal() != labelValue_)
        labelStr(pin->signal()->str());
    followText();
}

}  // namespace qel
