/*
 * Draws push, toggle, radio and colour-swatch buttons and turns mouse presses and the space key
 * into action messages. A press tracks the pointer through setState, then goes to selectEdit for
 * push and radio buttons or to activate and deactivate for toggles. These send "execute" inside an
 * error guard, so the face is put back before an error travels on. State changes pass through
 * setStateDrawn, which keeps state_, the bevel and the screen together. All buttons share one
 * default font and colour, and one note of the mouse focus to hand back when the pointer leaves.
 */
#include "toolkit/button.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/tooltip.h"

namespace qel {

// The quoted names are what a message send looks up. The cast on label: picks the setter, since
// label is overloaded with a getter.
QEL_DEFINE_CLASS(Button, "CC@@@sii*CCCCCCCCCCCC",
                 QEL_METHOD("selectEdit", &Button::selectEdit), QEL_METHOD("activate", &Button::activate),
                 QEL_METHOD("deactivate", &Button::deactivate), QEL_METHOD("toggle", &Button::toggle),
                 QEL_METHOD("setState:", &Button::setState),
                 QEL_METHOD("label:", static_cast<Button* (Button::*)(const char*)>(&Button::label)),
                 QEL_METHOD("onAction:", &Button::onAction), QEL_METHOD("offAction:", &Button::offAction));
QEL_DEFINE_CLASS(BinButton, nullptr);
QEL_DEFINE_CLASS(ColorButton, "i",
                 QEL_METHOD("setColor:", &ColorButton::setColor));

namespace {

// -1 means not allocated yet. The first button initialised while a display driver with a font
// table exists fills in both defaults for all later ones.
FontIndex defaultFont = -1;
ColorIndex defaultColor = 0;
// Who held the mouse focus before a button with a tip took it.
View* previousMouseFocus = nullptr;


int textWidth(DispDriver& d, const char* s, FontIndex f) { return d.widthOfStringInFont(s, f); }

}  // namespace

// Without a display driver defaultFont stays -1, so font_ falls back to index 0 and the next
// button made tries the allocation again.
Object* Button::initialize() {
    super::initialize();
    if (defaultFont == -1 && currentDispDriver && currentDispDriver->fontTable()) {
        defaultFont = currentDispDriver->allocFontByPropertyName("Dialog Box Text");
        defaultColor = currentDispDriver->allocColorByName("Red");
    }
    font_ = std::max<FontIndex>(defaultFont, 0);
    backgroundColorIndex(defaultColor);
    foreground_ = defaultColor;
    makeButton();
    editEnabled_ = keyboardEnabled_ = true;
    canStretchX_ = true;
    canStretchY_ = false;
    justification_ = 3;
    retainFocusAfterEdit_ = true;
    grayTextOnDisable_ = true;
    return this;
}

// The twin needs its own label and tip because free() releases both. Actions belong to one button,
// so the twin starts with none and must be given its own.
Object* Button::copy() const {
    auto* twin = static_cast<Button*>(super::copy());
    twin->label_ = sc_strdup(label_);
    twin->onAction_ = twin->offAction_ = nullptr;
    twin->toolTip_ = toolTip_ ? static_cast<ToolTip*>(toolTip_->copy()) : nullptr;
    return twin;
}

Object* Button::free() {
    // Otherwise cursorMove could later hand the mouse focus to a freed view.
    if (previousMouseFocus == this) previousMouseFocus = nullptr;
    if (onAction_) onAction_ = onAction_->free();
    if (offAction_) offAction_ = offAction_->free();
    if (toolTip_) toolTip_ = static_cast<ToolTip*>(toolTip_->free());
    label_ = static_cast<char*>(sc_free(label_));
    return super::free();
}

Button* Button::label(const char* s) {
    label_ = sc_strassign(label_, s);
    return this;
}

View* Button::font(FontIndex f) {
    font_ = f;
    return this;
}

int Button::fontHeight(DispDriver& d) const { return d.heightOf(font_); }

// While the colour is locked the request is dropped without notice, and unlocking does not bring
// it back.
View* Button::foregroundColorIndex(ColorIndex c) {
    if (!foregroundLocked_) foreground_ = c;
    return this;
}

Button* Button::lockForegroundColor() {
    foregroundLocked_ = true;
    return this;
}
Button* Button::unlockForegroundColor() {
    foregroundLocked_ = false;
    return this;
}
// displayView reads the code: 1 is left, 2 is right, and other values centre the label.
Button* Button::leftJustify() {
    justification_ = 1;
    return this;
}
Button* Button::rightJustify() {
    justification_ = 2;
    return this;
}
Button* Button::centerJustify() {
    justification_ = 3;
    return this;
}

// An unknown value becomes a push button; 7, for example, is stored as behaviourPush.
Button* Button::buttonBehaviour(int b) {
    behaviour_ = std::int16_t(b == behaviourToggle || b == behaviourRadio ? b : behaviourPush);
    return this;
}

// The button owns its action, so the old one is freed here. Setting the same object again must not
// free it, or the button would keep a dead pointer.
Button* Button::onAction(Object* action) {
    if (onAction_ && onAction_ != action) onAction_->free();
    onAction_ = action;
    return this;
}

Button* Button::offAction(Object* action) {
    if (offAction_ && offAction_ != action) offAction_->free();
    offAction_ = action;
    return this;
}

// Returns the tip, not the button, so chained calls go on with the tip.
ToolTip* Button::toolTip(ToolTip* tip) {
    if (toolTip_ && toolTip_ != tip) toolTip_->free();
    toolTip_ = tip;
    return tip;
}

ToolTip* Button::createToolTip(const char* text) {
    auto* tip = ToolTip::new_();
    tip->str(text);
    tip->setDefaultExtent();
    toolTip_ = tip;
    return tip;
}

Button* Button::changeToolTipText(const char* text) {
    if (toolTip_) toolTip_->str(text);
    return this;
}

Button* Button::flatButton(bool flag) {
    flatButton_ = flag;
    return this;
}
Button* Button::grayTextOnDisable(bool flag) {
    grayTextOnDisable_ = flag;
    return this;
}
Button* Button::retainFocusAfterEdit(bool flag) {
    retainFocusAfterEdit_ = flag;
    return this;
}
Button* Button::isCancelButton(bool flag) {
    isCancelButton_ = flag;
    return this;
}
Button* Button::canBeDefaultPushButton(bool flag) {
    canBeDefault_ = flag;
    return this;
}
Button* Button::setDefaultStyle(bool flag) {
    defaultStyle_ = flag;
    repaint();
    return this;
}
Button* Button::canStretchX(bool flag) {
    canStretchX_ = flag;
    return this;
}
Button* Button::canStretchY(bool flag) {
    canStretchY_ = flag;
    return this;
}

Button* Button::editable(bool flag) {
    flag ? enableEditing() : disableEditing();
    return this;
}

// The bevel is set again from state_ before the repaint. The tip is switched along with editing
// only when grayed text is off; with grayed text a disabled button keeps its tip.
View* Button::enableEditing() {
    if (editEnabled_) return this;
    state_ ? makeConcave() : makeConvex();
    editEnabled_ = true;
    if (toolTip_ && !grayTextOnDisable_) toolTip_->enabled(true);
    return repaint();
}

View* Button::disableEditing() {
    if (!editEnabled_) return this;
    editEnabled_ = false;
    if (toolTip_ && !grayTextOnDisable_) toolTip_->enabled(false);
    return repaint();
}

Button* Button::disableKeyboard() {
    keyboardEnabled_ = false;
    return this;
}

// Without native windows the state change redraws the button through the tree.
void Button::setStateDrawn(bool on) {
    state_ = on;
    // The bevel changes in both cases, but a repaint makes sense only when the button is on a
    // display.
    if (isAttachedToDisplay()) {
        on ? makeConcaveNoRepaint() : makeConvexNoRepaint();
        repaint();
    } else {
        on ? makeConcaveNoRepaint() : makeConvexNoRepaint();
    }
    // Runs last, so an override sees the new state and bevel.
    onStateChangeDo();
}

Button* Button::setState(bool on) {
    // Cleared even when the state stays the same. This tells selectEdit that somebody set the
    // state during the action, so it must not flip the button afterwards.
    restorePending_ = false;
    if (on == state_) return this;
    setStateDrawn(on);
    return this;
}

// Leaves restorePending_ alone, unlike setState, and always changes the state.
Button* Button::toggle() {
    setStateDrawn(!state_);
    return this;
}

// The guard's handler only notes the failure. The state is restored outside the guard, and then
// the error is passed on to the caller.
void Button::runGuarded(Object* action, bool restoreTo) {
    bool failed = false;
    escGuard([&] { msgSend(action, "execute"); }, [&](int) { failed = true; });
    if (failed) {
        setState(restoreTo);
        propagateError();
    }
}

// The state is set before the action runs, so the action finds the button on. The action runs even
// if the button was on already.
Button* Button::activate() {
    const bool was = state_;
    setState(true);
    if (onAction_) runGuarded(onAction_, was);
    return this;
}

Button* Button::deactivate() {
    const bool was = state_;
    setState(false);
    if (offAction_) runGuarded(offAction_, was);
    return this;
}

// A radio button stays on after its action. Other kinds go on for the length of the action and
// come up again, unless the action itself called setState.
Button* Button::selectEdit() {
    if (behaviour_ == behaviourRadio) return activate();
    setState(true);
    restorePending_ = true;
    bool focusKept = false, failed = false;
    DispDriver* d = currentDispDriver;
    escGuard(
        [&] {
            // A cancel button leaves the focus where it is and tells the focused view to cancel,
            // so its edit is not ended in the ordinary way.
            if (isCancelButton_) {
                if (View* f = d->getFocus()) f->cancel();
            } else {
                // A field being edited ends its edit when it loses the focus.
                d->setFocus(nullptr);
                // A view that still holds the focus has refused to give it up. The action is then
                // skipped and this button does not take the focus below.
                focusKept = d->getFocus() != nullptr;
            }
            if (!focusKept && onAction_) msgSend(onAction_, "execute");
        },
        [&](int) { failed = true; });
    // Comes before propagateError, so a failed action does not leave the button pressed.
    if (restorePending_) toggle();
    if (failed) propagateError();
    if (!focusKept && retainFocusAfterEdit_ && !isCancelButton_) d->setFocus(this);
    return this;
}

bool Button::startEditSessionCursorPos(int, int) {
    startEdit();
    return true;
}

// displayView draws the marquee only for the focused button, so gaining or losing the focus needs
// a redraw.
void Button::setFocus() { repaint(); }
void Button::killFocus() { repaint(); }

bool Button::leftButtonDown() {
    if (!editEnabled_) return false;
    if (toolTip_) {
        toolTip_->cancelTip();
        toolTip_->showStatusBarTip();
    }
    DispDriver* d = currentDispDriver;
    if (keyboardEnabled_) {
        // A cancel button does not take the focus, because selectEdit must still find the edited
        // view there.
        if (!isCancelButton_) {
            d->setFocus(this);
            // The previous holder may keep the focus; the press is then used up without any
            // action.
            if (d->getFocus() != this) return true;
        }
        superViewNotifyCode(this, notifyTookFocus);
    }
    if (behaviour_ == behaviourToggle) {
        // The face shows the flipped state while the pointer is inside and the old one outside.
        // From off, a release inside gives now true and runs activate; a release outside gives now
        // equal to s and runs nothing.
        const bool s = state_;
        do {
            setState(containsPt(currentEvent.position) ? !s : s);
        } while (Sensor::anyButtonDown());
        // The switch runs from the state before the press, so that an error in the
        // action puts that state back.
        if (const bool now = state_; now != s) {
            setState(s);
            now ? activate() : deactivate();
        }
        return true;
    }
    // A button that is already on ignores the press and just waits for the release, so a chosen
    // radio button does not run its action again.
    if (state_) {
        while (Sensor::anyButtonDown()) {
        }
        return true;
    }
    // The body runs at least once, so even a very short click is seen. Releasing outside leaves
    // state_ false and cancels the press.
    do {
        setState(containsPt(currentEvent.position));
    } while (Sensor::anyButtonDown());
    if (state_) selectEdit();
    return true;
}

// The second press of a double click counts as an ordinary press. A disabled button answers true
// here, though leftButtonDown would answer false.
bool Button::doubleClick() { return editEnabled_ ? leftButtonDown() : true; }

bool Button::keyboardEvent() {
    if (currentDispDriver->getFocus() != this) return false;
    const bool space = currentEvent.keyTextLength > 0 && currentEvent.keyText[0] == ' ';
    if (behaviour_ == behaviourPush) {
        // selectEdit keeps state_ on while the action runs, so testing !state_ stops another space
        // from starting it again.
        if (!(space && editEnabled_ && !state_ && keyboardEnabled_)) return false;
        selectEdit();
        superViewNotifyCode(this, notifyTookFocus);
        return true;
    }
    if (!(space && editEnabled_)) return false;
    // Here a radio button behaves like a toggle: space turns it off if it is on.
    state_ ? deactivate() : activate();
    return true;
}

bool Button::cursorMove() {
    DispDriver* d = currentDispDriver;
    if (toolTip_ && toolTip_->enabled() && DispDriver::toolTipsEnabled()) {
        const PackedPoint p = currentEvent.position;
        View* front = d->frontViewContaining(p);
        // The point may lie within the button yet be covered by another view. The tip itself
        // counts as inside, or showing it over the button would end the hover.
        const bool inside = front && (front == this || front == toolTip_ || front->isDescendentOf(this));
        if (containsPt(p) && inside) {
            // Done only on entry. Repeating it on later moves would overwrite previousMouseFocus
            // with this button.
            if (d->getMouseFocus() != this) {
                previousMouseFocus = d->getMouseFocus();
                d->setMouseFocus(this);
                if (flatButton_) repaintNonClientArea();
                toolTip_->activate();
            }
            toolTip_->cursorMovingInside();
        } else {
            // Guards against handing the focus back to the button that is giving it up. With
            // nothing remembered, the mouse focus is set to null.
            if (previousMouseFocus == this) previousMouseFocus = nullptr;
            View* back = previousMouseFocus;
            previousMouseFocus = nullptr;
            d->setMouseFocus(back);
            d->updateCaretClipList();
        }
    }
    return View3d::cursorMove();
}

void Button::killMouseFocus() {
    if (toolTip_) toolTip_->deactivate();
    if (flatButton_) repaintNonClientArea();
}

// The model's text serves as the label, and an equal text causes no redraw. A null on either side
// counts as a change. Changes from other senders go on to View3d.
void Button::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == model()) {
        const char* text = sender->str();
        if (!label_ || !text || std::strcmp(text, label_) != 0) {
            label(text);
            display();
        }
        return;
    }
    View3d::updateBecauseChangedAt(sender, change, index);
}

