// EchoBox: the modal loops that follow the pointer, and auto-scroll.

#include <algorithm>

#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/eventservice.h"
#include "toolkit/dispdriver.h"
#include "toolkit/echobox.h"
#include "toolkit/inputevent.h"
#include "toolkit/region.h"
#include "toolkit/sensor.h"
#include "toolkit/statusbar.h"
#include "toolkit/stdcursors.h"
#include "toolkit/toolkithost.h"

namespace qel {

namespace {

// Runs the modal loops that place, move and size an outline, and scrolls the work area under them.
// Each loop polls Sensor, reads the pointer from currentEvent.position, and may write a snapped
// position back there so that later steps see the adjusted pointer. Placing runs the move loop
// first and then, if the drag goes far enough, the sizing loop. The move loop and
// sizeFromUserSnapByShowWH call checkForAutoScrollTurningOff on every pass and add the steps it
// returns to scrollDelta_. The loops run inside guarded, so that outline, cursor and status bar
// are put back even when an error ends them.
PackedPoint pointer() { return currentEvent.position; }

// The status bar shows positions and sizes when asked, and always while debugging.
bool showingValues(bool asked) { return asked || errorState.debugLevel > 0; }

// The length is tested first, so that the text of an event without a key is not read. 27 is the
// character code of Esc.
bool escapeTyped() { return currentEvent.keyTextLength > 0 && currentEvent.keyText[0] == 27; }

// Comparing squares avoids a root, and the limit itself does not count as farther: with 5000, an
// offset of (50, 50) gives exactly 5000 and fails, (51, 50) gives 5101 and passes.
bool fartherThan(PackedPoint a, PackedPoint b, int distanceSquared) {
    const PackedPoint d = a - b;
    return d.x() * d.x() + d.y() * d.y() > distanceSquared;
}

// Auto-scroll's timing, shared by every echo box: when the pointer entered a band, the
// last check, the interval between the last two checks and the speed.
struct ScrollTiming {
    // Seconds on the clock of eventClockSeconds; dPrev is a duration, the others are moments.
    double t0 = 0, tLast = 0, dPrev = 0;
    // The distance of one scroll step, kept at 1 or more.
    int speed = 1;
};
ScrollTiming timing;

// Why a drop is refused when the caller gave no text of its own.
const char* refusal(bool overWorkArea, bool group, Collection* excludeConviews) {
    // The order matters: no work area outranks the kind of frame, and a group gets the general
    // text without a look at its members. For a single frame only the first entry counts; a nil or
    // empty collection falls through to the last text.
    if (!overWorkArea)
        return group ? "Objects cannot be placed in the workspace (Press Esc to cancel)"
                     : "An object cannot be placed in the workspace (Press Esc to cancel)";
    if (group) return "A UserObject in this group cannot be placed in its Edit window or descendent";
    View* first = excludeConviews && excludeConviews->size() > 0 ? static_cast<View*>(excludeConviews->at(0)) : nullptr;
    if (first && toolkitHost().isUserObject(first->model()))
        return "A UserObject cannot be placed in its Edit window or descendent";
    return "A CallBox cannot be placed in its called function's edit window (recursion is not supported in Xo Qel)";
}

}  // namespace

// The error is only noted inside the escape frame. Cleanup runs after the frame is left, so an
// error raised by cleanup itself goes straight to the caller's frame, and the noted one is passed
// on last.
template <class Body, class Cleanup>
void EchoBox::guarded(Body&& body, Cleanup&& cleanup) {
    bool failed = false;
    escGuard(body, [&](int) { failed = true; });
    cleanup();
    if (failed) propagateError();
}

bool EchoBox::legalAtPointer(Collection* excludeConviews, View** area) const {
    View* v = toolkitHost().contextContainingPtWillModify(pointer(), false);
    // Set even when the answer is false, so that the caller can tell a pointer outside any work
    // area from one over a forbidden area.
    if (area) *area = v;
    return v && isLegalExcludeConviews(v, excludeConviews);
}

bool EchoBox::moveFromUser() { return moveFromUserSnapBy({}, 1); }
bool EchoBox::moveFromUser(PackedPoint p) { return moveFromUserSnapBy(p, 1); }

bool EchoBox::moveFromUserSnapBy(PackedPoint p, int snap) {
    return moveFromUserSnapByShowXYShowUnavailableCursorExcludeConviewsValidConviewOkayMessageErrorMessage(
        p, snap, false, false, nullptr, nullptr, nullptr, nullptr);
}

bool EchoBox::moveFromUserSnapByShowXYShowUnavailableCursorExcludeConviewsValidConviewOkayMessageErrorMessage(
    PackedPoint p, int snap, bool showXY, bool showUnavailableCursor, Collection* excludeConviews,
    View* validConview, const char* okayMessage, const char* errorMessage) {
    DispDriver* d = currentDispDriver;
    ToolkitHost& host = toolkitHost();
    // Noted before the loop changes it, for showDrop to return to over a legal place and for
    // cleanup to restore.
    const CursorHandle noted = d->currentCursor();
    const bool showXYValues = showingValues(showXY);
    bool escaped = false;
    Region* clip = nullptr;
    // The cursor, the outline and the status bar say whether a release here is allowed.
    const auto showDrop = [&] {
        View* area = nullptr;
        const bool legal = legalAtPointer(excludeConviews, &area);
        if (legal && (!validConview || area == validConview)) {
            if (d->currentCursor() != noted) d->setCursor(noted);
            updateClipBy(true, clip);
            okayMessage ? host.displayStatus(okayMessage) : host.displayStatusReady();
            return;
        }
        d->setCursor(stdCursors[forbiddenCursor]);
        updateClipBy(false, clip);
        // The caller's text serves both kinds of refusal. Without one, a legal area that is merely
        // not validConview leaves the status bar as it was.
        if (errorMessage)
            host.displayStatus(errorMessage);
        else if (!legal)
            host.displayStatus(refusal(area != nullptr, rects_.size() > 1, excludeConviews));
    };
    guarded(
        [&] {
            d->updateView();
            d->setModalBehavior();
            if (showXYValues) StatusBar::displayXY(x_ - p.x(), y_ - p.y());
            clip = clipCopy();
            updateClipBy(true, clip);
            PackedPoint last = pointer();
            bool scrolling = false;
            for (bool done = false; !done;) {
                const bool changed = Sensor::anyButtonChanged();
                escaped = escapeTyped();
                // Where the outline would be relative to p if it followed the pointer exactly;
                // only this offset is snapped, so the grid starts at p. With p 0, snap 10, origin
                // 20 and last 100, a pointer at 107 gives offset 27, snapped to 30, and a step of
                // 10.
                const PackedPoint offset = origin() + (pointer() - last) - p;
                const PackedPoint step =
                    p + PackedPoint(echoSnapped(offset.x(), snap), echoSnapped(offset.y(), snap)) - origin();
                // last advances by the snapped step, not by the pointer's travel, so its distance
                // from the origin stays constant and small movements are not lost. In the example
                // last becomes 110 and the origin 30, still 80 apart.
                last += step;
                currentEvent.position = last;
                scrollDelta_ += checkForAutoScrollTurningOff(scrolling, nullptr);
                if (!step.isZero()) {
                    // The fields are set directly, because origin(p) would show the outline at
                    // once, with another clip copy and before showDrop has judged the place. The
                    // further boxes hold positions of their own and must take the same step.
                    x_ += step.x();
                    y_ += step.y();
                    updateRectListBy(step);
                    if (showUnavailableCursor)
                        showDrop();
                    else
                        updateClipBy(true, clip);
                    if (showXYValues) StatusBar::displayXY(x_ - p.x(), y_ - p.y());
                }
                // The continue skips the line that sets done, so the loop goes on after the beep.
                if (changed && showUnavailableCursor && !legalAtPointer(excludeConviews)) {
                    d->beep();
                    continue;
                }
                done = changed || escaped;
            }
        },
        [&] {
            // clip may still be nil here if the body failed early. The outline is erased before
            // the region that limits it is freed.
            d->clearModalBehavior();
            updateClipBy(false, clip);
            if (clip) clip->free();
            StatusBar::displayXYClear();
            if (d->currentCursor() != noted) d->setCursor(noted);
        });
    if (!escaped) return true;
    // The outline is already erased, so this moves the box without drawing it.
    origin(p);
    host.displayStatusReady();
    return false;
}

EchoBox* EchoBox::sizeFromUser() { return sizeFromUserSnapByShowWH(1, false); }
EchoBox* EchoBox::sizeFromUserSnapBy(int snap) { return sizeFromUserSnapByShowWH(snap, false); }

EchoBox* EchoBox::sizeFromUserSnapByShowWH(int snap, bool showWH) {
    const bool showWHValues = showingValues(showWH);
    guarded(
        [&] {
            currentDispDriver->updateView();
            if (showWHValues) StatusBar::displayWH(pointer().x() - x_, pointer().y() - y_);
            show();
            // Starting one pixel off makes the first step nonzero, so that the extent is set on
            // the first pass even if the pointer has not moved.
            PackedPoint previous = pointer() - onePoint;
            bool scrolling = false;
            do {
                // The size is snapped and the pointer is then put on the resulting corner. With x_
                // 100, snap 10 and the pointer at 127, size 28 becomes 30, the corner 129, and the
                // extent computed from it is again 30.
                const PackedPoint size(echoSnapped(pointer().x() - x_ + 1, snap),
                                       echoSnapped(pointer().y() - y_ + 1, snap));
                const PackedPoint c = origin() + size - onePoint;
                currentEvent.position = c;
                const PackedPoint step = c - previous;
                previous = c;
                // The fixed corner moves by the step the work area was scrolled by, and the extent
                // is then taken anew up to the pointer.
                if (const PackedPoint scrolled = checkForAutoScrollTurningOff(scrolling, nullptr); !scrolled.isZero()) {
                    origin(origin() + scrolled);
                    extent(pointer() - origin() + onePoint);
                    scrollDelta_ += scrolled;
                }
                if (!step.isZero()) {
                    extent(pointer() - origin() + onePoint);
                    if (showWHValues) StatusBar::displayWH(w_, h_);
                }
            } while (Sensor::anyButtonDown());
        },
        [&] { endSizing(); });
    return this;
}

EchoBox* EchoBox::modernSizeFromUser(int handle) {
    const PackedPoint start = pointer();
    const PackedPoint startExtent = extent();
    guarded(
        [&] {
            currentDispDriver->updateView();
            StatusBar::displayWH(w_, h_);
            show();
            PackedPoint previous = start;
            do {
                // The side handles move one edge only.
                if (handle == 4) currentEvent.position = {pointer().x(), start.y()};
                if (handle == 6) currentEvent.position = {start.x(), pointer().y()};
                const PackedPoint p = pointer();
                // In a do loop, continue jumps to the condition, so Sensor is still polled and a
                // release still ends the loop.
                if (p == previous) continue;
                previous = p;
                // Taken before the origin moves, these are the first column and row past the box.
                // They pin the edge opposite the handle: with x_ 10 and w_ 30, right is 40, and
                // dragging the left edge to 15 leaves a width of 25.
                const int right = x_ + w_, bottom = y_ + h_;
                switch (handle) {
                case 0: origin(p)->extent({right - p.x(), bottom - p.y()}); break;
                // A handle on the middle of a side takes the other dimension from startExtent, so
                // sideways drift of the pointer does not change it.
                case 1: origin({x_, p.y()})->extent({startExtent.x(), bottom - p.y()}); break;
                case 2: origin({x_, p.y()})->extent({p.x() - x_ + 1, bottom - p.y()}); break;
                case 3: origin({p.x(), y_})->extent({right - p.x(), startExtent.y()}); break;
                case 4: extent({p.x() - x_ + 1, startExtent.y()}); break;
                case 5: origin({p.x(), y_})->extent({right - p.x(), p.y() - y_ + 1}); break;
                case 6: extent({startExtent.x(), p.y() - y_ + 1}); break;
                case 7: extent({p.x() - x_ + 1, p.y() - y_ + 1}); break;
                default: break;
                }
                StatusBar::displayWH(w_, h_);
            } while (Sensor::anyButtonDown());
        },
        [&] { endSizing(); });
    return this;
}

// The outline ends erased with a positive extent, the size no longer shown.
void EchoBox::endSizing() {
    normalize();
    erase();
    StatusBar::displayWHClear();
}

// An extent of -20 at x 100 becomes 20 at x 80. A zero extent is left as it is.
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

// The threshold is a squared distance, so 5000 means a drag of about 71 pixels.
bool EchoBox::fromUser() { return fromUserWithDelta(5000); }

bool EchoBox::fromUserWithDelta(int distanceSquared) {
    return fromUserWithDeltaShowXYShowWHShowUnavailableCursorExcludeConviewsOkayMessageErrorMessage(
        distanceSquared, false, false, false, nullptr, nullptr, nullptr);
}

// A press without a drag keeps the extent the box had.
bool EchoBox::fromUserWithDeltaShowXYShowWHShowUnavailableCursorExcludeConviewsOkayMessageErrorMessage(
    int distanceSquared, bool showXY, bool showWH, bool showUnavailableCursor, Collection* excludeConviews,
    const char* okayMessage, const char* errorMessage) {
    DispDriver* d = currentDispDriver;
    const CursorHandle place = stdCursors[placeCursor];
    // A place cursor that the caller has already set is kept; any other gives way to the run
    // cursor. Pushing lets cleanup return to the cursor from before the call.
    d->pushCursor(d->currentCursor() == place ? place : stdCursors[runCursor]);
    origin(pointer());
    bool accepted = false;
    guarded(
        [&] {
            // The move starts from p (0, 0) with the box already at the pointer, so the values
            // shown are the box's own position, and Esc leaves the origin at (0, 0).
            accepted =
                moveFromUserSnapByShowXYShowUnavailableCursorExcludeConviewsValidConviewOkayMessageErrorMessage(
                    {}, 1, showXY, showUnavailableCursor, excludeConviews, nullptr, okayMessage, errorMessage);
            d->setCursor(stdCursors[sizeCursor]);
            // Sizing must keep to the scroll context found so far instead of switching to
            // whichever work area the pointer crosses.
            scrollAll_ = false;
            // The move loop erased the outline when it ended, so it is shown again for the drag.
            show();
            // Waits with the button held. A release before the threshold ends the loop with the
            // extent untouched; past it, the sizing loop runs until the release.
            while (accepted && Sensor::anyButtonDown()) {
                if (fartherThan(pointer(), origin(), distanceSquared)) {
                    sizeFromUserSnapByShowWH(1, showWH);
                    break;
                }
            }
        },
        [&] {
            erase();
            d->popCursor();
            StatusBar::displayXYClear();
            StatusBar::displayWHClear();
        });
    return accepted;
}

// Unlike fromUser there is no placing phase: the origin is fixed at the pointer now, and if no
// button is down the outline is shown and erased at once.
EchoBox* EchoBox::immediateFromUserWithDelta(int distanceSquared) {
    DispDriver* d = currentDispDriver;
    origin(pointer());
    d->pushCursor(stdCursors[sizeCursor]);
    scrollAll_ = false;
    guarded(
        [&] {
            show();
            while (Sensor::anyButtonDown()) {
                if (fartherThan(pointer(), origin(), distanceSquared)) {
                    sizeFromUser();
                    break;
                }
            }
        },
        [&] {
            erase();
            d->popCursor();
        });
    return this;
}

// The outline must be off the screen while the contents move, or drawing it again at the old place
// would no longer cancel it.
void EchoBox::scrollContextBy(PackedPoint step) {
    erase();
    scrollContext_->scrollNoSnap(step.x(), step.y());
    show();
}

// The pointer resting in a band along the work area's edges scrolls it toward that edge,
// after a delay, faster the longer it stays.
PackedPoint EchoBox::checkForAutoScrollTurningOff(bool& scrolling, View* hide) {
    ToolkitHost& host = toolkitHost();
    const double now = eventClockSeconds();
    if (!scrollEnabled_) {
        timing.t0 = timing.tLast = now;
        return {};
    }
    // The context is chosen anew only outside a scroll, so it cannot change halfway. Another work
    // area starts its scrollDelta_ from zero.
    if (scrollAll_ && !scrolling) {
        View* under = host.contextContainingPtWillModify(pointer(), false);
        if (under != scrollContext_) {
            scrollContext_ = under;
            scrollDelta_ = {};
        }
    }
    if (!scrollContext_) {
        timing.t0 = timing.tLast = now;
        return {};
    }
    View* v = scrollContext_;
    int left = v->left(), top = v->top(), right = v->left() + v->width() - 1, bottom = v->top() + v->height() - 1;
    // Only the part of the work area inside the client area counts, so that the bands lie where
    // the pointer can reach them.
    if (View* client = host.mdiClientView()) {
        left = std::max<int>(left, client->left());
        top = std::max<int>(top, client->top());
        right = std::min(right, client->left() + client->width());
        bottom = std::min(bottom, client->top() + client->height());
    }
    const int x = pointer().x(), y = pointer().y(), m = autoScrollMargin;
    const bool acrossX = x >= left && x < right, acrossY = y >= top && y < bottom;
    // The bands overlap in the corners, where the area scrolls along both axes at once.
    const bool inTop = acrossX && y >= top && y < top + m, inBottom = acrossX && y >= bottom - m && y < bottom;
    const bool inLeft = acrossY && x >= left && x < left + m, inRight = acrossY && x >= right - m && x < right;
    if (!inTop && !inBottom && !inLeft && !inRight) {
        // Leaving the bands ends a scroll: the outline is out of the way while the view completes
        // it, and hide, erased on entry, comes back.
        if (scrolling) {
            host.displayStatusReady();
            erase();
            v->scrollComplete();
            show();
            if (hide) hide->show();
            scrolling = false;
        }
        return {};
    }
    if (!scrolling) {
        host.displayStatus("Inside An Auto-Scroll Area");
        scrolling = true;
        // Entering a band only starts the clock and resets the speed to 1; the first step comes
        // after autoScrollDelay.
        timing = {now, now, 0, 1};
        if (hide) hide->erase();
        return {};
    }
    if (now - timing.t0 <= autoScrollDelay) {
        // The interval is kept up to date during the delay, so that the first real step does not
        // count the whole wait as one interval.
        timing.dPrev = now - timing.tLast;
        timing.tLast = now;
        return {};
    }
    host.displayStatus("Scrolling...");
    const double interval = now - timing.tLast;
    // The speed follows the change between check intervals. From 0.1 to 0.31 seconds change is 52
    // and settle 2, so the speed grows by 54; from 0.31 back to 0.1 it shrinks by 54. One check
    // adds at most 250.
    int change = int((interval - timing.dPrev) * 250);
    const int settle = int((interval + timing.dPrev) * 5);
    change = std::min(change >= 0 ? change + settle : change - settle, 250);
    // A drop that would reach zero or less is replaced by a drop of 1: speed 40 with change -54
    // gives 39.
    timing.speed = timing.speed + change > 0 ? timing.speed + change : timing.speed - 1;
    timing.speed = std::max(timing.speed, 1);
    timing.dPrev = interval;
    timing.tLast = now;
    const int s = timing.speed;
    // The left and top bands give positive steps, the right and bottom ones negative. In an area
    // too narrow for separate bands opposite steps cancel, and a zero step does not scroll.
    const PackedPoint step((inLeft ? s : 0) - (inRight ? s : 0), (inTop ? s : 0) - (inBottom ? s : 0));
    if (!step.isZero()) scrollContextBy(step);
    return step;
}

}  // namespace qel
