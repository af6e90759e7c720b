/*
 * Builds the label and field columns of a panel so that their rows line up without either column
 * knowing the other. A RowLabel takes its default height from panelRowHeight, which measures the
 * kinds of field a row can hold. attachRow gives a view its default size before the column takes
 * it.
 */
#include "editor/infopanel.h"

#include <algorithm>

#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/viewgroup.h"

namespace qel {

QEL_DEFINE_CLASS(RowLabel, nullptr);

RowLabel* RowLabel::withText(const char* text) {
    RowLabel* s = RowLabel::new_();
    s->str(text);
    s->rightJustify();
    return s;
}

PackedPoint RowLabel::defaultExtent() { return {super::defaultExtent().x(), panelRowHeight()}; }

int panelRowHeight() {
    // These views exist only to be measured and are freed on return, so every call creates all
    // four. The sample labels give the button and the check box a text to measure.
    Owned<EnumField> e(EnumField::new_());
    Owned<GenField> g(GenField::new_());
    Owned<Button> b(Button::new_());
    b->label("Pen 0");
    Owned<CheckBox> c(CheckBox::new_());
    c->label("Y MAIN");
    return std::max({e->defaultExtent().y(), g->defaultExtent().y(), b->defaultExtent().y(),
                     c->defaultExtent().y()});
}

View* attachRow(View* v, ViewGroup* column) {
    v->setDefaultExtent();
    v->attachTo(column);
    return v;
}

ViewGroup* labelColumn(std::initializer_list<const char*> labels, int pad) {
    ViewGroup* column = ViewGroup::vertical()->edge(false)->viewsSameSize(true)->rightJustify();
    column->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    column->edgeTopBottomLeftRight(pad, pad, pad, pad);
    for (const char* text : labels) attachRow(RowLabel::withText(text), column);
    return column;
}

void fitChoices(EnumField* f) {
    constexpr int centringRoom = 8;
    // The extra 8 is shared by both sides of the centred text: a label width of 60 gives a field
    // of 68.
    f->defaultWidth(f->labelWidth() + centringRoom);
    f->setDefaultExtent();
}

ViewGroup* fieldColumn() {
    ViewGroup* column = ViewGroup::vertical()->edge(false)->viewsSameSize(true);
    column->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false)->stretchViewsToFill(false);
    return column;
}

}  // namespace qel
