// EchoBox: geometry, the grouped boxes, drawing, the drop check and the animation.

#include "toolkit/echobox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/eventservice.h"
#include "toolkit/dispdriver.h"
#include "toolkit/region.h"
#include "toolkit/toolkithost.h"

namespace qel {

// Keeps one rectangle, or a group of them, on the screen as an exclusive-or outline and animates
// it between places. The geometry setters store the new values and, while the outline is visible,
// go through show, which passes a copy of the clip list to updateClipBy. That chooses between the
// single box and the group, and both end in updateGutsClipBy, where drawn_ and visible_ record
// what is on the screen. The corners last drawn are kept apart from the current geometry, so that
// x_, y_, w_ and h_ may change before the next update erases the old outline.
QEL_DEFINE_CLASS(EchoBox, "ssssCCCsssssi@@@@i", QEL_METHOD("show", &EchoBox::show),
                 QEL_METHOD("erase", &EchoBox::erase), QEL_METHOD("sizeFromUser", &EchoBox::sizeFromUser),
                 QEL_METHOD("modernSizeFromUser:", &EchoBox::modernSizeFromUser),
                 QEL_METHOD("fromUserWithDelta:", &EchoBox::fromUserWithDelta),
                 QEL_METHOD("immediateFromUserWithDelta:", &EchoBox::immediateFromUserWithDelta));

// Integer division truncates toward zero, so half a step is added above zero and subtracted below
// it. With step 10, 14 gives 10, 15 gives 20 and -15 gives -20.
int echoSnapped(int v, int step) {
    if (step <= 1) return v;
    return v > 0 ? step * ((v + step / 2) / step) : step * ((v - step / 2) / step);
}

Object* EchoBox::initialize() {
    super::initialize();
    width_ = 2;
    color_ = 0;
    clipListView_ = toolkitHost().mdiClientView();
    return this;
}

Object* EchoBox::free() {
    erase();
    if (currentDispDriver) currentDispDriver->flush();
    return super::free();
}

EchoBox* EchoBox::origin(PackedPoint p) {
    if (p == origin()) return this;
    x_ = p.x();
    y_ = p.y();
    if (visible_) show();
    return this;
}

EchoBox* EchoBox::extent(PackedPoint e) {
    if (e == extent()) return this;
    w_ = e.x();
    h_ = e.y();
    if (visible_) show();
    return this;
}

// The corner is the last pixel inside the box, hence the + 1: a box 10 wide with its corner at x
// 19 starts at 10.
EchoBox* EchoBox::corner(PackedPoint c) { return origin({c.x() - w_ + 1, c.y() - h_ + 1}); }
EchoBox* EchoBox::center(PackedPoint c) { return origin({c.x() - w_ / 2, c.y() - h_ / 2}); }
EchoBox* EchoBox::moveBy(PackedPoint d) { return origin(origin() + d); }

// Nothing is redrawn here, and drawn_ remembers corners only. Erasing uses the width and colour of
// the moment, so change either only while the outline is hidden.
EchoBox* EchoBox::width(int w) {
    width_ = static_cast<std::int16_t>(w);
    return this;
}

EchoBox* EchoBox::backgroundColorIndex(ColorIndex c) {
    color_ = c;
    return this;
}

EchoBox* EchoBox::clipListView(View* v) {
    clipListView_ = v;
    return this;
}

// drawnRects_ runs parallel to rects_, index for index, so both must grow together. The new entry
// has no drawn corners yet; add boxes while the outline is hidden.
EchoBox* EchoBox::addRectSize(PackedPoint o, PackedPoint e) {
    rects_.push_back({o, e});
    drawnRects_.emplace_back();
    return this;
}

EchoBox* EchoBox::offsetRectsBy(PackedPoint d) {
    for (Box& b : rects_) b.origin -= d;
    return this;
}

EchoBox* EchoBox::updateRectListBy(PackedPoint d) {
    for (Box& b : rects_) b.origin += d;
    return this;
}

EchoBox* EchoBox::setScrollContext(View* v) { return setScrollContextScrollAll(v, false); }

EchoBox* EchoBox::setScrollContextScrollAll(View* v, bool all) {
    scrollContext_ = v;
    scrollAll_ = all;
    scrollEnabled_ = true;
    return this;
}

EchoBox* EchoBox::scrollEnabled(bool on) {
    scrollEnabled_ = on;
    return this;
}

// The caller owns the copy and must free it. Nil means that there is no clip list.
Region* EchoBox::clipCopy() const {
    View* v = clipListView_ ? clipListView_ : currentDispDriver;
    Region* list = v ? v->clipList() : nullptr;
    return list ? static_cast<Region*>(list->copy()) : nullptr;
}

EchoBox* EchoBox::show() {
    Region* clip = clipCopy();
    updateClipBy(true, clip);
    if (clip) clip->free();
    return this;
}

EchoBox* EchoBox::erase() {
    Region* clip = clipCopy();
    updateClipBy(false, clip);
    if (clip) clip->free();
    return this;
}

EchoBox* EchoBox::updateClipBy(bool draw, Region* clip) {
    // Erasing a hidden outline must do nothing, since exclusive-or would draw it instead. Drawing
    // a visible one goes on, because that is how it moves.
    if ((!visible_ && !draw) || !currentDispDriver) return this;
    if (rects_.empty())
        updateGutsClipBy(draw, clip);
    else
        multiUpdateClipBy(draw, clip);
    return this;
}

// Draws the box at its new place and the remembered one again, which erases it.
void EchoBox::updateGutsClipBy(bool draw, Region* clip) {
    DispDriver* d = currentDispDriver;
    const Drawn old = drawn_;
    // A negative extent is allowed while sizing, so the corners are put in order here: x 10 with
    // width 5 covers 10 to 14, with width -5 it covers 4 to 10.
    drawn_ = {std::min<std::int16_t>(x_, x_ + w_ - 1), std::min<std::int16_t>(y_, y_ + h_ - 1),
              std::max<std::int16_t>(x_, x_ + w_ - 1), std::max<std::int16_t>(y_, y_ + h_ - 1)};
    const auto box = [&](const Drawn& r) {
        d->drawBoxAtSizeWidthColorIndexRule({r.x1, r.y1}, {r.x2 - r.x1 + 1, r.y2 - r.y1 + 1}, width_, color_, ruleXor);
    };
    // Nil draws on the whole screen: whatever clip the last repaint left must not hide
    // the outline, nor keep it from erasing itself.
    d->setClipRegion(clip);
    d->lockSize({}, {});
    if (draw) box(drawn_);
    if (visible_) box(old);
    visible_ = draw;
    d->unlock();
}

// Each further box in turn takes the main box's place; the main box is not drawn.
void EchoBox::multiUpdateClipBy(bool draw, Region* clip) {
    const Box main{origin(), extent()};
    const Drawn mainDrawn = drawn_;
    const bool wasVisible = visible_;
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        x_ = rects_[i].origin.x(), y_ = rects_[i].origin.y();
        w_ = rects_[i].extent.x(), h_ = rects_[i].extent.y();
        drawn_ = drawnRects_[i];
        // updateGutsClipBy leaves visible_ equal to draw. Without this reset a first show would
        // also draw the second box's stale corners, and an erase would stop after the first box.
        visible_ = wasVisible;
        updateGutsClipBy(draw, clip);
        drawnRects_[i] = drawn_;
    }
    x_ = main.origin.x(), y_ = main.origin.y(), w_ = main.extent.x(), h_ = main.extent.y();
    drawn_ = mainDrawn;
}

