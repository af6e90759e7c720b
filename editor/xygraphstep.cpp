// A strip chart's step between points under its plot: a read-only field with its label,
// made while tracking is on. The X panel of the scales edits the plot area's copy of the
// step; the field follows it and passes it on to the graph.

#include "editor/cxfield.h"
#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "kinds/xydevice.h"
#include "runtime/escapeframe.h"
#include "toolkit/stringview.h"
#include "values/real.h"

namespace qel {

namespace {

Real* stepValueOf(CXField* f) { return static_cast<Real*>(f->container()); }

void showStep(CXField* f, double step) {
    stepValueOf(f)->realValue(step);
    stepValueOf(f)->changed(Change::value);
}

}  // namespace

XYGraphView* XYGraphView::trackingEnabled(bool f) {
    if (f && !stepSizeField_) {
        const double step = graph() ? graph()->impliedXStep() : 1.0;
        stepSizeField_ = CXField::new_();
        stepSizeField_->privateModel(newReal(step));
        stepSizeField_->disableEditing();
        stepSizeField_->borderWidth(0);
        stepSizeField_->leftJustify();
        stepSizeField_->dependentMessage(this, "vstepSize");
        stepSizeLabel_ = StringView::new_();
        stepSizeLabel_->strNoRepaint("Step Size:");
        stepSizeLabel_->leftJustify();
        stepSizeField_->backgroundColorIndex(backgroundColorIndex());
        for (View* v : stepParts()) {
            v->font(font());
            v->foregroundColorIndex(foregroundColorIndex());
        }
        display_->stepSize(step);
    } else if (!f) {
        freeStepParts();
    }
    display_->trackingEnabled(f);
    applyMode();
    return this;
}

std::vector<View*> XYGraphView::stepParts() const {
    if (!stepSizeField_) return {};
    return {stepSizeLabel_, stepSizeField_};
}

void XYGraphView::freeStepParts() {
    for (View* v : stepParts()) {
        if (v->superView()) v->removeFromSuperView();
        v->free();
    }
    stepSizeField_ = nullptr;
    stepSizeLabel_ = nullptr;
}

// The field shows the plot area's step; a new one goes on to the graph.
void XYGraphView::syncStepSize() {
    if (!stepSizeField_ || stepValueOf(stepSizeField_)->realValue() == display_->stepSize()) return;
    showStep(stepSizeField_, display_->stepSize());
    vstepSize();
}

// A step the graph refuses (0 or less) leaves the graph's own in the field and the plot
// area before the refusal goes on.
XYGraphView* XYGraphView::vstepSize() {
    XYDevice* g = graph();
    if (!g || !stepSizeField_) return this;
    escGuard([&] { g->impliedXStep(stepValueOf(stepSizeField_)->realValue()); },
             [&](int code) {
                 display_->stepSize(g->impliedXStep());
                 showStep(stepSizeField_, g->impliedXStep());
                 escRaise(code);
             });
    setModified();
    return this;
}

}  // namespace qel
