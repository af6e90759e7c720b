/*
 * Runs a group of DiamondBox buttons as a single choice and keeps it in step with an Enum model. A
 * push reaches buttonPushed, which turns the earlier button off, writes the new label to the
 * model, announces the change and then tells the dependent. Changes in the model come back through
 * updateBecauseChangedAt, which rebuilds or relabels the buttons and activates the one for the
 * current value. Both paths share active_, an index into buttons_ or -1 for none.
 */
#include "toolkit/buttonset.h"

#include <string_view>

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(ButtonSet, nullptr, QEL_METHOD("buttonPushed", &ButtonSet::buttonPushed));

Object* ButtonSet::initialize() {
    super::initialize();
    makeVertical();
    return this;
}

Object* ButtonSet::copy() const {
    auto* twin = static_cast<ButtonSet*>(super::copy());
    // Emptied so that the twin lists only buttons of its own, made below.
    twin->buttons_.clear();
    // The twin starts without a dependent, so pushing its buttons does not message the original's.
    twin->dependent_ = nullptr;
    twin->message_ = Selector(0);
    for (DiamondBox* b : buttons_) {
        DiamondBox* mine = twin->addButton(b->label());
        // The look is copied button by button, because atForegroundColorIndex can make them
        // differ.
        mine->foregroundColorIndex(b->foregroundColorIndex());
        mine->backgroundColorIndex(b->backgroundColorIndex());
        mine->font(b->font());
        if (!b->editEnabled()) mine->disableEditing();
    }
    // None of the new buttons is on yet, so activateButton must find no earlier one to turn off.
    twin->active_ = -1;
    twin->activateButton(active_);
    twin->extent(twin->extent());
    return twin;
}

// The buttons are sub-views: the group frees them.
Object* ButtonSet::free() {
    buttons_.clear();
    return super::free();
}

// Null when there is no model or it is not an Enum; callers have to check.
Enum* ButtonSet::choices() const { return dynamic_cast<Enum*>(model()); }

DiamondBox* ButtonSet::addButton(const char* label) {
    DiamondBox* box = DiamondBox::new_();
    box->label(label);
    box->canStretchX(true);
    box->setDefaultExtent();
    // All buttons send the same message without saying which was pushed, so buttonPushed has to
    // work that out from their states.
    box->onAction(Block::new_()->receiverSelector(this, "buttonPushed"));
    box->attachTo(this);
    buttons_.push_back(box);
    return box;
}

ButtonSet* ButtonSet::activateButton(int n) {
    // Turns the earlier button off before the new one on. A negative n leaves none active;
    // otherwise n must be below size(). Neither the model nor the dependent is told.
    if (active_ >= 0 && active_ < size()) buttonAt(active_)->setState(false);
    active_ = -1;
    if (n < 0) return this;
    active_ = n;
    buttonAt(n)->setState(true);
    return this;
}

ButtonSet* ButtonSet::dependentMessage(Object* dependent, Selector message) {
    // The dependent later receives the active index as the message's argument.
    dependent_ = dependent;
    message_ = message;
    return this;
}

ButtonSet* ButtonSet::atForegroundColorIndex(int n, ColorIndex c) {
    buttonAt(n)->foregroundColorIndex(c);
    // From here on a colour set for the whole group is ignored, so that it cannot overwrite the
    // single button's colour.
    uniformForeground_ = false;
    return this;
}

View* ButtonSet::foregroundColorIndex(ColorIndex c) {
    if (uniformForeground_) super::foregroundColorIndex(c);
    return this;
}

bool ButtonSet::editEnabled() const {
    // One enabled button is enough; an empty group answers false.
    for (DiamondBox* b : buttons_)
        if (b->editEnabled()) return true;
    return false;
}

View* ButtonSet::enableEditing() {
    for (DiamondBox* b : buttons_) b->enableEditing();
    return this;
}

View* ButtonSet::disableEditing() {
    for (DiamondBox* b : buttons_) b->disableEditing();
    return this;
}

ButtonSet* ButtonSet::enableEditingAt(int n) {
    if (n >= 0 && n < size()) buttonAt(n)->enableEditing();
    return this;
}

ButtonSet* ButtonSet::disableEditingAt(int n) {
    if (n >= 0 && n < size()) buttonAt(n)->disableEditing();
    return this;
}

ViewGroup* ButtonSet::addFieldsToList(Collection* list) {
    // The group enters the list as one field, not button by button.
    list->add(this);
    return this;
}

