/*
 * Keeps a marker on a graph trace and shows its position as a line of trace sample, labels and
 * values, with a triangle drawn at the point. A move sets the position in user coordinates, has
 * the scale turn it into two readings, and announces them only if they changed. A delta marker has
 * no position of its own: it depends on two other markers and shows the difference of their
 * readings whenever one of them reports a change. The value fields may borrow the scales' formats
 * or own theirs, and ownsFormatters_ decides what free and copy do with them.
 */
#include "editor/xymarker.h"

#include <algorithm>
#include <type_traits>

#include "editor/genfield.h"
#include "editor/tracefield.h"
#include "editor/xydisplay.h"
#include "editor/xygraticule.h"
#include "editor/xytrace.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/stringview.h"
#include "values/formatter.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(XYMarker, nullptr);

namespace {

// Must match the array in parts(), which does not check its index.
constexpr int partCount = 5;

// Counts as 1 while there is no current driver, so sizes can be worked out before anything is
// drawn.
double xymarkerMag() { return currentDispDriver ? currentDispDriver->magnification() : 1; }

GenField* newValueField(View* owner) {
    GenField* f = GenField::new_();
    // The model must be a Real: renewValue casts to that type without a check.
    f->privateModel(newReal(0.0));
    f->leftJustify();
    f->borderWidth(0);
    f->disableEditing();
    f->attachTo(owner);
    return f;
}

StringView* newLabel(View* owner) {
    StringView* s = StringView::new_();
    s->rightJustify();
    s->attachTo(owner);
    return s;
}

double valueOf(const GenField* f) { return f->container()->realValue(); }

// A field shows a new value: its model tells it to redraw.
bool renewValue(GenField* f, double v) {
    // An unchanged value is not announced, which spares redraws and further updates of delta
    // markers. A NaN is unequal even to itself, so it counts as new each time.
    if (v == valueOf(f)) return false;
    static_cast<Real*>(f->container())->realValue(v);
    f->container()->changed();
    return true;
}

std::string shownValue(const GenField* f) {
    // Formats with a width of 999 in place of the field's own; a null result becomes an empty
    // text.
    const char* text = Real::formatRealUsingWidth(valueOf(f), f->formatter(), 999);
    return text ? text : "";
}

}  // namespace

Object* XYMarker::initialize() {
    super::initialize();
    penNumber(1);
    borderWidth(2);
    makeFlat();
    traceField_ = TraceField::new_();
    traceField_->model(this);
    traceField_->attachTo(this);
    traceField_->borderWidth(1);
    traceField_->enableEditing();
    domainField_ = newValueField(this);
    rangeField_ = newValueField(this);
    domainLabelView_ = newLabel(this);
    rangeLabelView_ = newLabel(this);
    // Comes last because it writes to both labels and lays out all five parts, which must exist by
    // then.
    graphTypeGridType(cartesianGraph, gridFrame);
    return this;
}

// The scales' formats stay with the scales; the delta marker's own go with its fields.
Object* XYMarker::free() {
    // Ends the subscriptions, so that neither marker goes on to notify a freed object.
    if (marker1_) marker1_->removeDependent(this);
    if (marker2_) marker2_->removeDependent(this);
    // Borrowed formats must be taken out before the fields are freed below. The null tests here
    // and in the loop let a twin that copy() has only half built be freed.
    for (GenField* f : {domainField_, rangeField_})
        if (f && !ownsFormatters_) f->releaseFormatter();
    for (int i = 0; i < partCount; ++i) {
        View* v = parts(i);
        if (!v) continue;
        // A delta marker's trace sample has no super view but is still freed here.
        if (v->superView()) v->removeFromSuperView();
        v->free();
    }
    return super::free();
}

