// Where the graph view puts its parts: the plot area in the middle, the Y scale's name
// above the legend and the Y tic labels on its left, the X tic labels and the X scale's
// name below it, and the stack of marker readouts along the bottom; and how it draws
// the parts that are not views of their own.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "editor/xygraticule.h"
#include "editor/xymarker.h"
#include "editor/xytrace.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/ticmarks.h"
#include "values/real.h"

namespace qel {

namespace {

double mag() { return currentDispDriver ? currentDispDriver->magnification() : 1; }
int innerBorder() { return static_cast<int>(mag() * 5.0); }
int smallSpace() { return static_cast<int>(mag() * 3.0); }
int sampleLength() { return static_cast<int>(mag() * 24.0); }

// The polar annotations: the span, and the size of one division.
std::string spanText(double span) {
    char text[48];
    std::snprintf(text, sizeof text, "Span:%.4G", span);
    return text;
}

std::string unitsText(double major) {
    char text[48];
    std::snprintf(text, sizeof text, "%.3G/Div", major);
    return text;
}

// A scale's own number format labels its tics; without one the plain labels stand.
std::string formattedTic(double v, bool, void* format) {
    const char* text = Real::formatRealUsingWidth(v, static_cast<Formatter*>(format), 999);
    return text ? text : "";
}

void useFormat(TicMarks* tics, bool own, Formatter* f) {
    if (own)
        tics->labelFormat(formattedTic, f);
    else
        tics->labelFormat(nullptr, nullptr);
}

}  // namespace

// The tic labels show the limits and spacing of scale 0 as they are now.
void XYGraphView::syncTics() {
    XYGraticule* s = display_->scaleNumber(0);
    s->scale();
    const bool polar = s->isPolar();
    xTics_->doLogTicMarks(s->domain().map == logMap);
    xTics_->setLowerLimit(s->domainMin())->setUpperLimit(s->domainMax());
    xTics_->useMyMajorMinor(std::fabs(s->domain().major), std::fabs(s->domain().minor));
    xTics_->setUserLabelSpacing(polar ? 0 : s->domain().labelSpacing);
    yTics_->doLogTicMarks(s->range().map == logMap);
    yTics_->setLowerLimit(s->rangeMin())->setUpperLimit(s->rangeMax());
    yTics_->useMyMajorMinor(std::fabs(s->range().major), std::fabs(s->range().minor));
    yTics_->setUserLabelSpacing(polar ? 0 : s->range().labelSpacing);
    useFormat(xTics_, s->hasOwnDomainFormatter(), s->domainFormatter());
    useFormat(yTics_, s->hasOwnRangeFormatter(), s->rangeFormatter());
    for (int i = 1; i < display_->numScales() && i <= static_cast<int>(rightTics_.size()); ++i) {
        XYGraticule* r = display_->scaleNumber(i);
        r->scale();
        TicMarks* t = rightTics_[static_cast<std::size_t>(i - 1)];
        t->doLogTicMarks(r->range().map == logMap);
        t->setLowerLimit(r->rangeMin())->setUpperLimit(r->rangeMax());
        t->useMyMajorMinor(std::fabs(r->range().major), std::fabs(r->range().minor));
        t->setUserLabelSpacing(r->range().labelSpacing);
        useFormat(t, r->hasOwnRangeFormatter(), r->rangeFormatter());
    }
}

// The right-hand scales whose labels show: shown scales of a cartesian graph.
bool XYGraphView::rightScaleShown(int i) const {
    return !display_->isPolar() && i >= 1 && i < display_->numScales() &&
           i <= static_cast<int>(rightTics_.size()) && display_->scaleNumber(i)->showScale();
}

int XYGraphView::legendWidth(DispDriver& d) const {
    if (!(displayMode_ & showTraces)) return 0;
    int w = 0;
    for (int t = 0; t < display_->numTraces(); ++t)
        w = std::max(w, d.widthOfStringInFont(display_->traceNumber(t)->traceName().c_str(), ticFont_));
    return w == 0 ? 0 : w + sampleLength() + 3 * smallSpace();
}

int XYGraphView::markersHeight() const {
    int h = 0;
    for (int i = 0; i < display_->numMarkers(); ++i) {
        XYMarker* m = display_->markerNumber(i);
        if (m->markerEnabled() && m->superView()) h += m->defaultExtent().y() + smallSpace();
    }
    return h > 0 ? h + innerBorder() : 0;
}

Rectangle* XYGraphView::extent(PackedPoint e) {
    super::extent(e);
    layOut();
    return this;
}

void XYGraphView::layOut() {
    if (!display_ || !currentDispDriver) return;
    DispDriver& d = *currentDispDriver;
    const int ib = innerBorder(), ss = smallSpace();
    const PackedPoint o = origin(), c = o + extent();
    syncTics();
    const bool polar = display_->isPolar();
    const int fh = d.heightOf(ticFont_);
    // The readouts of the markers that are on, stacked upward from the bottom.
    int bottom = c.y() - ib;
    bool anyMarker = false;
    for (int i = display_->numMarkers() - 1; i >= 0; --i) {
        XYMarker* m = display_->markerNumber(i);
        if (!m->markerEnabled() || !m->superView()) continue;
        const int h = m->defaultExtent().y();
        m->outsideExtent({extent().x() - 2 * ib, h});
        m->outsideOrigin({o.x() + ib, bottom - h});
        bottom -= h + ss;
        anyMarker = true;
    }
    const int cy = anyMarker ? bottom : c.y();
    const int yW = polar || !(displayMode_ & showTicLabels) ? 0 : yTics_->computeFieldWidth(yTics_->getUpperLimit(), yTics_->getLowerLimit(), d);
    const int xH = static_cast<int>(fh * 1.6);
    const int left = std::max(legendWidth(d), polar ? d.widthOfStringInFont("Span:8.888", ticFont_) + 2 * ss : 0) +
                     (polar ? 0 : yW + 2 * ss) + ss;
    const int top = fh + 2 * ss + (polar ? 0 : fh / 2);
    int right = polar ? ss : std::max(ss, xTics_->computeFieldWidth(xTics_->getUpperLimit(),
                                                                    xTics_->getLowerLimit(), d) / 3);
    // Each right-hand scale's labels take a column of their own right of the plot.
    rightTicOrigins_.assign(rightTics_.size(), {});
    rightTicExtents_.assign(rightTics_.size(), {});
    std::vector<int> rightWidths(rightTics_.size(), 0);
    int rightColumns = 0;
    for (int i = 1; i <= static_cast<int>(rightTics_.size()); ++i) {
        if (!rightScaleShown(i)) continue;
        TicMarks* t = rightTics_[static_cast<std::size_t>(i - 1)];
        const int w = (displayMode_ & showTicLabels) ? t->computeFieldWidth(t->getUpperLimit(), t->getLowerLimit(), d) : 0;
        const int nameW = (displayMode_ & showScaleFields)
                              ? d.widthOfStringInFont(display_->scaleNumber(i)->scaleName().c_str(), ticFont_)
                              : 0;
        rightWidths[static_cast<std::size_t>(i - 1)] = std::max(w, nameW) + 2 * ss;
        rightColumns += rightWidths[static_cast<std::size_t>(i - 1)];
    }
    right = std::max(right, rightColumns + ss);
    const int buttonSpace = displayMode_ & showAutoScale ? autoScaleButton_->outsideExtent().y() + 2 * ss : 0;
    const int bottomSpace = std::max(polar ? fh + 2 * ss : xH + fh + 3 * ss, buttonSpace);
    const PackedPoint p(o.x() + left, o.y() + top);
    const PackedPoint q(c.x() - right, cy - bottomSpace);
    display_->outsideOrigin(p);
    display_->outsideExtent(PackedPoint::max(q - p, {0, 0}));
    // Kept relative to the view's origin: the parts that are views move with it.
    xTicOrigin_ = PackedPoint(p.x(), q.y() + 2 * ss) - o;
    xTicExtent_ = {q.x() - p.x(), xH};
    yTicOrigin_ = PackedPoint(p.x() - ss - yW - ss, p.y()) - o;
    yTicExtent_ = {yW + 2 * ss, q.y() - p.y()};
    legendOrigin_ = {ss, fh + 3 * ss};
    int x = q.x() + ss;
    for (std::size_t k = 0; k < rightTics_.size(); ++k) {
        if (rightWidths[k] == 0) continue;
        rightTicOrigins_[k] = PackedPoint(x, p.y()) - o;
        rightTicExtents_[k] = {rightWidths[k], q.y() - p.y()};
        x += rightWidths[k];
    }
    placeAutoScaleButton(o.x() + ss, cy - ss);
}

// Below the legend, left of the X scale's name.
void XYGraphView::placeAutoScaleButton(int left, int bottom) {
    Button* b = autoScaleButton_;
    if (!(displayMode_ & showAutoScale)) {
        if (b->superView()) b->removeFromSuperView();
        return;
    }
    if (!b->superView()) b->attachTo(this);
    b->backgroundColorIndex(backgroundColorIndex());
    b->foregroundColorIndex(foregroundColorIndex());
    b->outsideOrigin({left, bottom - b->outsideExtent().y()});
}

PackedPoint XYGraphView::defaultExtent() {
    int markers = 0;
    for (int i = 0; i < display_->numMarkers(); ++i)
        if (display_->markerNumber(i)->markerEnabled()) markers += display_->markerNumber(i)->defaultExtent().y() + 3;
    return super::defaultExtent() + PackedPoint(360, 260 + markers);
}

// The names, the tic labels and the legend: the parts that are not views of their own.
void XYGraphView::displayView(DispDriver& d, Region* clip) {
    super::displayView(d, clip);
    XYGraticule* s = display_->scaleNumber(0);
    const int ss = smallSpace(), fh = d.heightOf(ticFont_);
    const ColorIndex fg = foregroundColorIndex(), bg = backgroundColorIndex();
    const auto text = [&](const std::string& t, PackedPoint at) {
        d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(t.c_str(), static_cast<int>(t.size()), at, ticFont_,
                                                              fg, bg, 3, clip);
    };
    syncTics();
    const PackedPoint o = origin();
    const bool names = displayMode_ & showScaleFields, tics = displayMode_ & showTicLabels;
    if (names) text(s->scaleName(), yNameAt());
    if (display_->isPolar()) {
        if (names) {
            text(spanText(s->polarVertSpan()), {o.x() + ss, o.y() + 2 * ss + fh});
            const bool smith = s->gridType() == gridSmith || s->gridType() == gridInvSmith;
            text(smith ? " " : unitsText(std::fabs(s->range().major)), {o.x() + ss, o.y() + 3 * ss + 2 * fh});
        }
    } else {
        if (tics) {
            xTics_->drawTicMarksAt(d, xTicOrigin_, xTicExtent_, o, fg, clip);
            yTics_->drawTicMarksAt(d, yTicOrigin_, yTicExtent_, o, fg, clip);
        }
        if (names) text(s->domainName(), xNameAt(d));
        for (int i = 1; i <= static_cast<int>(rightTics_.size()); ++i) {
            if (!rightScaleShown(i)) continue;
            const auto k = static_cast<std::size_t>(i - 1);
            if (tics) rightTics_[k]->drawTicMarksAt(d, rightTicOrigins_[k] + PackedPoint(ss, 0), rightTicExtents_[k], o, fg, clip);
            if (names) text(display_->scaleNumber(i)->scaleName(), rightNameAt(i));
        }
    }
    // The legend: each trace's name after a sample of its line.
    for (int t = 0; t < display_->numTraces() && (displayMode_ & showTraces); ++t) {
        XYTrace* trace = display_->traceNumber(t);
        const PackedPoint at = legendRowAt(t, d);
        const int ly = at.y() + fh / 2;
        d.drawLineFromToColorIndexLineTypeRuleClipBy({at.x(), ly}, {at.x() + sampleLength(), ly},
                                                     trace->colorIndex(), trace->lineType() == 0 ? 1 : trace->lineType(),
                                                     3, clip);
        text(trace->traceName(), {at.x() + sampleLength() + ss, at.y()});
    }
}

PackedPoint XYGraphView::yNameAt() const { return {origin().x() + smallSpace(), origin().y() + smallSpace()}; }

PackedPoint XYGraphView::xNameAt(DispDriver& d) const {
    const PackedPoint po = display_->outsideOrigin(), pe = display_->outsideExtent();
    const int w = d.widthOfStringInFont(display_->scaleNumber(0)->domainName().c_str(), ticFont_);
    return {po.x() + pe.x() / 2 - w / 2, origin().y() + xTicOrigin_.y() + xTicExtent_.y() + smallSpace()};
}

// Above its column of labels, level with scale 0's name.
PackedPoint XYGraphView::rightNameAt(int i) const {
    const auto k = static_cast<std::size_t>(i - 1);
    return {origin().x() + rightTicOrigins_[k].x() + smallSpace(), origin().y() + smallSpace()};
}

PackedPoint XYGraphView::legendRowAt(int t, DispDriver& d) const {
    const int rows = display_->isPolar() ? 3 : 1;
    const int fh = d.heightOf(ticFont_), ss = smallSpace();
    const PackedPoint legend = origin() + legendOrigin_;
    return {legend.x(), legend.y() + (rows - 1) * (fh + ss) + ss + t * (fh + 2 * ss)};
}

// With editing on, a double click on a scale's name or a trace's legend entry opens its
// dialog.
bool XYGraphView::doubleClick() {
    if (!(displayMode_ & fieldsEditable) || !currentDispDriver) return super::doubleClick();
    DispDriver& d = *currentDispDriver;
    const PackedPoint p = currentEvent.position;
    const int fh = d.heightOf(ticFont_);
    const auto hit = [&](PackedPoint at, const std::string& text, int extra) {
        const int w = d.widthOfStringInFont(text.c_str(), ticFont_) + extra;
        return p.x() >= at.x() && p.x() < at.x() + w && p.y() >= at.y() && p.y() < at.y() + fh;
    };
    XYGraticule* s = display_->scaleNumber(0);
    if (displayMode_ & showScaleFields) {
        if (hit(yNameAt(), s->scaleName(), 0)) return setRightScale(0), true;
        if (!display_->isPolar() && hit(xNameAt(d), s->domainName(), 0)) return setRightScale(-1), true;
        for (int i = 1; i <= static_cast<int>(rightTics_.size()); ++i)
            if (rightScaleShown(i) && hit(rightNameAt(i), display_->scaleNumber(i)->scaleName(), 0))
                return setRightScale(i), true;
    }
    for (int t = 0; t < display_->numTraces() && (displayMode_ & showTraces); ++t)
        if (hit(legendRowAt(t, d), display_->traceNumber(t)->traceName(), sampleLength() + smallSpace()))
            return setTraceAttributes(t), true;
    return super::doubleClick();
}

}  // namespace qel
