/*
 * Draws a pin's name in a box and, on a context window, keeps track of the lines joined to it. The
 * default size follows from the name, so on a rename updateBecauseChangedAt either repaints or has
 * the IOPanel above it adapt. Lines come and go through the attach and remove calls, which only
 * hold pointers; freeConnections is what frees the lines themselves. Line ends and nubs depend on
 * the context: without one, locations fall back to x 0 and no nub is painted.
 */
#include "editor/termview.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "editor/connection.h"
#include "editor/framecolors.h"
#include "editor/iopanel.h"
#include "model/inbuffer.h"
#include "model/modelsession.h"
#include "model/nportdev.h"
#include "model/outbuffer.h"
#include "model/terminal.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/polyline.h"
#include "toolkit/region.h"

namespace qel {

QEL_DEFINE_CLASS(TermView, nullptr);

// The class is checked before each static_cast, so any kind of model may be passed; null and other
// classes count as data pins.
std::int16_t pinTypeOf(const Object* pin) {
    if (!pin) return PIN_DATA;
    if (pin->isKindOf(Terminal::classRecord())) return static_cast<const Terminal*>(pin)->pinType();
    if (pin->isKindOf(InBuffer::classRecord())) return static_cast<const InBuffer*>(pin)->pinType();
    if (pin->isKindOf(OutBuffer::classRecord())) return static_cast<const OutBuffer*>(pin)->pinType();
    return PIN_DATA;
}

Object* TermView::initialize() {
    super::initialize();
    const FrameColors& fc = frameColors();
    backgroundColorIndex(fc.terminal);
    borderWidth(1);
    textFont_ = fc.terminalFont;
    textColor_ = fc.terminalText;
    pinName_ = sc_strdup("<nil>");
    return this;
}

// The twin starts unconnected and outside any context, with its own copy of the name, since each
// view frees its pinName_.
Object* TermView::copy() const {
    auto* twin = static_cast<TermView*>(super::copy());
    twin->inputLine_ = nullptr;
    twin->outputList_ = nullptr;
    twin->context_ = nullptr;
    twin->pinName_ = sc_strdup(pinName_);
    return twin;
}

Object* TermView::free() {
    inputLine_ = nullptr;
    if (outputList_) outputList_ = static_cast<Collection*>(outputList_->free());
    pinName_ = static_cast<char*>(sc_free(pinName_));
    return super::free();
}

TermView* TermView::pinName(const char* text) {
    // Copied before the old text is freed, so passing this view's own pinName() works.
    char* copy = sc_strdup(text ? text : "<nil>");
    sc_free(pinName_);
    pinName_ = copy;
    return this;
}

PackedPoint TermView::defaultExtent() {
    const PackedPoint base = super::defaultExtent();
    DispDriver* d = currentDispDriver;
    if (!pinName_ || !d) return base;
    const int tw = d->widthOfStringInFont(pinName_, textFont_), th = d->heightOf(textFont_);
    // With name width 50 and font height 12 this adds 50 + 5 + 2 = 57 across and 12 + 2 = 14 down;
    // the minimum of 4 matters for names under 40 wide.
    return base + PackedPoint(tw + std::max(tw / 10, 4) + 2 * (th / 10), th + 2 * (th / 10));
}

void TermView::displayView(DispDriver& d, Region* region) {
    if (!pinName_) return;
    d.setClipRegion(region);
    const int tw = d.widthOfStringInFont(pinName_, textFont_), th = d.heightOf(textFont_);
    const PackedPoint o = origin(), e = extent();
    d.textWriteLengthAtFontForegroundBackgroundRule(pinName_, static_cast<int>(std::strlen(pinName_)),
                                                    {o.x() + (e.x() - tw) / 2, o.y() + (e.y() - th - 1) / 2},
                                                    textFont_, textColor_, textColor_, ruleCopy);
}

// The line-end side

PackedPoint TermView::locationOfOutput(std::int16_t i) {
    if (i != 1) raiseNamed(this, NamedError::lineEndPinNotOne);
    // An output leaves from the left edge of the host view, halfway down this row; an input is met
    // at the right edge.
    const int left = context_ ? context_->hostView()->outsideLeft() : 0;
    return {left, outsideTop() + outsideHeight() / 2};
}

PackedPoint TermView::locationOfInput(std::int16_t i) {
    if (i != 1) raiseNamed(this, NamedError::lineEndPinNotOne);
    const int right = context_ ? context_->hostView()->outsideRight() : 0;
    return {right, outsideTop() + outsideHeight() / 2};
}

PolyLine* TermView::outputConnectionsAt(int i) const {
    return outputList_ && i >= 0 && i < outputList_->size() ? static_cast<PolyLine*>(outputList_->at(i)) : nullptr;
}

// An input takes one line at most, so the old one must be removed before another is attached.
LineEnd* TermView::atInputAttach(std::int16_t, PolyLine* line) {
    if (inputLine_) raiseNamed(this, NamedError::lineEndAlreadyConnected);
    inputLine_ = line;
    return this;
}

LineEnd* TermView::atInputRemove(std::int16_t, PolyLine* line) {
    if (line != inputLine_) raiseNamed(this, NamedError::lineEndRemovesOtherLine);
    inputLine_ = nullptr;
    return this;
}

LineEnd* TermView::atOutputAttach(std::int16_t, PolyLine* line) {
    if (!outputList_) outputList_ = Collection::new_(2);
    outputList_->add(line);
    return this;
}

// An unheld line raises before anything changes. The line then leaves the list, and the model is
// unjoined only when the far end shows an NPortDevice: its input destPin is disconnected from pin
// i here.
LineEnd* TermView::atOutputRemove(std::int16_t i, PolyLine* line, LineEnd* dest, std::int16_t destPin) {
    if (!outputList_ || !outputList_->contains(line)) raiseNamed(this, NamedError::lineEndRemovesUnheldLine);
    outputList_->remove(line);
    if (dest && dest->endView())
        if (auto* target = static_cast<NPortDevice*>(dest->endView()->model()))
            if (target->isKindOf(NPortDevice::classRecord()))
                target->disconnectInputFrom(destPin, static_cast<NPortDevice*>(model()), i);
    return this;
}

ColorIndex TermView::colorIndexForInput(std::int16_t) { return frameColors().pin; }
ColorIndex TermView::colorIndexForOutput(std::int16_t) { return frameColors().pin; }

void TermView::paintNubPosHorizontalSource(ColorIndex c, PackedPoint p, bool horizontal, bool source) {
    // Shifted one unit: x 100 becomes 101 for a source and 99 otherwise.
    if (context_) context_->paintNubPosHorizontalSource(c, p + PackedPoint(source ? 1 : -1, 0), horizontal, source);
}

PinHit TermView::findInputNearestAllInputs(PackedPoint, bool) { return {this, 1, locationOfInput(1)}; }
PinHit TermView::findOutputNearest(PackedPoint) { return {this, 1, locationOfOutput(1)}; }

// Lines are gathered first because letting go of one can take it out of outputList_ through
// atOutputRemove, which would upset a walk over the live list.
TermView* TermView::freeConnections() {
    Owned<Region> damaged(Region::new_());
    std::vector<PolyLine*> lines;
    if (inputLine_) lines.push_back(inputLine_);
    for (int i = outputList_ ? outputList_->size() - 1 : -1; i >= 0; --i)
        lines.push_back(static_cast<PolyLine*>(outputList_->at(i)));
    for (PolyLine* line : lines) {
        // Both ends let go and the pins are unjoined in the model: no end keeps a line
        // that is freed.
        if (auto* c = dynamic_cast<Connection*>(line)) c->disconnectDevices();
        // The bounds are noted while the line still exists; the host repaints them in one go after
        // the loop.
        damaged->add(line->origin(), line->corner());
        if (context_) context_->removeLine(line);
        line->free();
    }
    inputLine_ = nullptr;
    if (outputList_) outputList_ = static_cast<Collection*>(outputList_->free());
    if (context_) context_->hostView()->repaintRegion(damaged.get());
    return this;
}

void TermView::updateBecauseChangedAt(Object* sender, Change change, int) {
    if (sender != model() || !sender) return;
    const char* name = sender->name();
    if (name && std::strcmp(name, pinName_) != 0) {
        // The width on show is compared with the width the new name needs; if they are equal, a
        // repaint is enough.
        const int before = extent().x();
        pinName(name);
        if (defaultExtent().x() == before)
            repaint();
        else if (superView() && superView()->isKindOf(IOPanel::classRecord()))
            static_cast<IOPanel*>(superView())->pullCNameForTermView(this);
    }
    if (change == Change::any || change == Change::value || change == Change::newModel) {
        const FrameColors& fc = frameColors();
        if (isControlPin())
            backgroundColorIndex(fc.controlTerminal);
        else if (isTriggerPin())
            backgroundColorIndex(fc.executeTerminal);
        else if (isExceptionPin())
            backgroundColorIndex(fc.errorTerminal);
        // Also covers a model without a name, which the comparison above skips: the text becomes
        // the nil placeholder.
        pinName(name);
    }
}

}  // namespace qel