Object* XYMarker::copy() const {
    Owned<XYMarker> twin(static_cast<XYMarker*>(super::copy()));
    // Cleared before any part is copied: if a later step fails, the twin's free finds only parts
    // of its own, and does not unsubscribe from markers it never joined.
    twin->traceField_ = nullptr;
    twin->domainField_ = twin->rangeField_ = nullptr;
    twin->domainLabelView_ = twin->rangeLabelView_ = nullptr;
    twin->marker1_ = twin->marker2_ = nullptr;
    // Until the fields hold formats of their own, the twin's free must not take the scales'.
    twin->ownsFormatters_ = false;
    const auto copied = [&](auto* part) {
        auto* c = static_cast<std::remove_pointer_t<decltype(part)>*>(part->copy());
        // Only a part shown in this marker is attached in the twin, so a delta marker's removed
        // trace sample stays out of the copy's view as well.
        if (part->superView() == this) c->attachTo(twin.get());
        return c;
    };
    twin->traceField_ = copied(traceField_);
    // The sample must refer to the twin, not to the marker it was copied from.
    twin->traceField_->model(twin.get());
    twin->domainLabelView_ = copied(domainLabelView_);
    twin->rangeLabelView_ = copied(rangeLabelView_);
    twin->domainField_ = copied(domainField_);
    twin->rangeField_ = copied(rangeField_);
    // A field's copy has a copy of its format; the scales' formats are shared, not copied.
    if (!ownsFormatters_) {
        twin->domainField_->formatter(domainField_->formatter());
        twin->rangeField_->formatter(rangeField_->formatter());
    }
    // Set only now that both fields hold the formats they will keep.
    twin->ownsFormatters_ = ownsFormatters_;
    if (marker1_ && marker2_) {
        twin->marker1_ = marker1_;
        twin->marker2_ = marker2_;
        // The twin of a delta marker needs subscriptions of its own, or it would not follow the
        // two markers; free takes them back.
        marker1_->addDependent(twin.get());
        marker2_->addDependent(twin.get());
    }
    return twin.release();
}

View* XYMarker::parts(int i) const {
    // The order is that of the readout line from left to right, and defaultExtent relies on the
    // trace sample being first.
    View* const all[partCount] = {traceField_, domainLabelView_, domainField_, rangeLabelView_, rangeField_};
    return all[i];
}

// The colour index is kept beside the pen and used for drawing, so the two must change together.
XYMarker* XYMarker::penNumber(std::int16_t pen) {
    penNumber_ = pen;
    colorIndex_ = colorIndexForPen(pen);
    return this;
}

XYMarker* XYMarker::trace(XYTrace* t) {
    if (trace_ && t && display_) {
        // The pixel position is taken while the old trace is still set; the marker then goes to
        // the point of the new trace nearest to that spot. The display is redrawn only if this
        // moved it.
        const PackedPoint p = pixelPosition();
        trace_ = t;
        moveToNearest(p, display_->markerInterpolate());
        if (pixelPosition() != p) display_->display();
    } else {
        trace_ = t;
    }
    if (t && t->model()) t->model()->setModified();
    return this;
}

// Neither marker may be null. The result is m1 less m2: readings of 7 and 5 show 2. bitmapNumber_
// is not set here, though the move methods know a delta marker by its value 2.
XYMarker* XYMarker::deltaMarker(XYMarker* m1, XYMarker* m2) {
    if (marker1_) marker1_->removeDependent(this);
    if (marker2_) marker2_->removeDependent(this);
    marker1_ = m1;
    marker2_ = m2;
    m1->addDependent(this);
    m2->addDependent(this);
    traceField_->borderWidth(0);
    traceField_->disableEditing();
    // Removed but not freed: the sample stays one of the five parts, and extent() still places it.
    traceField_->removeFromSuperView();
    deltaUpdate();
    return this;
}

double XYMarker::domainValue() const { return valueOf(domainField_); }
double XYMarker::rangeValue() const { return valueOf(rangeField_); }
std::string XYMarker::domainLabel() const { return domainLabelView_->str() ? domainLabelView_->str() : ""; }
std::string XYMarker::rangeLabel() const { return rangeLabelView_->str() ? rangeLabelView_->str() : ""; }

