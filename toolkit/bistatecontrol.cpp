/*
 * Implements on/off controls that switch by mouse, by the space key or by a direct call. A press
 * takes the keyboard focus and then the mouse focus, cursor moves keep highlight_ in step with the
 * hot area, and a release calls selectEdit if the highlight is still on. From there activate or
 * deactivate sets the state, runs the matching action under an error guard and notifies the
 * dependents. Drawing, label placement and the mouse test of the box classes start from one box
 * measurement, so they must change together.
 */
#include "toolkit/bistatecontrol.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"

namespace qel {

QEL_DEFINE_CLASS(BiStateControl, "CCCCC*@@ii",
                 QEL_METHOD("activate", &BiStateControl::activate),
                 QEL_METHOD("deactivate", &BiStateControl::deactivate),
                 QEL_METHOD("selectEdit", &BiStateControl::selectEdit),
                 QEL_METHOD("setState:", &BiStateControl::setState));
QEL_DEFINE_CLASS(CheckBox, nullptr);
QEL_DEFINE_CLASS(DiamondBox, nullptr);

namespace {

struct Shared {
    bool allocated = false;
    ColorIndex text = 0, background = 0, topBorder = 0;
    FontIndex font = 0;
} shared;


}  // namespace

ColorIndex BiStateControl::editableTextIndex() { return shared.text; }
ColorIndex BiStateControl::editableBgIndex() { return shared.background; }
ColorIndex BiStateControl::topBorderIndex() { return shared.topBorder; }

Object* BiStateControl::initialize() {
    super::initialize();
    // Runs once for the process; while there is no driver or colour table, allocated stays false
    // and the next control made tries again.
    if (!shared.allocated && currentDispDriver && currentDispDriver->colorTable()) {
        DispDriver* d = currentDispDriver;
        shared.text = d->allocColorByName("Edit Field Text");
        shared.background = d->allocColorByName("Edit Field");
        shared.topBorder = d->allocColorByName("Button Border");
        shared.font = d->fontTable() ? d->allocFontByPropertyName("Dialog Box Text") : 0;
        shared.allocated = true;
    }
    editEnabled_ = true;
    font_ = shared.font;
    borderWidth(0);
    return this;
}

// The twin needs its own label because free() releases label_, and it gives up the actions because
// two owners would free them twice. A copied control therefore starts without actions.
Object* BiStateControl::copy() const {
    auto* twin = static_cast<BiStateControl*>(super::copy());
    twin->label_ = sc_strdup(label_);
    twin->onAction_ = twin->offAction_ = nullptr;
    return twin;
}

Object* BiStateControl::free() {
    if (onAction_) onAction_ = onAction_->free();
    if (offAction_) offAction_ = offAction_->free();
    label_ = static_cast<char*>(sc_free(label_));
    return super::free();
}

View* BiStateControl::font(FontIndex f) {
    font_ = f;
    return this;
}

int BiStateControl::fontHeight(DispDriver& d) const { return d.heightOf(font_); }

View* BiStateControl::foregroundColorIndex(ColorIndex c) {
    foreground_ = c;
    return this;
}

BiStateControl* BiStateControl::label(const char* s) {
    label_ = sc_strassign(label_, s);
    return this;
}

BiStateControl* BiStateControl::canStretchX(bool flag) {
    canStretchX_ = flag;
    return this;
}
BiStateControl* BiStateControl::canStretchY(bool flag) {
    canStretchY_ = flag;
    return this;
}

BiStateControl* BiStateControl::editable(bool flag) {
    flag ? enableEditing() : disableEditing();
    return this;
}

View* BiStateControl::enableEditing() {
    if (!editEnabled_) {
        editEnabled_ = true;
        repaint();
    }
    return this;
}

View* BiStateControl::disableEditing() {
    if (editEnabled_) {
        editEnabled_ = false;
        repaint();
    }
    return this;
}

// Neither runs an action nor notifies the dependents; activate and deactivate do that. An equal
// value returns early, so onStateChangeDo follows real changes only.
BiStateControl* BiStateControl::setState(bool on) {
    if (on == state_) return this;
    state_ = on;
    onStateChangeDo();
    return this;
}

// Takes ownership: the previous action is freed here and the last one in free(). Passing the
// action already held must skip the free, or the control would keep a dead pointer.
BiStateControl* BiStateControl::onAction(Object* action) {
    if (onAction_ && onAction_ != action) onAction_->free();
    onAction_ = action;
    return this;
}

BiStateControl* BiStateControl::offAction(Object* action) {
    if (offAction_ && offAction_ != action) offAction_->free();
    offAction_ = action;
    return this;
}

// An error in the action puts the state back and goes on; the dependents hear of a
// switch only when it completed.
void BiStateControl::switchGuarded(bool on, Object* action) {
    // Taken before the switch so that a failed action can be rolled back. It may equal the new
    // value: activating a control that is already on changes no state, yet still runs the action.
    const bool was = state_;
    setState(on);
    bool failed = false;
    escGuard(
        [&] {
            if (action) msgSend(action, "execute");
        },
        [&](int) { failed = true; });
    if (failed) {
        setState(was);
        propagateError();
    }
    changed(Change::value);
}

BiStateControl* BiStateControl::activate() {
    switchGuarded(true, onAction_);
    return this;
}

BiStateControl* BiStateControl::deactivate() {
    switchGuarded(false, offAction_);
    return this;
}

// The mouse release and the space key both come through here, so an override such as the diamond's
// governs both.
BiStateControl* BiStateControl::selectEdit() { return state_ ? deactivate() : activate(); }

bool BiStateControl::isInHotArea() { return containsPt(currentEvent.position); }

bool BiStateControl::leftButtonDown() {
    if (!editEnabled_ || !isInHotArea()) return false;
    DispDriver* d = currentDispDriver;
    if (d->getFocus() != this) d->setFocus(this);
    // Asks again because the focus request may not have been granted. The press then counts as
    // handled, but no tracking starts and the release switches nothing.
    if (d->getFocus() != this) return true;
    superViewNotifyCode(this, notifyTookFocus);
    d->setMouseFocus(this);
    // Cleared first so that cursorMove sees a difference and shows the pressed look at once, the
    // pointer being in the hot area.
    highlight_ = false;
    cursorMove();
    return true;
}

// Tracks while this control holds the mouse focus: dragging out of the hot area clears highlight_
// and dragging back sets it, with one onHighlightChangeDo per crossing.
bool BiStateControl::cursorMove() {
    if (currentDispDriver->getMouseFocus() != this) return View3d::cursorMove();
    if (const bool hot = isInHotArea(); hot != highlight_) {
        highlight_ = hot;
        onHighlightChangeDo();
    }
    return true;
}

bool BiStateControl::leftButtonUp() {
    DispDriver* d = currentDispDriver;
    if (d->getMouseFocus() != this) return false;
    d->setMouseFocus(nullptr);
    // Relies on the highlight left by the last cursorMove, not on the release position; a press
    // dragged off the hot area ends without switching.
    if (highlight_) {
        highlight_ = false;
        selectEdit();
        repaint();
    }
    return true;
}

bool BiStateControl::keyboardEvent() {
    if (currentDispDriver->getFocus() != this) return false;
    if (currentEvent.keyTextLength > 0 && currentEvent.keyText[0] == ' ' && editEnabled_) {
        selectEdit();
        return true;
    }
    return false;
}

void CheckBox::boxOriginExtent(DispDriver& d, PackedPoint* o, PackedPoint* e) {
    d.checkBoxOriginExtentForExtStretchYFont(origin(), extent(), canStretchY(), font_, o, e);
}

void CheckBox::labelOriginExtent(DispDriver& d, PackedPoint* o, PackedPoint* e) {
    PackedPoint bo, be;
    boxOriginExtent(d, &bo, &be);
    // With the box at x 10 and 13 wide the label starts at 26. In a control 20 high, a font 14
    // high puts the label 3 below the top.
    const int x = bo.x() + be.x() + 3;
    if (label_) {
        const int h = fontHeight(d);
        *o = {x, top() + (height() - h) / 2};
        *e = {d.widthOfStringInFont(label_, font_), h};
    } else {
        *o = {x, top() + height() / 2};
        *e = {};
    }
}

// Adds a square for the box, four larger than the font height, and room for the label: a font 14
// high and a label 40 wide add 18 + 45 = 63 to the width and 18 to the height.
PackedPoint CheckBox::defaultExtent() {
    const int h = fontHeight(*currentDispDriver);
    PackedPoint e = View3d::defaultExtent() + PackedPoint(h + 4, h + 4);
    if (label_) e += PackedPoint(currentDispDriver->widthOfStringInFont(label_, font_) + 5, 0);
    return e;
}

bool CheckBox::isInHotArea() {
    const PackedPoint p = currentEvent.position;
    DispDriver& d = *currentDispDriver;
    PackedPoint bo, be;
    boxOriginExtent(d, &bo, &be);
    const int side = be.x();
    if (p.x() >= bo.x() && p.x() < bo.x() + side && p.y() >= bo.y() && p.y() < bo.y() + side) return true;
    if (!label_) return false;
    PackedPoint lo, le;
    labelOriginExtent(d, &lo, &le);
    // Starts three pixels early to close the gap before the label: with the box on columns 10 to
    // 22 and the label at 26, this part begins at 23.
    return p.x() >= lo.x() - 3 && p.x() < lo.x() + le.x() && p.y() >= lo.y() && p.y() < lo.y() + le.y();
}

ColorIndex CheckBox::insideColor() const { return highlight_ || !editEnabled_ ? background_ : shared.background; }
ColorIndex CheckBox::markColor() const { return editEnabled_ ? shared.text : shadow_; }

void CheckBox::drawLabel(DispDriver& d, Region* region) {
    if (!label_) return;
    PackedPoint lo, le;
    labelOriginExtent(d, &lo, &le);
    d.textWriteLengthAtFontForegroundBackgroundRule(label_, int(std::strlen(label_)), lo, font_,
                                                    editEnabled_ ? foreground_ : shadow_, background_, ruleCopy);
    if (d.getFocus() == this) d.textOutlineAtColorFontClipBy(label_, lo, foreground_, font_, region);
}

void CheckBox::displayView(DispDriver& d, Region* region) {
    d.setClipRegion(region);
    PackedPoint bo, be;
    boxOriginExtent(d, &bo, &be);
    d.drawCheckBoxAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexInsideColorTextColorActive(
        bo, {be.x(), be.x()}, shadow_, shared.topBorder, background_, highlight_, insideColor(), markColor(), state_,
        region);
    drawLabel(d, region);
}

void DiamondBox::displayView(DispDriver& d, Region* region) {
    d.setClipRegion(region);
    PackedPoint bo, be;
    boxOriginExtent(d, &bo, &be);
    // s is the side and m its middle. With s = 13 the filled diamond has its corners at (6,2),
    // (10,6), (6,10) and (2,6) from the box origin; the fifth point repeats the first to close the
    // outline.
    const int x0 = bo.x(), y0 = bo.y(), s = be.x(), m = s / 2;
    const PackedPoint outer[] = {{x0 + m, y0 + 2}, {x0 + s - 3, y0 + m}, {x0 + m, y0 + s - 3}, {x0 + 2, y0 + m},
                                 {x0 + m, y0 + 2}};
    d.fillTraceCountColorIndexRule(outer, 5, insideColor(), ruleCopy);
    struct Edge {
        PackedPoint from, to;
        ColorIndex c;
    };
    // Two lines for each of the four sides, drawn after the fill so that it cannot cover them.
    const Edge bevel[] = {
        {{x0, y0 + m}, {x0 + m, y0}, shadow_},
        {{x0 + 1, y0 + m}, {x0 + m, y0 + 1}, shared.topBorder},
        {{x0 + m + 1, y0 + 1}, {x0 + s - 1, y0 + m}, highlight_},
        {{x0 + m + 1, y0 + 2}, {x0 + s - 2, y0 + m}, background_},
        {{x0 + s - 3, y0 + m + 1}, {x0 + m, y0 + s - 2}, background_},
        {{x0 + s - 2, y0 + m + 1}, {x0 + m, y0 + s - 1}, highlight_},
        {{x0 + m, y0 + s - 2}, {x0 + 2, y0 + m + 1}, shared.topBorder},
        {{x0 + m, y0 + s - 1}, {x0 + 1, y0 + m + 1}, shadow_},
    };
    for (const Edge& e : bevel) d.drawLineFromToColorIndexLineTypeRule(e.from, e.to, e.c, lineSolid, ruleCopy);
    if (state_) {
        // Lies two pixels further in than the outer fill, so a ring of the inside colour stays
        // visible around the mark.
        const PackedPoint inner[] = {{x0 + m, y0 + 4}, {x0 + s - 5, y0 + m}, {x0 + m, y0 + s - 5}, {x0 + 4, y0 + m},
                                     {x0 + m, y0 + 4}};
        d.fillTraceCountColorIndexRule(inner, 5, markColor(), ruleCopy);
    }
    drawLabel(d, region);
}

}  // namespace qel
