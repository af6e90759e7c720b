// ContextView: drawing a line from a pin with the pointer. The user drags to another
// pin, or releases and clicks bend points on the way and then the pin; a drag on the
// background scrolls the work area meanwhile. The pin that would be joined wears a
// small box and its name; pins that may not be joined are never offered.

#include <cstdlib>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/conviewutils.h"
#include "editor/devcarrier.h"
#include "toolkit/pushedcursor.h"
#include "editor/workareacursors.h"
#include "model/kindtraits.h"
#include "model/nportdev.h"
#include "model/runcontrol.h"
#include "model/terminal.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/echobox.h"
#include "toolkit/inputevent.h"
#include "toolkit/rubberline.h"
#include "toolkit/sensor.h"
#include "toolkit/statusbar.h"
#include "toolkit/toolkithost.h"
#include "toolkit/tooltip.h"

namespace qel {

namespace {

// While a line is drawn: the pin it would join now, and which texts hold the status bar.
struct Drawing {
    PinHit target;
    bool outsideShown = false;
    bool completesShown = false;
};
Drawing drawing;

// A press and release closer than this on both axes is a click, not a drag.
constexpr int clickSlop = 10;
// A pin farther than this (squared) from the pointer is not offered.
constexpr std::int32_t pinReach = 112;
// From an input, a line this near offers its source.
constexpr std::int32_t lineReach = 7;

PackedPoint pointer() { return currentEvent.position; }

bool escapeTyped() { return currentEvent.keyTextLength > 0 && currentEvent.keyText[0] == 27; }

void messagesEnabled(bool on) {
    if (StatusBar* bar = StatusBar::mainBar()) bar->messageDisplayEnabled(on);
}

// Status texts are written when they change, not on every pass of the loop.
class StatusText {
public:
    void show(const char* text) {
        if (text == shown_) return;
        shown_ = text;
        toolkitHost().displayStatus(text);
    }
    void ready() {
        shown_ = nullptr;
        toolkitHost().displayStatusReady();
    }

private:
    const char* shown_ = nullptr;
};

bool isControlInput(LineEnd* end, std::int16_t pin) { return pin > 0 && pinTypeOf(end->inputAt(pin)) == PIN_CONTROL; }

bool contextviewwireSamePin(const PinHit& a, const PinHit& b) { return a.end == b.end && a.pin == b.pin; }

// The display driver reads no events but the drawing's own while a line is drawn.
class ModalBehavior {
public:
    ModalBehavior() { currentDispDriver->setModalBehavior(); }
    ~ModalBehavior() { currentDispDriver->clearModalBehavior(); }
    ModalBehavior(const ModalBehavior&) = delete;
    ModalBehavior& operator=(const ModalBehavior&) = delete;
};

// Waits for input unless auto-scroll, which runs on the clock, needs the loop to spin.
void awaitInput(bool scrolling) {
    if (!scrolling && !Sensor::eventReady()) {
        Sensor::readEvent();
        Sensor::putEventBack();
    }
}

}  // namespace

bool ContextView::isIllegalConnectionEndDirection(PinHit start, PinHit end, bool isOutput) {
    if (start.end == end.end)
        return isOutput ? !isControlInput(end.end, end.pin) : !isControlInput(start.end, start.pin);
    // A sequence output may feed a data input only of a kind that counts such firings.
    LineEnd* owner = nullptr;
    std::int16_t input = -1;
    if (isOutput && start.pin == 0 && end.pin >= 1) owner = end.end, input = end.pin;
    if (!isOutput && end.pin == 0 && start.pin >= 1) owner = start.end, input = start.pin;
    if (!owner || pinTypeOf(owner->inputAt(input)) != PIN_DATA) return false;
    const NPortDevice* model = endModel(owner);
    return !model || !model->canWireSequenceOutToDataIn();
}

PackedPoint ContextView::nearestPtOnLineTo(const PolyLine* line, PackedPoint q) {
    const PackedPoint* pts = line->pointList();
    const int n = line->numPoints();
    if (n < 2) return n == 1 ? pts[0] : q;
    bool vertical = pts[0].x() == pts[1].x();
    int best = 0;
    bool bestVertical = vertical;
    std::int32_t bestDistance = pointToSegmentDist(pts[0], pts[1], q);
    for (int i = 1; i + 1 < n; ++i) {
        vertical = !vertical;
        const std::int32_t d = pointToSegmentDist(pts[i], pts[i + 1], q);
        if (d < bestDistance) best = i, bestDistance = d, bestVertical = vertical;
    }
    const PackedPoint end = pts[best + 1];
    return bestVertical ? PackedPoint(end.x(), q.y()) : PackedPoint(q.x(), end.y());
}

bool ContextView::lineCollidesWithTip(const RubberLine* nl) {
    ToolTip* tip = termTip();
    if (!tip) return false;
    const PackedPoint a = nl->startPt(), b = nl->endPt();
    const PackedPoint o = PackedPoint::min(a, b), span = PackedPoint::max(a, b) - o + onePoint;
    return rectsIntersect(o, span, tip->outsideOrigin(), tip->outsideExtent());
}

ContextView* ContextView::drawConnection(PolyLine* line) {
    DispDriver* d = currentDispDriver;
    d->lock();
    line->setRealClipRegion(this);
    line->displayOffsetColorIndexRuleOn(PackedPoint(), line->colorIndex(), ruleXor2, d);
    d->unlock();
    return this;
}

ContextView* ContextView::addInteractiveLine(Connection* line) {
    addLine(line);
    routeLine(line);
    return this;
}

ContextView* ContextView::multiDrawLineFromIsOutputIsTerm(PinHit pin, bool isOutput, bool isTerm) {
    while (drawLineFromIsOutputIsTerm(pin, isOutput, isTerm)) pin.location = pin.end->locationOfOutput(pin.pin);
    return this;
}

bool ContextView::drawLineFromIsOutputIsTerm(PinHit pin, bool isOutput, bool isTerm) {
    if (qel::isRunning()) errNumber(900);
    Owned<Connection> line(Connection::new_());
    bool again = false;
    PinHit target;
    {
        PushedCursor connecting(connectCursor);
        ModalBehavior modal;
        target = userDrawLineFromIsOutputIsTermConnectionTerm(pin, isOutput, isTerm, line.get(), again);
    }
    if (!target.end) return again;
    PushedCursor busy(waitCursor);
    // A drag ends on the pin itself: the line ends there too.
    line->addPoint(target.location);
    if (!isOutput) line->reverseDirection();
    const PinHit source = isOutput ? pin : target, destination = isOutput ? target : pin;
    if (qel::isRunning()) errNumber(900);
    if (destination.end->context() != source.end->context())
        errNamed(NamedError::lineAcrossContexts);
    const auto kind = [](LineEnd* end, LineEndKind pinView) {
        return dynamic_cast<DevCarrier*>(end->endView()) ? LineEndKind::device : pinView;
    };
    line->colorIndex(Connection::colorOf(Connection::Hue::plain));
    line->sourceType(kind(source.end, LineEndKind::contextInput))->sourceDeviceAndPin(source.end, source.pin);
    line->destType(kind(destination.end, LineEndKind::contextOutput))->destDeviceAndPin(destination.end, destination.pin);
    if (!line->connectDevices()) return again;
    line->updatePosition();
    // From here the work area owns the line.
    Connection* made = line.release();
    ContextView* area = made->context() ? made->context() : this;
    area->addInteractiveLine(made);
    area->displayAtSize(made->origin(), made->extent());
    return again;
}

PinHit ContextView::userDrawLineFromIsOutputIsTermConnectionTerm(PinHit pin, bool isOutput, bool isTerm,
                                                                 Connection* line, bool& again) {
    again = false;
    drawing = {};
    PackedPoint anchor = pin.location;
    line->backgroundColorIndex(backgroundColorIndex());
    line->colorIndex(Connection::colorOf(Connection::Hue::plain));
    line->addPoint(anchor);
    PackedPoint last = anchor;
    Owned<RubberLine> band(RubberLine::new_());
    band->colorIndex(backgroundColorIndex())->clipListView(this)->startPt(anchor)->endPt(pointer());
    Owned<EchoBox> box(EchoBox::new_());
    box->extent({10, 10})->clipListView(this)->backgroundColorIndex(backgroundColorIndex());
    box->setScrollContextScrollAll(this, false);
    bool lineShown = false;
    bool scrolling = false;
    PackedPoint handled = pointer();
    StatusText status;
    const auto showLine = [&](bool on) {
        if (lineShown != on) drawConnection(line);
        lineShown = on;
    };
    const auto showName = [&] {
        const PinHit& t = drawing.target;
        if (!t.end || t.end->endView()->containsPt(pointer()))
            hideCurrentTermName();
        else
            showTermNameIsInput(t, isOutput);
    };
    const auto moveAll = [&](PackedPoint d) {
        line->moveBy(d);
        band->moveBy(d);
        anchor += d;
        last += d;
    };
    // One pass of either phase: the band, the text, auto-scroll and the target.
    const auto follow = [&](const char* text, bool drawsLine) {
        box->scrollEnabled(!drawing.target.end);
        if (scrolling && !drawing.target.end) {
            band->erase();
            if (drawsLine) showLine(false);
            status.show("Inside scroll region");
        } else {
            band->show();
            if (drawsLine) showLine(true);
            status.show(text);
        }
        if (const PackedPoint d = box->checkForAutoScrollTurningOff(scrolling, nullptr); !d.isZero()) moveAll(d);
        if (pointer() == handled) return false;
        handled = pointer();
        drawing.target = doConnectionStuffAtDirAnchorBoxNl(pointer(), isOutput, pin, box.get(), band.get());
        return true;
    };
    const auto finish = [&](PinHit target) {
        if (target.end) messagesEnabled(true);
        toolkitHost().displayStatusReady();
        hideCurrentTermName();
        band->erase();
        box->erase();
        showLine(false);
        return target;
    };

    const PackedPoint pressed = pointer();
    while (Sensor::leftButtonDown()) {
        if (follow("Starting line connection...", false)) showName();
        awaitInput(scrolling);
    }
    const PackedPoint moved = pointer() - pressed;
    if (drawing.target.end && (std::abs(moved.x()) >= 5 || std::abs(moved.y()) >= 5)) return finish(drawing.target);

    for (;;) {
        Sensor::waitNoButton();
        band->startPt(last);
        while (!Sensor::anyButtonDown() && !escapeTyped()) {
            if (follow("Press Esc to cancel", true)) {
                showName();
                super::cursorMove();
            }
            awaitInput(scrolling);
        }
        if (escapeTyped()) {
            drawing.target = {};
            return finish({});
        }
        hideCurrentTermName();
        again = currentEvent.rightDown != 0;
        status.show("Move mouse to scroll background");
        const PackedPoint press = pointer(), lastBend = last;
        int sumX = 0, sumY = 0;
        for (PackedPoint at = press; sumX <= clickSlop && sumY <= clickSlop && Sensor::leftButtonDown();) {
            sumX += std::abs(pointer().x() - at.x());
            sumY += std::abs(pointer().y() - at.y());
            at = pointer();
            awaitInput(false);
        }
        if (sumX <= clickSlop && sumY <= clickSlop) {
            showLine(false);
            last = box->center();
            line->addPoint(last);
            showLine(true);
        } else {
            status.show("Scrolling...");
            drawing.target = {};
            box->erase();
            band->erase();
            showLine(false);
            if (ConViewUtils::contextContainingPtWillModify(press, false) == this) {
                // The move that made it a drag scrolls too.
                Sensor::putEventBack();
                const PackedPoint d = interactiveScrollFrom(press);
                moveAll(d);
                box->moveBy(d);
                // A pin of the window's strip stays where it is on the window.
                if (isTerm) {
                    line->atPutPoint(0, line->startPt() - d);
                    band->startPt(band->startPt() - d);
                    if (line->numPoints() == 1) last -= d;
                }
            }
            showLine(true);
            band->show();
        }
        if (drawing.target.end) return finish(drawing.target);
        const PackedPoint off = press - lastBend;
        if (std::abs(off.x()) <= 5 && std::abs(off.y()) <= 5) return finish({});
    }
}

PinHit ContextView::doConnectionStuffAtDirAnchorBoxNl(PackedPoint p, bool isOutput, PinHit anchor, EchoBox* box,
                                                      RubberLine* nl) {
    const PinHit none{nullptr, -1, p};
    PinHit hit = isOutput ? findInputNearest(p) : findOutputNearest(p);
    if (termTip() && (!contextviewwireSamePin(drawing.target, hit) || lineCollidesWithTip(nl))) hideCurrentTermName();
    const auto noTarget = [&] {
        if (drawing.completesShown) messagesEnabled(true);
        drawing.completesShown = false;
        box->erase();
        box->center(p);
        return none;
    };
    DispDriver* d = currentDispDriver;
    if (ConViewUtils::contextContainingPtWillModify(p, false) != anchor.end->context()->hostView()) {
        if (!drawing.outsideShown) {
            drawing.outsideShown = true;
            d->setCursor(stdCursors[unavailableCursor]);
            toolkitHost().displayStatus("A line cannot be connected outside a window");
            messagesEnabled(false);
        }
        return noTarget();
    }
    if (drawing.outsideShown) {
        drawing.outsideShown = false;
        d->setCursor(stdCursors[connectCursor]);
        messagesEnabled(true);
    }
    if (!hit.end || pointDistSquared(hit.location, p) > pinReach) {
        Connection* near = isOutput ? nullptr : lineNearWillModify(p, false);
        if (!near || near->distanceFrom(p) > lineReach || !near->sourceDevice()) return noTarget();
        hit = {near->sourceDevice(), near->sourcePin(), nearestPtOnLineTo(near, p)};
    }
    // A pin still to be made on a pin strip is not offered: nothing here makes one.
    if (hit.pin < 0 || isIllegalConnectionEndDirection(anchor, hit, isOutput)) return noTarget();
    box->center(hit.location);
    box->show();
    if (!drawing.completesShown) {
        drawing.completesShown = true;
        toolkitHost().displayStatus("Left mouse button completes connection");
        messagesEnabled(false);
    }
    nl->erase()->endPt(p)->show();
    return hit;
}

}  // namespace qel
