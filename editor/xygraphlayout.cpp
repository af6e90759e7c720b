// Where the graph view puts its parts: the plot area in the middle with the scroll bars
// along its left and bottom edges, the Y scale's name button above the column of trace
// buttons and the Y tic labels left of the plot, the X tic labels and the X scale's name
// button below it, the right-hand scales in columns right of it, the Auto Scale button
// in the bottom row and the stack of marker readouts along the bottom; and how it draws
// the parts that are not views of their own.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/cxfield.h"
#include "editor/pointfield.h"
#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "editor/xygraticule.h"
#include "editor/xymarker.h"
#include "editor/xytrace.h"
#include "kinds/xydevice.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/scrollbar.h"
#include "toolkit/stringview.h"
#include "toolkit/ticmarks.h"

namespace qel {

namespace {

double mag() { return currentDispDriver ? currentDispDriver->magnification() : 1; }
int innerBorder() { return static_cast<int>(mag() * 5.0); }
int smallSpace() { return static_cast<int>(mag() * 3.0); }

int defaultWidthOf(View* v) { return v ? v->defaultExtent().x() : 0; }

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
    // The labels read as the markers' readouts do: in the scale's format, the shared one by default.
    xTics_->labelFormatter(s->domainFormatter());
    yTics_->labelFormatter(s->rangeFormatter());
    for (int i = 1; i < display_->numScales() && i <= static_cast<int>(rightTics_.size()); ++i) {
        XYGraticule* r = display_->scaleNumber(i);
        r->scale();
        TicMarks* t = rightTics_[static_cast<std::size_t>(i - 1)];
        t->doLogTicMarks(r->range().map == logMap);
        t->setLowerLimit(r->rangeMin())->setUpperLimit(r->rangeMax());
        t->useMyMajorMinor(std::fabs(r->range().major), std::fabs(r->range().minor));
        t->setUserLabelSpacing(polar ? 0 : r->range().labelSpacing);
        t->labelFormatter(r->rangeFormatter());
    }
}

// The right-hand scales that take a column: shown scales from 1.
bool XYGraphView::rightScaleShown(int i) const {
    return i >= 1 && i <= static_cast<int>(rightTics_.size()) && scaleShown(i);
}

// The width of scale i's tic labels right of its strip; none when they are not shown.
int XYGraphView::rightLabelWidth(int i, DispDriver& d) const {
    TicMarks* t = rightTics_[static_cast<std::size_t>(i - 1)];
    if (!(displayMode_ & showTicLabels) || display_->isPolar() || t->getUserLabelSpacing() == 0) return 0;
    return t->computeFieldWidth(t->getUpperLimit(), t->getLowerLimit(), d);
}

// Scale i's column right of the plot: its strip with its labels or, in polar graphs, the
// span and units texts beside it, and its name button above them.
int XYGraphView::rightColumnWidth(int i, DispDriver& d) const {
    const int ss = smallSpace(), strip = XYGraticule::defaultExtent().x();
    const bool names = displayMode_ & showScaleFields;
    const int button = names ? yNameButtons_[static_cast<std::size_t>(i)]->outsideExtent().x() : 0;
    if (display_->isPolar()) {
        if (!names) return 0;
        const int labels = std::max(defaultWidthOf(spanLabel(i)), defaultWidthOf(unitsLabel(i)));
        return std::max(button, strip + ss + labels) + 2 * ss;
    }
    return std::max(strip + rightLabelWidth(i, d) + 2 * ss, button) + 2 * ss;
}

int XYGraphView::topSpace(bool extraShown, bool extraSpacing) const {
    int t = 0;
    if ((displayMode_ & showScaleFields) && extraShown) t += yNameButtons_[0]->outsideExtent().y() + smallSpace();
    if ((displayMode_ & showTicLabels) && !display_->isPolar() && (yTics_->getUserLabelSpacing() != 0 || extraSpacing))
        t += currentDispDriver->heightOf(ticFont_) / 2;
    return t;
}

int XYGraphView::leftSpace(bool extraShown, DispDriver& d) const {
    const int ss = smallSpace();
    const bool polar = display_->isPolar();
    int w1 = 0;
    if (displayMode_ & showScaleFields) {
        const int span = polar ? defaultWidthOf(spanLabel(0)) : 0;
        const int units = polar ? defaultWidthOf(unitsLabel(0)) : 0;
        if (!extraShown) w1 = std::max({int(yNameButtons_[0]->outsideExtent().x()), span, units}) + 2 * ss;
        else if (polar) w1 = std::max(span, units) + 2 * ss;
    }
    int w2 = 0;
    if (displayMode_ & showTraces) {
        for (Button* b : traceButtons_) w2 = std::max<int>(w2, b->outsideExtent().x());
        if (!traceButtons_.empty()) w2 += 2 * ss;
    }
    int l = std::max(w1, w2);
    const int bar = vScrollBar_->outsideExtent().x();
    if ((displayMode_ & showTicLabels) && !polar) {
        const int sp = yTics_->getUserLabelSpacing();
        const int labels = yTics_->computeFieldWidth(yTics_->getUpperLimit(), yTics_->getLowerLimit(), d);
        if (w1 == 0 && w2 == 0) {
            if (sp != 0) {
                l += labels + 2 * ss;
            } else if (xTics_->getUserLabelSpacing() != 0) {
                const int third = xTics_->computeFieldWidth(xTics_->getUpperLimit(), xTics_->getLowerLimit(), d) / 3;
                l += (displayMode_ & showScrollBars) ? std::max(0, third - bar) : third;
            }
        } else if (sp != 0) {
            // The labels stand between the trace buttons and the plot.
            l += labels + 2 * ss;
        }
    }
    if (displayMode_ & showScrollBars) l += bar + ss;
    return l;
}

int XYGraphView::bottomSpace() const {
    const int ss = smallSpace(), fh = currentDispDriver->heightOf(ticFont_);
    const bool names = displayMode_ & showScaleFields, autoB = displayMode_ & showAutoScale;
    const bool tracking = display_->trackingEnabled();
    int b = 0;
    if (display_->isPolar()) {
        if (names) b = refCornerLabel_->defaultExtent().y() + 2 * ss;
        if (autoB) b += autoScaleButton_->outsideExtent().y() + 2 * ss;
    } else {
        if (names || autoB) b = xNameButton_->outsideExtent().y() + 2 * ss;
        if ((displayMode_ & showTicLabels) && xTics_->getUserLabelSpacing() != 0) {
            if (tracking && names && autoB) b += autoScaleButton_->outsideExtent().y();
            b += static_cast<int>(fh * 1.6);
        } else if (tracking && names && autoB) {
            b += autoScaleButton_->outsideExtent().y();
        }
    }
    if (displayMode_ & showScrollBars) b += hScrollBar_->outsideExtent().y() + ss;
    return b;
}

int XYGraphView::rightSpace(bool extraShown, std::vector<int>& widths, DispDriver& d) const {
    widths.assign(static_cast<std::size_t>(display_->numScales()), 0);
    if (!extraShown) {
        if ((displayMode_ & showTicLabels) && xTics_->getUserLabelSpacing() != 0 && !display_->isPolar())
            return xTics_->computeFieldWidth(xTics_->getUpperLimit(), xTics_->getLowerLimit(), d) / 3;
        return 0;
    }
    if (!(displayMode_ & (showScaleFields | showTicLabels))) return 0;
    int r = 0;
    for (int i = 1; i < display_->numScales(); ++i) {
        if (!rightScaleShown(i)) continue;
        widths[static_cast<std::size_t>(i)] = rightColumnWidth(i, d);
        r += widths[static_cast<std::size_t>(i)];
    }
    return r;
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
    if (!xNameButton_ || !currentDispDriver) return;
    DispDriver& d = *currentDispDriver;
    const int ib = innerBorder(), ss = smallSpace(), magInt = static_cast<int>(mag());
    const PackedPoint o = origin(), c = o + extent();
    syncButtons();
    syncTics();
    updateUnits();
    display_->updateMarkerFormatters();
    const bool polar = display_->isPolar();
    const bool names = displayMode_ & showScaleFields, bars = displayMode_ & showScrollBars;
    const int fh = d.heightOf(ticFont_);
    bool extraShown = false, extraSpacing = false;
    for (int i = 1; i < display_->numScales(); ++i) {
        if (!rightScaleShown(i)) continue;
        extraShown = true;
        extraSpacing = extraSpacing || display_->scaleNumber(i)->range().labelSpacing != 0;
    }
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
    for (Button* b : {xNameButton_, autoScaleButton_}) b->outsideExtent(b->defaultExtent());
    for (Button* b : yNameButtons_) b->outsideExtent(b->defaultExtent());
    for (Button* b : traceButtons_) b->outsideExtent(b->defaultExtent());
    std::vector<int> widths;
    const int left = leftSpace(extraShown, d), top = topSpace(extraShown, extraSpacing);
    const int right = rightSpace(extraShown, widths, d), below = bottomSpace();
    const PackedPoint p(o.x() + left, o.y() + top);
    const PackedPoint q(c.x() - right, cy - below);
    display_->outsideOrigin(p);
    display_->outsideExtent(PackedPoint::max(q - p, {0, 0}));
    const PackedPoint pe = display_->outsideExtent();
    const int vbar = vScrollBar_->outsideExtent().x(), hbar = hScrollBar_->outsideExtent().y();
    vScrollBar_->outsideExtent({vbar, pe.y()});
    vScrollBar_->outsideOrigin({p.x() - ss - vbar, p.y()});
    hScrollBar_->outsideExtent({pe.x(), hbar});
    hScrollBar_->outsideOrigin({p.x(), p.y() + pe.y() + ss});
    // The tic labels, kept relative to the view's origin so that they move with it.
    const int yW = polar ? 0 : yTics_->computeFieldWidth(yTics_->getUpperLimit(), yTics_->getLowerLimit(), d);
    const int below0 = p.y() + pe.y();
    xTicOrigin_ = PackedPoint(p.x(), below0 + (bars ? hbar + ss : 0) + 2 * ss) - o;
    xTicExtent_ = {pe.x(), static_cast<int>(fh * 1.6)};
    yTicOrigin_ = PackedPoint(p.x() - (bars ? vbar + ss : 0) - yW - 2 * ss, p.y()) - o;
    yTicExtent_ = {yW + 2 * ss, pe.y()};
    // The X name button, centred under the plot, in the bottom row.
    Button* xb = xNameButton_;
    const PackedPoint xe = xb->outsideExtent();
    xb->outsideOrigin({p.x() + pe.x() / 2 - xe.x() / 2, cy - ss - xe.y()});
    // Scale 0's name button at the top left; in polar graphs its span and units below.
    Button* b0 = yNameButtons_[0];
    const int b0h = b0->outsideExtent().y();
    b0->outsideOrigin({o.x() + ss, o.y() + ss});
    // Under a scale's name button its span, and its units one line lower.
    const auto placeLabels = [&](int i, PackedPoint at) {
        StringView* span = spanLabel(i);
        StringView* units = unitsLabel(i);
        span->outsideExtent(span->defaultExtent());
        units->outsideExtent(units->defaultExtent());
        span->outsideOrigin(at);
        units->outsideOrigin({at.x(), at.y() + span->outsideHeight() + ss});
    };
    placeLabels(0, {o.x() + ss, o.y() + ss + b0h + ss});
    // The right-hand scales' columns: each scale's strip as tall as the plot, its labels
    // right of it.
    scaleOrigins_.assign(rightTics_.size(), {});
    rightTicExtents_.assign(rightTics_.size(), {});
    int x = q.x();
    for (int i = 1; i < display_->numScales(); ++i) {
        if (!rightScaleShown(i)) continue;
        const auto k = static_cast<std::size_t>(i - 1);
        XYGraticule* s = display_->scaleNumber(i);
        const PackedPoint strip(XYGraticule::defaultExtent().x(), pe.y());
        s->extent(strip);
        s->origin({x + 2 * magInt, q.y() - strip.y()});
        scaleOrigins_[k] = s->origin() - o;
        rightTicExtents_[k] = {rightLabelWidth(i, d) + 2 * ss, pe.y()};
        Button* b = yNameButtons_[static_cast<std::size_t>(i)];
        b->outsideOrigin({s->origin().x(), o.y() + ss});
        // A polar scale's span and units stand right of the scale's strip.
        placeLabels(i, {b->outsideOrigin().x() + strip.x() + ss, o.y() + ss + b->outsideExtent().y() + ss});
        x += widths[static_cast<std::size_t>(i)];
    }
    // The bottom row, stacked upward from the bottom-left corner.
    // The reference shows the radius of the plot as now placed.
    syncRefParts(false);
    int rowY = cy - ss;
    if (polar && names) rowY -= placeRefParts({o.x() + ss, rowY}, c.x(), cy, ss) + ss;
    if (!polar && names && stepSizeField_) {
        // The step's label and value side by side at the left of the bottom row.
        for (View* v : stepParts()) v->outsideExtent(v->defaultExtent());
        stepSizeLabel_->outsideBottomLeft({o.x() + ss, rowY});
        stepSizeField_->outsideBottomLeft({stepSizeLabel_->outsideRight() + ss, rowY});
        rowY -= stepSizeField_->outsideHeight() + ss;
        const int stepRight = stepSizeField_->outsideRight();
        if (xb->outsideOrigin().x() < stepRight) xb->outsideOrigin({stepRight + ss, xb->outsideOrigin().y()});
    }
    if (displayMode_ & showAutoScale) {
        Button* a = autoScaleButton_;
        const PackedPoint ae = a->outsideExtent();
        const int ax = names ? o.x() + ss : p.x() + ss + pe.x() / 2 - ae.x() / 2;
        a->outsideOrigin({ax, rowY - ae.y()});
        a->backgroundColorIndex(backgroundColorIndex());
        a->foregroundColorIndex(foregroundColorIndex());
        rowY -= ae.y() + ss;
        if (!polar && names && xb->outsideOrigin().x() < ax + ae.x()) xb->outsideOrigin({ax + ae.x() + ss, xb->outsideOrigin().y()});
    }
    if (!polar) {
        if (xb->outsideOrigin().x() < o.x()) xb->outsideOrigin({o.x() + ss, xb->outsideOrigin().y()});
        const int r = xb->outsideOrigin().x() + xb->outsideExtent().x();
        if (r > c.x()) xb->outsideExtent({std::max<int>(0, c.x() - 2 * ss - xb->outsideOrigin().x()), xe.y()});
    }
    // The trace buttons share the height between the names above and the bottom row.
    int y0 = o.y() + ss;
    if (names) y0 = (polar ? unitsLabel(0)->outsideBottom() : b0->outsideOrigin().y() + b0h) + ss;
    const int n = static_cast<int>(traceButtons_.size());
    if (n > 0) {
        const int h = traceButtons_[0]->outsideExtent().y();
        const int gap = std::max(0, (rowY - n * (ss + h) - y0) / (n + 1));
        int y = y0;
        for (Button* b : traceButtons_) {
            y += gap + 1;
            b->outsideOrigin({o.x() + ss, y});
            y += ss + h;
        }
    }
}

// A square plot as large as the widest of the bottom row and the tallest of the left
// column (room for at least four traces), with the annotation around it.
PackedPoint XYGraphView::defaultExtent() {
    if (!currentDispDriver) return super::defaultExtent() + PackedPoint(360, 260);
    DispDriver& d = *currentDispDriver;
    const int ib = innerBorder(), ss = smallSpace(), fh = d.heightOf(ticFont_);
    syncTics();
    const bool polar = display_->isPolar();
    const PackedPoint xName = xNameButton_->defaultExtent(), yName = yNameButtons_[0]->defaultExtent();
    const PackedPoint autoB = autoScaleButton_->defaultExtent();
    const PackedPoint xMin = xMinField_->defaultExtent(), xMax = xMaxField_->defaultExtent();
    const int xLabels = xTics_->computeFieldWidth(xTics_->getUpperLimit(), xTics_->getLowerLimit(), d);
    // The range fields count as though they stood under the plot, beside the X name.
    const int bottomWidth = std::max(xMin.x() + xMax.x() + ss, xName.x() + xLabels + ss);
    const int bottomHeight =
        (polar ? std::max<int>(autoB.y(), refRadiusLabel_->defaultExtent().y()) +
                     std::max<int>(refValueField_->defaultExtent().y(), refCornerLabel_->defaultExtent().y())
               : std::max<int>(xMin.y(), xMax.y()) + std::max<int>(xName.y(), 2 * fh)) +
        3 * ss + hScrollBar_->defaultExtent().y();
    const bool labelled = (displayMode_ & showTicLabels) && !polar && yTics_->getUserLabelSpacing() != 0 &&
                          yTics_->getUserLabelSpacing() != 10000;
    const int yLabels = labelled ? yTics_->computeFieldWidth(yTics_->getUpperLimit(), yTics_->getLowerLimit(), d) : 0;
    // Scale 0's column: its range fields (a polar scale's span label for the lower one),
    // its name and its labels.
    const PackedPoint yMax = yMaxFields_[0]->defaultExtent();
    const PackedPoint lower = polar ? spanLabel(0)->defaultExtent() : yMinFields_[0]->defaultExtent();
    const int yLabelWidth = yTics_->computeFieldWidth(yTics_->getUpperLimit(), yTics_->getLowerLimit(), d);
    int columnWidth = std::max({int(yMax.x()), int(yName.x()), yLabelWidth, int(lower.x())}) +
                      vScrollBar_->defaultExtent().x() + ss;
    columnWidth = std::max(columnWidth, autoB.x() + ib);
    int columnHeight = yMax.y() + yName.y() + fh + lower.y() + 4 * ss;
    const int rows = std::max(display_->numTraces(), 4);
    for (int k = 0; k < rows; ++k) {
        Button* b = traceButton(k) ? traceButton(k) : traceButton(0);
        const PackedPoint e = b ? b->defaultExtent() : PackedPoint();
        columnWidth = std::max(columnWidth, e.x() + yLabels + ib + ss);
        columnHeight += e.y() + PointField::defaultHeight();
    }
    int rightWidth = 0;
    for (int i = 1; i < display_->numScales(); ++i)
        if (rightScaleShown(i)) rightWidth += rightColumnWidth(i, d) + 2 * ss;
    const int side = std::max({100, bottomWidth, columnHeight});
    int w = side + rightWidth + columnWidth, h = side + bottomHeight;
    for (int i = 0; i < display_->numMarkers(); ++i) {
        XYMarker* m = display_->markerNumber(i);
        if (!m->markerEnabled()) continue;
        w = std::max<int>(w, m->defaultExtent().x());
        h += m->defaultExtent().y() + 3;
    }
    h += ss + ib;
    return super::defaultExtent() + PackedPoint(w, h);
}

// A sample of each trace's line and point under its button.
void XYGraphView::drawSampleTraces(DispDriver& d, Region* clip) {
    const int dx = static_cast<int>(mag() * 5.0), dy = static_cast<int>(mag() * 4.0), ss = smallSpace();
    for (int t = 0; t < display_->numTraces() && t < static_cast<int>(traceButtons_.size()); ++t) {
        Button* b = traceButtons_[static_cast<std::size_t>(t)];
        if (!b->superView()) continue;
        XYTrace* trace = display_->traceNumber(t);
        const PackedPoint bo = b->outsideOrigin(), be = b->outsideExtent();
        const PackedPoint a(bo.x() + dx, bo.y() + be.y() + dy), z(bo.x() + be.x() - dx, a.y());
        d.fillColorIndexAtSizeRuleClipBy(backgroundColorIndex(), {a.x(), a.y() - ss}, {z.x() - a.x() + 1, 8}, 3, clip);
        trace->drawSample(d, a, z, clip);
    }
}

// The right-hand scales draw their strips where the layout put them, their frame side
// and tic marks, and in cartesian graphs their tic labels beside them.
void XYGraphView::drawRightScales(DispDriver& d, Region* clip) {
    if (!(displayMode_ & (showScaleFields | showTicLabels))) return;
    const PackedPoint o = origin();
    const bool labels = (displayMode_ & showTicLabels) && !display_->isPolar();
    for (int i = 1; i <= static_cast<int>(rightTics_.size()); ++i) {
        if (!rightScaleShown(i)) continue;
        const auto k = static_cast<std::size_t>(i - 1);
        XYGraticule* s = display_->scaleNumber(i);
        // The view may have moved since the layout.
        if (s->origin() != o + scaleOrigins_[k]) s->origin(o + scaleOrigins_[k]);
        s->displayClipBy(d, clip);
        s->displayBasesClipBy(d, clip);
        if (labels && rightTics_[k]->getUserLabelSpacing() != 0)
            rightTics_[k]->drawTicMarksAt(d, scaleOrigins_[k] + PackedPoint(s->extent().x(), 0), rightTicExtents_[k], o,
                                          foregroundColorIndex(), clip);
    }
}

// The tic labels, the right-hand scales and the trace samples: the parts that are not
// views of their own.
void XYGraphView::displayView(DispDriver& d, Region* clip) {
    super::displayView(d, clip);
    if (displayMode_ == 0) return;
    const ColorIndex fg = foregroundColorIndex();
    syncTics();
    const PackedPoint o = origin();
    if (displayMode_ & showTraces) drawSampleTraces(d, clip);
    if (!display_->isPolar() && (displayMode_ & showTicLabels)) {
        xTics_->drawTicMarksAt(d, xTicOrigin_, xTicExtent_, o, fg, clip);
        yTics_->drawTicMarksAt(d, yTicOrigin_, yTicExtent_, o, fg, clip);
    }
    drawRightScales(d, clip);
}

}  // namespace qel
