/*
 * Turns requests about a view's outside rectangle into origin and extent messages. Plain getters
 * work from the stored origin_ and extent_, while the border sizes compare these with the inside
 * rectangle that origin() and extent() answer. Each setter comes down to outsideOrigin, which
 * moves the view, or outsideExtent, which resizes it; these two work out the matching inside value
 * and send it on, so a subclass's own origin and extent see the change. Centring is built on the
 * same setters, and drawing is bracketed by lock and unlock on the current driver.
 */
#include "toolkit/viewgraphics.h"

#include <algorithm>

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(ViewGraphics, nullptr, QEL_METHOD("lock", &ViewGraphics::lock),
                 QEL_METHOD("unlock", &ViewGraphics::unlock));

namespace {
// Sums and differences of coordinates are computed as int; this narrows them to the 16 bits the
// accessors return.
std::int16_t viewgraphicsS16(int v) { return static_cast<std::int16_t>(v); }
}  // namespace

// The field takes p for a moment so that origin answers the inside origin that results.
ViewGraphics* ViewGraphics::outsideOrigin(PackedPoint p) {
    const PackedPoint saved = origin_;
    origin_ = p;
    const PackedPoint inside = origin();
    // The old origin is back in place before the setter runs, so an overriding origin(p) still
    // finds the view's former position.
    origin_ = saved;
    origin(inside);
    return this;
}

// Works like outsideOrigin on the other field. In a ViewGroup the closing extent message also lays
// out the sub-views.
ViewGraphics* ViewGraphics::outsideExtent(PackedPoint e) {
    const PackedPoint saved = extent_;
    extent_ = e;
    const PackedPoint inside = extent();
    extent_ = saved;
    extent(inside);
    return this;
}

std::int16_t ViewGraphics::leftBorderWidth() const { return viewgraphicsS16(origin().x() - origin_.x()); }
std::int16_t ViewGraphics::topBorderHeight() const { return viewgraphicsS16(origin().y() - origin_.y()); }
// Far edge of the outside minus far edge of the inside. Outside x 10, width 100 and inside x 12,
// width 96 give 110 - 108 = 2.
std::int16_t ViewGraphics::rightBorderWidth() const {
    return viewgraphicsS16((origin_.x() + extent_.x()) - (origin().x() + extent().x()));
}
std::int16_t ViewGraphics::bottomBorderHeight() const {
    return viewgraphicsS16((origin_.y() + extent_.y()) - (origin().y() + extent().y()));
}

// The corner is inclusive, the last point inside the rectangle: origin x 10 and width 100 give
// 109, not 110.
PackedPoint ViewGraphics::outsideCorner() const { return origin_ + extent_ - onePoint; }
PackedPoint ViewGraphics::outsideTopLeft() const { return origin_; }
PackedPoint ViewGraphics::outsideTopCenter() const { return {outsideCenter().x(), outsideTop()}; }
PackedPoint ViewGraphics::outsideTopRight() const { return {outsideRight(), outsideTop()}; }
PackedPoint ViewGraphics::outsideCenterLeft() const { return {outsideLeft(), outsideCenter().y()}; }
PackedPoint ViewGraphics::outsideCenter() const { return origin_ + extent_.half(); }
PackedPoint ViewGraphics::outsideCenterRight() const { return {outsideRight(), outsideCenter().y()}; }
PackedPoint ViewGraphics::outsideBottomLeft() const { return {outsideLeft(), outsideBottom()}; }
PackedPoint ViewGraphics::outsideBottomCenter() const { return {outsideCenter().x(), outsideBottom()}; }
PackedPoint ViewGraphics::outsideBottomRight() const { return outsideCorner(); }
std::int16_t ViewGraphics::outsideLeft() const { return origin_.x(); }
std::int16_t ViewGraphics::outsideTop() const { return origin_.y(); }
std::int16_t ViewGraphics::outsideRight() const { return outsideCorner().x(); }
std::int16_t ViewGraphics::outsideBottom() const { return outsideCorner().y(); }
std::int16_t ViewGraphics::outsideWidth() const { return extent_.x(); }
std::int16_t ViewGraphics::outsideHeight() const { return extent_.y(); }