XYMarker* XYMarker::graphTypeGridType(std::int16_t graph, std::int16_t grid) {
    const bool polar = graph == polarGraph;
    // The labels are "x:" and "y:" on cartesian graphs and "r:" and "a:" on polar ones, where
    // gridSmith has "x:" second.
    domainLabelView_->str(polar ? "r:" : "x:");
    rangeLabelView_->str(!polar ? "y:" : grid == gridSmith ? "x:" : "a:");
    // Moving to the place it already holds makes the scale work out the readings anew; laying out
    // again then fits the line to the new labels.
    moveToPoint(pixelPosition());
    extent(extent());
    return this;
}

std::string XYMarker::readout() const {
    return domainLabel() + " " + shownValue(domainField_) + "   " + rangeLabel() + " " + shownValue(rangeField_);
}

// Formats.

XYMarker* XYMarker::useFormatter(GenField* field, Formatter* f, bool own) {
    if (ownsFormatters_) GenField::freeFormatter(field->formatter());
    field->releaseFormatter();
    field->formatter(f);
    ownsFormatters_ = own;
    // The value is the same but its text may differ, so the field is told to redraw and dependents
    // are notified without the comparison in renewValue.
    field->container()->changed();
    changedAt(Change::any, 0);
    return this;
}

XYMarker* XYMarker::useXFormatter(Formatter* f, bool own) { return useFormatter(domainField_, f, own); }
XYMarker* XYMarker::useYFormatter(Formatter* f, bool own) { return useFormatter(rangeField_, f, own); }

XYMarker* XYMarker::changeFormatterTo(GenField* field, std::int16_t notation) {
    // A borrowed format belongs to a scale, and changing it would change the scale's own numbers
    // too.
    if (!ownsFormatters_) return this;
    field->formatter()->realNotation(notation);
    // The difference of two times is a span, not a date, hence the delta form.
    if (notation == Formatter::timeStamp) field->formatter()->tsFormat(Formatter::deltaTime);
    field->container()->changed();
    changedAt(Change::any, 0);
    return this;
}

XYMarker* XYMarker::changeXFormatterTo(std::int16_t notation) { return changeFormatterTo(domainField_, notation); }
XYMarker* XYMarker::changeYFormatterTo(std::int16_t notation) { return changeFormatterTo(rangeField_, notation); }

XYMarker* XYMarker::updateMarkerFormatters() {
    if (display_) display_->updateMarkerFormattersFor(this);
    domainField_->container()->changed();
    rangeField_->container()->changed();
    changedAt(Change::any, 0);
    return this;
}

// Moving.

PackedPoint XYMarker::pixelPosition() {
    if (!trace_) return {};
    // Worked out from the user coordinates on each call, so the marker follows its point when the
    // scale changes.
    return {trace_->scaleXValue(markerX_, true), trace_->scaleYValue(markerY_, true)};
}

// Only values that changed are stored and announced.
void XYMarker::renewReadouts(double a, double b) {
    // Two statements on purpose: joined directly by ||, a change in the first field would skip the
    // second.
    const bool x = renewValue(domainField_, a);
    const bool y = renewValue(rangeField_, b);
    if (x || y) changedAt(Change::any, 0);
}

// Returns where the symbol stood before the move. The marker goes to the point itself, on the
// trace or not; moveToNearest is the one that keeps to the trace.
PackedPoint XYMarker::moveToPoint(PackedPoint p) {
    const PackedPoint before = markerBitmapOrigin();
    if (bitmapNumber_ == 2) {
        deltaUpdate();
        return before;
    }
    if (!trace_) {
        // Without a trace there is no scale to convert by, so the position falls back to zero,
        // whereas moveToNearest leaves it alone.
        markerX_ = markerY_ = 0;
        return before;
    }
    markerX_ = trace_->scale()->xUserCoordAt(p.x());
    markerY_ = trace_->scale()->yUserCoordAt(p.y());
    moveToValues(markerX_, markerY_);
    return before;
}