void ButtonSet::setFocus() {
    Enum* m = choices();
    if (buttons_.empty() || !currentDispDriver) return;
    // Focus goes to the button for the model's value, or to the first one without a model or a
    // match. This does not activate it.
    const int i = m ? m->offsetOfEnumStr(m->strValue()) : -1;
    currentDispDriver->setFocus(buttonAt(i >= 0 && i < size() ? i : 0));
}

// Up and Down move round the buttons, stepping over one disabled button.
bool ButtonSet::keyboardEvent() {
    const int key = currentEvent.keyCode;
    if (key != keyUp && key != keyDown) return false;
    const int step = key == keyUp ? -1 : 1;
    View* focus = currentDispDriver ? currentDispDriver->getFocus() : nullptr;
    int i = -1;
    for (int k = 0; k < size(); ++k)
        if (buttonAt(k) == focus) i = k;
    // The key counts as handled even when none of the buttons has the focus.
    if (i < 0) return true;
    // Adding size() keeps the remainder from going negative: Up from button 0 of 3 gives (0 - 1 +
    // 3) % 3 = 2.
    auto next = [&](int k) { return (k + step + size()) % size(); };
    i = next(i);
    if (!buttonAt(i)->editEnabled()) i = next(i);
    currentDispDriver->setFocus(buttonAt(i));
    // The button must be on before the call, as buttonPushed looks for one that is on besides the
    // active one.
    buttonAt(i)->setState(true);
    buttonPushed();
    return true;
}

// The pushed button is the one that turned on: the last active one that is not the
// button active before.
ButtonSet* ButtonSet::buttonPushed() {
    // With 1 active and 2 just pushed both are on; the loop finds 2, and 1 is then turned off. If
    // no other button is on, the active index stands.
    int pushed = active_;
    for (int k = 0; k < size(); ++k)
        if (buttonAt(k)->isActive() && k != active_) pushed = k;
    if (active_ != pushed && active_ >= 0 && active_ < size()) buttonAt(active_)->setState(false);
    // Set before the model announces its change, so that an update coming back finds the group in
    // step and stops.
    active_ = pushed;
    Enum* m = choices();
    if (m && pushed >= 0) {
        m->strValue(buttonAt(pushed)->label());
        m->changed(Change::value);
    }
    // Sent even without a model, and also when the same button was pushed again.
    if (dependent_ && message_.value) dependent_->performWith(message_, Word(active_));
    return this;
}

void ButtonSet::rebuild(Enum* m) {
    const bool hadButtons = !buttons_.empty();
    FontIndex font = 0;
    ColorIndex foreground = 0, background = 0;
    // The look is read from the first button before it is freed, and given to all the new ones.
    if (hadButtons) {
        font = buttons_[0]->font();
        foreground = buttons_[0]->foregroundColorIndex();
        background = buttons_[0]->backgroundColorIndex();
    }
    for (DiamondBox* b : buttons_) {
        b->removeFromSuperView();
        b->free();
    }
    buttons_.clear();
    for (int i = 0; i < m->numEnumPairs(); ++i) {
        DiamondBox* b = addButton(m->enumStrAt(i));
        if (!hadButtons) continue;
        b->foregroundColorIndex(foreground);
        b->backgroundColorIndex(background);
        b->font(font);
    }
    extent(extent());
    // The old index means nothing for the new buttons; with -1 the caller goes on to activate the
    // model's value.
    active_ = -1;
}

void ButtonSet::updateBecauseChangedAt(Object* sender, Change change, int index) {
    super::updateBecauseChangedAt(sender, change, index);
    Enum* m = choices();
    if (!m || sender != m) return;
    if (change != Change::any && change != Change::value && change != Change::range && change != Change::newModel)
        return;
    // A different number of choices needs new buttons; with the same number the existing ones stay
    // and only changed labels are replaced.
    if (size() != m->numEnumPairs()) {
        rebuild(m);
    } else {
        for (int i = 0; i < size(); ++i) {
            const char* text = m->enumStrAt(i);
            if (std::string_view(buttonAt(i)->label() ? buttonAt(i)->label() : "") == text) continue;
            buttonAt(i)->label(text);
            active_ = -1;
        }
    }
    const int i = m->offsetOfEnumStr(m->strValue());
    // Nothing to turn on or repaint when the group already shows the value, as after its own push.
    if (i == active_) return;
    activateButton(i);
    repaintWithSubViews();
}

}  // namespace qel
