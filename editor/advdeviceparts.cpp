/*
 * Builds the choice fields and labelled rows of the pages: rows attach to their column as they are
 * added, and the labels are evened out only when the AdvRows object is destroyed.
 */
#include "editor/advdeviceparts.h"

#include <algorithm>

#include "editor/dialogparts.h"
#include "editor/enumfield.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"

namespace qel {

EnumField* advChoice(const char* name, AdvChoices choices, int value) {
    EnumField* f = EnumField::new_();
    f->name(name);
    for (const auto& [text, ordinal] : choices) f->addEnumStrValue(text, ordinal);
    f->enumValue(value);
    f->setDefaultExtent();
    return f;
}

void advEditable(View* v, bool on) {
    if (!v) return;
    if (on) v->enableEditing();
    else v->disableEditing();
    v->repaint();
}

ViewGroup* advColumn() {
    return ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
}

// The labels must still exist here. The widest is found first, then set as the maximum for each:
// widths of 40, 65 and 52 all get 65.
AdvRows::~AdvRows() {
    int widest = 0;
    for (StringView* l : labels_) widest = std::max<int>(widest, l->defaultExtent().x());
    for (StringView* l : labels_) l->maxWidth(widest)->setDefaultExtent();
}

void AdvRows::attach(const char* label, View* field, bool wide) {
    ViewGroup* row = ViewGroup::horizontal()->canStretchX(wide)->canStretchY(false)->spaceViewsEqually(false);
    row->attachTo(into_);
    labels_.push_back(addLabel(label, row));
    field->attachTo(row);
}

}  // namespace qel
