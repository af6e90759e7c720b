// The graph view's annotation parts that are views of their own: the X scale's name
// button, one name button per scale, one button per trace, the Auto Scale button and the
// two scroll bars; which of them the display mode attaches, and the buttons' texts kept
// equal to the names of the scales and traces.

#include <string>

#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "editor/xygraticule.h"
#include "editor/xytrace.h"
#include "kinds/xydevice.h"
#include "runtime/block.h"
#include "toolkit/button.h"
#include "toolkit/scrollbar.h"

namespace qel {

namespace {

// Attaches, detaches and relabels the views placed around the plot. applyMode takes the parts off
// through removeParts, puts back those displayMode_ asks for and then lays out the view. Names
// travel both ways: syncButtons carries them from scales and traces to the buttons, and
// traceNameEdited carries trace names from the buttons to the device. Buttons are found by scale
// or trace number, so a button's place in its vector, the argument of its action and the display's
// numbering have to agree.
template <class V>
void detach(V* v) {
    if (v && v->superView()) v->removeFromSuperView();
}

// A null label equals no text, not even an empty one, so a button without a label still gets one.
bool xygraphpartsSameText(const char* a, const std::string& b) { return a && b == a; }

}  // namespace

Button* XYGraphView::partButton(const char* text, const char* tip, const char* selector, int arg) {
    Button* b = Button::new_();
    b->flatButton(true)->grayTextOnDisable(false)->label(text);
    b->createToolTip(tip);
    b->action(Block::new_()->receiverSelectorWith(this, selector, Word(arg)));
    b->font(font());
    b->backgroundColorIndex(backgroundColorIndex());
    b->foregroundColorIndex(foregroundColorIndex());
    // The size is taken last, once label and font are set.
    b->outsideExtent(b->defaultExtent());
    return b;
}

Button* XYGraphView::yNameButton(int scale) const {
    return partAt(yNameButtons_, scale);
}

Button* XYGraphView::traceButton(int t) const {
    return partAt(traceButtons_, t);
}

bool XYGraphView::scaleShown(int i) const {
    // Scale 0 counts as shown whatever its showScale() says. The range tests come first so that
    // scaleNumber is not asked for a scale out of range.
    return i >= 0 && i < display_->numScales() && (i == 0 || display_->scaleNumber(i)->showScale());
}

void XYGraphView::removeParts() {
    if (fields()) removeAllFields();
    detach(autoScaleButton_);
    detach(xNameButton_);
    for (Button* b : yNameButtons_) detach(b);
    for (Button* b : traceButtons_) detach(b);
    for (View* v : refParts()) detach(v);
    for (View* v : stepParts()) detach(v);
    for (int i = 0; i < static_cast<int>(spanLabels_.size()); ++i)
        for (View* v : polarLabels(i)) detach(v);
    detach(hScrollBar_);
    detach(vScrollBar_);
    // The bars let go of the display while they are off the view, and applyMode gives the model
    // back. Both bars must exist before this runs.
    hScrollBar_->model(nullptr);
    vScrollBar_->model(nullptr);
}

void XYGraphView::applyMode() {
    // Starting from nothing attached lets the code below attach without asking what the previous
    // mode had left in place.
    removeParts();
    const bool editable = displayMode_ & fieldsEditable;
    const auto attach = [&](Button* b) {
        b->attachTo(this);
        b->editable(editable);
        // Name and trace buttons become fields only in an editable mode, unlike the Auto Scale
        // button below, which is a field whenever it is shown.
        if (editable) addField(b);
    };
    if (displayMode_ & showScaleFields) {
        if (!display_->isPolar()) attach(xNameButton_);
        for (int i = 0; i < static_cast<int>(yNameButtons_.size()); ++i) {
            // Skipping a hidden scale skips its polar labels as well.
            if (!scaleShown(i)) continue;
            attach(yNameButtons_[static_cast<std::size_t>(i)]);
            if (display_->isPolar())
                for (View* v : polarLabels(i)) v->attachTo(this);
        }
        for (View* v : stepParts()) v->attachTo(this);
        if (display_->isPolar()) attachRefParts();
    }
    if (displayMode_ & showTraces)
        for (Button* b : traceButtons_) attach(b);
    if (displayMode_ & showScrollBars) {
        for (VScrollBar* bar : {hScrollBar_, vScrollBar_}) {
            bar->attachTo(this);
            bar->model(display_);
        }
    }
    if (displayMode_ & showAutoScale) {
        autoScaleButton_->attachTo(this);
        addField(autoScaleButton_);
    }
    layOut();
}

// Answers whether a trace button's text changed; changed scale names are copied but not reported.
// Before the buttons exist it answers false.
bool XYGraphView::syncButtons() {
    if (!xNameButton_) return false;
    XYGraticule* s0 = display_->scaleNumber(0);
    if (!xygraphpartsSameText(xNameButton_->label(), s0->domainName())) xNameButton_->label(s0->domainName().c_str());
    // Both counts bound the loop, since the display and the buttons may differ in number for a
    // while.
    for (int i = 0; i < display_->numScales() && i < static_cast<int>(yNameButtons_.size()); ++i) {
        Button* b = yNameButtons_[static_cast<std::size_t>(i)];
        const std::string& name = display_->scaleNumber(i)->scaleName();
        if (!xygraphpartsSameText(b->label(), name)) b->label(name.c_str());
    }
    bool traceChanged = false;
    for (int t = 0; t < display_->numTraces() && t < static_cast<int>(traceButtons_.size()); ++t) {
        Button* b = traceButtons_[static_cast<std::size_t>(t)];
        const std::string& name = display_->traceNumber(t)->traceName();
        if (xygraphpartsSameText(b->label(), name)) continue;
        b->label(name.c_str());
        traceChanged = true;
    }
    return traceChanged;
}

XYGraphView* XYGraphView::traceNameEdited() {
    XYDevice* g = graph();
    if (!g) return this;
    bool any = false;
    for (int t = 0; t < static_cast<int>(traceButtons_.size()) && t < g->numTraces(); ++t) {
        const char* text = traceButtons_[static_cast<std::size_t>(t)]->label();
        // Names the device already has are passed over, so an edit that changes nothing sends no
        // notice.
        if (!text || xygraphpartsSameText(text, g->nameOfTrace(t))) continue;
        g->nameOfTrace(text, t);
        any = true;
    }
    if (!any) return this;
    // One notice covers all the renamed traces, after the last name is stored.
    g->changed(Change::title);
    layOut();
    if (superView()) display();
    return this;
}

XYGraphView* XYGraphView::deleteTrace(int t) {
    Button* b = traceButton(t);
    if (!b) return this;
    // The button leaves the field list and the view before it is freed, so neither keeps a pointer
    // to it.
    if (fields()) removeField(b);
    detach(b);
    b->free();
    // With four buttons and t = 1, the former 2 and 3 move to 1 and 2, and their actions are then
    // rebuilt with 1 and 2.
    traceButtons_.erase(traceButtons_.begin() + t);
    // The buttons that moved down open the dialog of the trace now at their place.
    for (int k = t; k < static_cast<int>(traceButtons_.size()); ++k)
        traceButtons_[static_cast<std::size_t>(k)]->action(
            Block::new_()->receiverSelectorWith(this, "setTraceAttributes:", Word(k)));
    display_->deleteTrace(t);
    return this;
}

// Answers the middle of the button's lower edge: origin (40, 10) and extent (60, 20) give (70,
// 30). A missing or detached button gives the centre of the view instead.
PackedPoint XYGraphView::belowButton(const Button* b) const {
    if (!b || !b->superView()) return outsideCenter();
    const PackedPoint o = b->outsideOrigin(), e = b->outsideExtent();
    return {o.x() + e.x() / 2, o.y() + e.y()};
}

}  // namespace qel
