/*
 * Holds the widgets and nested panels of a front panel as sub views and keeps its own flag for
 * whether it is shown. The flag is separate from the erased state, so attaching to a view on the
 * screen does not reveal a hidden panel. Copying, freeing, collecting widgets and finding the one
 * under a point all walk down the nested panels.
 */
#include "editor/idpanel.h"

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/owned.h"

namespace qel {

QEL_DEFINE_CLASS(IDPanel, nullptr);

Object* IDPanel::initialize() {
    super::initialize();
    visible_ = false;
    subViewsBuiltYet_ = false;
    borderWidth(1);
    makeFlatNoRepaint();
    return this;
}

Object* IDPanel::copy() const {
    Owned<IDPanel> twin(static_cast<IDPanel*>(super::copy()));
    // Children are copied in order, which keeps their stacking and so the widget findWidgetAt
    // picks.
    if (Collection* subs = subViews())
        for (int i = 0; i < subs->size(); ++i) static_cast<View*>(static_cast<View*>(subs->at(i))->copy())->attachTo(twin.get());
    return twin.release();
}

// The loop ends only because a child being freed leaves this list.
Object* IDPanel::free() {
    while (subViews() && subViews()->size() > 0) static_cast<View*>(subViews()->lastElement())->free();
    return super::free();
}

View* IDPanel::foregroundColorIndex(ColorIndex c) { return borderOnlyColorIndex(c); }

void IDPanel::sizex(int w, int h) {
    sizex_ = static_cast<std::int16_t>(w);
    sizey_ = static_cast<std::int16_t>(h);
}

PackedPoint IDPanel::defaultExtent() { return {sizex_, sizey_}; }

void IDPanel::setInvisible() {
    visible_ = false;
    erase();
}

View* IDPanel::attachTo(View* v) {
    super::attachTo(v);
    // Attached to a shown panel, a panel the driver has not shown stays erased.
    if (!visible_) setErasedFlag();
    return this;
}

void IDPanel::addPanel(View* v) {
    if (v) v->attachTo(this);
}

void IDPanel::addDisplayField(View* v) {
    if (v) v->attachTo(this);
}

void IDPanel::addWidgetsTo(std::vector<View*>& list) {
    // The panel enters itself before its children, so a copied tree fills the whole list from one
    // call on its main panel.
    IdWidget::addWidgetsTo(list);
    if (Collection* subs = subViews())
        for (int i = 0; i < subs->size(); ++i)
            if (auto* w = dynamic_cast<IdWidget*>(static_cast<View*>(subs->at(i)))) w->addWidgetsTo(list);
}

View* IDPanel::findWidgetAt(PackedPoint p) {
    Collection* subs = subViews();
    if (!visible_) return nullptr;
    // Nested panels are asked before this panel's own bounds are tested, so one that reaches
    // outside its parent is still found.
    if (subs)
        for (int i = subs->size() - 1; i >= 0; --i)
            if (auto* panel = dynamic_cast<IDPanel*>(static_cast<View*>(subs->at(i))))
                if (View* found = panel->findWidgetAt(p)) return found;
    if (!containsPt(p) || !subs) return nullptr;
    for (int i = subs->size() - 1; i >= 0; --i) {
        auto* v = static_cast<View*>(subs->at(i));
        if (!dynamic_cast<IDPanel*>(v) && v->containsPt(p)) return v;
    }
    return nullptr;
}

}  // namespace qel
