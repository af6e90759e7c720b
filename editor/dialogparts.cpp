/*
 * Builds small dialog pieces, sets their state and size, and attaches them to the group given by
 * the caller. Each builder returns its piece so that the caller can keep it and read it later.
 */
#include "editor/dialogparts.h"

#include "runtime/classrecord.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/buttonset.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"

namespace qel {

void enableEditingIf(View* v, bool flag) {
    if (!v) return;
    if (flag)
        v->enableEditing();
    else
        v->disableEditing();
}

StringView* addLabel(const char* text, ViewGroup* into) {
    StringView* l = StringView::new_();
    l->str(text);
    l->setDefaultExtent();
    l->attachTo(into);
    return l;
}

TitledVG* addTitledGroup(const char* title, ViewGroup* into) {
    TitledVG* group = TitledVG::new_();
    group->title(title);
    group->makeVertical()->canStretchX(false)->canStretchY(false);
    group->attachTo(into);
    return group;
}

ViewGroup* addLabelledRow(const char* text, View* field, ViewGroup* into, StringView** label) {
    ViewGroup* row = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);
    // The label is attached before the field, which puts it first in the row. With a null `into`
    // the row comes back unattached, and placing it is left to the caller.
    StringView* l = addLabel(text, row);
    if (label) *label = l;
    field->attachTo(row);
    if (into) row->attachTo(into);
    return row;
}

ButtonSet* addOrientationButtons(bool vertical, ViewGroup* into) {
    ButtonSet* set = ButtonSet::new_();
    set->addButton("Horizontal");
    set->addButton("Vertical");
    // Button indexes follow the order of adding: Horizontal is 0 and Vertical is 1.
    set->activateButton(vertical ? 1 : 0);
    set->setDefaultExtent();
    set->attachTo(into);
    return set;
}

template <class Box>
Box* addBox(const char* text, bool on, ViewGroup* into) {
    Box* b = Box::new_();
    b->label(text);
    b->setState(on);
    b->setDefaultExtent();
    b->attachTo(into);
    return b;
}

// The template's body is visible only in this source, so another kind of box needs an
// instantiation here and its extern declaration in the header, or it will not link.
template CheckBox* addBox<CheckBox>(const char*, bool, ViewGroup*);
template DiamondBox* addBox<DiamondBox>(const char*, bool, ViewGroup*);

}  // namespace qel
