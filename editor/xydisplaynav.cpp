// Looking at another part of a plot area's data: zooming into a dragged rectangle or
// out around the centre, scrolling by pixels (the stored trace pixels move with the
// picture), and dragging a marker along its trace.

#include <algorithm>
#include <cmath>

#include "editor/xydisplay.h"
#include "editor/xygraticule.h"
#include "editor/xymarker.h"
#include "editor/xytrace.h"
#include "runtime/clock.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/echobox.h"
#include "toolkit/inputevent.h"
#include "toolkit/region.h"
#include "toolkit/sensor.h"
#include "toolkit/stdcursors.h"

namespace qel {

namespace {

// The clamp comes before the cast, since casting a double too large for int is undefined. A far
// zoom-out therefore saturates: 40000.4 gives 32767.
int roundPixel(double v) { return static_cast<int>(std::clamp(std::round(v), -32768.0, 32767.0)); }

}  // namespace

XYDisplay* XYDisplay::zoomIn(bool immediate) {
    Owned<EchoBox> box(EchoBox::new_());
    box->clipListView(this);
    box->extent({9, 9});
    if (immediate) box->immediateFromUserWithDelta(200);
    else box->fromUserWithDelta(200);
    const PackedPoint o = box->origin(), e = box->extent();
    // A box of at most 10 pixels both ways counts as a plain click and leaves the scales alone.
    // One longer side is enough to zoom, so 4 by 40 does.
    if (std::abs(e.x()) <= 10 && std::abs(e.y()) <= 10) return this;
    return zoomToPixels(o, box->corner());
}

// Pixel rows grow downward, so the corner's y is passed as the bottom and the origin's y as the
// top. Each scale maps the same pixels through its own limits, which keeps traces on different
// scales aligned.
XYDisplay* XYDisplay::zoomToPixels(PackedPoint o, PackedPoint c) {
    for (XYGraticule* s : scales_) s->mapPixelDomainRange(o.x(), c.x(), c.y(), o.y());
    display();
    changedAt(static_cast<Change>(13), 0);
    return this;
}

// A factor above 1 widens the view, one below 1 narrows it. With a width of 200 centred at 100, a
// factor of 2 makes pixels -100 and 300 the new left and right edges.
XYDisplay* XYDisplay::zoomOut(double f) {
    const PackedPoint e = extent(), c = center();
    const int left = roundPixel(c.x() - e.x() * f / 2), right = roundPixel(c.x() + e.x() * f / 2);
    const int bottom = roundPixel(c.y() + e.y() * f / 2), top = roundPixel(c.y() - e.y() * f / 2);
    for (XYGraticule* s : scales_) s->mapPixelDomainRange(left, right, bottom, top);
    display();
    changedAt(static_cast<Change>(13), 0);
    return this;
}

View* XYDisplay::scroll(int dx, int dy) {
    if (dx == 0 && dy == 0) return this;
    DispDriver* d = currentDispDriver;
    if (d) d->pushCursor(stdCursors[waitCursor]);
    myScroll(dx, dy);
    if (d) d->popCursor();
    return this;
}

XYDisplay* XYDisplay::myScroll(int dx, int dy) {
    // Scales and traces must move by the same amount, or the stored trace pixels would no longer
    // match their scales.
    for (XYGraticule* s : scales_) s->deltaPixelOffset(dx, dy);
    for (XYTrace* t : traces_) t->deltaPixelOffset(dx, dy);
    // Scrolling sideways leaves strips as wide as the side tics in place, scrolling vertically
    // strips as high as the top tics. The strips of a direction that does not move have no
    // thickness.
    const int tt = dy != 0 ? scales_[0]->topTicSize() : 0, st = dx != 0 ? scales_[0]->sideTicSize() : 0;
    // A shift larger than the plot leaves no drawn pixels to reuse, so everything is redrawn.
    // Without a superview only the offsets change.
    if (std::abs(dx) > width() || std::abs(dy) > height() || !superView()) {
        if (superView()) display();
        changed();
        return this;
    }
    scrollAtSizeBy({left() + st, top() + tt}, {width() - 2 * st, height() - 2 * tt}, dx, dy);
    Owned<Region> margins(Region::new_());
    margins->add(left(), top(), left() + st, bottom());
    margins->add(right() - st, top(), right(), bottom());
    margins->add(left(), top(), right(), top() + tt);
    margins->add(left(), bottom() - tt, right(), bottom());
    repaintRegion(margins.get());
    changed();
    return this;
}

// With no points in any trace the centre stands in, so trackDomain() sees no overshoot from an
// empty plot.
int XYDisplay::dataLeft() {
    int v = 32767;
    for (XYTrace* t : traces_)
        if (t->numPoints() > 0) v = std::min<int>(v, t->minXValue());
    return v == 32767 ? center().x() : v;
}

int XYDisplay::dataRight() {
    int v = -32768;
    for (XYTrace* t : traces_)
        if (t->numPoints() > 0) v = std::max<int>(v, t->maxXValue());
    return v == -32768 ? center().x() : v;
}

int XYDisplay::dataTop() {
    int v = 32767;
    for (XYTrace* t : traces_)
        if (t->numPoints() > 0) v = std::min<int>(v, t->maxYValue());
    return v == 32767 ? center().y() : v;
}

int XYDisplay::dataBottom() {
    int v = -32768;
    for (XYTrace* t : traces_)
        if (t->numPoints() > 0) v = std::max<int>(v, t->minYValue());
    return v == -32768 ? center().y() : v;
}

// With over 12, 10 updates a second, 0.2 seconds a scroll, 3 pixels per X and width 200, the lead
// is 10 steps or 30 pixels, and the shift 42. At 5 pixels per X the lead would be 50 and is cut to
// 40, giving 52.
int XYDisplay::trackingShift(int over, double rate, double scrollSeconds, double pixelsPerX, int width) {
    const auto lead = static_cast<long>(rate * scrollSeconds * 5.0);
    const int most = 2 * width / 10;
    const double ahead = std::trunc(static_cast<double>(lead) * pixelsPerX);
    return over + (ahead >= most ? most : static_cast<int>(ahead));
}

XYDisplay* XYDisplay::trackDomain() {
    ++pendingUpdates_;
    const int over = dataRight() - right();
    if (over <= 0) return this;
    const double now = clockUnixSeconds();
    // Updates are counted since the last scroll. The floor of a millisecond keeps the division
    // finite when two scrolls fall together.
    const double rate = pendingUpdates_ / std::max(now - lastScrollTime_, 0.001);
    myScroll(-trackingShift(over, rate, avgScrollDuration_, scales_[0]->xscale(), width()), 0);
    if (DispDriver* d = currentDispDriver) d->flush();
    const double after = clockUnixSeconds();
    // Each new time weighs as much as all earlier ones together: from 0, two scrolls of 0.08
    // seconds give 0.04, then 0.06.
    avgScrollDuration_ = (avgScrollDuration_ + (after - now)) / 2;
    lastScrollTime_ = after;
    pendingUpdates_ = 0;
    return this;
}

XYDisplay* XYDisplay::moveMarker(XYMarker* m) {
    DispDriver* d = currentDispDriver;
    d->pushCursor(stdCursors[plusCursor]);
    while (Sensor::anyButtonDown()) {
        const PackedPoint pointer = Sensor::origin();
        if (!containsPt(pointer)) continue;
        const PackedPoint p = m->pixelPosition();
        const PackedPoint old = m->moveToNearest(pointer, markerInterpolate_);
        // Redrawing is skipped while the marker stays on the same pixel.
        if (m->pixelPosition() == p) continue;
        // The old symbol's rectangle is drawn again without it, then the symbol anew.
        displayAtSize(old, m->markerBitmapExtent() + PackedPoint(1, 1));
        display();
        d->flush();
    }
    d->popCursor();
    return this;
}

// A press on a marker drags it; anywhere else it starts a zoom rectangle.
bool XYDisplay::leftButtonDown() {
    if (!containsPt(currentEvent.position)) return false;
    if (XYMarker* m = closestMarkerTo(currentEvent.position)) moveMarker(m);
    else zoomIn(true);
    return true;
}

// The arrows scroll by a tenth of the plot; Home auto-scales.
bool XYDisplay::keyboardEvent() {
    // At least one pixel, so that a plot under 10 pixels wide or high still scrolls.
    const int stepX = std::max(1, width() / 10), stepY = std::max(1, height() / 10);
    switch (currentEvent.keyCode) {
    case keyLeft: scroll(stepX, 0); return true;
    case keyRight: scroll(-stepX, 0); return true;
    case keyUp: scroll(0, stepY); return true;
    case keyDown: scroll(0, -stepY); return true;
    case keyHome: autoScale(0); return true;
    default: return false;
    }
}

// Decided by key code as for a key press, so an event with any code but an arrow or Home stays
// unhandled.
bool XYDisplay::wheelEvent() { return keyboardEvent(); }

}  // namespace qel
