/*
 * Runs a dialog's button row: which button Enter presses, which one cancels and which one was
 * chosen. The list holds the buttons, while the roles are kept as places in it, with default_
 * pointing at the button that has the default role now. That pointer follows the focus and falls
 * back to defaultIndex_. A run goes from startRun through focus notices and keys to stop, and
 * selected_ carries its result.
 */
#include "toolkit/dialogbuttons.h"

#include "runtime/block.h"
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

namespace qel {

Button* DialogButtons::add(Button* b, Object* receiver, Selector message, const Object* dialog) {
    // Taken before the button is added, so it is the new button's place: 0 for the first.
    const int n = count();
    if (!list_) list_ = Collection::new_();
    list_->add(b);
    if (message.value == 0) {
        b->onAction(Block::new_()->receiverSelector(receiver, "accept"));
        return b;
    }
    const SelectorId id = dialog->selectorFor(message);
    if (id == 0) raiseNamed(dialog, NamedError::buttonSelectorInvalid);
    b->onAction(Block::new_()->receiverSelector(receiver, id));
    const char* name = msgSelectorText(id);
    // A place named beforehand through defaultIndex also makes this test fail, so an "accept"
    // button then takes no default role here.
    if (sc_strcmp(name, "accept") == 0 && defaultIndex_ == -1) {
        default_ = b;
        defaultIndex_ = std::int16_t(n);
    } else if (sc_strcmp(name, "cancel") == 0) {
        cancelIndex_ = std::int16_t(n);
        b->isCancelButton(true);
    }
    return b;
}

Button* DialogButtons::at(int i) const {
    return list_ && i >= 0 && i < list_->size() ? static_cast<Button*>(list_->at(i)) : nullptr;
}

int DialogButtons::count() const { return list_ ? list_->size() : 0; }

int DialogButtons::indexOf(View* v) const { return list_ && v ? list_->offsetOf(v) : -1; }

void DialogButtons::remove(const char* label) {
    // Going from the end keeps the places still to be visited unchanged when a button is removed.
    for (int i = count() - 1; i >= 0; --i) {
        Button* b = at(i);
        if (sc_stricmp(b->label(), label) != 0) continue;
        if (cancelIndex_ == i) cancelIndex_ = -1;
        if (defaultIndex_ == i) defaultIndex_ = -1;
        if (default_ == b) default_ = nullptr;
        list_->removeAt(i);
        b->removeFromSuperView();
        b->free();
    }
}

void DialogButtons::removeAll() {
    while (count() > 0) {
        auto* b = static_cast<Button*>(list_->removeLast());
        b->removeFromSuperView();
        b->free();
    }
    free();
    defaultIndex_ = cancelIndex_ = -1;
}

DialogButtons DialogButtons::copyFor(const View* from, View* dialog, View* row) const {
    // The member copy brings over the role places and selected_. The list is then dropped so that
    // the twin builds its own and never adds to the original's.
    DialogButtons twin = *this;
    twin.list_ = nullptr;
    for (int i = 0; i < count(); ++i) {
        auto* b = static_cast<Button*>(at(i)->copy());
        // A copied button has no action: it gets the original's, sent to the copy.
        if (auto* action = dynamic_cast<Block*>(at(i)->pressAction())) {
            Object* receiver = action->receiver() == from ? dialog : action->receiver();
            b->onAction(Block::new_()->receiverSelector(receiver, Selector(action->selector())));
        }
        b->attachTo(row);
        if (!twin.list_) twin.list_ = Collection::new_();
        twin.list_->add(b);
    }
    // Until here the twin's default_ points at the original's button. It is translated by place: a
    // default at place 2 becomes the twin's button 2, and no default stays nil.
    twin.default_ = twin.at(indexOf(default_));
    return twin;
}

// The buttons themselves go with the dialog's views.
void DialogButtons::free() {
    if (list_) list_ = static_cast<Collection*>(list_->free());
    default_ = nullptr;
}

void DialogButtons::setDefault(int i) {
    defaultIndex_ = std::int16_t(i);
    // A place outside the row gives nil, which takes the style from the present default and leaves
    // none.
    makeDefault(at(i));
}

void DialogButtons::setCancel(int i) {
    cancelIndex_ = std::int16_t(i);
    if (Button* b = at(i)) b->isCancelButton(true);
}

void DialogButtons::enable(int i) {
    if (Button* b = at(i)) b->enableEditing();
}

void DialogButtons::disable(int i) {
    if (Button* b = at(i)) b->disableEditing();
}

void DialogButtons::makeDefault(Button* b) {
    if (default_ && default_ != b) default_->setDefaultStyle(false);
    default_ = b;
    if (b) b->setDefaultStyle(true);
}

void DialogButtons::restoreDefault() {
    if (defaultIndex_ >= 0 && default_ != at(defaultIndex_)) makeDefault(at(defaultIndex_));
}

void DialogButtons::moveFocusTo(View* v) {
    currentDispDriver->setFocus(v);
    // The driver is asked again because the view that has the focus may not be the one requested.
    focusMovedTo(currentDispDriver->getFocus());
}

void DialogButtons::focusMovedTo(View* v) {
    Button* next = v && v->canBeDefaultPushButton() ? static_cast<Button*>(v) : at(defaultIndex_);
    // Matching pointers are not enough to stop here: defaultButton sets default_ without styling
    // it, and stop removes the style but keeps the pointer.
    if (next == default_ && (!next || next->isDefaultPushButton())) return;
    makeDefault(next);
}

void DialogButtons::tookFocus(View* v) {
    focusMovedTo(v);
    // A view that is not in the row gives -1, so moving to a field clears the earlier choice.
    selected_ = std::int16_t(indexOf(v));
}

void DialogButtons::deactivateAll() {
    for (int i = 0; i < count(); ++i) at(i)->deactivate();
}

void DialogButtons::startRun(View* dialog) {
    selected_ = -1;
    escGuard([&] { deactivateAll(); },
             [&](int) {
                 // The cancel place is recorded after the dialog's own cancel has run, and the row
                 // is shut down before the error goes on to the dialog.
                 dialog->cancel();
                 selected_ = cancelIndex_;
                 Sensor::waitNoButton();
                 stop();
                 dialog->propagateError();
             });
}

int DialogButtons::keyboardEvent(View* dialog) {
    switch (dialogKeyOf(currentEvent)) {
    case DialogKey::cancel:
        dialog->cancel();
        selected_ = cancelIndex_;
        return 0;
    case DialogKey::next: return 1;
    case DialogKey::previous: return -1;
    case DialogKey::enter:
        // With no default button, Enter acts as the next-field key.
        if (!default_) return 1;
        default_->selectEdit();
        // Looked up after the press; if the default is not in the row, selected_ keeps its value.
        if (int i = indexOf(default_); i >= 0) selected_ = std::int16_t(i);
        return 0;
    case DialogKey::none: break;
    }
    return 0;
}

void DialogButtons::stop() {
    DispDriver* d = currentDispDriver;
    if (d->getFocus()) d->setFocus(nullptr);
    if (default_) default_->setDefaultStyle(false);
    Sensor::waitNoButton();
    deactivateAll();
}

}  // namespace qel
