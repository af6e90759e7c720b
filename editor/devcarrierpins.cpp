// The pin side of an object's frame: where each pin meets its lines, the nearest pin to
// a point, the line records, and the border with its nubs.

#include <algorithm>

#include "editor/devcarrier.h"
#include "editor/framecolors.h"
#include "model/deviceenvironment.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/collection.h"
#include "toolkit/dispdriver.h"
#include "toolkit/polyline.h"
#include "toolkit/view3d.h"
#include "values/runsession.h"

namespace qel {

namespace {

// Pins spread over the body on the grid; two pins end half a grid unit off centre on
// each side so that both stay on the grid. The arithmetic is 16-bit.
std::int16_t devcarrierpinsPinY(int i, int n, int top, int h) {
    // Constant g is the grid step; s below is the pin spacing, the even share h / n cut down to
    // whole grid steps but never under one step. When the body is shorter than n steps the pins
    // therefore run past its ends instead of falling on one another.
    constexpr int g = DevCarrier::gridUnit;
    // A single pin needs no spacing and sits at mid height. This also keeps n = 0 away from the
    // division below.
    if (n < 2) return static_cast<std::int16_t>(top + h / 2);
    const int s = std::max(h / n / g * g, g);
    // The pins span (n - 1) * s, and half of what is left of h goes above the first one, so the
    // group is centred.
    int y = (i - 1) * s + (h + (1 - n) * s) / 2 + top;
    // An even number of pins an odd number of steps apart has its centre between two grid lines,
    // so the group moves up by g / 2. With h = 12g and n = 4, s is 3g and the first pin goes from
    // 1.5g to 1g, the others to 4g, 7g and 10g.
    if ((s / g) % 2 == 1 && n % 2 == 0) {
        y -= g / 2;
        // With two pins the second moves down instead, which keeps the pair symmetric: for h =
        // 10g, s is 5g and the pins go from 2.5g and 7.5g to 2g and 8g.
        if (n == 2 && i == 2) y += g;
    }
    return static_cast<std::int16_t>(y);
}

}  // namespace

// Pin 0 is the sequence input in the middle of the top edge; pins 1 to n go down the left edge
// below the title. A number out of range gives a default point, which callers can't tell from a
// position. Pin 0 gets a position even when the device has no sequence input, so callers ask
// sequenceInput() first.
PackedPoint DevCarrier::locationOfInput(std::int16_t i) {
    NPortDevice* m = device();
    const int n = m ? m->numInputs() : 0;
    if (i < 0 || i > n) return {};
    const PackedPoint o = outsideOrigin(), b = bodyExtent();
    if (i == 0) return {o.x() + b.x() / 2, o.y()};
    const int t = titleHeight();
    return {o.x(), devcarrierpinsPinY(i, n, o.y() + t, b.y() - t)};
}

// Mirrors locationOfInput on the bottom and right edges. The - 1 keeps the point on the last row
// or column inside the body: origin 100 and width 50 give x = 149.
PackedPoint DevCarrier::locationOfOutput(std::int16_t i) {
    NPortDevice* m = device();
    const int n = m ? m->numOutputs() : 0;
    if (i < 0 || i > n) return {};
    const PackedPoint o = outsideOrigin(), b = bodyExtent();
    if (i == 0) return {o.x() + b.x() / 2, o.y() + b.y() - 1};
    const int t = titleHeight();
    return {o.x() + b.x() - 1, devcarrierpinsPinY(i, n, o.y() + t, b.y() - t)};
}

// Visits from the highest pin down; only a strictly nearer pin replaces the best, so a
// tie goes to the higher number.
std::int16_t DevCarrier::nearestOf(PackedPoint p, int from, int to, bool outputs, bool freeOnly) {
    // A best of -1 means no candidate yet, and is also the result when the range is empty or each
    // pin in it was skipped.
    std::int16_t best = -1;
    std::int32_t bestDist = 0;
    for (int i = to; i >= from; --i) {
        const auto pin = static_cast<std::int16_t>(i);
        // The test looks at input lines only, so freeOnly makes sense only together with outputs
        // == false, as the callers below pass it.
        if (freeOnly && inputConnectionAt(pin)) continue;
        const std::int32_t dist = pointDistSquared(p, outputs ? locationOfOutput(pin) : locationOfInput(pin));
        if (best < 0 || dist < bestDist) best = pin, bestDist = dist;
    }
    return best;
}

// Offers only pins without a line, since an input takes one line. Pin 0 joins the search only when
// the device has a sequence input.
std::int16_t DevCarrier::inputNear(PackedPoint p) {
    NPortDevice* m = device();
    if (!m) return -1;
    return nearestOf(p, m->sequenceInput() ? 0 : 1, m->numInputs(), false, true);
}

// Unlike inputNear this counts pins that already have a line, and leaves the sequence pin out.
std::int16_t DevCarrier::actualInputNear(PackedPoint p) {
    NPortDevice* m = device();
    return m ? nearestOf(p, 1, m->numInputs(), false, false) : -1;
}

// An output can feed several lines, so pins in use stay candidates.
std::int16_t DevCarrier::outputNear(PackedPoint p) {
    NPortDevice* m = device();
    if (!m) return -1;
    return nearestOf(p, m->sequenceOutput() ? 0 : 1, m->numOutputs(), true, false);
}

// With all set, connected inputs count too but pin 0 does not; see the two searches above. A hit
// carries this frame, the pin and its position; an empty hit means no pin qualified.
PinHit DevCarrier::findInputNearestAllInputs(PackedPoint p, bool all) {
    const std::int16_t i = all ? actualInputNear(p) : inputNear(p);
    if (i < 0) return {};
    return {this, i, locationOfInput(i)};
}

PinHit DevCarrier::findOutputNearest(PackedPoint p) {
    const std::int16_t i = outputNear(p);
    if (i < 0) return {};
    return {this, i, locationOfOutput(i)};
}

Object* DevCarrier::inputAt(std::int16_t i) {
    NPortDevice* m = device();
    return m ? m->inputAt(i) : nullptr;
}

Object* DevCarrier::outputAt(std::int16_t i) {
    NPortDevice* m = device();
    return m ? m->outputAt(i) : nullptr;
}

// Line records

PolyLine* DevCarrier::inputConnectionAt(std::int16_t i) {
    // The list is made by the first attach, so a missing list simply means no lines.
    if (!inputConnections_ || i < 0 || i >= inputConnections_->capacity()) return nullptr;
    return static_cast<PolyLine*>(inputConnections_->at(i));
}

Collection* DevCarrier::outputConnectionsAt(std::int16_t i) const {
    if (!outputConnections_ || i < 0 || i >= outputConnections_->capacity()) return nullptr;
    return static_cast<Collection*>(outputConnections_->at(i));
}

// Returns this frame as the line's end, or null when the attach is refused: no device, a pin out
// of range, or a pin that already has a line. Only the frame's record changes here; the devices
// are not connected by this call.
LineEnd* DevCarrier::atInputAttach(std::int16_t i, PolyLine* line) {
    NPortDevice* m = device();
    if (!m || i < 0 || i > m->numInputs()) return nullptr;
    // One slot more than the inputs, because slot 0 belongs to the sequence pin.
    if (!inputConnections_) inputConnections_ = IdList::new_(m->numInputs() + 1);
    if (inputConnections_->at(i)) return nullptr;
    inputConnections_->atPut(i, line);
    setModified();
    return this;
}

LineEnd* DevCarrier::atOutputAttach(std::int16_t i, PolyLine* line) {
    NPortDevice* m = device();
    if (!m || i < 0 || i > m->numOutputs()) return nullptr;
    if (!outputConnections_) outputConnections_ = IdList::new_(m->numOutputs() + 1);
    auto* lines = static_cast<Collection*>(outputConnections_->at(i));
    // Each output slot holds a collection of lines, made when the pin gets its first one.
    if (!lines) outputConnections_->atPut(i, lines = Collection::new_(2));
    lines->add(line);
    setModified();
    return this;
}

LineEnd* DevCarrier::atInputRemove(std::int16_t i, PolyLine* line) {
    // The null test must stay: a free pin also yields null, so a null line would otherwise match
    // it and go on to a list that may not exist.
    if (!line || inputConnectionAt(i) != line) return nullptr;
    inputConnections_->atPut(i, nullptr);
    setModified();
    return this;
}

// Takes the line off the output and, when it ends at another frame that has a model, also
// disconnects that model's input. A null dest removes only the record. Null is returned when the
// line is not on this pin.
LineEnd* DevCarrier::atOutputRemove(std::int16_t i, PolyLine* line, LineEnd* dest, std::int16_t destPin) {
    Collection* lines = outputConnectionsAt(i);
    if (!lines || !line || !lines->contains(line)) return nullptr;
    lines->remove(line);
    if (dest && dest->endView())
        if (auto* target = static_cast<NPortDevice*>(dest->endView()->model()); target && dest->endView() != this)
            target->disconnectInputFrom(destPin, device(), i);
    setModified();
    return this;
}

ColorIndex DevCarrier::colorIndexForInput(std::int16_t) { return frameColors().pin; }
ColorIndex DevCarrier::colorIndexForOutput(std::int16_t) { return frameColors().pin; }

// Painting

void DevCarrier::paintNubPosHorizontalSource(ColorIndex c, PackedPoint p, bool horizontal, bool) {
    if (!isAttachedToDisplay() || !currentDispDriver) return;
    // Point p is the nub's top left corner, not its centre. Side pins get a 3 by 7 nub, the top
    // and bottom pins 7 by 3.
    currentDispDriver->fillColorIndexAtSizeRule(c, p, horizontal ? PackedPoint(3, 7) : PackedPoint(7, 3), ruleCopy);
}

DevCarrier* DevCarrier::repaintBorder() {
    if (!erased() && isAttachedToDisplay()) displayAtSize(origin_, extent_);
    return this;
}

DevCarrier* DevCarrier::beginExecution() {
    NPortDevice* m = device();
    if (!m || m->haveExecutionHighlight()) return this;
    m->haveExecutionHighlight(true);
    // An error highlight ranks above the execution highlight in paintViewport, so there is no need
    // to repaint while one is set. endExecution relies on the same order.
    return m->haveErrorHighlight() ? this : repaintBorder();
}

DevCarrier* DevCarrier::endExecution() {
    NPortDevice* m = device();
    if (!m || !m->haveExecutionHighlight()) return this;
    m->haveExecutionHighlight(false);
    return m->haveErrorHighlight() ? this : repaintBorder();
}

// Both calls go through toggleBreakpoint, so the state is tested first and a repeated call changes
// nothing.
DevCarrier* DevCarrier::setBreakpoint() { return isBreakpointSet() ? this : toggleBreakpoint(); }
DevCarrier* DevCarrier::clearBreakpoint() { return isBreakpointSet() ? toggleBreakpoint() : this; }

void DevCarrier::paintViewport(DispDriver& d, Region* region) {
    const FrameColors& fc = frameColors();
    NPortDevice* m = device();
    if (m) m->setEnvironment(runSession());
    d.setClipRegion(region);
    const PackedPoint o = origin_;
    PackedPoint e = extent_;
    // The shadow lies inside extent_, so the frame itself shrinks by s. With a 100 by 60 extent
    // and s = 4, the strips start at (96, 4) and (4, 56), the two corners they leave open get the
    // detailView colour, and the frame is drawn 96 by 56.
    if (selected_) {
        const int s = shadowWidth_, w = e.x(), h = e.y();
        d.fillColorIndexAtSizeRule(fc.shadow, {o.x() + w - s, o.y() + s}, {s, h - s}, ruleCopy);
        d.fillColorIndexAtSizeRule(fc.shadow, {o.x() + s, o.y() + h - s}, {w - s, s}, ruleCopy);
        d.fillColorIndexAtSizeRule(fc.detailView, {o.x() + w - s, o.y()}, {s, s}, ruleCopy);
        d.fillColorIndexAtSizeRule(fc.detailView, {o.x(), o.y() + h - s}, {s, s}, ruleCopy);
        e -= PackedPoint(s, s);
    }
    const bool breakpoint = m && m->breakpoint();
    // The first condition that holds picks the border colour, so the order of the tests is the
    // priority; -1 means a plain border.
    ColorIndex highlight = -1;
    if (found_)
        highlight = fc.discovery;
    else if (m && m->haveErrorHighlight())
        highlight = fc.error;
    else if (m && m->haveExecutionHighlight())
        highlight = fc.execute;
    else if (m && m->haveNextToExecuteHighlight())
        highlight = fc.step;
    else if (m && m->hasExecutedFlag() && modelSession().execFlowEnabled)
        highlight = fc.trail;
    else if (breakpoint)
        highlight = fc.breakpoint;
    else if (downStreamFrom_)
        highlight = fc.discovery;
    if (highlight >= 0) {
        // A highlight replaces the 3D border with a flat one of borderWidth.
        d.drawBoxAtSizeWidthColorIndexRule(o, e, borderWidth, highlight, ruleCopy, region);
    } else if (clientType_ == clientIcon && iconView_) {
        ColorIndex top = topColor_, bottom = bottomColor_;
        if (iconView_->isKindOf(View3d::classRecord())) {
            top = static_cast<View3d*>(iconView_)->highlightColorIndex();
            bottom = static_cast<View3d*>(iconView_)->shadowColorIndex();
        }
        d.draw3dBoxAtSizeWidthTopIndexBottomIndex(o, e, borderWidth, top, bottom, region);
    } else {
        // The second box lies 2 inside the first, hence 4 less in each direction, and has the two
        // colours swapped, so the rim looks raised and its inner edge sunken.
        d.draw3dBoxAtSizeWidthTopIndexBottomIndex(o, e, 2, topColor_, bottomColor_, region);
        d.draw3dBoxAtSizeWidthTopIndexBottomIndex(o + PackedPoint(2, 2), e - PackedPoint(4, 4), 1, bottomColor_,
                                                  topColor_, region);
    }
    // Painted over whatever the chain chose, so the step colour shows even when a found, error or
    // execution mark came first.
    if (m && m->haveNextToExecuteHighlight())
        d.drawBoxAtSizeWidthColorIndexRule(o, e, borderWidth, fc.step, ruleCopy, region);
    // A ring one pixel wide on the outer edge keeps the breakpoint visible beside any other
    // highlight.
    if (breakpoint) d.drawBoxAtSizeWidthColorIndexRule(o, e, 1, fc.breakpoint, ruleCopy, region);
    if (!m) return;
    // Nubs go on last, over the border. The - 3 centres the 7 pixel side on the pin.
    if (m->sequenceInput())
        d.fillColorIndexAtSizeRule(fc.pin, {locationOfInput(0).x() - 3, o.y()}, {7, 3}, ruleCopy);
    for (int i = m->numInputs(); i >= 1; --i)
        d.fillColorIndexAtSizeRule(fc.pin, locationOfInput(static_cast<std::int16_t>(i)) - PackedPoint(0, 3), {3, 7},
                                   ruleCopy);
    if (m->sequenceOutput())
        d.fillColorIndexAtSizeRule(fc.pin, {locationOfOutput(0).x() - 3, o.y() + e.y() - 3}, {7, 3}, ruleCopy);
    // The x comes from e, which is already less the shadow, so the nubs end at the frame's edge:
    // origin 100 and width 80 fill columns 177 to 179.
    for (int i = m->numOutputs(); i >= 1; --i)
        d.fillColorIndexAtSizeRule(fc.pin, {o.x() + e.x() - 3, locationOfOutput(static_cast<std::int16_t>(i)).y() - 3},
                                   {3, 7}, ruleCopy);
}

}  // namespace qel
