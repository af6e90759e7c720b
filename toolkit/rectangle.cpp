/*
 * Derives sides, corners and centres from an origin and an extent, and places or resizes the
 * rectangle by any of them. Right, bottom and corner are inclusive, the last pixel inside, which
 * is why one is added or subtracted throughout. Setters keep the extent and move the origin,
 * except for corner, width and height, which keep the origin and resize. Coordinates are 16 bits
 * wide, while the arithmetic between them runs in int.
 */
#include "toolkit/rectangle.h"

#include <algorithm>

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(Rectangle, "ii", QEL_METHOD("containsRect:", &Rectangle::containsRect));

namespace {
std::int16_t s16(int v) { return static_cast<std::int16_t>(v); }
}  // namespace

Rectangle* Rectangle::origin(PackedPoint p) {
    origin_ = p;
    return this;
}

Rectangle* Rectangle::extent(PackedPoint e) {
    extent_ = e;
    return this;
}

// Origin (10, 10) with extent (5, 5) ends at (14, 14). An extent of 0 puts the corner one pixel
// before the origin.
PackedPoint Rectangle::corner() const { return origin() + extent() - onePoint; }
std::int16_t Rectangle::left() const { return origin().x(); }
std::int16_t Rectangle::top() const { return origin().y(); }
std::int16_t Rectangle::right() const { return corner().x(); }
std::int16_t Rectangle::bottom() const { return corner().y(); }
std::int16_t Rectangle::width() const { return extent().x(); }
std::int16_t Rectangle::height() const { return extent().y(); }
PackedPoint Rectangle::topLeft() const { return origin(); }
PackedPoint Rectangle::topRight() const { return {right(), top()}; }
PackedPoint Rectangle::bottomLeft() const { return {left(), bottom()}; }
PackedPoint Rectangle::bottomRight() const { return corner(); }
// With an even width this is the right one of the two middle columns: left 10 and width 4 cover 10
// to 13 and give 12.
std::int16_t Rectangle::centerX() const { return s16(left() + width() / 2); }
std::int16_t Rectangle::centerY() const { return s16(top() + height() / 2); }
PackedPoint Rectangle::center() const { return {centerX(), centerY()}; }
PackedPoint Rectangle::centerLeft() const { return {left(), centerY()}; }
PackedPoint Rectangle::centerRight() const { return {right(), centerY()}; }
PackedPoint Rectangle::topCenter() const { return {centerX(), top()}; }
PackedPoint Rectangle::bottomCenter() const { return {centerX(), bottom()}; }
std::int16_t Rectangle::adjacentLeft() const { return s16(origin_.x() - 1); }
std::int16_t Rectangle::adjacentTop() const { return s16(origin_.y() - 1); }
// One past the last column: origin 10 and extent 5 give 15, where right() is 14 if the accessors
// aren't overridden.
std::int16_t Rectangle::adjacentRight() const { return s16(origin_.x() + extent_.x()); }
std::int16_t Rectangle::adjacentBottom() const { return s16(origin_.y() + extent_.y()); }

Rectangle* Rectangle::topLeft(PackedPoint p) { return origin(p); }
Rectangle* Rectangle::left(int p) { return origin({p, top()}); }
Rectangle* Rectangle::top(int p) { return origin({left(), p}); }
// Moves the rectangle so that p becomes its last column: with width 5, right(14) puts the left
// side at 10.
Rectangle* Rectangle::right(int p) { return origin({p - width() + 1, top()}); }
Rectangle* Rectangle::bottom(int p) { return origin({left(), p - height() + 1}); }
// Halves the width with the same truncation as the getter, so centerX() gives p back for odd and
// even widths alike.
Rectangle* Rectangle::centerX(int p) { return origin({p - width() / 2, top()}); }
Rectangle* Rectangle::centerY(int p) { return origin({left(), p - height() / 2}); }
Rectangle* Rectangle::center(PackedPoint p) { return origin(p - extent().half()); }
Rectangle* Rectangle::topRight(PackedPoint p) { return origin({p.x() - width() + 1, p.y()}); }
Rectangle* Rectangle::bottomLeft(PackedPoint p) { return origin({p.x(), p.y() - height() + 1}); }
Rectangle* Rectangle::bottomRight(PackedPoint p) { return origin(p - extent() + onePoint); }
Rectangle* Rectangle::centerLeft(PackedPoint p) { return origin({p.x(), p.y() - height() / 2}); }
Rectangle* Rectangle::centerRight(PackedPoint p) { return origin({p.x() - width() + 1, p.y() - height() / 2}); }
Rectangle* Rectangle::topCenter(PackedPoint p) { return origin({p.x() - width() / 2, p.y()}); }
Rectangle* Rectangle::bottomCenter(PackedPoint p) { return origin({p.x() - width() / 2, p.y() - height() + 1}); }
// Resizes with the origin fixed, whereas bottomRight(p) moves at a fixed extent. With origin (10,
// 10), corner (14, 14) gives extent (5, 5).
Rectangle* Rectangle::corner(PackedPoint p) { return extent(p - origin() + onePoint); }
Rectangle* Rectangle::width(int w) { return extent({w, height()}); }
Rectangle* Rectangle::height(int h) { return extent({width(), h}); }

Rectangle* Rectangle::moveBy(PackedPoint d) {
    // A zero move must not reach the virtual origin setter, where an override would act on a
    // change that didn't happen.
    if (d.isZero()) return this;
    origin(origin() + d);
    return this;
}

bool Rectangle::containsPt(PackedPoint p) const { return origin().bothLessEqual(p) && p.bothLessEqual(corner()); }

// Tests the stored fields, so it covers the whole rectangle even when a subclass reports an inner
// one, which is what containsPt then uses.
bool Rectangle::entireRectContainsPt(PackedPoint p) const {
    return origin_.bothLessEqual(p) && p.bothLessEqual(origin_ + extent_ - onePoint);
}

// Compares the ends one past the corners on both sides, so equal rectangles contain each other. r
// must not be null.
bool Rectangle::containsRect(const Rectangle* r) const {
    return origin().bothLessEqual(r->origin()) && (r->origin() + r->extent()).bothLessEqual(origin() + extent());
}

PackedPoint Rectangle::translatedOriginWithinNewOriginNewExtent(const Rectangle* r, PackedPoint o,
                                                               PackedPoint e) const {
    const PackedPoint ro = r->origin();
    const PackedPoint far = ro + r->extent() - e;
    // far is the last origin at which e still fits in r. For r from 0 with extent 100, an extent
    // of 30 and o = 90 give far = 70 and the result 70. The max comes last so that something too
    // large lines up with r's top left: extent 120 gives far = -20, then 0.
    return PackedPoint::max(PackedPoint::min(o, far), ro);
}

PackedPoint Rectangle::translateWithin(const Rectangle* r) {
    // Fits the stored rectangle into what r reports, and returns the distance moved, zero if it
    // stayed in place.
    const PackedPoint d = translatedOriginWithinNewOriginNewExtent(r, origin_, extent_) - origin_;
    if (!d.isZero()) moveBy(d);
    return d;
}

// Extent 5 at 0 covers 0 to 4, so along that axis it meets a rectangle starting at 4 but not one
// starting at 5.
bool rectsIntersect(PackedPoint origin1, PackedPoint extent1, PackedPoint origin2, PackedPoint extent2) {
    const PackedPoint c1 = origin1 + extent1 - onePoint;
    const PackedPoint c2 = origin2 + extent2 - onePoint;
    return origin2.bothLessEqual(c1) && origin1.bothLessEqual(c2);
}

}  // namespace qel
