/*
 * Holds an XY plot together: it creates, places, copies, draws and frees the plot's scales, traces
 * and markers. Scale 0 and three markers exist from initialize() on, and much of the code indexes
 * scale 0 without a check. A trace points at its scale, the first two markers follow a trace, and
 * the delta marker works from those two, so copying, deleting and format changes must keep these
 * links intact. New data pass through updateTraces(), which hands the traces a clip region,
 * notifies dependents and may then move the X range. The X range is set on all scales together,
 * the Y range on each scale separately.
 */
#include "editor/xydisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "editor/xygraticule.h"
#include "editor/xymarker.h"
#include "editor/xytrace.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/region.h"
#include "toolkit/visibleregion.h"
#include "values/formatter.h"

namespace qel {

QEL_DEFINE_CLASS(XYDisplay, nullptr);

namespace {

// A new trace takes the first pen in this order that no other trace uses.
constexpr int penPreferenceOrder[] = {4, 7, 6, 3, 2, 5, 8, 9, 1};
// Grid types by number.
constexpr const char* gridWords[] = {"off", "frame", "axis", "grid", "smith", "inv-smith"};
// Starting value for the minimum searches in cartesAutoScale(); a minimum still equal to it means
// that no data were found.
constexpr double largest = std::numeric_limits<double>::max();

}  // namespace

Object* XYDisplay::initialize() {
    super::initialize();
    makeFlat();
    makePlain();
    borderWidth(1);
    // Scale 0 must come first: the markers borrow its formatters and pen, and graphType() and
    // gridType() read it unconditionally.
    auto* s0 = XYGraticule::new_();
    s0->showLeftRightTopBottom(true, true, true, true);
    scales_.push_back(s0);
    borderOnlyColorIndex(s0->colorIndex());
    // These two must be the first entries of markers_, since followers() picks them by position.
    for (int b = 0; b < 2; ++b) {
        auto* m = XYMarker::new_();
        m->bitmapNumber(static_cast<std::int16_t>(b))->xyDisplay(this);
        m->useXFormatter(s0->domainFormatter(), false)->useYFormatter(s0->rangeFormatter(), false);
        m->penNumber(s0->penNumber());
        markers_.push_back(m);
    }
    auto* delta = XYMarker::new_();
    delta->bitmapNumber(2)->deltaMarker(markers_[0], markers_[1])->xyDisplay(this);
    // The delta marker gets formatters made for it alone, because changeXFormatterTo() and
    // changeYFormatterTo() later alter them; the other two show the formatters of a scale.
    delta->useXFormatter(Formatter::new_()->realNotation(Formatter::standard), true);
    delta->useYFormatter(Formatter::new_()->realNotation(Formatter::standard), true);
    delta->penNumber(s0->penNumber());
    markers_.push_back(delta);
    // Runs once the scale and the markers exist, as it sets the type on the scales and then
    // relabels the markers.
    graphType(cartesianGraph);
    if (currentDispDriver) backgroundColorIndex(currentDispDriver->allocColorByName("Graph Background"));
    return this;
}

Object* XYDisplay::free() {
    for (XYTrace* t : traces_) t->free();
    freeMarkers();
    // The scales go last, since traces point at them and the markers use their formatters.
    for (XYGraticule* s : scales_) s->free();
    return super::free();
}

void XYDisplay::freeMarkers() {
    for (XYMarker* m : markers_) {
        if (m->superView()) m->removeFromSuperView();
    }
    // The delta marker leaves the others' dependents before they go.
    for (auto it = markers_.rbegin(); it != markers_.rend(); ++it) (*it)->free();
    markers_.clear();
}

// The markers that follow a trace, which leaves out the delta marker. The minimum keeps the span
// valid when the list is shorter, such as empty after freeMarkers().
std::span<XYMarker* const> XYDisplay::followers() const {
    return {markers_.data(), std::min<std::size_t>(2, markers_.size())};
}

Object* XYDisplay::copy() const {
    Owned<XYDisplay> twin(static_cast<XYDisplay*>(super::copy()));
    // The lists are emptied without freeing, because any pointers carried over belong to this
    // display. The twin is then filled in the order scales, traces, markers, as each step looks up
    // copies made in the one before.
    twin->scales_.clear();
    twin->traces_.clear();
    twin->markers_.clear();
    for (const XYGraticule* s : scales_) {
        // Owned frees the copy if push_back throws; once the copy is listed, the twin frees it and
        // the release prevents a second free.
        Owned<XYGraticule> c(static_cast<XYGraticule*>(s->copy()));
        twin->scales_.push_back(c.get());
        c.release();
    }
    for (XYTrace* t : traces_) {
        Owned<XYTrace> c(static_cast<XYTrace*>(t->copy()));
        twin->traces_.push_back(c.get());
        // Links are carried over by position: a trace on this display's scale 2 gets the twin's
        // scale 2.
        c.release()->scale(twin->scales_[static_cast<std::size_t>(scaleNumberOf(t->scale()))]);
    }
    for (XYMarker* m : markers_) {
        Owned<XYMarker> c(static_cast<XYMarker*>(m->copy()));
        twin->markers_.push_back(c.get());
        // A marker without a trace yields -1, for which traceNumber() returns null, so its copy
        // has no trace either.
        c.release()->copiedInto(twin.get(), twin->traceNumber(traceNumberOf(m->trace())));
    }
    // The copied delta marker must work from the twin's own two markers, which are complete only
    // after the loop.
    if (XYMarker* d = twin->deltaMarker()) d->deltaMarker(twin->markers_[0], twin->markers_[1]);
    // The readouts show the copied scales' formats.
    twin->updateMarkerFormatters();
    return twin.release();
}

// Traces.

int XYDisplay::addTraceWithModel(XYTraceModel* model) {
    const int i = numTraces();
    auto* t = XYTrace::new_();
    t->modelTraceNum(model, i);
    t->scale(scales_[0]);
    t->origin(origin());
    t->extent(extent());
    // Fallback for when every pen in the list is taken: the trace count then picks one in
    // rotation.
    int pen = penPreferenceOrder[i % numPens];
    for (int p : penPreferenceOrder) {
        // Looks at the pens in use, not at the trace count. With pens 4, 7 and 6 in use, deleting
        // the trace with pen 7 makes the next new trace take 7 again, not 3.
        if (std::none_of(traces_.begin(), traces_.end(), [&](XYTrace* o) { return o->penNumber() == p; })) {
            pen = p;
            break;
        }
    }
    t->penNumber(static_cast<std::int16_t>(pen));
    traces_.push_back(t);
    return i;
}

XYTrace* XYDisplay::traceNumber(int t) const {
    return t >= 0 && t < numTraces() ? traces_[static_cast<std::size_t>(t)] : nullptr;
}

XYDisplay* XYDisplay::deleteTrace(int t) {
    XYTrace* gone = traceNumber(t);
    if (!gone) return this;
    traces_.erase(traces_.begin() + t);
    // Later traces move down by one and must learn their new numbers: after deleting trace 1 of 0,
    // 1 and 2, the former trace 2 is number 1. Numbers held by callers shift in the same way.
    for (int i = 0; i < numTraces(); ++i) traces_[static_cast<std::size_t>(i)]->traceNum(i);
    for (XYMarker* m : followers()) {
        // Markers that followed the deleted trace move to the first remaining one. With none left
        // they are disabled and taken off the view, together with the delta marker, which needs
        // both.
        if (m->trace() != gone) continue;
        if (traces_.empty()) {
            m->markerEnabled(false)->trace(nullptr);
            deltaMarker()->markerEnabled(false);
            if (m->superView()) m->removeFromSuperView();
            if (deltaMarker()->superView()) deltaMarker()->removeFromSuperView();
        } else {
            m->trace(traces_[0]);
        }
    }
    // Freed last, when neither the list nor a following marker points at it any more.
    gone->free();
    return this;
}

// Scales.

XYGraticule* XYDisplay::scaleNumber(int n) const {
    return n >= 0 && n < numScales() ? scales_[static_cast<std::size_t>(n)] : nullptr;
}

int XYDisplay::addScaleNumber() {
    // Copying scale 0 gives the new scale the same X mapping to start from; the next line then
    // leaves just its right-hand side shown. The result is its index, so the first added scale is
    // number 1.
    auto* s = static_cast<XYGraticule*>(scales_[0]->copy());
    s->penNumber(0)->gridType(gridFrame)->showLeftRightTopBottom(false, true, false, false)->showScale(true);
    scales_.push_back(s);
    return numScales() - 1;
}

std::int16_t XYDisplay::graphType() const { return scales_[0]->graphType(); }
std::int16_t XYDisplay::gridType() const { return scales_[0]->gridType(); }
bool XYDisplay::isPolar() const { return graphType() == polarGraph; }

XYDisplay* XYDisplay::graphType(std::int16_t t) {
    // Smith grids are not kept on a cartesian graph, so they turn into plain grid lines before the
    // type changes. Other grid types stay as they are.
    if (t == cartesianGraph && (gridType() == gridSmith || gridType() == gridInvSmith)) gridType(gridLines);
    for (XYGraticule* s : scales_) s->graphType(t);
    return updateMarkerLabels();
}

XYDisplay* XYDisplay::gridType(std::int16_t g) {
    // The grid type is set on scale 0 alone, which is also where gridType() reads it.
    scales_[0]->gridType(g);
    updateMarkerLabels();
    changedAt(static_cast<Change>(13), 0);
    return this;
}

const char* XYDisplay::graphTypeStr() const { return isPolar() ? "polar" : "cartesian"; }

XYDisplay* XYDisplay::graphTypeStr(const char* word) {
    // Anything but the exact word "polar", null included, selects cartesian.
    return graphType(word && std::strcmp(word, "polar") == 0 ? polarGraph : cartesianGraph);
}

const char* XYDisplay::gridTypeStr() const {
    const std::int16_t g = gridType();
    return g >= 0 && g < static_cast<std::int16_t>(std::size(gridWords)) ? gridWords[g] : gridWords[0];
}

XYDisplay* XYDisplay::gridTypeStr(const char* word) {
    // Searches from the last word down and stops at 0 without comparing, so null or an unknown
    // word gives 0, "off", while "axis" gives 2.
    std::int16_t g = static_cast<std::int16_t>(std::size(gridWords)) - 1;
    while (g > 0 && !(word && std::strcmp(word, gridWords[g]) == 0)) --g;
    return gridType(g);
}

// An unlisted scale gives 0 rather than -1, so that copy() can use the result as an index
// directly.
int XYDisplay::scaleNumberOf(const XYGraticule* s) const {
    const auto at = std::find(scales_.begin(), scales_.end(), s);
    return at == scales_.end() ? 0 : static_cast<int>(at - scales_.begin());
}

XYDisplay* XYDisplay::forTraceUseScaleNumber(int t, int scale) {
    XYTrace* trace = traceNumber(t);
    XYGraticule* s = scaleNumber(scale);
    if (trace && s) trace->scale(s);
    return this;
}

XYDisplay* XYDisplay::forTraceColorIndex(int t, ColorIndex c) {
    if (XYTrace* trace = traceNumber(t)) trace->colorIndex(c);
    return this;
}

XYDisplay* XYDisplay::mapDomain(double min, double max, double cycles, std::int16_t map) {
    // All scales share one X range, so they change together before dependents are told once.
    for (XYGraticule* s : scales_) s->mapDomain(min, max, cycles, map);
    changedAt(static_cast<Change>(13), 0);
    return this;
}

XYDisplay* XYDisplay::mapDomain(double min, double max) {
    for (XYGraticule* s : scales_) s->mapDomain(min, max);
    changedAt(static_cast<Change>(13), 0);
    return this;
}

XYDisplay* XYDisplay::updateMarkerLabels() {
    for (XYMarker* m : markers_) m->graphTypeGridType(graphType(), gridType());
    return this;
}

XYDisplay* XYDisplay::updateMarkerFormatters() {
    for (XYMarker* m : followers()) updateMarkerFormattersFor(m);
    return this;
}

// A marker that follows no trace takes scale 0's formats, so that it never keeps a
// format a scale has since freed.
XYDisplay* XYDisplay::updateMarkerFormattersFor(XYMarker* m) {
    const XYGraticule* s = m->trace() && m->trace()->scale() ? m->trace()->scale() : scales_[0];
    m->useXFormatter(s->domainFormatter(), false)->useYFormatter(s->rangeFormatter(), false);
    return updateDeltaMarkerFormatters();
}

XYDisplay* XYDisplay::updateMarkerXFormatters(Formatter* f) {
    // Both markers take the X format whichever scale their traces use, unlike the Y formats below.
    for (XYMarker* m : followers()) m->useXFormatter(f, false);
    return updateDeltaMarkerFormatters();
}

XYDisplay* XYDisplay::updateMarkerYFormattersFor(int scale, Formatter* f) {
    for (XYMarker* m : followers()) {
        const XYGraticule* s = m->trace() && m->trace()->scale() ? m->trace()->scale() : scales_[0];
        // Just the markers reading from this scale change; one without a trace counts as on scale
        // 0. An invalid scale number gives null and matches no marker.
        if (s == scaleNumber(scale)) m->useYFormatter(f, false);
    }
    return updateDeltaMarkerFormatters();
}

XYDisplay* XYDisplay::updateDeltaMarkerFormatters() {
    XYMarker* delta = deltaMarker();
    if (!delta) return this;
    const XYTrace* t0 = markers_[0]->trace();
    const XYTrace* t1 = markers_[1]->trace();
    const XYGraticule* s0 = t0 ? t0->scale() : nullptr;
    const XYGraticule* s1 = t1 ? t1->scale() : nullptr;
    // Without a scale behind both markers there is nothing to compare, so the delta marker keeps
    // its formats.
    if (!s0 || !s1) return this;
    const auto stamps = [](const Formatter* a, const Formatter* b) {
        return a->realNotation() == Formatter::timeStamp && b->realNotation() == Formatter::timeStamp;
    };
    // Time stamp notation is used when both scales have it. One time stamp and one standard scale
    // give standard.
    delta->changeXFormatterTo(stamps(s0->domainFormatter(), s1->domainFormatter()) ? Formatter::timeStamp
                                                                                    : Formatter::standard);
    delta->changeYFormatterTo(stamps(s0->rangeFormatter(), s1->rangeFormatter()) ? Formatter::timeStamp
                                                                                  : Formatter::standard);
    return this;
}

// Markers.

XYMarker* XYDisplay::markerNumber(int n) const {
    return n >= 0 && n < numMarkers() ? markers_[static_cast<std::size_t>(n)] : nullptr;
}

XYDisplay* XYDisplay::enableMarker(int n) {
    XYMarker* m = markerNumber(n);
    if (!m) return this;
    m->markerEnabled(true);
    // A marker needs a trace before it can be moved to a point, so one without takes the first
    // trace.
    if (!m->trace()) m->trace(traceNumber(0));
    m->moveToNearest(center(), markerInterpolate_);
    return this;
}

XYDisplay* XYDisplay::disableMarker(int n) {
    if (XYMarker* m = markerNumber(n)) m->markerEnabled(false);
    return this;
}

int XYDisplay::traceNumberOf(const XYTrace* t) const {
    const auto at = std::find(traces_.begin(), traces_.end(), t);
    // Returns -1 when not found, which traceNumber() turns back into null.
    return at == traces_.end() ? -1 : static_cast<int>(at - traces_.begin());
}

XYDisplay* XYDisplay::forMarkerUseTraceNumber(int m, int t) {
    XYMarker* marker = markerNumber(m);
    XYTrace* trace = traceNumber(t);
    if (marker && trace) marker->trace(trace);
    return this;
}

XYDisplay* XYDisplay::changeMarkerColors(std::int16_t pen) {
    for (XYMarker* m : markers_) m->penNumber(pen);
    return this;
}

XYDisplay* XYDisplay::homeMarkers() {
    bool moved = false;
    for (XYMarker* m : followers()) {
        if (!m->markerEnabled()) continue;
        const PackedPoint before = m->pixelPosition();
        m->moveToNearest(center(), markerInterpolate_);
        // Compares pixel positions so that the plot is redrawn once, and just when a marker really
        // moved.
        moved = moved || m->pixelPosition() != before;
    }
    if (moved) display();
    return this;
}

XYMarker* XYDisplay::closestMarkerTo(PackedPoint p) {
    XYMarker* best = nullptr;
    // A squared distance in pixels, so a hit lies within about 22 pixels. An offset of 22 and 3
    // gives 493 and counts; 20 and 10 gives exactly 500 and does not.
    long bestDist = 500;
    for (XYMarker* m : followers()) {
        if (!m->markerEnabled()) continue;
        if (!m->trace()) m->trace(traceNumber(0));
        const PackedPoint c = m->markerBitmapCenter();
        const long dx = c.x() - p.x(), dy = c.y() - p.y();
        if (dx * dx + dy * dy < bestDist) {
            bestDist = dx * dx + dy * dy;
            best = m;
        }
    }
    return best;
}

// Data.

XYDisplay* XYDisplay::updateTraces(bool draw) {
    DispDriver* d = displayDriver();
    if (!d) d = currentDispDriver;
    // Drawn outside a repaint: only the part of the plot inside its border that can be
    // seen, never past its edges onto whatever lies around or in front of it.
    Owned<Region> clip;
    // When drawing is not wanted, or the plot has no superview or is erased, the clip stays null:
    // the traces still take in their data but are told not to draw.
    if (draw && d && superView() && !isErased()) {
        Owned<Region> visible(visibleRegionOf(this));
        clip.reset(visible->copyAreaWithin(origin(), corner()));
    }
    const bool show = clip != nullptr;
    for (XYTrace* t : traces_) t->updateTraceDataWithin(*d, clip.get(), show);
    changedAt(Change::value, 0);
    if (show) d->flush();
    // Tracking follows the update, so that the X range is judged with the new data in place.
    if (trackingEnabled_) trackDomain();
    return this;
}

// A strip chart's data start again at 0, and so does its X range.
XYDisplay* XYDisplay::clearTraceDataOnly() {
    for (XYTrace* t : traces_) t->clear();
    if (trackingEnabled_) {
        pendingUpdates_ = 0;
        const double min = scales_[0]->domainMin(), max = scales_[0]->domainMax();
        // The width of the range is kept: 50 to 150 becomes 0 to 100. A range already starting at
        // 0 needs no remapping.
        if (min != 0) mapDomain(0, max - min);
    }
    return this;
}

bool XYDisplay::autoScaled(int kind) {
    for (XYGraticule* s : scales_) s->autoSnap(true);
    // Its destructor switches snapping off again on every way out, including an exception. It runs
    // after the redraw and the notification below.
    struct SnapOff {
        std::vector<XYGraticule*>& scales;
        ~SnapOff() {
            for (XYGraticule* s : scales) s->autoSnap(false);
        }
    } off{scales_};
    const bool changed = isPolar() ? polarAutoScale() : cartesAutoScale(kind);
    if (changed) {
        if (superView()) display();
        changedAt(static_cast<Change>(13), 0);
    }
    return changed;
}

// Kind 0 fits both axes, 1 fits X and 2 fits Y. Returns whether a range really changed, not
// whether data were found.
bool XYDisplay::cartesAutoScale(int kind) {
    double xlo = largest, xhi = -largest;
    bool changed = false;
    for (XYGraticule* s : scales_) {
        double ylo = largest, yhi = -largest;
        for (XYTrace* t : traces_) {
            if (t->scale() != s || !t->displayEnabled()) continue;
            // A trace without points gets one chance to produce them; if it still has none, it is
            // skipped and does not affect the limits.
            if (t->numPoints() == 0) t->rescale();
            if (t->numPoints() == 0) continue;
            double lo, hi;
            t->findDomainMinMax(&lo, &hi);
            xlo = std::min(xlo, lo), xhi = std::max(xhi, hi);
            t->findRangeMinMax(&lo, &hi);
            ylo = std::min(ylo, lo), yhi = std::max(yhi, hi);
        }
        // A scale with no visible data keeps its range.
        if (ylo != largest && (kind == 0 || kind == 2)) {
            // The limits are read back after mapping, since snapping can turn new data limits into
            // the range that was already there.
            const double a = s->rangeMin(), b = s->rangeMax();
            s->mapRange(ylo, yhi);
            changed = changed || s->rangeMin() != a || s->rangeMax() != b;
        }
    }
    // X waits until every scale's traces have been seen, as one range serves them all: traces
    // spanning 0 to 10 and 5 to 20 give 0 to 20.
    if (xlo != largest && (kind == 0 || kind == 1)) {
        const double a = scales_[0]->domainMin(), b = scales_[0]->domainMax();
        mapDomain(xlo, xhi);
        changed = changed || scales_[0]->domainMin() != a || scales_[0]->domainMax() != b;
    }
    return changed;
}

bool XYDisplay::polarAutoScale() {
    bool changed = false;
    for (XYGraticule* s : scales_) {
        double R = 0;
        for (XYTrace* t : traces_)
            if (t->scale() == s && t->displayEnabled()) R = std::max(R, t->maxRadius());
        // With no visible data or just points at the centre, a radius of 1 avoids scaling to
        // nothing.
        if (R <= 0) R = 1;
        const double span = s->polarVertSpan(), mag = s->polarRefMagnitude(), phase = s->polarRefPhase();
        const std::int16_t corner = s->polarRefCorner();
        s->polarAutoScaleRadius(R);
        changed = changed || span != s->polarVertSpan() || corner != s->polarRefCorner() ||
                  mag != s->polarRefMagnitude() || phase != s->polarRefPhase();
    }
    return changed;
}

// Geometry: the scales' trace rectangles, scale 0's frame and the traces' rectangles
// are always the plot area's own.

void XYDisplay::placeParts() {
    const PackedPoint o = origin(), e = extent();
    for (XYGraticule* s : scales_) s->traceOrigin(o)->traceExtent(e);
    scales_[0]->origin(o);
    scales_[0]->extent(e);
    for (XYTrace* t : traces_) {
        t->origin(o);
        t->extent(e);
    }
}

Rectangle* XYDisplay::origin(PackedPoint p) {
    super::origin(p);
    placeParts();
    return this;
}

Rectangle* XYDisplay::extent(PackedPoint e) {
    super::extent(e);
    placeParts();
    return this;
}

void XYDisplay::displayView(DispDriver& d, Region* clip) {
    super::displayView(d, clip);
    // The right-hand scales draw in strips of their own beside the plot (the graph view's).
    scales_[0]->displayClipBy(d, clip);
    for (XYTrace* t : traces_) t->displayClipBy(d, clip);
    // Drawn last, so the markers lie over the grid and the traces. The delta marker is not drawn
    // here.
    for (XYMarker* m : followers()) m->displayMarkerIn(d, clip);
    // Clears the driver's clip region so that it does not cut off whatever is drawn next.
    d.setClipRegion(nullptr);
}

}  // namespace qel
