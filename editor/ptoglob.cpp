/*
 * Shows the name of a Globals object's variable in one editable field below a label. install
 * attaches the label first and the field second, and the lookups go by those positions; refresh
 * then ties the field to the object's name value.
 */
#include "editor/ptoglob.h"

#include "editor/genfield.h"
#include "kinds/globals.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/stringview.h"
#include "values/cstring.h"

namespace qel {

QEL_DEFINE_CLASS(PToGlob, nullptr, QEL_METHOD("setModified", &PToGlob::setModified));

void PToGlob::install() {
    makeVertical();
    centerJustify();
    StringView::new_()->attachTo(this);
    GenField* name = GenField::new_();
    name->centerJustify();
    name->borderWidth(2);
    name->dependentMessage(this, Selector("setModified"));
    attachField(name);
}

StringView* PToGlob::label() const {
    return subViews() && subViews()->size() > 0 ? dynamic_cast<StringView*>(subViews()->at(0)) : nullptr;
}

GenField* PToGlob::nameField() const {
    return subViews() && subViews()->size() > 1 ? dynamic_cast<GenField*>(subViews()->at(1)) : nullptr;
}

DepObject* PToGlob::watchedPart() {
    auto* m = dynamic_cast<Globals*>(device());
    return m ? m->globalName() : nullptr;
}

void PToGlob::refresh() {
    auto* m = dynamic_cast<Globals*>(device());
    GenField* name = nameField();
    if (!m || !name) return;
    // The label is written only when the field gets another model, since its text is that model's
    // own name.
    if (name->model() != m->globalName()) {
        name->model(m->globalName());
        if (StringView* l = label()) l->str(m->globalName()->name());
    }
    if (m->globalNameInput() || heldByRun())
        name->disableEditing();
    else
        name->enableEditing();
    name->repaint();
}

}  // namespace qel