XYMarker* XYMarker::moveToValues(double x, double y) {
    if (!trace_ || bitmapNumber_ == 2) return this;
    markerX_ = x;
    markerY_ = y;
    const XYGraticule* s = trace_->scale();
    // The readings can differ from the position: a polar graph labels them "r:" and "a:", while
    // markerX_ and markerY_ stay the coordinates used for drawing.
    renewReadouts(s->userRealFromXY(x, y), s->userImaginaryFromXY(x, y));
    return this;
}

PackedPoint XYMarker::moveToNearest(PackedPoint p, bool interpolate) {
    const PackedPoint before = markerBitmapOrigin();
    if (bitmapNumber_ == 2) {
        deltaUpdate();
        return before;
    }
    if (!trace_) return before;
    // Writes the found point straight into markerX_ and markerY_; moveToValues then only has to
    // renew the readings.
    trace_->findPointNearest(p, &markerX_, &markerY_, interpolate);
    moveToValues(markerX_, markerY_);
    return before;
}

void XYMarker::deltaUpdate() {
    if (!marker1_ || !marker2_) return;
    // Subtracts the full values of the fields, not their rounded texts.
    renewReadouts(marker1_->domainValue() - marker2_->domainValue(), marker1_->rangeValue() - marker2_->rangeValue());
}

void XYMarker::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender == marker1_ || sender == marker2_) deltaUpdate();
    super::updateBecauseChangedAt(sender, change, index);
}

// The symbols: a triangle pointing down onto the point (markers 0 and delta) or up to it.

PackedPoint XYMarker::markerBitmapExtent() const {
    const double m = xymarkerMag();
    // The casts cut fractions off: magnification 1.5 gives 15 by 18 pixels.
    return {static_cast<int>(10 * m), static_cast<int>(12 * m)};
}

PackedPoint XYMarker::markerBitmapOrigin() {
    const double m = xymarkerMag();
    const PackedPoint p = pixelPosition();
    // Sets the origin so that the tip meets the point. At magnification 1 and point (100, 50),
    // marker 0 starts at (95, 39) with its tip at (100, 49), and marker 1 starts at (95, 50) with
    // its tip at (100, 51).
    return {p.x() - static_cast<int>(5 * m), p.y() - (bitmapNumber_ == 0 ? static_cast<int>(11 * m) : 0)};
}

void XYMarker::displayMarkerIn(DispDriver& d, Region* clip) {
    if (enabled_) displayMarkerAt(d, bitmapNumber_, markerBitmapOrigin(), clip);
}

void XYMarker::displayMarkerAt(DispDriver& d, int symbol, PackedPoint o, Region* clip) {
    // The first corner is repeated at the end to close the outline.
    static constexpr int down[4][2] = {{5, 10}, {2, 1}, {8, 1}, {5, 10}};
    static constexpr int up[4][2] = {{5, 1}, {2, 10}, {8, 10}, {5, 1}};
    const auto& shape = symbol == 1 ? up : down;
    const double m = xymarkerMag();
    PackedPoint points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = o + PackedPoint(static_cast<int>(shape[i][0] * m), static_cast<int>(shape[i][1] * m));
    d.setClipRegion(clip);
    d.drawTraceCountColorIndexLineTypeRule(points, 4, colorIndex_, 1, ruleCopy);
}

// The readout line.

View* XYMarker::font(FontIndex f) {
    for (int i = 0; i < partCount; ++i) parts(i)->font(f);
    return this;
}

View* XYMarker::foregroundColorIndex(ColorIndex c) {
    for (int i = 0; i < partCount; ++i) parts(i)->foregroundColorIndex(c);
    return this;
}

View3d* XYMarker::backgroundColorIndex(ColorIndex c) {
    super::backgroundColorIndex(c);
    traceField_->backgroundColorIndex(c);
    domainField_->backgroundColorIndex(c);
    rangeField_->backgroundColorIndex(c);
    return this;
}

