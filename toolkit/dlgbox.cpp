/*
 * Builds a dialog out of nested groups and runs it as a nested event loop. edit() prepares focus
 * and look, attaches and shows the dialog, then stays in editLoop() until done_ becomes true;
 * accept(), cancel(), a time-out or a Stop press set it. The buttons, their default and the
 * cancelled verdict live in buttons_, the Tab order of the fields in fieldList_, and the
 * background under the dialog is handled through run_. The result is worked out after the loop
 * from the time-out and Stop flags and from buttons_.
 */
#include "toolkit/dlgbox.h"

#include <algorithm>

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

// Read by initialize(), so installing another maker affects dialogs initialised afterwards and
// leaves existing ones as they are.
DialogTitleBarMaker titleBarMaker = nullptr;
// Shared by all dialogs; -1 means the font and the two colours have not been looked up yet.
FontIndex dlgboxDefaultFont = -1;
ColorIndex defaultText = 0, defaultBackground = 0;

}  // namespace

void dialogTitleBarMaker(DialogTitleBarMaker maker) { titleBarMaker = maker; }
DialogTitleBarMaker dialogTitleBarMaker() { return titleBarMaker; }

Object* DlgBox::initialize() {
    done_ = true;
    super::initialize();
    DispDriver* d = currentDispDriver;
    // The lookup is put off until a driver with a font table exists, and is skipped once it has
    // yielded a font.
    if (dlgboxDefaultFont == -1 && d && d->fontTable()) {
        dlgboxDefaultFont = d->allocFontByPropertyName("Dialog Box Text");
        defaultText = d->allocColorByName("Dialog Box Text");
        defaultBackground = d->allocColorByName("Dialog Box");
    }
    // The base version is named on purpose: the override in this class also colours
    // contentsGroup_, which is still null at this point.
    View3d::backgroundColorIndex(defaultBackground);
    foreground_ = defaultText;
    // Without a looked-up font the static is still -1, which is raised to index 0.
    font_ = std::max<FontIndex>(dlgboxDefaultFont, 0);
    if (titleBarMaker) {
        titleBar_ = titleBarMaker();
        titleBar_->attachTo(this);
    }
    // The dialog stacks the title bar and contentsGroup_; contentsGroup_ in turn holds the field
    // group and the button group. Looks set on contentsGroup_ therefore reach fields and buttons
    // but not the title bar.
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
    buttons_.free();
    forgetBackground();
    return super::free();
}

DlgBox* DlgBox::setButtonsVertical() {
    // The two directions are opposites: a column of buttons stands beside the fields, a row of
    // buttons is stacked with them. Change both together.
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
    // The maker answers a plain View, so the text is sent by selector, with the pointer passed as
    // a Word. Without a title bar the call does nothing.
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

// -1 tells the caller that there is no title bar to ask.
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
    // timeout(0) does not switch timing off: it stores 0.0001, and editLoop() treats a value above
    // 0 as timed.
    timeout_ = seconds <= 0.0001 ? 0.0001 : seconds;
    return this;
}

DlgBox* DlgBox::restartTimeout() {
    // done_ is false only while editLoop() runs, so outside a run nothing changes. The loop reads
    // deadline_ afresh on each turn, which is how a new value takes effect.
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
    // Tested before the button is added, so this happens for the first button; until then the
    // empty group has no edge.
    if (buttonCount() == 0) buttonGroup_->edge(true)->betweenSpace(2 * defaultBetweenSpace());
    return buttons_.add(b, receiver, message, this);
}

Button* DlgBox::addButtonMessage(const char* label, Selector message) {
    return addButtonMessageReceiver(label, message, this);
}

Button* DlgBox::addButton(const char* label) {
    // The count is read before the button is added, so it is the index the new button will take:
    // with two buttons present and no default, 2 is recorded. A default that is already recorded
    // stays.
    if (buttons_.defaultIndex() < 0) buttons_.defaultIndex(buttonCount());
    return addButtonMessage(label, "accept");
}

Button* DlgBox::addOKButton(const char* label) { return addButtonMessage(label, "accept"); }
Button* DlgBox::addCancelButton(const char* label) { return addButtonMessage(label, "cancel"); }

Button* DlgBox::buttonNamed(const char* label) const {
    // Searching from the end means that, of several buttons with the same label, the one added
    // last is found. Case is ignored.
    for (int i = buttonCount() - 1; i >= 0; --i)
        if (sc_stricmp(buttonAt(i)->label(), label) == 0) return buttonAt(i);
    return nullptr;
}

// ---- Fields

