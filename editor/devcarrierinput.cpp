// DevCarrier: selecting by the mouse and the cursors over the frame.

#include "editor/contextview.h"
#include "editor/devcarrier.h"
#include "editor/workareacursors.h"
#include "model/nportdev.h"
#include "runtime/collection.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/polyline.h"

namespace qel {

namespace {

// A pin nearer than this (squared) lets the work area show the pin's name.
constexpr std::int32_t nearPinDistance = 400;

// A hit with no pin counts as 32767, far above nearPinDistance, so an empty search result never
// passes for a near pin. A pin 12 across and 16 down gives 144 + 256 = 400, which is just not
// near, as the callers test with "less than".
std::int32_t devcarrierinputDistanceTo(const PinHit& h, PackedPoint p) { return h.end ? pointDistSquared(p, h.location) : 32767; }

// The low bound is left out and the high one belongs to the range: with low 97 and high 100, the
// values 98, 99 and 100 pass.
bool within(int v, int low, int high) { return low < v && v <= high; }

}  // namespace

// Null when the frame has no context or its host view is not a ContextView, so callers test the
// result before using it.
ContextView* DevCarrier::workArea() const {
    return context_ ? dynamic_cast<ContextView*>(context_->hostView()) : nullptr;
}

DevCarrier* DevCarrier::select() {
    if (ContextView* area = workArea()) area->selectDevice(this);
    return this;
}

DevCarrier* DevCarrier::unSelect() {
    if (ContextView* area = workArea())
        area->unSelectDevice(this);
    else if (Collection* list = ContextView::selectList())
        // A frame taken off its work area leaves the selection all the same.
        list->remove(hideSelectHighlight());
    return this;
}

DevCarrier* DevCarrier::toggleSelect() {
    if (selected_) return unSelect();
    if (ContextView* area = workArea()) area->addSelection(this);
    return this;
}

// Points on the outer edges still belong to the frame; anything beyond them is turned down
// untouched. Selecting comes before the base class handles the event, so a press selects the frame
// even when it lands on a pin hot spot.
bool DevCarrier::processEvent() {
    const PackedPoint p = currentEvent.position, o = outsideOrigin(), c = outsideCorner();
    if (p.x() < o.x() || p.x() > c.x() || p.y() < o.y() || p.y() > c.y()) return false;
    // A press with Shift probes the object and leaves the selection as it is.
    if (currentEvent.kind == EventKind::leftButtonDown && !selected_ && !(currentEvent.modifiers & modifierShift) &&
        notImported())
        select();
    return super::processEvent();
}

bool DevCarrier::leftButtonDown() {
    DispDriver* d = currentDispDriver;
    d->setFocus(nullptr);
    // A view that refused to give up the focus keeps the press.
    if (d->getFocus()) return true;
    // Shift shows the object with its neighbours while held; with Control too, all it feeds.
    if (currentEvent.modifiers & modifierShift) {
        // Shift is tested before Control, so a press with both arrives here and not at the Control
        // test below, which turns the press down.
        if (ContextView* area = workArea())
            currentEvent.modifiers & modifierControl ? area->highlightDownStreamObjects() : area->highlightSingleObject();
        return true;
    }
    if (currentEvent.modifiers & modifierControl) return false;
    const PackedPoint p = currentEvent.position;
    const PinHit in = findInputNearest(p), out = findOutputNearest(p);
    // The pins are tested before the resize zone, so where the two overlap the pin wins and the
    // press is left to others.
    if ((in.end && pointOnPinHotSpot(in, p, false)) || (out.end && pointOnPinHotSpot(out, p, true))) return false;
    if (shouldShowResize()) {
        sizeFromUser();
        return true;
    }
    if (!notImported()) {
        toFront();
        return true;
    }
    // groupMoveFromUser() moves the selected objects, so this frame has to be among them first.
    if (!selected_) select();
    groupMoveFromUser();
    return true;
}

DevCarrier* DevCarrier::groupMoveFromUser() {
    ContextView* area = workArea();
    if (!area) return this;
    // With several objects selected, none is raised here and this method leaves their stacking
    // alone.
    if (const Collection* list = ContextView::selectList(); list && list->size() == 1) toFront();
    area->moveSelectedObjectsNoWait();
    return this;
}

bool DevCarrier::shouldShowResize() {
    if (!notImported()) return false;
    // The zone is an L at the lower right corner, each arm three pixels thick and resizeZone long.
    // With the corner at (200, 100), the lower arm covers y 98 to 100 and the right arm covers x
    // 198 to 200.
    const PackedPoint c = visualCorner(), p = currentEvent.position;
    return (within(p.x(), c.x() - resizeZone, c.x()) && within(p.y(), c.y() - 3, c.y())) ||
           (within(p.x(), c.x() - 3, c.x()) && within(p.y(), c.y() - resizeZone, c.y()));
}

bool DevCarrier::cursorMove() {
    DispDriver* d = currentDispDriver;
    if (shouldShowResize()) {
        d->setCursorReally(stdCursors[resizeCursor]);
        return true;
    }
    const PackedPoint p = currentEvent.position;
    NPortDevice* model = device();
    const bool running = model && model->isRunning();
    bool nearPin = false;
    if (!running)
        nearPin = devcarrierinputDistanceTo(findInputNearestAllInputs(p, true), p) < nearPinDistance ||
                  devcarrierinputDistanceTo(findOutputNearest(p), p) < nearPinDistance;
    auto passOn = [&] { return superView() && superView()->cursorMove(); };
    // No connect cursor is offered here, but near a pin the work area still gets the move, and its
    // answer is ignored.
    if ((currentEvent.modifiers & (modifierShift | modifierControl)) || !notImported()) {
        if (!nearPin) return super::cursorMove();
        passOn();
        return true;
    }
    if (running) return true;
    const PinHit in = findInputNearest(p), out = findOutputNearest(p);
    // The same hot spot test as in leftButtonDown(); change both together, or the cursor promises
    // a connection where a press does something else.
    if ((in.end && pointOnPinHotSpot(in, p, false)) || (out.end && pointOnPinHotSpot(out, p, true))) {
        d->setCursorReally(stdCursors[connectCursor]);
        if (nearPin) passOn();
        return true;
    }
    return nearPin && passOn();
}

}  // namespace qel
