/*
 * Keeps a connected line as an array of points that each object owns, and draws, measures,
 * highlights and animates it. addPoint, the end setters, reset and moveBy finish in resetBounds,
 * while atInsertPoint and atPutPoint leave that call to the caller. Drawing at a position
 * subtracts the bounds' origin, so stale bounds shift the picture. Painting, highlighting and
 * unhighlighting share one segment routine. The default colour, the animation rate and the pair of
 * end boxes are common to all lines, so one line at a time can be highlighted.
 */
#include "toolkit/polyline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/echobox.h"
#include "toolkit/region.h"

namespace qel {

QEL_DEFINE_CLASS(PolyLine, "iisss^CC", QEL_METHOD("reset", &PolyLine::reset),
                 QEL_METHOD("reverseDirection", &PolyLine::reverseDirection),
                 QEL_METHOD("resetBounds", &PolyLine::resetBounds));

namespace {

// -1 means not looked up yet; initialize tries again for each new line until a driver with a color
// table exists.
ColorIndex lineColor = -1;
int rate = 6;
// The end boxes of the one highlighted line.
EchoBox* endMarkers[2] = {nullptr, nullptr};

int manhattan(PackedPoint a, PackedPoint b) { return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y()); }

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

// Left squared, so that comparing two lengths needs no root: (0,0) to (3,4) gives 25.
std::int32_t pointDistSquared(PackedPoint a, PackedPoint b) {
    const std::int32_t dx = std::min<std::int32_t>(std::int32_t(a.x()) - b.x(), 32767);
    const std::int32_t dy = std::min<std::int32_t>(std::int32_t(a.y()) - b.y(), 32767);
    return std::int32_t(std::uint32_t(dx * dx) + std::uint32_t(dy * dy));
}

// The dot product tells where p projects on the segment: below 0 is before a, above len2 is past
// b, and there the nearer end counts. Otherwise the cross product over the length is the
// perpendicular distance. With a (0,0) and b (10,0), p (4,3) has dot 40 of 100 and cross -30,
// giving 3; p (13,4) has dot 130, giving 5 from b. Results are cut to whole pixels.
std::int32_t pointToSegmentDist(PackedPoint a, PackedPoint b, PackedPoint p) {
    const std::int32_t dot = (std::int32_t(p.x()) - a.x()) * (std::int32_t(b.x()) - a.x()) +
                             (std::int32_t(p.y()) - a.y()) * (std::int32_t(b.y()) - a.y());
    const std::int32_t len2 = pointDistSquared(a, b);
    // The len2 test also keeps a segment of no length away from the division below.
    if (dot < 0 || len2 == 0) return std::int32_t(std::sqrt(double(pointDistSquared(p, a))));
    if (dot > len2) return std::int32_t(std::sqrt(double(pointDistSquared(p, b))));
    const std::int32_t cross = (std::int32_t(a.x()) - b.x()) * (std::int32_t(p.y()) - a.y()) +
                               (std::int32_t(p.x()) - a.x()) * (std::int32_t(b.y()) - a.y());
    return std::int32_t(std::abs(double(cross)) / std::sqrt(double(len2)));
}

Object* PolyLine::initialize() {
    super::initialize();
    coolEndPoints_ = false;
    lineType_ = lineSolid;
    capacity_ = 10;
    points_ = new PackedPoint[capacity_];
    if (lineColor == -1 && currentDispDriver && currentDispDriver->colorTable())
        lineColor = currentDispDriver->allocColorByName("lineColor");
    color_ = std::max<ColorIndex>(lineColor, 0);
    numPoints_ = 0;
    thick_ = false;
    return this;
}

Object* PolyLine::copy() const {
    auto* twin = static_cast<PolyLine*>(super::copy());
    // The twin needs its own array because free deletes it; sharing one would delete it twice.
    twin->points_ = new PackedPoint[capacity_];
    std::copy(points_, points_ + numPoints_, twin->points_);
    return twin;
}

Object* PolyLine::free() {
    delete[] points_;
    points_ = nullptr;
    return super::free();
}

void PolyLine::grow(int n) {
    // The capacity is held in 16 bits, so a larger request is cut to 32767; adding a point
    // therefore has to check for a full line itself.
    n = std::min(n, 32767);
    if (n <= capacity_) return;
    auto* bigger = new PackedPoint[n];
    std::copy(points_, points_ + numPoints_, bigger);
    delete[] points_;
    points_ = bigger;
    capacity_ = std::int16_t(n);
}

PolyLine* PolyLine::addPoint(PackedPoint p) {
    if (numPoints_ > 0 && points_[numPoints_ - 1] == p) return this;
    if (numPoints_ >= 2) {
        const PackedPoint a = points_[numPoints_ - 2], b = points_[numPoints_ - 1];
        // A point that continues a horizontal or vertical run replaces the last one: (0,0), (5,0)
        // plus (9,0) becomes (0,0), (9,0).
        if ((p.x() == a.x() && p.x() == b.x()) || (p.y() == a.y() && p.y() == b.y())) --numPoints_;
    }
    if (numPoints_ == capacity_) {
        if (numPoints_ == 32767) return this;
        grow(numPoints_ > 5 ? 2 * numPoints_ : 10);
    }
    points_[numPoints_++] = p;
    return resetBounds();
}

PolyLine* PolyLine::atInsertPoint(int i, PackedPoint p) {
    // An index equal to the count is allowed and appends.
    if (i < 0 || i > numPoints_ || numPoints_ == 32767) return this;
    if (numPoints_ + 1 > capacity_) grow(std::max(2 * (numPoints_ + 1), 10));
    // Copied from the back because the ranges overlap; a forward copy would overwrite points not
    // yet moved.
    std::copy_backward(points_ + i, points_ + numPoints_, points_ + numPoints_ + 1);
    points_[i] = p;
    ++numPoints_;
    return this;
}

PolyLine* PolyLine::atPutPoint(int i, PackedPoint p) {
    if (i >= 0 && i < numPoints_) points_[i] = p;
    return this;
}

PolyLine* PolyLine::capacity(int n) {
    grow(n);
    return this;
}

PolyLine* PolyLine::startPt(PackedPoint p) {
    points_[0] = p;
    return resetBounds();
}

PackedPoint PolyLine::startPt() const { return numPoints_ ? points_[0] : PackedPoint(); }

// An empty line first gets a default start point and a single point stays as the start, so the
// result has at least two points.
PolyLine* PolyLine::endPt(PackedPoint p) {
    if (numPoints_ == 0) points_[0] = PackedPoint();
    if (numPoints_ < 2) numPoints_ = 2;
    points_[numPoints_ - 1] = p;
    return resetBounds();
}

PackedPoint PolyLine::endPt() const { return numPoints_ ? points_[numPoints_ - 1] : PackedPoint(); }

PolyLine* PolyLine::reset() {
    numPoints_ = 0;
    return resetBounds();
}

PolyLine* PolyLine::reverseDirection() {
    std::reverse(points_, points_ + numPoints_);
    return this;
}

Rectangle* PolyLine::moveBy(PackedPoint d) {
    for (int i = 0; i < numPoints_; ++i) points_[i] += d;
    return resetBounds();
}

PolyLine* PolyLine::resetBounds() {
    if (numPoints_ == 0) {
        origin(PackedPoint());
        extent(PackedPoint());
        return this;
    }
    PackedPoint lo = points_[0], hi = points_[0];
    for (int i = 1; i < numPoints_; ++i) {
        lo = PackedPoint::min(lo, points_[i]);
        hi = PackedPoint::max(hi, points_[i]);
    }
    origin(lo);
    // Both end pixels count, and a thick line has a second stroke one pixel right or below. A
    // thick line from (2,3) to (8,3) gets the extent (8,2).
    extent(hi - lo + (thick_ ? PackedPoint(2, 2) : onePoint));
    return this;
}

PolyLine* PolyLine::colorIndex(ColorIndex c) {
    color_ = c;
    return this;
}

// This color is not painted behind the line; it is the one drawn with the xor rule and given to
// the echo boxes.
PolyLine* PolyLine::backgroundColorIndex(ColorIndex c) {
    background_ = c;
    return this;
}

PolyLine* PolyLine::lineType(int t) {
    lineType_ = std::int16_t(t);
    return this;
}

PolyLine* PolyLine::thickLine(bool flag) {
    thick_ = flag;
    if (flag) resetBounds();
    return this;
}

void PolyLine::displayOffsetColorIndexRuleOn(PackedPoint d, ColorIndex c, std::uint8_t rule, DispDriver* driver) {
    if (numPoints_ < 2) return;
    // A straight segment of a thick line is doubled below or to the right of it.
    auto segment = [&](PackedPoint a, PackedPoint b, bool straight) {
        driver->drawLineFromToColorIndexLineTypeRule(a, b, c, lineType_, rule);
        if (!thick_ || !straight) return;
        if (a.y() == b.y())
            driver->drawLineFromToColorIndexLineTypeRule(a + PackedPoint(0, 1), b + PackedPoint(0, 1), c, lineType_, rule);
        else if (a.x() == b.x())
            driver->drawLineFromToColorIndexLineTypeRule(a + PackedPoint(1, 0), b + PackedPoint(1, 0), c, lineType_, rule);
    };
    PackedPoint a = points_[0] + d;
    for (int i = 1; i < numPoints_; ++i) {
        const PackedPoint b = points_[i] + d;
        // Repeated points are skipped, so a stays the start of the next real segment.
        if (b == a) continue;
        if (i + 1 < numPoints_) {
            const PackedPoint n = points_[i + 1] + d;
            const bool hv = a.y() == b.y() && n.x() == b.x();
            const bool vh = a.x() == b.x() && n.y() == b.y();
            // A right-angled corner is cut by a diagonal from 3 pixels before it to 3 after. For
            // (0,0), (10,0), (10,10) the strokes are (0,0)-(7,0), (7,0)-(10,3) and (10,3)-(10,10).
            // The minimum of 4 leaves something of each leg.
            if ((hv || vh) && n != b && manhattan(a, b) >= 4 && manhattan(b, n) >= 4) {
                const PackedPoint back = hv ? PackedPoint(3 * sign(a.x() - b.x()), 0) : PackedPoint(0, 3 * sign(a.y() - b.y()));
                const PackedPoint on = hv ? PackedPoint(0, 3 * sign(n.y() - b.y())) : PackedPoint(3 * sign(n.x() - b.x()), 0);
                segment(a, b + back, true);
                segment(b + back, b + on, false);
                // The next leg is measured from the end of the cut: a leg of 5 has 2 left, so its
                // far corner stays square.
                a = b + on;
                continue;
            }
        }
        segment(a, b, a.x() == b.x() || a.y() == b.y());
        a = b;
    }
}

PolyLine* PolyLine::displayAt(PackedPoint p) {
    displayOffsetColorIndexRuleOn(p - origin(), color_, ruleCopy, currentDispDriver);
    return this;
}

DispObject* PolyLine::displayAtSizeRuleClipByOn(PackedPoint o, PackedPoint s, std::uint8_t rule, Region* clip,
                                                DispDriver* driver) {
    const bool xorErase = isXorRule(rule);
    // A single clip rectangle that misses the target area ends the call before the driver is
    // touched. The size serves only this test; the line is not scaled.
    if (clip && clip->size() == 1) {
        const RegionRect& r = clip->rectList()[0];
        if (!rectsIntersect(r.origin(), r.extent(), o, s)) return this;
    }
    driver->setClipRegion(clip);
    displayOffsetColorIndexRuleOn(o - origin(), xorErase ? background_ : color_, xorErase ? std::uint8_t(ruleXor) : rule, driver);
    return this;
}

std::int32_t PolyLine::distanceFrom(PackedPoint p) const {
    // The largest value makes a line without segments lose any search for the nearest.
    if (numPoints_ < 2) return std::numeric_limits<std::int32_t>::max();
    std::int32_t best = std::numeric_limits<std::int32_t>::max();
    for (int i = 1; i < numPoints_; ++i) best = std::min(best, pointToSegmentDist(points_[i - 1], points_[i], p));
    return best;
}

// Measures straight from start to end, not along the path, so a closed line has length 0.
std::int32_t PolyLine::length2() const { return pointDistSquared(startPt(), endPt()); }

int PolyLine::compareLength(const PolyLine* l) const {
    const std::int32_t a = length2(), b = l->length2();
    return (a > b) - (a < b);
}

int PolyLine::compare(Object* other) { return compareLength(static_cast<PolyLine*>(other)); }

// Orders by the start's y, then the end's; x is ignored, so 0 does not mean equal lines.
int PolyLine::compareYPosition(const PolyLine* l) const {
    if (startPt().y() != l->startPt().y()) return startPt().y() < l->startPt().y() ? -1 : 1;
    if (endPt().y() != l->endPt().y()) return endPt().y() < l->endPt().y() ? -1 : 1;
    return 0;
}

bool PolyLine::anyHighlighted() { return endMarkers[0] != nullptr; }

// A copy, so that drawing cannot change the view's own list.
void PolyLine::setRealClipRegion(View* v) {
    Region* list = v ? v->clipList() : nullptr;
    if (!list) list = currentDispDriver->clipList();
    auto* copy = static_cast<Region*>(list->copy());
    currentDispDriver->setClipRegion(copy);
    copy->free();
}

PolyLine* PolyLine::highlight(View* v) {
    if (anyHighlighted()) return this;
    const PackedPoint ends[2] = {startPt(), endPt()};
    for (int i = 0; i < 2; ++i) {
        EchoBox* box = EchoBox::new_();
        box->clipListView(v)->backgroundColorIndex(background_);
        box->extent({11, 11});
        // Half of 11 rounded down, which centers the box on the end point.
        box->origin(ends[i] - PackedPoint(5, 5));
        box->show();
        endMarkers[i] = box;
    }
    setRealClipRegion(v);
    displayOffsetColorIndexRuleOn(onePoint, background_, ruleXor, currentDispDriver);
    return this;
}

// Xor drawing undoes itself only when repeated exactly, so call this on the highlighted line, with
// the same view and with points, thickness and background unchanged since highlight.
PolyLine* PolyLine::unHighlight(View* v) {
    if (!anyHighlighted()) return this;
    setRealClipRegion(v);
    displayOffsetColorIndexRuleOn(onePoint, background_, ruleXor, currentDispDriver);
    for (EchoBox*& box : endMarkers) {
        box->erase();
        box = static_cast<EchoBox*>(box->free());
    }
    return this;
}

PolyLine* PolyLine::animateClipBy(Region* clip) {
    if (numPoints_ < 2) return this;
    constexpr PackedPoint size(11, 11), half(5, 5);
    Owned<EchoBox> box(EchoBox::new_());
    box->backgroundColorIndex(background_)->extent(size);
    for (int i = 0; i + 1 < numPoints_; ++i) {
        // Each leg starts with the box centered on its first point: for (20,20) the origin is
        // (15,15).
        box->origin(points_[i] - half);
        box->smoothMoveToSizeSpeedAccelClipBy(points_[i + 1] - half, size, rate, rate, clip);
    }
    return this;
}

void PolyLine::torpedoRate(int n) { rate = std::clamp(n, 1, 10); }
int PolyLine::torpedoRate() { return rate; }

}  // namespace qel
