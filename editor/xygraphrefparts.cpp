// A polar graph's reference under the plot: the corner the reference point sits in and
// the value there, and, with rings drawn, the radius the outer ring stands for; read-only
// fields the layout puts in the bottom row.

#include <string>
#include <vector>

#include "editor/cxfield.h"
#include "editor/enumfield.h"
#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "editor/xygraticule.h"
#include "toolkit/stringview.h"
#include "values/formatter.h"
#include "values/pcomplex.h"
#include "values/real.h"

namespace qel {

namespace {

// Shared by every graph view's reference fields, never freed.
Formatter* referenceFormatter() {
    static Formatter* const shared = Formatter::new_()->realRadixSpec(1)->realNotation(Formatter::standard);
    return shared;
}

CXField* referenceField(Container* model) {
    CXField* f = CXField::new_();
    f->privateModel(model);
    f->formatter(referenceFormatter());
    f->disableEditing();
    f->borderWidth(0);
    f->leftJustify();
    return f;
}

StringView* referenceLabel(const char* text) {
    StringView* s = StringView::new_();
    s->strNoRepaint(text);
    s->rightJustify();
    return s;
}

bool ringsShown(std::int16_t grid) { return grid == gridLines || grid == gridSmith || grid == gridInvSmith; }

}  // namespace

void XYGraphView::createRefParts() {
    refCornerEnum_ = EnumField::new_();
    refCornerEnum_->name("Polar Reference Location");
    for (const PolarRefCornerName& c : polarRefCornerNames) refCornerEnum_->addEnumStrValue(c.text, c.code);
    refCornerEnum_->enumValue(0);
    refCornerEnum_->centerJustify();
    refCornerEnum_->dependentMessage(this, "vpolarRefValue");
    refCornerLabel_ = referenceLabel(refCornerEnum_->str());
    refValueField_ = referenceField(PComplex::new_());
    refValueField_->dependentMessage(this, "vpolarRefValue");
    refRadiusField_ = referenceField(newReal(0.0));
    refRadiusLabel_ = referenceLabel("Ref Radius:");
}

std::vector<View*> XYGraphView::refParts() const {
    return {refCornerLabel_, refValueField_, refRadiusLabel_, refRadiusField_};
}

void XYGraphView::freeRefParts() {
    // The shared format stays for the other views.
    refValueField_->releaseFormatter();
    refRadiusField_->releaseFormatter();
    for (View* v : refParts()) {
        if (v->superView()) v->removeFromSuperView();
        v->free();
    }
    refCornerEnum_->free();
}

void XYGraphView::attachRefParts() {
    refCornerLabel_->attachTo(this);
    refValueField_->attachTo(this);
}

// The fields show scale 0's reference as it is now; a value that is the same is not
// announced, so the fields redraw only when it changes. A new one reaches the view's
// own reference handling too (announce), which marks the graph modified; a layout only
// shows it. The radius shows while the grid draws rings.
void XYGraphView::syncRefParts(bool announce) {
    const bool rings = refCornerLabel_->superView() && ringsShown(display_->gridType());
    if (rings != (refRadiusField_->superView() != nullptr)) {
        for (View* v : {static_cast<View*>(refRadiusLabel_), static_cast<View*>(refRadiusField_)})
            rings ? v->attachTo(this) : v->removeFromSuperView();
    }
    XYGraticule* s = display_->scaleNumber(0);
    if (refCornerEnum_->enumValue() != s->polarRefCorner()) refCornerEnum_->enumValue(s->polarRefCorner());
    const char* corner = refCornerEnum_->str();
    if (!refCornerLabel_->str() || std::string(refCornerLabel_->str()) != corner) refCornerLabel_->str(corner);
    auto* value = static_cast<PComplex*>(refValueField_->container());
    const double* now = value->pcomplexValue();
    if (now[0] != s->polarRefMagnitude() || now[1] != s->polarRefPhase()) {
        value->pcomplexValue(s->polarRefMagnitude(), s->polarRefPhase());
        value->changed();
        if (announce) vpolarRefValue();
    }
    auto* radius = static_cast<Real*>(refRadiusField_->container());
    if (radius->realValue() != s->polarRadius()) {
        radius->realValue(s->polarRadius());
        radius->changed();
    }
}

XYGraphView* XYGraphView::vpolarRefValue() {
    const double* v = static_cast<PComplex*>(refValueField_->container())->pcomplexValue();
    display_->scaleNumber(0)->polarRefValueCorner(v[0], v[1], static_cast<std::int16_t>(refCornerEnum_->enumValue()));
    display_->changedAt(static_cast<Change>(13), 0);
    setModified();
    return this;
}

// The corner and value from p leftward-up, the radius at the right end of the row;
// answers the row's height.
int XYGraphView::placeRefParts(PackedPoint p, int right, int bottom, int ss) {
    for (View* v : refParts()) v->outsideExtent(v->defaultExtent());
    refCornerLabel_->outsideBottomLeft(p);
    refValueField_->outsideWidth(2 * refValueField_->outsideWidth());
    refValueField_->outsideCenterLeft(refCornerLabel_->outsideCenterRight() + PackedPoint(ss, 0));
    const int h = refRadiusField_->outsideHeight();
    const int x = right - ss - refRadiusField_->outsideWidth();
    refRadiusField_->outsideCenterLeft({x, bottom - h / 2 - ss});
    refRadiusLabel_->outsideCenterLeft({x - (refRadiusLabel_->outsideWidth() + ss), bottom - h / 2 - ss});
    return refCornerLabel_->outsideHeight();
}

}  // namespace qel