// A flat button shows a sunken frame when its bevel is negative, a raised one while it is enabled
// and holds the mouse focus, and otherwise a frame in the background colour, which hides it.
void Button::repaintBorderWithin(DispDriver& d, Region* region) {
    if (!flatButton_) return View3d::repaintBorderWithin(d, region);
    if (borderWidth_ <= 0 || bevel_ == 0) return;
    d.setClipRegion(region);
    const ColorIndex bg = background_;
    if (bevel_ < 0)
        d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(origin_, extent_, shadow_, bg, bg,
                                                                              highlight_, region);
    else if (d.getMouseFocus() == this && editEnabled_)
        d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(origin_, extent_, highlight_, bg, bg,
                                                                              shadow_, region);
    else
        d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(origin_, extent_, bg, bg, bg, bg, region);
}

void Button::displayView(DispDriver& d, Region* region) {
    const PackedPoint o = origin(), e = extent(), c = corner();
    if (label_) {
        const int w = textWidth(d, label_, font_), h = fontHeight(d);
        // With a width of 100 and a label 39 wide, the label starts 60 from the left edge when
        // right justified and 30 when centred.
        int x = justification_ == 1 ? o.x() : justification_ == 2 ? o.x() + e.x() - w - 1 : o.x() + (e.x() - w - 1) / 2;
        // A font as tall as the button or taller starts at the top edge, so the offset cannot
        // become negative.
        int y = h < e.y() ? o.y() + (e.y() - h - 1) / 2 : o.y();
        // The label moves with the pressed face.
        if (isConcave()) x += borderWidth_ - 1, y += borderWidth_ - 1;
        const int n = int(std::strlen(label_));
        ColorIndex colour = foreground_;
        // A disabled label is written twice, first in the highlight colour one pixel down and
        // right, then in the shadow colour on top, which looks engraved.
        if (!editEnabled_ && grayTextOnDisable_) {
            d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(label_, n, {x + 1, y + 1}, font_, highlight_,
                                                                  background_, ruleCopy, region);
            colour = shadow_;
        }
        d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(label_, n, {x, y}, font_, colour, background_, ruleCopy,
                                                              region);
        // The default button looks bold because its label is written again slightly to the right:
        // by 1 pixel for a height of 16, by 2 for 40.
        if (defaultStyle_ && editEnabled_)
            d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(label_, n, {x + h / 40 + 1, y}, font_, foreground_,
                                                                  background_, ruleCopy, region);
    }
    if (d.getFocus() == this && keyboardEnabled_)
        d.drawMarqueeAtCornerColorClipBy(o + onePoint, c - onePoint, foreground_, region);
}