// Resizes and keeps the origin, whereas outsideBottomRight moves the view and keeps its size.
ViewGraphics* ViewGraphics::outsideCorner(PackedPoint p) { return outsideExtent(p - origin_ + onePoint); }
ViewGraphics* ViewGraphics::outsideTopLeft(PackedPoint p) { return outsideOrigin(p); }
ViewGraphics* ViewGraphics::outsideTopCenter(PackedPoint p) {
    return outsideOrigin({p.x() - outsideWidth() / 2, p.y()});
}
// The + 1 matches the inclusive right edge: for a width of 100, p.x 109 gives origin x 10.
ViewGraphics* ViewGraphics::outsideTopRight(PackedPoint p) {
    return outsideOrigin({p.x() - outsideWidth() + 1, p.y()});
}
ViewGraphics* ViewGraphics::outsideCenterLeft(PackedPoint p) {
    return outsideOrigin({p.x(), p.y() - outsideHeight() / 2});
}
// Subtracts the same half that the getter adds, so odd sizes read back as p too.
ViewGraphics* ViewGraphics::outsideCenter(PackedPoint p) { return outsideOrigin(p - extent_.half()); }
ViewGraphics* ViewGraphics::outsideCenterRight(PackedPoint p) {
    return outsideOrigin({p.x() - outsideWidth() + 1, p.y() - outsideHeight() / 2});
}
ViewGraphics* ViewGraphics::outsideBottomLeft(PackedPoint p) {
    return outsideOrigin({p.x(), p.y() - outsideHeight() + 1});
}
ViewGraphics* ViewGraphics::outsideBottomCenter(PackedPoint p) {
    return outsideOrigin({p.x() - outsideWidth() / 2, p.y() - outsideHeight() + 1});
}
ViewGraphics* ViewGraphics::outsideBottomRight(PackedPoint p) { return outsideOrigin(p - extent_ + onePoint); }
ViewGraphics* ViewGraphics::outsideLeft(int p) { return outsideOrigin({p, outsideTop()}); }
ViewGraphics* ViewGraphics::outsideTop(int p) { return outsideOrigin({outsideLeft(), p}); }
ViewGraphics* ViewGraphics::outsideRight(int p) { return outsideOrigin({p - outsideWidth() + 1, outsideTop()}); }
ViewGraphics* ViewGraphics::outsideBottom(int p) {
    return outsideOrigin({outsideLeft(), p - outsideHeight() + 1});
}
ViewGraphics* ViewGraphics::outsideWidth(int w) { return outsideExtent({w, extent_.y()}); }
ViewGraphics* ViewGraphics::outsideHeight(int h) { return outsideExtent({extent_.x(), h}); }

// Takes v's outside rectangle as the area; v must not be null here, unlike in centerOn.
ViewGraphics* ViewGraphics::centerWithin(const ViewGraphics* v) {
    return centerWithinSize(v->outsideOrigin(), v->outsideExtent());
}

ViewGraphics* ViewGraphics::centerOn(const ViewGraphics* v) {
    if (!v || v->outsideExtent().isZero()) return this;
    outsideCenter(v->outsideCenter());
    if (!currentDispDriver) return this;
    const PackedPoint screen = currentDispDriver->outsideOrigin();
    // The furthest origin that keeps the view on the screen. Screen x 0, width 800 and a view 200
    // wide give 600, so an origin of 650 is pulled back to 600. A view larger than the screen gets
    // the screen's own origin.
    const PackedPoint last = screen + PackedPoint::max(currentDispDriver->outsideExtent() - extent_, {0, 0});
    return outsideOrigin(PackedPoint::max(screen, PackedPoint::min(origin_, last)));
}

// A view larger than the area is shrunk to it.
ViewGraphics* ViewGraphics::centerWithinSize(PackedPoint o, PackedPoint s) {
    const PackedPoint fit = PackedPoint::min(extent_, s);
    // The position is computed from the fitted size, so it is right once the shrinking below is
    // done: a width of 40 in an area of 100 starts 30 in, a width of 120 starts at 0. A view that
    // fits gets no extent message.
    outsideOrigin(o + (s - fit).half());
    if (fit != extent_) outsideExtent(fit);
    return this;
}

// Locks the whole outside rectangle, border included. A current driver has to exist for all three
// bracket methods.
ViewGraphics* ViewGraphics::lock() {
    currentDispDriver->lockSize(origin_, extent_);
    return this;
}

ViewGraphics* ViewGraphics::lockSize(PackedPoint o, PackedPoint e) {
    currentDispDriver->lockSize(o, e);
    return this;
}

ViewGraphics* ViewGraphics::unlock() {
    currentDispDriver->unlock();
    return this;
}

}  // namespace qel
