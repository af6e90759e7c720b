// PanelView: the pointer and the keys. A press on a frame moves it on the panel's grid;
// the frame's corner sizes it. A locked panel (secured, running, imported or a carbon
// copy) keeps its frames where they are. Enter and Escape press the panel's buttons.

#include <algorithm>

#include "editor/highlightwait.h"
#include "editor/panelcarrier.h"
#include "editor/panelview.h"
#include "editor/pstart.h"
#include "model/context.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "toolkit/dispdriver.h"
#include "toolkit/echobox.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/stdcursors.h"

namespace qel {

namespace {

// A panel whose model is not a context counts as not being the root panel.
bool isRootPanel(const PanelView* panel) {
    auto* context = dynamic_cast<Context*>(panel->model());
    return context && context->isRootContext();
}

// Runs a modal outline loop; the outline goes and the error goes on either way.
template <class Loop>
void outlineLoop(View* panel, Owned<EchoBox>& echo, Loop&& loop) {
    bool failed = false;
    escGuard(loop, [&](int) { failed = true; });
    // release() gives up the ownership, so the box is freed once, here. The error is passed on
    // only after that, because propagating it may leave the function.
    echo.release()->free();
    if (failed) panel->propagateError();
}

}  // namespace

bool PanelView::processEvent() {
    // With a run-only edition or a secured program, the outlines and the sizing cursor are
    // bypassed and the base class gets the event untouched.
    if (runOnly || !notSecured()) return super::processEvent();
    if (currentEvent.kind == EventKind::rightButtonDown) return handleRBDEvent();
    if (currentEvent.kind != EventKind::cursorMove) return super::processEvent();
    auto* frame = dynamic_cast<PanelCarrier*>(deviceContainingPt(currentEvent.position));
    if (!frame) return super::processEvent();
    // A move with the right button held counts as a press, so sliding from one frame to another
    // outlines the new one.
    if (currentEvent.rightDown) return handleRBDEvent();
    // The sizing cursor over a frame's corner.
    if (!currentEvent.leftDown && frame->shouldSize()) return frame->cursorMove();
    return super::processEvent();
}

bool PanelView::handleRBDEvent() {
    if (carbonCopy_) {
        highlightAndWait();
        return true;
    }
    // The base class sees the event only when no frame lies under the pointer.
    return highlightFrameAt(currentEvent.position) || super::processEvent();
}

bool PanelView::highlightFrameAt(PackedPoint p) {
    auto* frame = dynamic_cast<PanelCarrier*>(deviceContainingPt(p));
    if (frame) frame->highlightAndWait();
    return frame;
}

PanelView* PanelView::highlightAndWait() {
    outlineUntilNextEvent(this);
    return this;
}

bool PanelView::leftButtonDown() {
    // Done before anything else, so that a press anywhere on the panel takes the focus from the
    // field that had it.
    if (currentDispDriver) currentDispDriver->setFocus(nullptr);
    // On the root panel the press is consumed but moves nothing. Elsewhere, false reports a press
    // that hit no frame or fell on an imported context's panel.
    if (isRootPanel(this)) return true;
    View* frame = deviceContainingPt(currentEvent.position);
    auto* context = dynamic_cast<Context*>(model());
    if (!frame || (context && context->isImported())) return false;
    interactiveMove(frame);
    return true;
}

// Drags an outline instead of the frame, then moves the frame once to where the outline ended. The
// carbon copies are brought up to date even when the move is refused.
View* PanelView::interactiveMove(View* v) {
    auto* frame = dynamic_cast<PanelCarrier*>(v);
    if (!frame || isLocked()) return syncUpCarbonCopies();
    const PackedPoint o = frame->outsideOrigin(), e = frame->outsideExtent();
    const bool wasDown = Sensor::anyButtonDown();
    Owned<EchoBox> echo(EchoBox::new_());
    auto place = [&] {
        const PackedPoint p = currentEvent.position;
        // The right and bottom edges are exclusive. For a frame at (10, 10) sized 50 by 20, a
        // pointer at (59, 29) is inside and the outline starts on the frame; at (60, 29) it is
        // outside and the outline's top left corner goes to the pointer.
        const bool inside = p.x() >= o.x() && p.y() >= o.y() && p.x() < o.x() + e.x() && p.y() < o.y() + e.y();
        echo->origin(inside ? o : p)->extent(e);
    };
    echo->backgroundColorIndex(backgroundColorIndex());
    place();
    outlineLoop(this, echo, [&] {
        echo->show();
        Sensor::waitButton();
        // When no button was down on entry, the wait ended with a new press, so the outline is
        // placed again for the position of that press.
        if (!wasDown) {
            echo->erase();
            place();
            echo->show();
        }
        echo->moveFromUserSnapBy(origin(), gridSize_);
        echo->erase();
        const PackedPoint to = echo->origin();
        if (!frame->erased()) frame->erase();
        if (to != o) {
            frame->outsideOrigin(to);
            // Keeps the frame from leaving the panel at the left or top: with the panel's origin
            // at (100, 50), a drop at (90, 70) becomes (100, 70). The right and bottom are not
            // limited here; computeBounds() takes in the new place.
            const PackedPoint inside = PackedPoint::max(to, origin());
            if (inside != to) frame->outsideOrigin(inside);
            setModified();
        }
        frame->toFront();
        frame->show();
        computeBounds();
    });
    // Rows depend on where the frames are, so the order is marked stale and rebuilt at once.
    fieldOrderStale_ = true;
    computeFieldOrdering();
    return syncUpCarbonCopies();
}

View* PanelView::interactiveSize(View* v) {
    auto* frame = dynamic_cast<PanelCarrier*>(v);
    if (!frame || isLocked()) return syncUpCarbonCopies();
    const PackedPoint o = frame->visualOrigin(), e = frame->visualExtent();
    DispDriver* d = currentDispDriver;
    d->pushCursor(stdCursors[sizeCursor]);
    Owned<EchoBox> echo(EchoBox::new_());
    echo->backgroundColorIndex(backgroundColorIndex())->origin(o)->extent(e);
    outlineLoop(this, echo, [&] {
        Sensor::waitButton();
        echo->sizeFromUserSnapByShowWH(gridSize_, true);
        const PackedPoint a = echo->origin(), b = echo->corner();
        // The outline can be pulled past its starting corner, so the top left is the smaller of
        // the two in each direction. The size counts both end points and is at least one grid
        // step: corners (40, 40) and (10, 42) on a grid of 10 give a place of (10, 40) and a size
        // of 31 by 10.
        const PackedPoint at = PackedPoint::min(a, b);
        const PackedPoint size(std::max(std::abs(b.x() - a.x()) + 1, gridSize_),
                               std::max(std::abs(b.y() - a.y()) + 1, gridSize_));
        // A click that changes nothing does not mark the panel as modified, though the frame still
        // comes to the front.
        if (at != o || size != e) {
            frame->moveToSize(at, size);
            setModified();
        }
        frame->toFront();
    });
    d->popCursor();
    computeBounds();
    return syncUpCarbonCopies();
}

// Enter and Escape press the panel's button of that role; without one, the field being
// edited takes its text.
bool PanelView::keyboardEvent() {
    // Only an event that carries exactly one character can be Enter (13) or Escape (27);
    // everything else goes to the base class.
    const char key = currentEvent.keyTextLength == 1 ? currentEvent.keyText[0] : 0;
    if (key != 13 && key != 27) return super::keyboardEvent();
    PanelCarrier* holder = key == 13 ? defaultButtonCarrier_ : escapeButtonCarrier_;
    DispDriver* d = currentDispDriver;
    if (holder && d && holder->canTakeFocus()) {
        // The focus moves to the button's frame before the button is triggered, so a field being
        // edited loses it first. A view that is not a PStart gets the focus but is not triggered.
        d->setFocus(holder);
        if (auto* button = dynamic_cast<PStart*>(holder->clientView())) button->trigger();
        return true;
    }
    if (View* focus = d ? d->getFocus() : nullptr) {
        // Taking the focus away and giving it back to the same view makes the field accept its
        // text while the user stays in it.
        d->setFocus(nullptr);
        d->setFocus(focus);
    }
    return true;
}

}  // namespace qel