DlgBox* DlgBox::addField(View* v) {
    if (!fieldList_) fieldList_ = Collection::new_();
    // A view added twice keeps its first place in the Tab order.
    fieldList_->addIfAbsent(v);
    // A view that already has a super-view stays there and merely joins the Tab order, so fields
    // may sit inside groups of the caller's own.
    if (!v->superView()) v->attachTo(fieldGroup_);
    return this;
}

DlgBox* DlgBox::removeField(View* v) {
    // The focus is dropped before the view leaves the list. The view itself is neither detached
    // nor freed here.
    if (currentDispDriver->getFocus() == v) currentDispDriver->setFocus(nullptr);
    if (fieldList_) fieldList_->remove(v);
    return this;
}

DlgBox* DlgBox::fieldToEnd(View* v) {
    // The result of remove guards the add, so a view that was not a field does not become one.
    if (fieldList_ && fieldList_->remove(v)) fieldList_->add(v);
    return this;
}

DlgBox* DlgBox::removeAllFields() {
    // Clears the focus whichever view holds it, a button included.
    if (currentDispDriver->getFocus()) currentDispDriver->setFocus(nullptr);
    if (fieldList_) fieldList_ = static_cast<Collection*>(fieldList_->free());
    return this;
}

DlgBox* DlgBox::createFieldList() {
    if (fieldList_) fieldList_->free();
    // The dialog frees this list later, so it owns it. Any order set up through addField() or
    // fieldToEnd() is replaced by the order the field group reports.
    fieldList_ = fieldGroup_->fieldList();
    return this;
}

View* DlgBox::fieldAt(int i) const {
    return fieldList_ && i >= 0 && i < fieldList_->size() ? static_cast<View*>(fieldList_->at(i)) : nullptr;
}

int DlgBox::fieldOffsetOf(View* v) const {
    if (!fieldList_) return -1;
    // Climbs from the view towards the dialog, so a view nested inside a field counts as that
    // field: an edit line within a group that is field 2 answers 2. A null view, or one outside
    // every field, gives -1.
    for (; v && v != this; v = v->superView())
        if (int i = fieldList_->offsetOf(v); i >= 0) return i;
    return -1;
}

View* DlgBox::nextEditField() {
    View* f = currentDispDriver->getFocus();
    // Fields and buttons form one ring. The focused view's place is looked up in both lists, and
    // an index of -1 says it is not in that one.
    return stepFocusRing(fieldList_, buttons_.list(), fieldOffsetOf(f), buttons_.indexOf(f), 1);
}

View* DlgBox::prevEditField() {
    View* f = currentDispDriver->getFocus();
    return stepFocusRing(fieldList_, buttons_.list(), fieldOffsetOf(f), buttons_.indexOf(f), -1);
}

DlgBox* DlgBox::moveFocusTo(View* v) {
    buttons_.moveFocusTo(v);
    return this;
}

// ---- Colours, fonts and geometry

View* DlgBox::foregroundColorIndex(ColorIndex c) {
    // The colour is kept here as well as passed down because applyLook() pushes it onto the
    // contents again at each run.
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

// The four accessors convert between the outer rectangle and the one inside the frame. With an
// inset of 1, an outer origin of (40,30) and extent of (200,100) read as (41,31) and (198,98); the
// setters apply the reverse shift, so they expect inner values too.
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
    // Uses the group's own accessors, not the overrides above, because the frame is drawn along
    // the outer rectangle. It comes after the group has painted, so it lies on top.
    d.drawBoxAtSizeWidthColorIndexRule(ViewGroup::origin(), ViewGroup::extent(), frameInset_, background_, 3, region);
}

// ---- The modal run

// The contents take the dialog's look; the buttons keep their own.
void DlgBox::applyLook() {
    // The first button's look must be read before the setters below run, since they reach the
    // buttons through contentsGroup_. It is then given to every button, so differing looks among
    // the buttons end up the same. The zeros are unused when there is no button.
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
    buttons_.restoreDefault();
}

View* DlgBox::show() {
    applyLook();
    return ViewGroup::show();
}