bool EchoBox::isLegalExcludeConviews(View* v, Collection* frames) {
    if (!frames) return true;
    ToolkitHost& host = toolkitHost();
    for (int i = 0; i < frames->size(); ++i) {
        const Object* m = static_cast<View*>(frames->at(i))->model();
        // Climbs from the work area's own model through its contexts to the root. With a nil v
        // there is nothing to climb, and the answer is true.
        for (Object* c = v ? v->model() : nullptr; c; c = host.contextOfModel(c))
            if (c == m) return false;
    }
    return true;
}

EchoBox* EchoBox::smoothMoveToSize(PackedPoint o, PackedPoint e) {
    Region* clip = clipCopy();
    smoothMoveToSizeSpeedAccelClipBy(o, e, 6, 6, clip);
    if (clip) clip->free();
    return this;
}

// The edges travel at a speed that slows down over the last quarter; an animation
// never takes more than about a second of each phase.
EchoBox* EchoBox::smoothMoveToSizeSpeedAccelClipBy(PackedPoint o, PackedPoint e, int speed, int accel,
                                                   Region* clip) {
    static constexpr int rates[] = {0, 2, 4, 7, 13, 20, 30, 35, 40, 70, 100};
    const auto rate = [](int i) { return rates[std::clamp(i, 0, 10)]; };
    const int x0 = x_, y0 = y_, w0 = w_, h0 = h_;
    const int dx = o.x() - x0, dy = o.y() - y0;
    const int dr = o.x() + e.x() - (x0 + w0), db = o.y() + e.y() - (y0 + h0);
    const int dist = std::max({std::abs(dx), std::abs(dy), std::abs(dr), std::abs(db)});
    if (dist > 0) {
        // f is the fraction of the way covered, v its starting speed per second and c its
        // acceleration. With both indices 6 and a distance of 400, v is 1.5 and c is 6, so f
        // reaches 0.75 after 0.25 seconds.
        double v = rate(speed) * 0.05, c = rate(accel) * 80.0 / dist, base = 0, f = 0;
        double start = eventClockSeconds();
        bool decelerating = false;
        while (f < 1) {
            // Each edge is interpolated by itself and the size follows from the edges, so an edge
            // that does not travel stays still despite rounding.
            const int left = x0 + int(f * dx), top = y0 + int(f * dy);
            const PackedPoint at(left, top), size(x0 + w0 + int(f * dr) - left, y0 + h0 + int(f * db) - top);
            if (at != origin() || size != extent()) {
                x_ = at.x(), y_ = at.y(), w_ = size.x(), h_ = size.y();
                updateClipBy(true, clip);
                if (currentDispDriver) currentDispDriver->flush();
            }
            double now = eventClockSeconds();
            // The second phase restarts the clock at the fraction reached. In the example above v
            // rises to about 3 and c turns to -0.75.
            if (f > 0.75 && !decelerating) {
                v += c * (now - start);
                c *= -0.125;
                base = f;
                start = now;
                decelerating = true;
            }
            const double t = now - start;
            f = base + (c * t + v) * t;
            if (f < base) f = base + 0.1;
            // Also ends the loop when both rates are 0, where f would stay 0 for good.
            if (t > 1) break;
        }
    }
    // The fields are set directly once the outline is erased, so the final rectangle is stored but
    // not drawn.
    updateClipBy(false, clip);
    x_ = o.x(), y_ = o.y(), w_ = e.x(), h_ = e.y();
    return this;
}

}  // namespace qel