// Without a label "OK" is measured, and keyboard buttons are at least as wide as "Cancel". The
// height term leaves room for the second writing of the bold look: a width of 50 and height of 16
// give 50 + 0 + 1 + 3 = 54.
int Button::labelWidth() {
    DispDriver& d = *currentDispDriver;
    int w = textWidth(d, label_ ? label_ : "OK", font_);
    if (keyboardEnabled_) w = std::max(w, textWidth(d, "Cancel", font_));
    return std::int16_t(w + fontHeight(d) / 40 + 1 + 3);
}

PackedPoint Button::defaultExtent() {
    return View3d::defaultExtent() + PackedPoint(labelWidth(), fontHeight(*currentDispDriver) + 3);
}

// Measures in the shared default font, not a button's own, and needs a current display driver.
int Button::widthOfStringInBoldFont(const char* text) {
    const FontIndex f = std::max<FontIndex>(defaultFont, 0);
    DispDriver& d = *currentDispDriver;
    return textWidth(d, text, f) + d.heightOf(f) / 40 + 3;
}

Object* BinButton::initialize() {
    super::initialize();
    buttonBehaviour(behaviourToggle);
    return this;
}

// The label is not drawn by this class's displayView, but labelWidth still measures it for the
// default size.
Object* ColorButton::initialize() {
    super::initialize();
    label("Cancel");
    return this;
}

ColorButton* ColorButton::setColor(ColorIndex c) {
    color_ = c;
    repaint();
    return this;
}

// The fill sits just inside a one-pixel frame: for a 20 by 20 button the frame starts at 3,3 and
// is 14 wide, the fill starts at 4,4 and is 12 wide. The outer pixels stay free for the border and
// the focus marquee.
void ColorButton::displayView(DispDriver& d, Region* region) {
    d.setClipRegion(region);
    const PackedPoint o = origin(), e = extent();
    d.drawBoxAtSizeWidthColorIndexRule(o + PackedPoint(3, 3), e - PackedPoint(6, 6), 1, foreground_, ruleCopy, region);
    d.fillColorIndexAtSizeRule(color_, o + PackedPoint(4, 4), e - PackedPoint(8, 8), ruleCopy);
    if (d.getFocus() == this && keyboardEnabled_)
        d.drawMarqueeAtCornerColorClipBy(o + onePoint, o + e - PackedPoint(2, 2), foreground_, region);
}

}  // namespace qel