DlgBox* DlgBox::edit() {
    // A dialog under 50 in either direction is taken as not sized yet: 300 by 40 gets the default
    // extent, 300 by 50 keeps its own.
    if (outsideWidth() < 50 || outsideHeight() < 50) setDefaultExtent();
    DispDriver* d = currentDispDriver;
    run_.begin(this);
    escGuard(
        [&] {
            DispDriver::toolTipsEnabled(false);
            d->setMouseFocus(nullptr);
            // Virtual, so a subclass can prepare its fields here, before the dialog is attached to
            // the driver and shown.
            startEdit();
            erase();
            attachTo(d);
            // Position and stacking are settled before show(), so the dialog first appears in its
            // final place.
            translateWithin(d);
            moveToFront();
            show();
            setUpInitialFocus();
            editLoop();
            stopEdit();
            // Reached on a normal end; an escape out of the body runs abandon() instead, so one of
            // them closes the run.
            run_.leave(this);
        },
        [&](int) { run_.abandon(this); });
    // When the background could not be put back, the saved copy is dropped and the driver is asked
    // to update the area instead.
    if (!run_.restoreUnder(this)) {
        forgetBackground();
        erase();
        d->updateView();
    }
    run_.end(this);
    // A time-out or the Stop button is never an acceptance, whatever buttons there are.
    if (timedOut_ || stopButtonHit_ || buttons_.endedCancelled()) return nullptr;
    return this;
}

DlgBox* DlgBox::editAtDefaultButton(int field, int button) {
    DispDriver* d = currentDispDriver;
    if (field >= 0) {
        View* v = fieldAt(field);
        // Setting the focus before edit() matters: startEdit() leaves a focus that is already on
        // one of the dialog's fields or buttons alone.
        if (v && d->getFocus() != v) {
            d->setFocus(v);
            if (v->canBeDefaultPushButton()) {
                buttons_.makeDefault(static_cast<Button*>(v));
                buttons_.defaultIndex(buttons_.indexOf(v));
                // A field that can itself be the default button takes precedence over the button
                // argument.
                button = -1;
            }
        }
    }
    if (Button* b = buttonAt(button)) {
        if (b != defaultButton()) {
            buttons_.defaultIndex(button);
            buttons_.makeDefault(b);
        }
        // With no field requested the button gets the focus as well: (-1, 1) makes button 1 the
        // default and the starting point. The choice is kept for later runs until
        // initialFocusField_ is set again.
        if (field < 0) initialFocusField_ = b;
    }
    return edit();
}

View* DlgBox::forgetBackground() {
    run_.forget();
    return this;
}

void DlgBox::startEdit() {
    // Results of the previous run stay readable through timedOut() and stopButtonHit() until this
    // point.
    timedOut_ = stopButtonHit_ = false;
    buttons_.startRun(this);
    applyLook();
    if (!fieldList_) createFieldList();
    DispDriver* d = currentDispDriver;
    View* f = d->getFocus();
    // A focus chosen by the caller beforehand is kept, and with it the default button as it
    // stands.
    if (buttons_.indexOf(f) >= 0 || fieldOffsetOf(f) >= 0) return;
    View* n = nextEditField();
    if (n != f) d->setFocus(n);
    if (n && n->canBeDefaultPushButton()) buttons_.defaultButton(static_cast<Button*>(n));
    if (defaultButton()) buttons_.makeDefault(defaultButton());
}

void DlgBox::setUpInitialFocus() {
    DispDriver* d = currentDispDriver;
    View* f = d->getFocus();
    // Asked for by name, the field wins over the button the start of the edit chose.
    if (View* i = initialFocusField_; i && (fieldOffsetOf(i) >= 0 || buttons_.indexOf(i) >= 0)) {
        if (f != i) d->setFocus(i);
        // When the requested view is not a push button, the recorded default button stays the
        // default.
        buttons_.makeDefault(i->canBeDefaultPushButton() ? static_cast<Button*>(i) : defaultButton());
        return;
    }
    if (buttons_.indexOf(f) >= 0) return;
    if (fieldOffsetOf(f) >= 0) return;
    View* n = nextEditField();
    if (n != f) {
        d->setFocus(n);
        // Tabbed cards hand the focus on to the first field of their card.
        if (n && n->respondsTo("activeTabOffset")) d->setFocus(n = nextEditField());
    }
    // n is by now the view that finally got the focus, including the second step into a card, so
    // the default follows that one.
    buttons_.makeDefault(n && n->canBeDefaultPushButton() ? static_cast<Button*>(n) : defaultButton());
}

