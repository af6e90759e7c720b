/*
 * Shows a button set above an indented name field, both bound to values that belong to the object
 * rather than to copies. refresh binds the models and decides whether the name can be edited, and
 * a pushed button makes the object announce a value change. The child views are looked up by
 * position, so the order in which install attaches them matters.
 */
#include "editor/pdelglob.h"

#include "editor/genfield.h"
#include "kinds/delglob.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/buttonset.h"
#include "toolkit/viewgroup.h"
#include "values/cstring.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(PDelGlob, nullptr, QEL_METHOD("buttonsChanged", &PDelGlob::buttonsChanged),
                 QEL_METHOD("setModified", &PDelGlob::setModified));

void PDelGlob::install() {
    makeVertical();
    centerJustify();
    auto* set = static_cast<ButtonSet*>(ButtonSet::new_());
    set->dependentMessage(this, Selector("buttonsChanged"));
    attachField(set);
    ViewGroup* row = ViewGroup::horizontal()->edgeTopBottomLeftRight(0, 0, 4 * ViewGroup::defaultBetweenSpace(), 0);
    GenField* name = GenField::new_();
    name->centerJustify();
    name->borderWidth(2);
    name->dependentMessage(this, Selector("setModified"));
    name->attachTo(row);
    row->attachTo(this);
    // Only the row was attached to this view, so the field nested in it is registered separately.
    addField(name);
}

// Index 0 is the button set because install attaches it first; null means it is not there yet.
ButtonSet* PDelGlob::buttons() const {
    return subViews() && subViews()->size() > 0 ? dynamic_cast<ButtonSet*>(subViews()->at(0)) : nullptr;
}

GenField* PDelGlob::nameField() const {
    auto* row = subViews() && subViews()->size() > 1 ? dynamic_cast<ViewGroup*>(subViews()->at(1)) : nullptr;
    return row && row->subViews() && row->subViews()->size() > 0 ? dynamic_cast<GenField*>(row->subViews()->at(0))
                                                                   : nullptr;
}

void PDelGlob::buttonsChanged() {
    if (NPortDevice* m = device()) m->changed(Change::value);
}

DepObject* PDelGlob::watchedPart() {
    auto* m = dynamic_cast<DelGlob*>(device());
    return m ? m->allOrOne() : nullptr;
}

void PDelGlob::refresh() {
    auto* m = dynamic_cast<DelGlob*>(device());
    ButtonSet* set = buttons();
    GenField* name = nameField();
    if (!m || !set || !name) return;
    // A model is set only when it differs, so repeated refreshes leave a correct binding alone.
    if (set->model() != m->allOrOne()) set->model(m->allOrOne());
    if (name->model() != m->globalName()) name->model(m->globalName());
    if (!m->globalNameInput() && !m->delAllGlobals())
        name->enableEditing();
    else
        name->disableEditing();
    name->repaint();
}

}  // namespace qel
