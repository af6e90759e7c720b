// The button box's modal run and its input: DlgBox's, without a time-out or the Stop
// button; the box is drawn whole when it starts, and the screen under it goes back
// when it ends where it began.

#include "runtime/escapeframe.h"
#include "toolkit/button.h"
#include "toolkit/buttonbox.h"
#include "toolkit/dispdriver.h"
#include "toolkit/focusring.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/stdcursors.h"

namespace qel {

namespace {

// The side of the square at the bottom-right corner that resizes a resizable box.
constexpr int sizingCorner = 16;

}  // namespace

void ButtonBox::makeDefault(Button* b) {
    if (defaultButton_ && defaultButton_ != b) defaultButton_->setDefaultStyle(false);
    defaultButton_ = b;
    if (b) b->setDefaultStyle(true);
}

ButtonBox* ButtonBox::moveFocusTo(View* v) {
    currentDispDriver->setFocus(v);
    focusMovedTo(currentDispDriver->getFocus());
    return this;
}

// While a button has the focus Enter presses it; while a field has it, the designated
// default button.
void ButtonBox::focusMovedTo(View* v) {
    Button* next = v && v->canBeDefaultPushButton() ? static_cast<Button*>(v) : buttonAt(defaultButtonIndex_);
    if (next == defaultButton_ && (!next || next->isDefaultPushButton())) return;
    makeDefault(next);
}

// The box's own look reaches its contents; the buttons are not given theirs back.
void ButtonBox::applyLook() {
    backgroundColorIndex(background_);
    foregroundColorIndex(foreground_);
    font(font_);
    if (defaultButtonIndex_ >= 0 && defaultButton_ != buttonAt(defaultButtonIndex_))
        makeDefault(buttonAt(defaultButtonIndex_));
}

View* ButtonBox::show() {
    applyLook();
    return PopUpView::show();
}

ButtonBox* ButtonBox::edit() {
    DispDriver* d = currentDispDriver;
    translateWithin(d);
    d->pushCursor(stdCursors[defaultCursor]);
    savedOrigin_ = outsideOrigin();
    savedExtent_ = outsideExtent();
    d->lockSize(savedOrigin_, savedExtent_);
    savedBackground_ = d->saveBackgroundAtSize(savedOrigin_, savedExtent_);
    d->unlock();
    d->addingModalView(this);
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
            d->removingModalView(this);
            DispDriver::toolTipsEnabled(true);
        },
        [&](int) {
            d->removingModalView(this);
            DispDriver::toolTipsEnabled(true);
            erase();
            removeFromSuperView();
            forgetBackground();
            d->popCursor();
            propagateError();
        });
    if (savedBackground_ && outsideOrigin() == savedOrigin_ && outsideExtent() == savedExtent_) {
        setErased(true);
        d->lockSize(savedOrigin_, savedExtent_);
        d->restoreBackgroundAtSize(savedBackground_, savedOrigin_, savedExtent_);
        savedBackground_ = nullptr;
        d->unlock();
    } else {
        forgetBackground();
        erase();
    }
    removeFromSuperView();
    d->popCursor();
    return selectedButton_ == cancelButtonIndex_ ? nullptr : this;
}

View* ButtonBox::forgetBackground() {
    if (savedBackground_) currentDispDriver->freeBackground(savedBackground_);
    savedBackground_ = nullptr;
    return this;
}

void ButtonBox::startEdit() {
    selectedButton_ = -1;
    escGuard(
        [&] {
            for (int i = 0; i < buttonCount(); ++i) buttonAt(i)->deactivate();
        },
        [&](int) {
            cancel();
            selectedButton_ = cancelButtonIndex_;
            Sensor::waitNoButton();
            stopEdit();
            propagateError();
        });
    applyLook();
    DispDriver* d = currentDispDriver;
    View* f = d->getFocus();
    if (fieldOffsetOf(f) < 0) {
        if (defaultButton_ && fieldCount() == 0) {
            d->setFocus(defaultButton_);
        } else {
            View* n = nextEditField();
            if (n != f) d->setFocus(n);
            if (n && n->canBeDefaultPushButton()) defaultButton_ = static_cast<Button*>(n);
        }
    }
    if (defaultButton_) makeDefault(defaultButton_);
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
    DispDriver* d = currentDispDriver;
    if (d->getFocus()) d->setFocus(nullptr);
    if (defaultButton_) defaultButton_->setDefaultStyle(false);
    defaultButton_ = nullptr;
    Sensor::waitNoButton();
    for (int i = 0; i < buttonCount(); ++i) buttonAt(i)->deactivate();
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
    switch (dialogKeyOf(currentEvent)) {
    case DialogKey::cancel:
        cancel();
        selectedButton_ = cancelButtonIndex_;
        break;
    case DialogKey::next: moveFocusTo(nextEditField()); break;
    case DialogKey::previous: moveFocusTo(prevEditField()); break;
    case DialogKey::enter:
        if (Button* b = defaultButton_) {
            b->selectEdit();
            if (int i = buttonIndex(b); i >= 0) selectedButton_ = std::int16_t(i);
        } else {
            moveFocusTo(nextEditField());
        }
        break;
    case DialogKey::none: break;
    }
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
    if (code == notifyTookFocus) {
        focusMovedTo(sender);
        selectedButton_ = std::int16_t(buttonIndex(sender));
    }
    return PopUpView::superViewNotifyCode(sender, code);
}

}  // namespace qel