// Blocks on the window system until input arrives or the deadline passes; a timed
// dialog never spins.
void DlgBox::editLoop() {
    DispDriver* d = currentDispDriver;
    // Fixed at the start: giving a time-out during an untimed run takes effect with the next run.
    const bool timed = timeout_ > 0;
    if (timed) deadline_ = DispDriver::eventSeconds() + timeout_;
    done_ = false;
    while (!done_) {
        // Waiting input is served first, so the deadline counts only when no event is ready. With
        // a time-out of 5 started at second 100, the wait ends at 105 unless restartTimeout()
        // moves it.
        if (timed && !Sensor::eventReady() && !d->eventReadyBefore(deadline_)) {
            timedOut_ = done_ = true;
            return;
        }
        Sensor::readEvent();
        // A reference to the global event, not a copy. Handling an event may read others, so no
        // branch below looks at e after a processEvent() call.
        const InputEvent& e = currentEvent;
        // Only these kinds are filtered by position; moves, keys and left releases go straight to
        // the driver. A right release is included so that it can be swallowed silently.
        const bool press = e.kind == EventKind::leftButtonDown || e.kind == EventKind::middleButtonDown ||
                           e.kind == EventKind::rightButtonDown || e.kind == EventKind::rightButtonUp ||
                           e.kind == EventKind::doubleClick;
        if (!press) {
            d->processEvent();
            continue;
        }
        const PackedPoint o = origin(), c = o + extent();
        const PackedPoint p = e.position;
        // Both ends are inclusive: with origin (41,31) and extent (198,98), a press at (239,129)
        // still counts as inside.
        if (p.x() >= o.x() && p.x() <= c.x() && p.y() >= o.y() && p.y() <= c.y()) {
            if (e.kind != EventKind::rightButtonUp) d->processEvent();
            continue;
        }
        View* stop = toolkitHost().stopButton();
        const bool leftPress = e.kind == EventKind::leftButtonDown || e.kind == EventKind::doubleClick;
        // The Stop button lies outside the dialog, so it needs this exception from the modal
        // filter. It handles the press first; then the run ends with no button selected.
        if (allowStopButtonHits_ && leftPress && stop && stop->containsPt(p)) {
            stop->processEvent();
            done_ = stopButtonHit_ = true;
            buttons_.selected(-1);
        } else if (e.kind != EventKind::rightButtonUp) {
            d->beep();
        }
    }
}

DlgBox* DlgBox::stopEdit() {
    buttons_.stop();
    return this;
}

DlgBox* DlgBox::accept() {
    done_ = true;
    // Puts the background back at once, before control returns to edit(). Whether the run counts
    // as accepted is decided there from buttons_, not here.
    run_.restoreUnder(this);
    return this;
}

bool DlgBox::cancel() {
    if (currentDispDriver->getFocus()) currentDispDriver->setFocus(nullptr);
    done_ = true;
    return true;
}

DlgBox* DlgBox::exit() {
    cancel();
    // Recorded before the message goes out, so a receiver that asks for selectedButton() sees the
    // cancel button.
    buttons_.selected(cancelButtonIndex());
    sendExitMsg();
    return this;
}

void DlgBox::sendExitMsg() {
    if (!exitReceiver_) return;
    // Without a selector of its own the receiver is sent "exit".
    msgSend(exitReceiver_, exitMsg_.value ? exitMsg_ : Selector("exit"));
}

// ---- Input

bool DlgBox::keyboardEvent() {
    // A step of 0 means the key moves no focus; a positive step goes forwards, a negative one
    // backwards. The key counts as handled either way.
    if (const int step = buttons_.keyboardEvent(this)) moveFocusTo(step > 0 ? nextEditField() : prevEditField());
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
    // A dialog that cannot be resized skips the hit test and, like a point outside the sizing
    // zones, falls back to the group's behaviour.
    const int zone = allowUserResize_ ? hitTest(this) : -1;
    if (zone < 0) return ViewGroup::nonClientCursorMove();
    currentDispDriver->setCursorReally(stdCursors[zoneCursor(zone)]);
    return true;
}

View* DlgBox::superViewNotifyCode(View* sender, std::int16_t code) {
    DispDriver* d = currentDispDriver;
    switch (code) {
    case notifyTookFocus: buttons_.tookFocus(sender); break;
    case notifyFieldsChanged:
        createFieldList();
        // A focused button is not a field either, so the focus moves on from it too. It is cleared
        // first so that the search starts from no position.
        if (View* f = d->getFocus(); !f || fieldOffsetOf(f) < 0) {
            d->setFocus(nullptr);
            d->setFocus(nextEditField());
        }
        break;
    case notifySubViewResized:
        // Erased while the old extent still holds, since the new default may be smaller.
        erase();
        setDefaultExtent();
        setErased(false);
        display();
        break;
    default: break;
    }
    // Handled codes are passed on to the group as well.
    return ViewGroup::superViewNotifyCode(sender, code);
}

}  // namespace qel
