#include "toolkit/dlgbox.h"

#include <algorithm>

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/sctext.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/focusring.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/stdcursors.h"
#include "toolkit/toolkithost.h"

namespace qel {

QEL_DEFINE_CLASS(DlgBox, nullptr, QEL_METHOD("accept", &DlgBox::accept), QEL_METHOD("cancel", &DlgBox::cancel),
                 QEL_METHOD("exit", &DlgBox::exit), QEL_METHOD("edit", &DlgBox::edit));

namespace {

DialogTitleBarMaker titleBarMaker = nullptr;
FontIndex dlgboxDefaultFont = -1;
ColorIndex defaultText = 0, defaultBackground = 0;

}  // namespace

void dialogTitleBarMaker(DialogTitleBarMaker maker) { titleBarMaker = maker; }
DialogTitleBarMaker dialogTitleBarMaker() { return titleBarMaker; }

Object* DlgBox::initialize() {
    done_ = true;
    super::initialize();
    DispDriver* d = currentDispDriver;
    if (dlgboxDefaultFont == -1 && d && d->fontTable()) {
        dlgboxDefaultFont = d->allocFontByPropertyName("Dialog Box Text");
        defaultText = d->allocColorByName("Dialog Box Text");
        defaultBackground = d->allocColorByName("Dialog Box");
    }
    View3d::backgroundColorIndex(defaultBackground);
    foreground_ = defaultText;
    font_ = std::max<FontIndex>(dlgboxDefaultFont, 0);
    if (titleBarMaker) {
        titleBar_ = titleBarMaker();
        titleBar_->attachTo(this);
    }
    makeVertical()->betweenSpace(0)->edge(false);
    contentsGroup_ = ViewGroup::vertical()->edge(false)->betweenSpace(0)->viewsSameSize(false)->centerJustify();
    contentsGroup_->attachTo(this);
    fieldGroup_ = ViewGroup::vertical()->edge(false);
    fieldGroup_->attachTo(contentsGroup_);
    buttonGroup_ = ViewGroup::horizontal()->stretchViewsToFill(false)->viewsSameSize(true)->edge(false);
    buttonGroup_->canStretchY(false)->canStretchX(false);
    buttonGroup_->attachTo(contentsGroup_);
    contentsGroup_->backgroundColorIndex(defaultBackground);
    return this;
}

Object* DlgBox::copy() const { raiseNamed(this, NamedError::copyNotYetImplemented); }

Object* DlgBox::free() {
    if (fieldList_) fieldList_ = static_cast<Collection*>(fieldList_->free());
    // The title bar, the buttons and the fields go with the group.
    if (buttons_) buttons_ = static_cast<Collection*>(buttons_->free());
    forgetBackground();
    defaultButton_ = nullptr;
    return super::free();
}

DlgBox* DlgBox::setButtonsVertical() {
    contentsGroup_->makeHorizontal();
    buttonGroup_->makeVertical();
    return this;
}

DlgBox* DlgBox::setButtonsHorizontal() {
    contentsGroup_->makeVertical();
    buttonGroup_->makeHorizontal();
    return this;
}

DlgBox* DlgBox::title(const char* text) {
    if (titleBar_) msgSend(titleBar_, "str:", reinterpret_cast<Word>(text));
    return this;
}

DlgBox* DlgBox::titleOff() {
    if (titleBar_) titleBar_ = static_cast<View*>(titleBar_->free());
    return this;
}

DlgBox* DlgBox::titleBarBackgroundColorIndex(ColorIndex c) {
    if (titleBar_) titleBar_->backgroundColorIndex(c, c, c);
    return this;
}

DlgBox* DlgBox::titleBarForegroundColorIndex(ColorIndex c) {
    if (titleBar_) titleBar_->foregroundColorIndex(c);
    return this;
}

ColorIndex DlgBox::titleBarBackgroundColorIndex() { return titleBar_ ? titleBar_->backgroundColorIndex() : -1; }

ColorIndex DlgBox::titleBarForegroundColorIndex() {
    return titleBar_ ? ColorIndex(msgSend(titleBar_, "foregroundColorIndex")) : -1;
}

DlgBox* DlgBox::allowUserResize(bool flag) {
    allowUserResize_ = flag;
    return this;
}
DlgBox* DlgBox::initialFocusField(View* v) {
    initialFocusField_ = v;
    return this;
}
DlgBox* DlgBox::allowStopButtonHits(bool flag) {
    allowStopButtonHits_ = flag;
    return this;
}
DlgBox* DlgBox::exitReceiver(Object* r) {
    exitReceiver_ = r;
    return this;
}
DlgBox* DlgBox::exitReceiverExitMsg(Object* r, Selector s) {
    exitReceiver_ = r;
    exitMsg_ = s;
    return this;
}

DlgBox* DlgBox::timeout(double seconds) {
    timeout_ = seconds <= 0.0001 ? 0.0001 : seconds;
    return this;
}

DlgBox* DlgBox::restartTimeout() {
    if (timeout_ > 0 && !done_) deadline_ = DispDriver::eventSeconds() + timeout_;
    return this;
}

// ---- Buttons

Button* DlgBox::addButtonMessageReceiver(const char* label, Selector message, Object* receiver) {
    Button* b = Button::new_();
    b->label(label);
    b->backgroundColorIndex(backgroundColorIndex());
    b->foregroundColorIndex(foreground_);
    b->font(font_);
    b->canBeDefaultPushButton(true);
    b->attachTo(buttonGroup_);
    const int n = buttonCount();
    if (!buttons_) {
        buttons_ = Collection::new_();
        buttonGroup_->edge(true)->betweenSpace(2 * defaultBetweenSpace());
    }
    buttons_->add(b);
    if (message.value == 0) {
        b->onAction(Block::new_()->receiverSelector(receiver, "accept"));
        return b;
    }
    const SelectorId id = selectorFor(message);
    if (id == 0) raiseNamed(this, NamedError::buttonSelectorInvalid);
    b->onAction(Block::new_()->receiverSelector(receiver, id));
    const char* name = msgSelectorText(id);
    if (sc_strcmp(name, "accept") == 0 && defaultButtonIndex_ == -1) {
        defaultButton_ = b;
        defaultButtonIndex_ = std::int16_t(n);
    } else if (sc_strcmp(name, "cancel") == 0) {
        cancelButtonIndex_ = std::int16_t(n);
        b->isCancelButton(true);
    }
    return b;
}

Button* DlgBox::addButtonMessage(const char* label, Selector message) {
    return addButtonMessageReceiver(label, message, this);
}

Button* DlgBox::addButton(const char* label) {
    if (defaultButtonIndex_ < 0) defaultButtonIndex_ = std::int16_t(buttonCount());
    return addButtonMessage(label, "accept");
}

Button* DlgBox::addOKButton(const char* label) { return addButtonMessage(label, "accept"); }
Button* DlgBox::addCancelButton(const char* label) { return addButtonMessage(label, "cancel"); }

Button* DlgBox::buttonAt(int i) const {
    return buttons_ && i >= 0 && i < buttons_->size() ? static_cast<Button*>(buttons_->at(i)) : nullptr;
}

int DlgBox::buttonCount() const { return buttons_ ? buttons_->size() : 0; }

int DlgBox::buttonIndex(View* v) const { return buttons_ && v ? buttons_->offsetOf(v) : -1; }

void DlgBox::makeDefault(Button* b) {
    if (defaultButton_ && defaultButton_ != b) defaultButton_->setDefaultStyle(false);
    defaultButton_ = b;
    if (b) b->setDefaultStyle(true);
}

DlgBox* DlgBox::setDefaultButton(int i) {
    if (defaultButton_) defaultButton_->setDefaultStyle(false);
    defaultButtonIndex_ = std::int16_t(i);
    defaultButton_ = buttonAt(i);
    if (defaultButton_) defaultButton_->setDefaultStyle(true);
    return this;
}

DlgBox* DlgBox::setCancelButton(int i) {
    cancelButtonIndex_ = std::int16_t(i);
    if (Button* b = buttonAt(i)) b->isCancelButton(true);
    return this;
}

DlgBox* DlgBox::enableButton(int i) {
    if (Button* b = buttonAt(i)) b->enableEditing();
    return this;
}

DlgBox* DlgBox::disableButton(int i) {
    if (Button* b = buttonAt(i)) b->disableEditing();
    return this;
}

Button* DlgBox::buttonNamed(const char* label) const {
    for (int i = buttonCount() - 1; i >= 0; --i)
        if (sc_stricmp(buttonAt(i)->label(), label) == 0) return buttonAt(i);
    return nullptr;
}

DlgBox* DlgBox::removeButton(const char* label) {
    for (int i = buttonCount() - 1; i >= 0; --i) {
        Button* b = buttonAt(i);
        if (sc_stricmp(b->label(), label) != 0) continue;
        if (cancelButtonIndex_ == i) cancelButtonIndex_ = -1;
        if (defaultButtonIndex_ == i) defaultButtonIndex_ = -1;
        if (defaultButton_ == b) defaultButton_ = nullptr;
        buttons_->removeAt(i);
        b->removeFromSuperView();
        b->free();
    }
    return this;
}

DlgBox* DlgBox::removeAllButtons() {
    while (buttonCount() > 0) {
        Button* b = static_cast<Button*>(buttons_->removeLast());
        b->removeFromSuperView();
        b->free();
    }
    if (buttons_) buttons_ = static_cast<Collection*>(buttons_->free());
    defaultButton_ = nullptr;
    defaultButtonIndex_ = cancelButtonIndex_ = -1;
    return this;
}

// ---- Fields

DlgBox* DlgBox::addField(View* v) {
    if (!fieldList_) fieldList_ = Collection::new_();
    fieldList_->addIfAbsent(v);
    if (!v->superView()) v->attachTo(fieldGroup_);
    return this;
}

DlgBox* DlgBox::removeField(View* v) {
    if (currentDispDriver->getFocus() == v) currentDispDriver->setFocus(nullptr);
    if (fieldList_) fieldList_->remove(v);
    return this;
}

DlgBox* DlgBox::fieldToEnd(View* v) {
    if (fieldList_ && fieldList_->remove(v)) fieldList_->add(v);
    return this;
}

DlgBox* DlgBox::removeAllFields() {
    if (currentDispDriver->getFocus()) currentDispDriver->setFocus(nullptr);
    if (fieldList_) fieldList_ = static_cast<Collection*>(fieldList_->free());
    return this;
}

DlgBox* DlgBox::createFieldList() {
    if (fieldList_) fieldList_->free();
    fieldList_ = fieldGroup_->fieldList();
    return this;
}

View* DlgBox::fieldAt(int i) const {
    return fieldList_ && i >= 0 && i < fieldList_->size() ? static_cast<View*>(fieldList_->at(i)) : nullptr;
}

int DlgBox::fieldOffsetOf(View* v) const {
    if (!fieldList_) return -1;
    for (; v && v != this; v = v->superView())
        if (int i = fieldList_->offsetOf(v); i >= 0) return i;
    return -1;
}

View* DlgBox::nextEditField() {
    View* f = currentDispDriver->getFocus();
    return stepFocusRing(fieldList_, buttons_, fieldOffsetOf(f), buttonIndex(f), 1);
}

View* DlgBox::prevEditField() {
    View* f = currentDispDriver->getFocus();
    return stepFocusRing(fieldList_, buttons_, fieldOffsetOf(f), buttonIndex(f), -1);
}

DlgBox* DlgBox::moveFocusTo(View* v) {
    currentDispDriver->setFocus(v);
    focusMovedTo(currentDispDriver->getFocus());
    return this;
}

// While a button has the focus Enter presses it; while a field has it, the designated
// default button.
void DlgBox::focusMovedTo(View* v) {
    Button* next = v && v->canBeDefaultPushButton() ? static_cast<Button*>(v) : buttonAt(defaultButtonIndex_);
    if (next == defaultButton_ && (!next || next->isDefaultPushButton())) return;
    makeDefault(next);
}

// ---- Colours, fonts and geometry

View* DlgBox::foregroundColorIndex(ColorIndex c) {
    foreground_ = c;
    contentsGroup_->foregroundColorIndex(c);
    return this;
}

View* DlgBox::font(FontIndex f) {
    font_ = f;
    contentsGroup_->font(f);
    return this;
}

View3d* DlgBox::backgroundColorIndex(ColorIndex c) {
    View3d::backgroundColorIndex(c);
    contentsGroup_->backgroundColorIndex(c);
    return this;
}

int DlgBox::fontHeight() const { return currentDispDriver->heightOf(font_); }

PackedPoint DlgBox::origin() const { return ViewGroup::origin() + PackedPoint(frameInset_, frameInset_); }
PackedPoint DlgBox::extent() const { return ViewGroup::extent() - PackedPoint(2 * frameInset_, 2 * frameInset_); }
Rectangle* DlgBox::origin(PackedPoint p) { return ViewGroup::origin(p - PackedPoint(frameInset_, frameInset_)); }
Rectangle* DlgBox::extent(PackedPoint e) {
    return ViewGroup::extent(e + PackedPoint(2 * frameInset_, 2 * frameInset_));
}
PackedPoint DlgBox::defaultExtent() {
    return ViewGroup::defaultExtent() + PackedPoint(2 * frameInset_, 2 * frameInset_);
}

void DlgBox::paintViewport(DispDriver& d, Region* region) {
    ViewGroup::paintViewport(d, region);
    d.drawBoxAtSizeWidthColorIndexRule(ViewGroup::origin(), ViewGroup::extent(), frameInset_, background_, 3, region);
}

// ---- The modal run

// The contents take the dialog's look; the buttons keep their own.
void DlgBox::applyLook() {
    Button* first = buttonAt(0);
    const ColorIndex bg = first ? first->backgroundColorIndex() : 0;
    const ColorIndex fg = first ? first->foregroundColorIndex() : 0;
    const FontIndex f = first ? first->font() : 0;
    backgroundColorIndex(background_);
    foregroundColorIndex(foreground_);
    font(font_);
    for (int i = 0; first && i < buttonCount(); ++i) {
        buttonAt(i)->backgroundColorIndex(bg);
        buttonAt(i)->foregroundColorIndex(fg);
        buttonAt(i)->font(f);
    }
    if (defaultButtonIndex_ >= 0 && defaultButton_ != buttonAt(defaultButtonIndex_))
        makeDefault(buttonAt(defaultButtonIndex_));
}

View* DlgBox::show() {
    applyLook();
    return ViewGroup::show();
}

DlgBox* DlgBox::edit() {
    if (outsideWidth() < 50 || outsideHeight() < 50) setDefaultExtent();
    DispDriver* d = currentDispDriver;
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
            erase();
            attachTo(d);
            translateWithin(d);
            moveToFront();
            show();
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
    if (!restoreSavedBackground()) {
        forgetBackground();
        erase();
        d->updateView();
    }
    removeFromSuperView();
    d->popCursor();
    // A time-out or the Stop button is never an acceptance, whatever buttons there are.
    if (timedOut_ || stopButtonHit_ || selectedButton_ == cancelButtonIndex_) return nullptr;
    return this;
}

DlgBox* DlgBox::editAtDefaultButton(int field, int button) {
    DispDriver* d = currentDispDriver;
    if (field >= 0) {
        View* v = fieldAt(field);
        if (v && d->getFocus() != v) {
            d->setFocus(v);
            if (v->canBeDefaultPushButton()) {
                makeDefault(static_cast<Button*>(v));
                defaultButtonIndex_ = std::int16_t(buttonIndex(v));
                button = -1;
            }
        }
    }
    if (Button* b = buttonAt(button)) {
        if (b != defaultButton_) {
            defaultButtonIndex_ = std::int16_t(button);
            makeDefault(b);
        }
        if (field < 0) initialFocusField_ = b;
    }
    return edit();
}

// The saved screen goes back when the dialog has neither moved nor changed size.
bool DlgBox::restoreSavedBackground() {
    if (!savedBackground_ || outsideOrigin() != savedOrigin_ || outsideExtent() != savedExtent_) return false;
    DispDriver* d = currentDispDriver;
    setErased(true);
    d->lockSize(savedOrigin_, savedExtent_);
    d->restoreBackgroundAtSize(savedBackground_, savedOrigin_, savedExtent_);
    savedBackground_ = nullptr;
    d->unlock();
    return true;
}

View* DlgBox::forgetBackground() {
    if (savedBackground_) currentDispDriver->freeBackground(savedBackground_);
    savedBackground_ = nullptr;
    return this;
}

void DlgBox::startEdit() {
    selectedButton_ = -1;
    timedOut_ = stopButtonHit_ = false;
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
    if (!fieldList_) createFieldList();
    DispDriver* d = currentDispDriver;
    View* f = d->getFocus();
    if (buttonIndex(f) >= 0 || fieldOffsetOf(f) >= 0) return;
    View* n = nextEditField();
    if (n != f) d->setFocus(n);
    if (n && n->canBeDefaultPushButton()) defaultButton_ = static_cast<Button*>(n);
    if (defaultButton_) makeDefault(defaultButton_);
}

void DlgBox::setUpInitialFocus() {
    DispDriver* d = currentDispDriver;
    View* f = d->getFocus();
    // Asked for by name, the field wins over the button the start of the edit chose.
    if (View* i = initialFocusField_; i && (fieldOffsetOf(i) >= 0 || buttonIndex(i) >= 0)) {
        if (f != i) d->setFocus(i);
        makeDefault(i->canBeDefaultPushButton() ? static_cast<Button*>(i) : defaultButton_);
        return;
    }
    if (buttonIndex(f) >= 0) return;
    if (fieldOffsetOf(f) >= 0) return;
    View* n = nextEditField();
    if (n != f) {
        d->setFocus(n);
        // Tabbed cards hand the focus on to the first field of their card.
        if (n && n->respondsTo("activeTabOffset")) d->setFocus(n = nextEditField());
    }
    makeDefault(n && n->canBeDefaultPushButton() ? static_cast<Button*>(n) : defaultButton_);
}

// Blocks on the window system until input arrives or the deadline passes; a timed
// dialog never spins.
void DlgBox::editLoop() {
    DispDriver* d = currentDispDriver;
    const bool timed = timeout_ > 0;
    if (timed) deadline_ = DispDriver::eventSeconds() + timeout_;
    done_ = false;
    while (!done_) {
        if (timed && !Sensor::eventReady() && !d->eventReadyBefore(deadline_)) {
            timedOut_ = done_ = true;
            return;
        }
        Sensor::readEvent();
        const InputEvent& e = currentEvent;
        const bool press = e.kind == EventKind::leftButtonDown || e.kind == EventKind::middleButtonDown ||
                           e.kind == EventKind::rightButtonDown || e.kind == EventKind::rightButtonUp ||
                           e.kind == EventKind::doubleClick;
        if (!press) {
            d->processEvent();
            continue;
        }
        const PackedPoint o = origin(), c = o + extent();
        const PackedPoint p = e.position;
        if (p.x() >= o.x() && p.x() <= c.x() && p.y() >= o.y() && p.y() <= c.y()) {
            if (e.kind != EventKind::rightButtonUp) d->processEvent();
            continue;
        }
        View* stop = toolkitHost().stopButton();
        const bool leftPress = e.kind == EventKind::leftButtonDown || e.kind == EventKind::doubleClick;
        if (allowStopButtonHits_ && leftPress && stop && stop->containsPt(p)) {
            stop->processEvent();
            done_ = stopButtonHit_ = true;
            selectedButton_ = -1;
        } else if (e.kind != EventKind::rightButtonUp) {
            d->beep();
        }
    }
}

DlgBox* DlgBox::stopEdit() {
    DispDriver* d = currentDispDriver;
    if (d->getFocus()) d->setFocus(nullptr);
    if (defaultButton_) defaultButton_->setDefaultStyle(false);
    Sensor::waitNoButton();
    for (int i = 0; i < buttonCount(); ++i) buttonAt(i)->deactivate();
    return this;
}

DlgBox* DlgBox::accept() {
    done_ = true;
    restoreSavedBackground();
    return this;
}

bool DlgBox::cancel() {
    if (currentDispDriver->getFocus()) currentDispDriver->setFocus(nullptr);
    done_ = true;
    return true;
}

DlgBox* DlgBox::exit() {
    cancel();
    selectedButton_ = cancelButtonIndex_;
    sendExitMsg();
    return this;
}

void DlgBox::sendExitMsg() {
    if (!exitReceiver_) return;
    msgSend(exitReceiver_, exitMsg_.value ? exitMsg_ : Selector("exit"));
}

// ---- Input

bool DlgBox::keyboardEvent() {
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

bool DlgBox::leftButtonDown() {
    interactiveOpaqueMove(this);
    return true;
}

bool DlgBox::nonClientLeftButtonDown() {
    if (!allowUserResize_) return ViewGroup::nonClientLeftButtonDown();
    modernSizeFromUser();
    return true;
}

// Over an edge or corner of a resizable dialog the cursor shows which way it sizes.
bool DlgBox::nonClientCursorMove() {
    const int zone = allowUserResize_ ? hitTest(this) : -1;
    if (zone < 0) return ViewGroup::nonClientCursorMove();
    currentDispDriver->setCursorReally(stdCursors[zoneCursor(zone)]);
    return true;
}

View* DlgBox::superViewNotifyCode(View* sender, std::int16_t code) {
    DispDriver* d = currentDispDriver;
    switch (code) {
    case notifyTookFocus:
        focusMovedTo(sender);
        selectedButton_ = std::int16_t(buttonIndex(sender));
        break;
    case notifyFieldsChanged:
        createFieldList();
        if (View* f = d->getFocus(); !f || fieldOffsetOf(f) < 0) {
            d->setFocus(nullptr);
            d->setFocus(nextEditField());
        }
        break;
    case notifySubViewResized:
        erase();
        setDefaultExtent();
        setErased(false);
        display();
        break;
    default: break;
    }
    return ViewGroup::superViewNotifyCode(sender, code);
}

}  // namespace qel
