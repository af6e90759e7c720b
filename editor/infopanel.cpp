#include "editor/infopanel.h"

#include <algorithm>

#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "runtime/owned.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"

namespace qel {

int panelRowHeight() {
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
    v->outsideExtent({v->outsideWidth(), panelRowHeight()});
    v->attachTo(column);
    return v;
}

ViewGroup* labelColumn(std::initializer_list<const char*> labels, int pad) {
    ViewGroup* column = ViewGroup::vertical()->edge(false)->viewsSameSize(true)->rightJustify();
    column->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    column->edgeTopBottomLeftRight(pad, pad, pad, pad);
    for (const char* text : labels) {
        StringView* s = StringView::new_();
        s->str(text);
        s->rightJustify();
        attachRow(s, column);
    }
    return column;
}

ViewGroup* fieldColumn() {
    ViewGroup* column = ViewGroup::vertical()->edge(false)->viewsSameSize(true);
    column->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false)->stretchViewsToFill(false);
    return column;
}

}  // namespace qel
