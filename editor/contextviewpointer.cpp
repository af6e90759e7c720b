// ContextView: what lies under the pointer, and what a left press there starts: a line
// from a pin, a probe or deletion of a line, a selection box or drag scrolling.

#include <cstdint>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/conviewutils.h"
#include "editor/devcarrier.h"
#include "editor/workareacarrier.h"
#include "editor/workareapointer.h"
#include "model/context.h"
#include "model/runcontrol.h"
#include "runtime/escapeframe.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/polyline.h"
#include "toolkit/sensor.h"

namespace qel {

namespace {

// Pointer position and modifier keys become one action code, which a left press then carries out.
// whatToDoShowTermTipIsInputShowLine weighs the nearest line against the nearest pins;
// leftButtonDown acts on its code by scrolling, wiring, probing or deleting, or leaves a press on
// a frame to its caller. Control held alone bypasses the code and goes to selection. Presses on
// the context's own pins in the border arrive through nonClientLeftButtonDown, and changes to
// those pins make their lines follow.
constexpr std::int32_t farAway = 32767;
// A Control-press dragged farther than this (squared) adds the frame to the selection.
constexpr std::int32_t dragDistance = 40;

// Left and top edges are inside, right and bottom edges outside: width 7 from x - 3 covers x - 3
// to x + 3.
bool inBox(PackedPoint q, int left, int top, int width, int height) {
    return left <= q.x() && q.x() < left + width && top <= q.y() && q.y() < top + height;
}

// A hit without an end scores 32767, far above the limits of 32 and 225 tested later, so a missing
// pin cannot count as near.
std::int32_t distanceTo(const PinHit& h, PackedPoint p) { return h.end ? pointDistSquared(p, h.location) : farAway; }

// With Shift and Control both down this is false for either one; other modifiers are masked out.
bool heldAlone(int modifier) { return (currentEvent.modifiers & (modifierShift | modifierControl)) == modifier; }

}  // namespace

bool pointOnPinHotSpot(const PinHit& h, PackedPoint q, bool output) {
    const int x = h.location.x(), y = h.location.y();
    // Pin 0 has its zone above an input or below an output, the other pins to the left or right.
    // An input pin 0 at (100, 50) answers for x 88 to 111 and y 23 to 49, plus a small nub at y 50
    // to 52.
    if (h.pin == 0) {
        const int nubTop = output ? y - 3 : y, zoneTop = output ? y : y - 27;
        return inBox(q, x - 3, nubTop, 7, 3) || inBox(q, x - 12, zoneTop, 24, 27);
    }
    const int nubLeft = output ? x - 3 : x, zoneLeft = output ? x : x - 27;
    return inBox(q, nubLeft, y - 3, 3, 7) || inBox(q, zoneLeft, y - 12, 27, 24);
}

bool ContextView::isOnPinOfTerm(PackedPoint p, const PinHit& pin) {
    return pin.end && inBox(p, pin.location.x() - 3, pin.location.y() - 3, 6, 6);
}

bool ContextView::processEvent() {
    const int kind = currentEvent.kind;
    // A Control-press on a frame is taken here, before super::processEvent gets to see it.
    if (kind == EventKind::leftButtonDown && heldAlone(modifierControl) && deviceContainingPt(currentEvent.position)) {
        leftButtonDown();
        return true;
    }
    // The work area sees a move first: near a pin or a line it answers for the frames.
    if (kind == EventKind::cursorMove && processCursorMove()) return true;
    return super::processEvent();
}

// Codes: 1 scroll, 2 start a line at pin, 3 probe line, 4 delete line, 5 press on a frame, 6
// nothing. The out values are reset on each call, so it can be asked repeatedly. A pin may be
// filled in although the code is not 2: it can be named in a tip even where wiring is not allowed.
int ContextView::whatToDoShowTermTipIsInputShowLine(PinHit& pin, bool& showTermTip, std::uint8_t& isInput,
                                                   Connection*& line) {
    const PackedPoint p = currentEvent.position;
    pin = {};
    showTermTip = false;
    isInput = 255;
    line = nullptr;
    const bool onFrame = deviceContainingPt(p) != nullptr;
    const int mods = currentEvent.modifiers;
    Connection* near = lineNearWillModify(p, false);
    if ((mods & modifierShift) && (mods & modifierControl)) {
        if (deleteLineAllowed() && near && near->distanceFrom(p) < 15) {
            line = near;
            return 4;
        }
        return 6;
    }
    const std::int64_t d = near ? near->distanceFrom(p) : farAway;
    // Four times the square puts the limit of 100 at a distance of 5: 5 scores 100 and passes, 6
    // scores 144 and does not. The 64-bit type leaves room for the square.
    const std::int64_t lineScore = near ? 4 * d * d : farAway;
    const PinHit outHit = findOutputNearestEvenIfImported(p, true);
    const PinHit absHit = findAbsoluteInputNearest(p);
    const PinHit inHit = findInputNearestAllInputsEvenIfImported(p, true, true);
    const std::int32_t dO = distanceTo(outHit, p), dA = distanceTo(absHit, p), dI = distanceTo(inHit, p);
    const bool zO = outHit.end && pointOnPinHotSpot(outHit, p, true);
    const bool zA = absHit.end && pointOnPinHotSpot(absHit, p, false);
    const bool zI = inHit.end && pointOnPinHotSpot(inHit, p, false);
    if (mods & modifierShift) {
        if (near && lineScore <= 100) {
            line = near;
            return 3;
        }
        return 6;
    }
    const bool mayWire = notImported() && notRunning();
    // An input may start a line only where it is a free input of the context's own.
    const bool inputFree = inHit.location == absHit.location;
    // The out values are set even when the answer is false; the caller then falls through to code
    // 1 or 5.
    auto takeInput = [&](bool named) {
        pin = inHit;
        showTermTip = named;
        isInput = 1;
        return mayWire && inputFree;
    };
    auto takeOutput = [&] {
        pin = outHit;
        showTermTip = true;
        isInput = 0;
        return mayWire;
    };
    // Pins of two ends less than about 30 apart have overlapping zones, so here a pin must be
    // within a squared distance of 32: 5 away counts, 6 does not. Between them a line within 4 can
    // still be probed.
    if (inHit.end && outHit.end && inHit.end != outHit.end && pointDistSquared(inHit.location, outHit.location) < 870) {
        if (dO < 32 || dI < 32) {
            // At equal distance the output wins.
            if (dI < dO ? takeInput(true) : takeOutput()) return 2;
        } else if (near && d <= 4 && notRunning()) {
            line = near;
            return 3;
        }
    } else if ((zI && dI < 225) || (zO && dO < 225) || (zA && dA < 225)) {
        // 225 is 15 squared. The nearer input is tried first, then the absolute input, which
        // leaves showTermTip false, and the output last.
        if (inHit.end && dI < dO && dI < 225) {
            if (takeInput(true)) return 2;
        } else if (absHit.end && dA < 225) {
            pin = absHit;
            isInput = 1;
            if (mayWire) return 2;
        } else if (takeOutput()) {
            return 2;
        }
    } else if (near && lineScore <= 100) {
        line = near;
        return 3;
    }
    return onFrame ? 5 : 1;
}

bool ContextView::leftButtonDown() {
    WorkAreaPointer& s = workAreaPointer();
    ContextView* root = rootContext();
    // The press is swallowed, not passed on, while a probe dialog has handling switched off or the
    // root's window is inactive.
    if (!s.mouseHandlingEnabled || (root->carrier_ && !root->carrier_->isActive())) return true;
    const PackedPoint p = currentEvent.position;
    if (heldAlone(modifierControl) && notImported()) {
        clearAnyTipNoCursorChange();
        if (deviceContainingPt(p)) {
            if (!qel::isRunning()) checkForPossibleMouseDragIndicatingClone();
        } else {
            interactiveSelectFrom(p);
        }
        return true;
    }
    PinHit pin;
    bool showName = false;
    std::uint8_t isInput = 255;
    Connection* line = nullptr;
    int code = whatToDoShowTermTipIsInputShowLine(pin, showName, isInput, line);
    switch (code) {
    case 1:
        clearAnyTipNoCursorChange();
        currentDispDriver->setFocus(static_cast<View*>(nullptr));
        unSelectAll();
        interactiveScrollFrom(p);
        break;
    case 2: {
        if (Context* context = contextModel()) context->stopProgram();
        clearAnyTipNoCursorChange();
        WorkAreaCarrier* window = carrier_;
        if (isInput == 1) {
            // Seen from inside, the context's output terminals receive lines as inputs do, so an
            // input is looked up among output terminals and an output among input terminals.
            const bool isTerm = window && window->findOutputTermNearest(pin.location).end;
            drawLineFromIsOutputIsTerm(pin, false, isTerm);
        } else {
            const bool isTerm = window && window->findInputTermNearest(pin.location).end;
            multiDrawLineFromIsOutputIsTerm(pin, true, isTerm);
        }
        break;
    }
    case 3:
    case 4:
        // The choice is made anew while the button is held, and the last one counts. Sliding off
        // the line before release changes the code, and nothing is probed or deleted.
        while (Sensor::leftButtonDown()) {
            code = whatToDoShowTermTipIsInputShowLine(pin, showName, isInput, line);
            processCursorMove();
        }
        clearAnyTipNoCursorChange();
        if (code == 4) ConViewUtils::deleteLine(line);
        if (code == 3) {
            // The dialog's own loop runs while this press is still being handled.
            s.mouseHandlingEnabled = false;
            // On an error the flag must be set before escRaise leaves, since the line after the
            // guard is then not reached and later presses would stay swallowed.
            escGuard([&] { ConViewUtils::probeLine(line); },
                     [&](int err) {
                         s.mouseHandlingEnabled = true;
                         escRaise(err);
                     });
            s.mouseHandlingEnabled = true;
        }
        break;
    case 5: clearAnyTipNoCursorChange(); return false;
    default: clearAnyTipNoCursorChange(); break;
    }
    return true;
}

ContextView* ContextView::checkForPossibleMouseDragIndicatingClone() {
    const PackedPoint start = Sensor::origin() - onePoint;
    bool added = false;
    while (Sensor::anyButtonDown()) {
        // The limit is squared: an offset of (6, 2) gives 40 and is still a click, (6, 3) gives 45
        // and is a drag. After adding, the loop only waits for the release.
        if (added || pointDistSquared(Sensor::origin(), start) <= dragDistance) continue;
        // The frame is looked up where the press began, not where the pointer has got to.
        auto* frame = dynamic_cast<DevCarrier*>(deviceContainingPt(start));
        if (frame && !frame->isSelected()) {
            addSelection(frame);
            added = true;
        }
    }
    if (added) return this;
    // A Control-click without a drag toggles the frame under the release.
    auto* frame = dynamic_cast<DevCarrier*>(deviceContainingPt(Sensor::origin()));
    if (frame && notImported()) frame->toggleSelect();
    return this;
}

bool ContextView::nonClientLeftButtonDown() {
    if (carrier_ && notRunning()) {
        const PackedPoint p = currentEvent.position;
        const PinHit in = carrier_->findInputTermNearest(p);
        const PinHit out = carrier_->findOutputTermNearest(p);
        if (isOnPinOfTerm(p, in)) {
            // The context's own input feeds the lines inside it, so it is passed as an output; its
            // own output below is passed as an input.
            multiDrawLineFromIsOutputIsTerm(in, true, true);
            return true;
        }
        if (isOnPinOfTerm(p, out)) {
            drawLineFromIsOutputIsTerm(out, false, true);
            return true;
        }
    }
    return super::nonClientLeftButtonDown();
}

void ContextView::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // The pin test is a range, so it relies on the pin changes standing together in Change, from
    // inputAdded to outputDeleted.
    if (sender && sender == model()) {
        // Pins of the context itself added or deleted.
        if (change >= Change::inputAdded && change <= Change::outputDeleted)
            updateInternalLinesRepaint(true);
        if (change == Change::lineColors) updateLineColors();
    }
    super::updateBecauseChangedAt(sender, change, index);
}

}  // namespace qel
