#include "editor/xymarker.h"

#include <cmath>
#include <cstdio>

#include "editor/xydisplay.h"
#include "editor/xygraticule.h"
#include "editor/xytrace.h"
#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "values/formatter.h"
#include "values/real.h"

namespace qel {

QEL_DEFINE_CLASS(XYMarker, nullptr);

namespace {


double xymarkerMag() { return currentDispDriver ? currentDispDriver->magnification() : 1; }

// Through the scale's own number format when it has one.
std::string formatted(double v, bool own, Formatter* f) {
    if (own) {
        const char* shown = Real::formatRealUsingWidth(v, f, 999);
        return shown ? shown : "";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

}  // namespace

Object* XYMarker::initialize() {
    super::initialize();
    penNumber(1);
    borderWidth(2);
    makeFlat();
    return this;
}

Object* XYMarker::free() {
    if (marker1_) marker1_->removeDependent(this);
    if (marker2_) marker2_->removeDependent(this);
    if (deltaTime_) deltaTime_->free();
    return super::free();
}

XYMarker* XYMarker::penNumber(std::int16_t pen) {
    penNumber_ = pen;
    colorIndex_ = colorIndexForPen(pen);
    return this;
}

XYMarker* XYMarker::trace(XYTrace* t) {
    if (trace_ && t && display_) {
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

XYMarker* XYMarker::deltaMarker(XYMarker* m1, XYMarker* m2) {
    marker1_ = m1;
    marker2_ = m2;
    if (!deltaTime_) {
        deltaTime_ = Formatter::new_();
        deltaTime_->realNotation(Formatter::timeStamp)->tsFormat(Formatter::deltaTime);
    }
    m1->addDependent(this);
    m2->addDependent(this);
    deltaUpdate();
    return this;
}

XYMarker* XYMarker::graphTypeGridType(std::int16_t graph, std::int16_t grid) {
    if (graph == polarGraph) {
        domainLabel_ = "r:";
        rangeLabel_ = grid == gridSmith ? "x:" : "a:";
    } else {
        domainLabel_ = "x:";
        rangeLabel_ = "y:";
    }
    if (trace_) moveToPoint(pixelPosition());
    return this;
}

std::string XYMarker::readout() const {
    return domainLabel_ + " " + valueText(domainValue_, true) + "   " + rangeLabel_ + " " + valueText(rangeValue_, false);
}

std::string XYMarker::valueText(double v, bool domain) const {
    if (deltaTime_) return differenceOfTimeStamps(domain) ? formatted(v, true, deltaTime_) : formatted(v, false, nullptr);
    const XYGraticule* s = trace_ ? trace_->scale() : nullptr;
    if (!s) return formatted(v, false, nullptr);
    return domain ? formatted(v, s->hasOwnDomainFormatter(), s->domainFormatter())
                  : formatted(v, s->hasOwnRangeFormatter(), s->rangeFormatter());
}

bool XYMarker::differenceOfTimeStamps(bool domain) const {
    for (const XYMarker* m : {marker1_, marker2_}) {
        const XYGraticule* s = m && m->trace_ ? m->trace_->scale() : nullptr;
        if (!s || (domain ? s->domainFormatter() : s->rangeFormatter())->realNotation() != Formatter::timeStamp)
            return false;
    }
    return true;
}

PackedPoint XYMarker::pixelPosition() {
    if (!trace_) return {};
    return {trace_->scaleXValue(markerX_, true), trace_->scaleYValue(markerY_, true)};
}

void XYMarker::renewReadouts() {
    const XYGraticule* s = trace_->scale();
    const double a = s->userRealFromXY(markerX_, markerY_), b = s->userImaginaryFromXY(markerX_, markerY_);
    if (a == domainValue_ && b == rangeValue_) return;
    domainValue_ = a;
    rangeValue_ = b;
    changedAt(Change::any, 0);
}

PackedPoint XYMarker::moveToPoint(PackedPoint p) {
    const PackedPoint before = markerBitmapOrigin();
    if (bitmapNumber_ == 2) {
        deltaUpdate();
        return before;
    }
    if (!trace_) {
        markerX_ = markerY_ = 0;
        return before;
    }
    markerX_ = trace_->scale()->xUserCoordAt(p.x());
    markerY_ = trace_->scale()->yUserCoordAt(p.y());
    renewReadouts();
    return before;
}

XYMarker* XYMarker::moveToValues(double x, double y) {
    if (!trace_ || bitmapNumber_ == 2) return this;
    markerX_ = x;
    markerY_ = y;
    renewReadouts();
    return this;
}

PackedPoint XYMarker::moveToNearest(PackedPoint p, bool interpolate) {
    const PackedPoint before = markerBitmapOrigin();
    if (bitmapNumber_ == 2) {
        deltaUpdate();
        return before;
    }
    if (!trace_) return before;
    trace_->findPointNearest(p, &markerX_, &markerY_, interpolate);
    renewReadouts();
    return before;
}

void XYMarker::deltaUpdate() {
    if (!marker1_ || !marker2_) return;
    const double a = marker1_->domainValue() - marker2_->domainValue();
    const double b = marker1_->rangeValue() - marker2_->rangeValue();
    if (a == domainValue_ && b == rangeValue_) return;
    domainValue_ = a;
    rangeValue_ = b;
    changedAt(Change::any, 0);
    if (superView()) repaint();
}

void XYMarker::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender == marker1_ || sender == marker2_) deltaUpdate();
    super::updateBecauseChangedAt(sender, change, index);
}

// The symbols: a triangle pointing down onto the point (markers 0 and delta) or up to it.

PackedPoint XYMarker::markerBitmapExtent() const {
    const double m = xymarkerMag();
    return {static_cast<int>(10 * m), static_cast<int>(12 * m)};
}

PackedPoint XYMarker::markerBitmapOrigin() {
    const double m = xymarkerMag();
    const PackedPoint p = pixelPosition();
    return {p.x() - static_cast<int>(5 * m), p.y() - (bitmapNumber_ == 0 ? static_cast<int>(11 * m) : 0)};
}

void XYMarker::displayMarkerIn(DispDriver& d, Region* clip) {
    if (enabled_) displayMarkerAt(d, bitmapNumber_, markerBitmapOrigin(), clip);
}

void XYMarker::displayMarkerAt(DispDriver& d, int symbol, PackedPoint o, Region* clip) {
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

PackedPoint XYMarker::defaultExtent() {
    const int h = currentDispDriver ? currentDispDriver->heightOf(font_) : 12;
    return super::defaultExtent() + PackedPoint(240, std::max<int>(h + 4, markerBitmapExtent().y()));
}

// The readout line: the symbol as its key, then the two labelled values.
void XYMarker::displayView(DispDriver& d, Region* clip) {
    super::displayView(d, clip);
    const double m = xymarkerMag();
    const PackedPoint s = markerBitmapExtent(), o = origin(), e = extent();
    const int x = o.x() + static_cast<int>(4 * m), y = o.y() + (e.y() - s.y()) / 2;
    int textX = x + s.x() + static_cast<int>(8 * m);
    if (bitmapNumber_ == 2) {
        displayMarkerAt(d, 0, {x, y}, clip);
        displayMarkerAt(d, 1, {x + s.x() + 1, y}, clip);
        textX += s.x() + 1;
    } else {
        displayMarkerAt(d, bitmapNumber_, {x, y}, clip);
        if (trace_) {
            const int ly = o.y() + e.y() / 2;
            d.drawLineFromToColorIndexLineTypeRuleClipBy({textX, ly}, {textX + static_cast<int>(20 * m), ly},
                                                         trace_->colorIndex(), trace_->lineType(), ruleCopy, clip);
            textX += static_cast<int>(26 * m);
        }
    }
    const std::string text = readout();
    const int h = d.heightOf(font_);
    d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(text.c_str(), static_cast<int>(text.size()),
                                                          {textX, o.y() + (e.y() - h) / 2}, font_,
                                                          textColor_, backgroundColorIndex(), ruleCopy,
                                                          clip);
}

}  // namespace qel
