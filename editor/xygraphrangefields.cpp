// The ranges of the graph's scales held as values: the X range of scale 0 and each
// scale's Y range (a polar scale's upper value is its span). The fields are never shown;
// the view keeps them equal to the scales after every change of the plot area, and a
// value accepted into one goes to its scale.

#include <cstddef>
#include <vector>

#include "editor/cxfield.h"
#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "editor/xygraticule.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "values/real.h"

namespace qel {

namespace {

CXField* rangeField(XYGraphView* view, const char* message, bool right) {
    CXField* f = CXField::new_();
    f->privateModel(newReal(0.0));
    f->font(view->font());
    right ? f->rightJustify() : f->leftJustify();
    f->dependentMessage(view, message);
    f->outsideExtent(f->defaultExtent());
    return f;
}

Real* rangeValueOf(CXField* f) { return static_cast<Real*>(f->container()); }

// Shows v unless the field already does; answers whether it changed.
bool showRange(CXField* f, double v) {
    if (!f || rangeValueOf(f)->realValue() == v) return false;
    rangeValueOf(f)->realValue(v);
    rangeValueOf(f)->changed(Change::value);
    return true;
}

// The scale takes the field's value as a limit; a value it changes or refuses shows the
// scale's own in the field.
void takeLimit(CXField* f, XYGraticule* s, bool (XYGraticule::*set)(double), double (XYGraticule::*get)() const) {
    bool kept = false;
    escGuard([&] { kept = (s->*set)(rangeValueOf(f)->realValue()); },
             [&](int code) {
                 showRange(f, (s->*get)());
                 escRaise(code);
             });
    if (!kept) showRange(f, (s->*get)());
    s->notScaled();
}


}  // namespace

// Scale 0's fields (and the X range's) are made with the view, a later scale's when it
// is added, in the form the graph type has then.
void XYGraphView::createRangeFields(int scale) {
    const bool first = scale == 0;
    if (first) {
        xMinField_ = rangeField(this, "vxmin", false);
        xMaxField_ = rangeField(this, "vxmax", true);
    }
    yMaxFields_.push_back(rangeField(this, "vymax", false));
    yMinFields_.push_back(display_->isPolar() && !first ? nullptr : rangeField(this, "vymin", first));
    syncRangeFields();
}

void XYGraphView::freeRangeFields() {
    for (CXField* f : {xMinField_, xMaxField_}) f->free();
    for (CXField* f : yMinFields_)
        if (f) f->free();
    for (CXField* f : yMaxFields_) f->free();
}

CXField* XYGraphView::yMinField(int scale) const { return partAt(yMinFields_, scale); }
CXField* XYGraphView::yMaxField(int scale) const { return partAt(yMaxFields_, scale); }

bool XYGraphView::syncRangeFields() {
    XYGraticule* s0 = display_->scaleNumber(0);
    bool changed = false;
    if (!display_->isPolar()) {
        changed = showRange(xMinField_, s0->domainMin()) | changed;
        changed = showRange(xMaxField_, s0->domainMax()) | changed;
    }
    for (int i = 0; i < display_->numScales(); ++i) {
        XYGraticule* s = display_->scaleNumber(i);
        changed = showRange(yMinField(i), s->rangeMin()) | changed;
        changed = showRange(yMaxField(i), display_->isPolar() ? s->polarVertSpan() : s->rangeMax()) | changed;
    }
    return changed;
}

XYGraphView* XYGraphView::vxmin() {
    takeLimit(xMinField_, display_->scaleNumber(0), &XYGraticule::domainMin, &XYGraticule::domainMin);
    display_->changedAt(static_cast<Change>(13), 0);
    setModified();
    return this;
}

XYGraphView* XYGraphView::vxmax() {
    takeLimit(xMaxField_, display_->scaleNumber(0), &XYGraticule::domainMax, &XYGraticule::domainMax);
    display_->changedAt(static_cast<Change>(13), 0);
    setModified();
    return this;
}

XYGraphView* XYGraphView::vymin() { return takeShownScales(&XYGraphView::vyminFor); }
XYGraphView* XYGraphView::vymax() { return takeShownScales(&XYGraphView::vymaxFor); }

// Every shown scale takes its field's value: the fields of one kind share one message.
XYGraphView* XYGraphView::takeShownScales(XYGraphView* (XYGraphView::*take)(int)) {
    for (int i = 0; i < display_->numScales(); ++i)
        if (scaleShown(i)) (this->*take)(i);
    display_->changedAt(static_cast<Change>(13), 0);
    setModified();
    return this;
}

XYGraphView* XYGraphView::vyminFor(int scale) {
    CXField* f = yMinField(scale);
    if (!f) return this;
    takeLimit(f, display_->scaleNumber(scale), &XYGraticule::rangeMin, &XYGraticule::rangeMin);
    return this;
}

XYGraphView* XYGraphView::vymaxFor(int scale) {
    CXField* f = yMaxField(scale);
    if (!f) return this;
    XYGraticule* s = display_->scaleNumber(scale);
    if (!display_->isPolar()) {
        takeLimit(f, s, &XYGraticule::rangeMax, &XYGraticule::rangeMax);
        return this;
    }
    const double v = rangeValueOf(f)->realValue();
    if (!(v > 0)) {
        // The span stays; the field shows it again before the refusal.
        showRange(f, s->polarVertSpan());
        errorNumberWithStrWithStr(402, "Span", "> 0");
    }
    s->polarVertSpan(v);
    return this;
}

}  // namespace qel
