// ContextView: following the pointer: the cursor, the highlight of the line under it,
// and the tips that name pins and show the value on a line.

#include <string>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/conviewutils.h"
#include "editor/devcarrier.h"
#include "editor/iopanel.h"
#include "editor/termview.h"
#include "editor/workareacarrier.h"
#include "editor/workareacursors.h"
#include "editor/workareapointer.h"
#include "model/nportdev.h"
#include "model/terminal.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/scrollbar.h"
#include "toolkit/tooltip.h"

namespace qel {

namespace {

// A resting pointer highlights the line under it after this long.
constexpr int lineHighlightDelay = 200;

// The result is a colour name, not text for the user: createTermTipIsInputAbsolutely passes it to
// namedColor for the tip's background. Pin types without a case of their own share the plain
// terminal colour.
const char* pinColorName(const Object* pin) {
    switch (pinTypeOf(pin)) {
    case PIN_CONTROL: return "Control Terminal";
    case PIN_EXCEPTION: return "Error Terminal";
    case PIN_TRIGGER: return "Execute Terminal";
    default: return "Terminal";
    }
}

// Builds the tip but leaves it inactive, so the caller can place it before showing it, and must
// later free it. A null name gives a tip of two spaces. The area is registered here under the
// selector clearAnyTip, a registration that clearAnyTipNoCursorChange cancels again.
ToolTip* makeTip(ContextView* area, const char* name, ColorIndex text, ColorIndex background) {
    ToolTip* tip = ToolTip::new_();
    tip->useEventOrigin(false);
    const std::string shown = std::string(" ") + (name ? name : "") + " ";
    tip->str(shown.c_str());
    tip->foregroundColorIndex(text);
    tip->backgroundColorIndex(background);
    tip->setDefaultExtent();
    currentDispDriver->notifyOnSysCommandSelector(area, "clearAnyTip");
    return tip;
}

// Takes the slot by reference and nulls it, so a freed tip is never reached through it again and
// callers may drop an empty slot without a test.
void dropTip(ToolTip*& tip) {
    if (!tip) return;
    tip->deactivate();
    tip->free();
    tip = nullptr;
}

void showTip(ToolTip* tip) {
    tip->activate();
    tip->cursorMovingInside();
}

// The location is left out on purpose of the comparison: two hits on one pin match even when their
// points differ, so a tip is not rebuilt as the pointer moves within the pin.
bool samePin(const PinHit& a, const PinHit& b) { return a.end == b.end && a.pin == b.pin; }

}  // namespace

// One state serves all work areas, so a tip or highlighted line may belong to another area than
// the one now handling the pointer; the owner field tells which.
WorkAreaPointer& workAreaPointer() {
    static WorkAreaPointer state;
    return state;
}

ToolTip* ContextView::termTip() { return workAreaPointer().termTip; }

bool ContextView::mouseHandlingEnabled() { return workAreaPointer().mouseHandlingEnabled; }

// The early return keeps the saved focus intact: a second call while this area holds the focus
// would otherwise save the area itself, and clearAnyTipNoCursorChange could not give the focus
// back to its earlier holder.
ContextView* ContextView::grabMouseFocus() {
    WorkAreaPointer& s = workAreaPointer();
    DispDriver* d = currentDispDriver;
    if (d->getMouseFocus() == this) return this;
    s.savedMouseFocus = d->getMouseFocus();
    s.focusTaken = true;
    d->setMouseFocus(this);
    return this;
}

// Any timer still pending is killed first, so repeated calls restart the wait instead of piling up
// timers.
ContextView* ContextView::startTimerForLineHighlight() {
    WorkAreaPointer& s = workAreaPointer();
    DispDriver* d = currentDispDriver;
    if (s.highlightTimer) d->killTimer(s.highlightTimer);
    s.owner = this;
    s.highlightTimer = d->setITimerMessageReceiver(lineHighlightDelay, "doLineHighlight", this);
    return this;
}

// Killing the timer makes this a single shot. The line may have been cleared in the meantime,
// hence the test.
ContextView* ContextView::doLineHighlight() {
    WorkAreaPointer& s = workAreaPointer();
    if (s.highlightTimer) currentDispDriver->killTimer(s.highlightTimer);
    s.highlightTimer = 0;
    if (s.currentLine) s.currentLine->highlightWithNubs();
    return this;
}

ContextView* ContextView::clearAnyTipNoCursorChange() {
    WorkAreaPointer& s = workAreaPointer();
    DispDriver* d = currentDispDriver;
    if (s.highlightTimer) {
        d->killTimer(s.highlightTimer);
        s.highlightTimer = 0;
        s.currentLine = nullptr;
    }
    d->cancelNotifyOnSysCommand(this);
    // The tips may have been registered for another work area than this one, so the owner's
    // registration is cancelled too. This must come before owner is reset below.
    if (s.owner && s.owner != this) d->cancelNotifyOnSysCommand(s.owner);
    dropTip(s.termTip);
    dropTip(s.lineTip);
    dropTip(s.destTip);
    dropTip(s.sourceTip);
    s.termTipPin = {};
    if (s.currentLine) s.currentLine->unHighlightWithNubs();
    s.currentLine = nullptr;
    s.owner = nullptr;
    // The flag, not the saved pointer, tells whether there is a focus to give back, so a saved
    // null is restored as well.
    if (s.focusTaken) {
        s.focusTaken = false;
        d->setMouseFocus(s.savedMouseFocus);
        s.savedMouseFocus = nullptr;
    }
    d->updateCaretClipList();
    return this;
}

ContextView* ContextView::clearAnyTip() {
    clearAnyTipNoCursorChange();
    currentDispDriver->setCursorReally(stdCursors[runCursor]);
    return this;
}

// Tips

ToolTip* ContextView::createLineTip(Connection* line) {
    workAreaPointer().owner = this;
    const std::string text = line->sourcePinContainerString();
    ToolTip* tip = makeTip(this, text.c_str(), namedColor("Tool Tip Text"), namedColor("Tool Tip"));
    tip->outsideOrigin(currentEvent.position + PackedPoint(10, 12));
    return tip;
}

// Returns null when there is no end, for pin 0, and for an end that is neither a TermView nor a
// DevCarrier. A pin whose terminals are already displayed gets no tip either, unless absolutely is
// set; a frame shown as an icon is exempt from that test.
ToolTip* ContextView::createTermTipIsInputAbsolutely(PinHit pin, bool isInput, bool absolutely) {
    if (!pin.end || pin.pin == 0) return nullptr;
    const char* name = nullptr;
    PackedPoint at = pin.location;
    if (auto* view = dynamic_cast<TermView*>(pin.end)) {
        auto* strip = dynamic_cast<IOPanel*>(view->superView());
        auto* window = strip ? dynamic_cast<DevCarrier*>(strip->carrier()) : nullptr;
        if (window && window->terminalsDisplayed() && !absolutely) return nullptr;
        name = view->name() ? view->name() : view->pinName();
    } else if (auto* frame = dynamic_cast<DevCarrier*>(pin.end)) {
        if (frame->clientType() != clientIcon && frame->terminalsDisplayed() && !absolutely) return nullptr;
        Object* term = isInput ? frame->inputAt(pin.pin) : frame->outputAt(pin.pin);
        name = term ? term->name() : nullptr;
        at = isInput ? frame->locationOfInput(pin.pin) : frame->locationOfOutput(pin.pin);
    } else {
        return nullptr;
    }
    Object* term = isInput ? pin.end->inputAt(pin.pin) : pin.end->outputAt(pin.pin);
    workAreaPointer().owner = this;
    ToolTip* tip = makeTip(this, name, namedColor("Terminal Text"), namedColor(pinColorName(term)));
    // The width is needed to set an output's tip wholly to the left of its pin. With a pin at
    // (200, 100) and a width of 40, an output's tip starts at (156, 93) and an input's at (207,
    // 93).
    const int width = tip->outsideExtent().x();
    tip->outsideOrigin(isInput ? at + PackedPoint(7, -7) : at + PackedPoint(-width - 4, -7));
    return tip;
}

// Names both ends of the current line, even where terminals are displayed. Old tips are dropped
// first, so a repeated call leaks nothing; an end that yields no tip, such as pin 0, leaves its
// slot null.
ContextView* ContextView::createEndpointTermTips() {
    WorkAreaPointer& s = workAreaPointer();
    dropTip(s.destTip);
    dropTip(s.sourceTip);
    Connection* line = s.currentLine;
    if (!line) return this;
    s.destTip = createTermTipIsInputAbsolutely({line->destDevice(), line->destPin(), line->endPt()}, true, true);
    s.sourceTip =
        createTermTipIsInputAbsolutely({line->sourceDevice(), line->sourcePin(), line->startPt()}, false, true);
    for (ToolTip* tip : {s.destTip, s.sourceTip})
        if (tip) showTip(tip);
    return this;
}

// Also called while a line is drawn, where isInput receives the drawing's isOutput: a line begun
// at an output looks for an input.
ContextView* ContextView::showTermNameIsInput(PinHit pin, bool isInput) {
    WorkAreaPointer& s = workAreaPointer();
    if (s.termTip && samePin(s.termTipPin, pin)) return this;
    dropTip(s.termTip);
    s.termTip = createTermTipIsInputAbsolutely(pin, isInput, false);
    if (!s.termTip) return this;
    s.termTip->showTip();
    s.termTipPin = pin;
    return this;
}

ContextView* ContextView::hideCurrentTermName() {
    WorkAreaPointer& s = workAreaPointer();
    if (s.termTip) {
        s.termTip->hideTip();
        s.termTip->free();
        s.termTip = nullptr;
    }
    s.termTipPin = {};
    currentDispDriver->cancelNotifyOnSysCommand(this);
    return this;
}

// Pointer moves

bool ContextView::cursorMove() { return processCursorMove() || super::cursorMove(); }

// True means the move is dealt with; false lets cursorMove pass it on to the base class. The tests
// run from the outside in: disabled or modal state, scroll bars, resize corner, foreign area, and
// then pins and lines.
bool ContextView::processCursorMove() {
    WorkAreaPointer& s = workAreaPointer();
    DispDriver* d = currentDispDriver;
    ContextView* root = rootContext();
    if (!s.mouseHandlingEnabled || d->getModalBehavior() || (root->carrier_ && !root->carrier_->isActive())) {
        d->setCursorReally(stdCursors[runCursor]);
        return true;
    }
    const PackedPoint p = currentEvent.position;
    if ((vScrollShowing() && vScrollbar()->containsPt(p)) || (hScrollShowing() && hScrollbar()->containsPt(p))) {
        clearAnyTipNoCursorChange();
        return false;
    }
    if (auto* frame = dynamic_cast<DevCarrier*>(deviceContainingPt(p)); frame && frame->shouldShowResize()) {
        clearAnyTipNoCursorChange();
        d->setCursorReally(stdCursors[resizeCursor]);
        return true;
    }
    if (!Rectangle::containsPt(p) || ConViewUtils::contextContainingPtWillModify(p, false) != this) {
        clearAnyTipNoCursorChange();
        return false;
    }
    PinHit pin;
    bool showName = false;
    std::uint8_t isInput = 255;
    Connection* line = nullptr;
    const int code = whatToDoShowTermTipIsInputShowLine(pin, showName, isInput, line);
    const bool idle = notRunning();
    switch (code) {
    case 1: d->setCursorReally(stdCursors[runCursor]); break;
    case 2:
        if (idle) d->setCursorReally(stdCursors[connectCursor]);
        break;
    case 3: d->setCursorReally(stdCursors[lineCursor]); break;
    case 4:
        if (idle) d->setCursorReally(stdCursors[deleteLineCursor]);
        break;
    case 5: clearAnyTipNoCursorChange(); return false;
    default: break;
    }
    if (showName && idle) {
        if (s.termTip && samePin(s.termTipPin, pin)) {
            s.termTip->cursorMovingInside();
            return true;
        }
        // Clearing comes before creating, since it would cancel the registration that makeTip
        // makes and free the new tip. If no tip results, the focus is not taken.
        clearAnyTipNoCursorChange();
        if (ToolTip* tip = createTermTipIsInputAbsolutely(pin, isInput == 1, false)) {
            grabMouseFocus();
            s.termTip = tip;
            s.termTipPin = pin;
            showTip(tip);
        }
        return true;
    }
    if (line) {
        dropTip(s.termTip);
        s.termTipPin = {};
        // Still on the same line, the two kinds of tip replace each other: code 4 shows the names
        // at both ends, code 3 the tip at the pointer.
        if (line == s.currentLine) {
            if (code == 4 && idle) {
                dropTip(s.lineTip);
                if (!s.destTip || !s.sourceTip) createEndpointTermTips();
            } else if (code == 3) {
                dropTip(s.destTip);
                dropTip(s.sourceTip);
                line->highlightWithNubs();
                if (!s.lineTip && idle) {
                    s.lineTip = createLineTip(line);
                    s.lineTip->activate();
                }
                if (s.lineTip) s.lineTip->cursorMovingInside();
            }
            return true;
        }
        clearAnyTipNoCursorChange();
        grabMouseFocus();
        // Set after the clearing above, which nulls both fields; the timer and the endpoint tips
        // read currentLine.
        s.currentLine = line;
        s.owner = this;
        if (code == 4 && idle) {
            line->highlightWithNubs();
            createEndpointTermTips();
        } else if (code == 3) {
            if (currentEvent.modifiers & modifierShift)
                line->highlightWithNubs();
            else if (idle)
                startTimerForLineHighlight();
            if (idle) {
                s.lineTip = createLineTip(line);
                showTip(s.lineTip);
            }
        }
        return true;
    }
    // With neither a name nor a line to show, everything is cleared, except under code 2 in an
    // idle program, where tips and focus stay as they are.
    if (!(code == 2 && idle)) clearAnyTipNoCursorChange();
    return true;
}

}  // namespace qel
