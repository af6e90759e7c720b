// The button box's modal run and its input: DlgBox's, without a time-out or the Stop
// button; the box is drawn whole when it starts, and the screen under it goes back
// when it ends where it began.

#include "runtime/escapeframe.h"
#include "toolkit/button.h"
#include "toolkit/buttonbox.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/stdcursors.h"

namespace qel {

namespace {

// The side of the square at the bottom-right corner that resizes a resizable box.
constexpr int sizingCorner = 16;

}  // namespace

ButtonBox* ButtonBox::moveFocusTo(View* v) {
    buttons_.moveFocusTo(v);
    return this;
}

// The box's own look reaches its contents; the buttons are not given theirs back.
void ButtonBox::applyLook() {
    backgroundColorIndex(background_);
    foregroundColorIndex(foreground_);
    font(font_);
    buttons_.restoreDefault();
}

View* ButtonBox::show() {
    applyLook();
    return PopUpView::show();
}

ButtonBox* ButtonBox::edit() {
    DispDriver* d = currentDispDriver;
    translateWithin(d);
    run_.begin(this);
    escGuard(
        [&] {
            DispDriver::toolTipsEnabled(false);
            d->setMouseFocus(nullptr);
            startEdit();
            attachTo(d);
            moveToFront();
            display();
            setUpInitialFocus();
            editLoop();
            stopEdit();
            run_.leave(this);
        },
        [&](int) { run_.abandon(this); });
    if (!run_.restoreUnder(this)) {
        forgetBackground();
        erase();
    }
    run_.end(this);
    return buttons_.endedCancelled() ? nullptr : this;
}

View* ButtonBox::forgetBackground() {
    run_.forget();
    return this;
}

void ButtonBox::startEdit() {
    buttons_.startRun(this);
    applyLook();
    DispDriver* d = currentDispDriver;
    View* f = d->getFocus();
    if (fieldOffsetOf(f) < 0) {
        if (defaultButton() && fieldCount() == 0) {
            d->setFocus(defaultButton());
        } else {
            View* n = nextEditField();
            if (n != f) d->setFocus(n);
            if (n && n->canBeDefaultPushButton()) buttons_.defaultButton(static_cast<Button*>(n));
        }
    }
    if (defaultButton()) buttons_.makeDefault(defaultButton());
}

// A field asked for by name counts only when it is one of the box's fields.
void ButtonBox::setUpInitialFocus() {
    if (View* i = initialFocusField_; i && fieldOffsetOf(i) >= 0) moveFocusTo(i);
}

// Presses and double clicks outside the box beep; everything else goes to the driver.
void ButtonBox::editLoop() {
    DispDriver* d = currentDispDriver;
    done_ = false;
    while (!done_) {
        Sensor::readEvent();
        const InputEvent& e = currentEvent;
        const bool guarded = e.kind == EventKind::leftButtonDown || e.kind == EventKind::middleButtonDown ||
                             e.kind == EventKind::rightButtonUp || e.kind == EventKind::doubleClick;
        if (!guarded || containsPt(e.position))
            d->processEvent();
        else
            d->beep();
    }
}

ButtonBox* ButtonBox::stopEdit() {
    buttons_.stop();
    buttons_.defaultButton(nullptr);
    return this;
}

ButtonBox* ButtonBox::accept() {
    done_ = true;
    return this;
}

bool ButtonBox::cancel() {
    if (currentDispDriver->getFocus()) currentDispDriver->setFocus(nullptr);
    done_ = true;
    return true;
}

// ---- Input

bool ButtonBox::keyboardEvent() {
    if (const int step = buttons_.keyboardEvent(this)) moveFocusTo(step > 0 ? nextEditField() : prevEditField());
    return true;
}

bool ButtonBox::leftButtonDown() {
    if (View* under = superView()) under->interactiveMove(this);
    return true;
}

bool ButtonBox::inSizingCorner() const {
    const PackedPoint p = currentEvent.position, o = origin_, e = extent_;
    return allowUserResize_ && p.x() > o.x() + e.x() - sizingCorner && p.y() > o.y() + e.y() - sizingCorner;
}

bool ButtonBox::nonClientLeftButtonDown() {
    if (!inSizingCorner()) return leftButtonDown();
    sizeFromUser();
    return true;
}

bool ButtonBox::nonClientCursorMove() {
    if (!inSizingCorner()) return PopUpView::nonClientCursorMove();
    currentDispDriver->setCursorReally(stdCursors[sizeCursor]);
    return true;
}

View* ButtonBox::superViewNotifyCode(View* sender, std::int16_t code) {
    if (code == notifyTookFocus) buttons_.tookFocus(sender);
    return PopUpView::superViewNotifyCode(sender, code);
}

}  // namespace qel
