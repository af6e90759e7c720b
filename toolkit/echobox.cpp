#include "toolkit/echobox.h"

#include <algorithm>

#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/region.h"
#include "toolkit/sensor.h"
#include "toolkit/stdcursors.h"
#include "toolkit/toolkithost.h"

namespace qel {

QEL_DEFINE_CLASS(EchoBox, "#@ssssCsssssi@", QEL_METHOD("show", &EchoBox::show), QEL_METHOD("erase", &EchoBox::erase),
                 QEL_METHOD("sizeFromUser", &EchoBox::sizeFromUser),
                 QEL_METHOD("modernSizeFromUser:", &EchoBox::modernSizeFromUser),
                 QEL_METHOD("fromUserWithDelta:", &EchoBox::fromUserWithDelta));

namespace {

// Rounds half away from zero to a multiple of step.
int snapped(int v, int step) {
    if (step <= 1) return v;
    return v > 0 ? step * ((v + step / 2) / step) : step * ((v - step / 2) / step);
}

PackedPoint pointer() { return currentEvent.position; }

}  // namespace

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

EchoBox* EchoBox::corner(PackedPoint c) { return origin({c.x() - w_ + 1, c.y() - h_ + 1}); }
EchoBox* EchoBox::moveBy(PackedPoint d) { return origin(origin() + d); }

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

// Draws the box at its new place and the remembered one again, which erases it.
EchoBox* EchoBox::updateClipBy(bool draw, Region* clip) {
    DispDriver* d = currentDispDriver;
    if ((!visible_ && !draw) || !d) return this;
    const std::int16_t oldX1 = drawnX1_, oldY1 = drawnY1_, oldX2 = drawnX2_, oldY2 = drawnY2_;
    drawnX1_ = std::min<std::int16_t>(x_, x_ + w_ - 1);
    drawnX2_ = std::max<std::int16_t>(x_, x_ + w_ - 1);
    drawnY1_ = std::min<std::int16_t>(y_, y_ + h_ - 1);
    drawnY2_ = std::max<std::int16_t>(y_, y_ + h_ - 1);
    d->lockSize({}, {});
    if (draw)
        d->drawBoxAtSizeWidthColorIndexRule({drawnX1_, drawnY1_}, {drawnX2_ - drawnX1_ + 1, drawnY2_ - drawnY1_ + 1},
                                            width_, color_, ruleXor, clip);
    if (visible_)
        d->drawBoxAtSizeWidthColorIndexRule({oldX1, oldY1}, {oldX2 - oldX1 + 1, oldY2 - oldY1 + 1}, width_, color_,
                                            ruleXor, clip);
    visible_ = draw;
    d->unlock();
    return this;
}

template <class Body, class Cleanup>
void EchoBox::guarded(Body&& body, Cleanup&& cleanup) {
    bool failed = false;
    escGuard(body, [&](int) { failed = true; });
    cleanup();
    if (failed) propagateError();
}

bool EchoBox::moveFromUser() { return moveFromUserSnapBy({}, 1); }
bool EchoBox::moveFromUser(PackedPoint p) { return moveFromUserSnapBy(p, 1); }

bool EchoBox::moveFromUserSnapBy(PackedPoint p, int snap) {
    DispDriver* d = currentDispDriver;
    const CursorHandle noted = d->currentCursor();
    bool escaped = false;
    Region* clip = clipCopy();
    d->updateView();
    d->setModalBehavior();
    guarded(
        [&] {
            updateClipBy(true, clip);
            PackedPoint last = pointer();
            for (bool done = false; !done;) {
                const bool changed = Sensor::anyButtonChanged();
                escaped = currentEvent.keyTextLength > 0 && currentEvent.keyText[0] == 27;
                const PackedPoint offset = origin() + (pointer() - last) - p;
                const PackedPoint step = p + PackedPoint(snapped(offset.x(), snap), snapped(offset.y(), snap)) - origin();
                last += step;
                currentEvent.position = last;
                if (!step.isZero()) {
                    x_ += step.x();
                    y_ += step.y();
                    updateClipBy(true, clip);
                }
                done = changed || escaped;
            }
        },
        [&] {
            d->clearModalBehavior();
            updateClipBy(false, clip);
            if (clip) clip->free();
            if (d->currentCursor() != noted) d->setCursor(noted);
        });
    if (!escaped) return true;
    origin(p);
    return false;
}

EchoBox* EchoBox::sizeFromUser() { return sizeFromUserSnapBy(1); }

EchoBox* EchoBox::sizeFromUserSnapBy(int snap) {
    guarded(
        [&] {
            currentDispDriver->updateView();
            show();
            PackedPoint previous = pointer() - onePoint;
            do {
                const PackedPoint size(snapped(pointer().x() - x_ + 1, snap), snapped(pointer().y() - y_ + 1, snap));
                const PackedPoint c = origin() + size - onePoint;
                currentEvent.position = c;
                const PackedPoint step = c - previous;
                previous = c;
                if (!step.isZero()) extent(size);
            } while (Sensor::anyButtonDown());
        },
        [&] {
            normalize();
            erase();
        });
    return this;
}

EchoBox* EchoBox::modernSizeFromUser(int handle) {
    const PackedPoint start = pointer();
    const PackedPoint startExtent = extent();
    guarded(
        [&] {
            currentDispDriver->updateView();
            show();
            PackedPoint previous = start;
            do {
                // The side handles move one edge only.
                if (handle == 4) currentEvent.position = {pointer().x(), start.y()};
                if (handle == 6) currentEvent.position = {start.x(), pointer().y()};
                const PackedPoint p = pointer();
                if (p == previous) continue;
                previous = p;
                const int right = x_ + w_, bottom = y_ + h_;
                switch (handle) {
                case 0: origin(p)->extent({right - p.x(), bottom - p.y()}); break;
                case 1: origin({x_, p.y()})->extent({startExtent.x(), bottom - p.y()}); break;
                case 2: origin({x_, p.y()})->extent({p.x() - x_ + 1, bottom - p.y()}); break;
                case 3: origin({p.x(), y_})->extent({right - p.x(), startExtent.y()}); break;
                case 4: extent({p.x() - x_ + 1, startExtent.y()}); break;
                case 5: origin({p.x(), y_})->extent({right - p.x(), p.y() - y_ + 1}); break;
                case 6: extent({startExtent.x(), p.y() - y_ + 1}); break;
                case 7: extent({p.x() - x_ + 1, p.y() - y_ + 1}); break;
                default: break;
                }
            } while (Sensor::anyButtonDown());
        },
        [&] {
            normalize();
            erase();
        });
    return this;
}

void EchoBox::normalize() {
    PackedPoint o = origin(), e = extent();
    if (e.x() < 0) {
        o = {o.x() + e.x(), o.y()};
        e = {-e.x(), e.y()};
    }
    if (e.y() < 0) {
        o = {o.x(), o.y() + e.y()};
        e = {e.x(), -e.y()};
    }
    origin(o);
    extent(e);
}

bool EchoBox::fromUser() { return fromUserWithDelta(5000); }

bool EchoBox::fromUserWithDelta(int distanceSquared) {
    DispDriver* d = currentDispDriver;
    const CursorHandle place = stdCursors[placeCursor];
    d->pushCursor(d->currentCursor() == place ? place : stdCursors[runCursor]);
    origin(pointer());
    bool accepted = false;
    guarded(
        [&] {
            accepted = moveFromUser();
            d->setCursor(stdCursors[sizeCursor]);
            show();
            while (accepted && Sensor::anyButtonDown()) {
                const PackedPoint away = pointer() - origin();
                if (away.x() * away.x() + away.y() * away.y() > distanceSquared) {
                    sizeFromUser();
                    break;
                }
            }
        },
        [&] {
            erase();
            d->popCursor();
        });
    return accepted;
}

}  // namespace qel
