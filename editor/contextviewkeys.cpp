// ContextView: the keys of the work area, which scroll it, and drag scrolling.

#include <cstring>

#include "editor/contextview.h"
#include "runtime/escapeframe.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/stdcursors.h"

namespace qel {

namespace {

// Control characters that menus and the main window take as their shortcuts.
bool leftToMenus(unsigned char c) {
    // A lone character from this list makes keyboardEvent return false: a typed 3 is passed on, a
    // typed 8 is kept.
    static constexpr unsigned char passed[] = {1, 2, 3, 5, 6, 7, 13, 14, 15, 16, 18, 19, 20, 22, 23, 24, 26, 31};
    return std::memchr(passed, c, sizeof passed) != nullptr;
}

}  // namespace

// Returns true for a key the work area keeps and false for one it leaves to others.
bool ContextView::keyboardEvent() {
    const InputEvent& e = currentEvent;
    const bool shift = e.modifiers & modifierShift;
    const PackedPoint size = extent();
    // Returns true so that the cases below can scroll and answer in one expression.
    auto scrollBy = [&](int dx, int dy) {
        clearAnyTipNoCursorChange();
        scroll(dx, dy);
        scrollComplete();
        return true;
    };
    switch (e.keyCode) {
    // Without Shift the arrow is still kept, but the || stops before scrollBy, so nothing moves
    // and a tip stays up.
    case keyLeft: return !shift || scrollBy(-gridUnit, 0);
    case keyRight: return !shift || scrollBy(gridUnit, 0);
    case keyUp: return !shift || scrollBy(0, -gridUnit);
    case keyDown: return !shift || scrollBy(0, gridUnit);
    case keyHome:
        clearAnyTipNoCursorChange();
        shift ? homeDown() : homeUp();
        return true;
    // A page is 4 units short of the extent, so a strip of the old view stays visible: a height of
    // 300 scrolls by 296. Shift pages sideways.
    case keyPageUp: return shift ? scrollBy(size.x() - 4, 0) : scrollBy(0, size.y() - 4);
    case keyPageDown: return shift ? scrollBy(4 - size.x(), 0) : scrollBy(0, 4 - size.y());
    case keyNone:
        if (e.keyTextLength == 0) return false;
        clearAnyTipNoCursorChange();
        return !(e.keyTextLength == 1 && leftToMenus(static_cast<unsigned char>(e.keyText[0])));
    default: return false;
    }
}

ContextView* ContextView::homeUp() {
    scroll(4 - dataLeft_, 4 - dataTop_);
    scrollComplete();
    return this;
}

// Brings the right and bottom edges of the data to 5 units inside the extent: width 500 and
// dataRight_ 700 give a shift of -205, to 495.
ContextView* ContextView::homeDown() {
    const PackedPoint e = extent();
    scroll(e.x() - dataRight_ - 5, e.y() - dataBottom_ - 5);
    scrollComplete();
    return this;
}

// Follows the pointer until no button is down and returns the total movement, zero if it never
// moved.
PackedPoint ContextView::interactiveScrollFrom(PackedPoint start) {
    if (rootContext() != this && superView()) superView()->toFront();
    DispDriver* d = currentDispDriver;
    d->pushCursor(stdCursors[dragCursor]);
    PackedPoint total, last = start;
    bool failed = false;
    // An error in the loop is held here so that the pushed cursor is popped before the error goes
    // on.
    escGuard(
        [&] {
            while (Sensor::anyButtonDown()) {
                const PackedPoint p = Sensor::origin();
                if (p == last) continue;
                // Each step scrolls only by the change since the last point: from (10, 10) through
                // (15, 12) to (30, 12) the steps are (5, 2) and (15, 0), total (20, 2).
                scrollNoSnap(p.x() - last.x(), p.y() - last.y());
                total += p - last;
                last = p;
            }
        },
        [&](int) { failed = true; });
    d->popCursor();
    if (failed) propagateError();
    scrollComplete();
    return total;
}

}  // namespace qel