// Left to right after the key: the trace sample, the first label and value, the second
// label and value; the two values share what room is left.
Rectangle* XYMarker::extent(PackedPoint e) {
    super::extent(e);
    // The size may be set before initialize has made the parts.
    if (!traceField_) return this;
    const int g = static_cast<int>(4 * xymarkerMag());
    for (int i = 0; i < partCount; ++i) parts(i)->outsideExtent(parts(i)->defaultExtent());
    const PackedPoint left = centerLeft();
    const auto place = [&](View* v, int x) { v->outsideCenterLeft({x, left.y()}); };
    place(traceField_, left.x() + markerBitmapExtent().x() + 2 * g);
    place(domainLabelView_, traceField_->outsideRight() + 2 * g - 2 * traceField_->borderWidth() + 2);
    // What is left right of the first label, less the gaps and the second label, with 2g
    // kept clear at the right end.
    const int room =
        std::max(0, (right() - 6 * g - domainLabelView_->outsideRight() - rangeLabelView_->outsideWidth() + 1) / 2);
    // Both fields get the same width, zero if the line is too short. With right() 399, g 4, the
    // first label ending at 100 and the second 20 wide, each gets (399 - 24 - 100 - 20 + 1) / 2 =
    // 128.
    domainField_->outsideWidth(room);
    rangeField_->outsideWidth(room);
    // Each part is placed from the right edge of the one before, so the widths must be set first
    // and this order kept.
    place(domainField_, domainLabelView_->outsideRight() + g);
    place(rangeLabelView_, domainField_->outsideRight() + 2 * g);
    place(rangeField_, rangeLabelView_->outsideRight() + g);
    return this;
}

PackedPoint XYMarker::defaultExtent() {
    const int g = static_cast<int>(4 * xymarkerMag());
    const PackedPoint s = markerBitmapExtent();
    // Widths add up and the tallest part sets the height. The trace sample is counted here with 4
    // pixels more, so the loop leaves its height out.
    int w = s.x() + 9 * g, h = std::max<int>(traceField_->defaultExtent().y() + 4, s.y());
    for (int i = 0; i < partCount; ++i) {
        const PackedPoint e = parts(i)->defaultExtent();
        w += e.x();
        if (i > 0) h = std::max<int>(h, e.y());
    }
    return super::defaultExtent() + PackedPoint(w, h);
}

void XYMarker::displayView(DispDriver& d, Region* clip) {
    super::displayView(d, clip);
    // Drawn after the view itself, so that the symbol lies on top.
    displayMarkerKey(d, clip);
}

// The symbol(s) at the left of the line. The trace sample takes clicks only while there
// is another trace to move to.
void XYMarker::displayMarkerKey(DispDriver& d, Region* clip) {
    const double m = xymarkerMag();
    const PackedPoint s = markerBitmapExtent(), o = origin();
    const int x = o.x() + static_cast<int>(4 * m), y = o.y() + (height() - s.y()) / 2;
    if (bitmapNumber_ == 2) {
        displayMarkerAt(d, 0, {x, y}, clip);
        // A delta marker shows both symbols with a short dash between them, like a minus sign. The
        // second stands where the trace sample would otherwise begin.
        displayMarkerAt(d, 1, {x + s.x() + 1, y}, clip);
        const int dash = static_cast<int>(m), cy = centerY() + 1;
        d.drawLineFromToColorIndexLineTypeRuleClipBy({x + s.x() - dash, cy}, {x + s.x() + dash, cy}, colorIndex_, 1,
                                                     ruleCopy, clip);
        return;
    }
    const bool several = display_ && display_->numTraces() > 1;
    // Acts only when the number of traces has passed between one and several, so an ordinary
    // redraw does not lay out the line again.
    if (several != traceField_->editEnabled()) {
        traceField_->borderWidth(several ? 1 : 0);
        several ? traceField_->enableEditing() : traceField_->disableEditing();
        // The first label stands by the trace sample's border.
        extent(extent());
    }
    displayMarkerAt(d, bitmapNumber_, {x, y}, clip);
}

}  // namespace qel
