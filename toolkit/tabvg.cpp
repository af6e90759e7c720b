/*
 * Groups views into an ordered list of fields and moves the keyboard focus among them. The focus
 * itself lives in the display driver; the group finds its current position by looking the focused
 * view up in the list, so no index has to be kept in step. keyboardEvent picks a direction, one of
 * the edit field searches finds a field that can take the focus, and the driver is told to focus
 * it. doWrap_ decides whether the walk circles within the group or leaves it at the ends. The
 * group owns the list object, which is built by createFieldList or by adding fields.
 */
#include "toolkit/tabvg.h"

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"

namespace qel {

QEL_DEFINE_CLASS(TabVG, "@C",
                 QEL_METHOD("createFieldList", &TabVG::createFieldList),
                 QEL_METHOD("nextEditField", &TabVG::nextEditField),
                 QEL_METHOD("prevEditField", &TabVG::prevEditField),
                 QEL_METHOD("activateFirstField", &TabVG::activateFirstField),
                 QEL_METHOD("activateLastField", &TabVG::activateLastField));
QEL_DEFINE_CLASS(FixedView, "i");

Object* TabVG::initialize() {
    super::initialize();
    fieldList_ = nullptr;
    doWrap_ = true;
    return this;
}

Object* TabVG::copy() const {
    auto* twin = static_cast<TabVG*>(super::copy());
    // The list belongs to the original, which frees it, so the twin starts without one and needs
    // createFieldList or addField.
    twin->fieldList_ = nullptr;
    return twin;
}

Object* TabVG::copyFrom(const Object* other) {
    // Our own list must go before the base copy, which could overwrite the pointer. Clearing it
    // afterwards keeps us from sharing, and later freeing, the other group's list.
    if (fieldList_) fieldList_ = static_cast<Collection*>(fieldList_->free());
    super::copyFrom(other);
    fieldList_ = nullptr;
    return this;
}

Object* TabVG::free() {
    if (fieldList_) fieldList_ = static_cast<Collection*>(fieldList_->free());
    return super::free();
}

int TabVG::count() const { return fieldList_ ? fieldList_->size() : 0; }

View* TabVG::focus() const { return currentDispDriver ? currentDispDriver->getFocus() : nullptr; }

// The old list goes first: while it exists the group counts as a field of itself.
TabVG* TabVG::createFieldList() {
    if (fieldList_) fieldList_ = static_cast<Collection*>(fieldList_->free());
    fieldList_ = fieldList();
    return this;
}

TabVG* TabVG::addField(View* v) {
    if (!fieldList_) fieldList_ = Collection::new_();
    fieldList_->addIfAbsent(v);
    return this;
}

TabVG* TabVG::removeField(View* v) {
    // Focus is given up first, so the driver is not left focusing a view that is no longer a
    // field.
    if (focus() == v) currentDispDriver->setFocus(nullptr);
    if (fieldList_) fieldList_->remove(v);
    return this;
}

TabVG* TabVG::removeAllFields() {
    if (!fieldList_) return this;
    if (View* f = focus(); f && fieldList_->offsetOf(f) >= 0) currentDispDriver->setFocus(nullptr);
    // Running from the end keeps the remaining indices valid even if taking a view out also
    // shortens the list.
    for (int i = fieldList_->size() - 1; i >= 0; --i) static_cast<View*>(fieldList_->at(i))->removeFromSuperView();
    fieldList_ = static_cast<Collection*>(fieldList_->free());
    return this;
}

View* TabVG::fieldAt(int i) {
    if (i < 0 || !fieldList_) return nullptr;
    return static_cast<View*>(fieldList_->at(i));
}

int TabVG::offsetOfField(View* v) {
    if (!fieldList_ || !v) return -1;
    if (const int i = fieldList_->offsetOf(v); i >= 0) return i;
    // The focus may sit on a view nested inside a field, so the search climbs the containers until
    // one is listed. It stops at this group; a view outside it gives -1.
    for (View* up = v->superView(); up && up != this; up = up->superView())
        if (const int i = fieldList_->offsetOf(up); i >= 0) return i;
    return -1;
}

TabVG* TabVG::doWrap(bool flag) {
    doWrap_ = flag;
    return this;
}

// The walk visits every position once, so it can come back to the focused field.
View* TabVG::nextEditField() {
    const int n = count();
    int i = offsetOfField(focus());
    // Starting from -1 makes the first step land on 0 when no field has the focus. With 3 fields
    // and the focus on 2, the order tried is 0, 1, 2.
    if (i < 0 || i > n) i = -1;
    for (int k = 0; k < n; ++k) {
        i = (i + 1) % n;
        if (fieldAt(i)->canTakeFocus()) return fieldAt(i);
    }
    return nullptr;
}

View* TabVG::prevEditField() {
    const int n = count();
    int i = offsetOfField(focus());
    // Starting from n makes the first step land on the last field. Adding n below keeps the
    // remainder from going negative: with 3 fields, 0 steps to 2.
    if (i < 0 || i > n) i = n;
    for (int k = 0; k < n; ++k) {
        i = (n + i - 1) % n;
        if (fieldAt(i)->canTakeFocus()) return fieldAt(i);
    }
    return nullptr;
}

View* TabVG::nextEditFieldNoWrap() {
    const int i = offsetOfField(focus());
    for (int k = i < 0 ? 0 : i + 1; k < count(); ++k)
        if (fieldAt(k)->canTakeFocus()) return fieldAt(k);
    return nullptr;
}

View* TabVG::prevEditFieldNoWrap() {
    const int i = offsetOfField(focus());
    for (int k = i < 0 ? count() - 1 : i - 1; k >= 0; --k)
        if (fieldAt(k)->canTakeFocus()) return fieldAt(k);
    return nullptr;
}

void TabVG::activateFieldOnTab(View* v) { currentDispDriver->setFocus(v); }
void TabVG::activateFieldOnBackTab(View* v) { currentDispDriver->setFocus(v); }

TabVG* TabVG::activateFirstField() {
    currentDispDriver->setFocus(nullptr);
    // If a view still holds the focus after the request to clear it, nothing is activated and null
    // tells the caller so. Once it is clear, the search starts at the first field.
    if (focus()) return nullptr;
    currentDispDriver->setFocus(nextEditField());
    return this;
}

TabVG* TabVG::activateLastField() {
    currentDispDriver->setFocus(nullptr);
    if (focus()) return nullptr;
    currentDispDriver->setFocus(prevEditField());
    return this;
}

bool TabVG::couldTakeFocus() {
    for (int i = 0; i < count(); ++i)
        if (fieldAt(i)->couldTakeFocus()) return true;
    return false;
}

// Unlike couldTakeFocus, this needs a field that accepts the focus now.
bool TabVG::canTakeFocus() { return count() > 0 && nextEditField(); }

// A group passes the focus on to a field. With none willing, the container is notified first, and
// the focus is cleared only if the group itself still holds it afterwards.
void TabVG::setFocus() {
    if (View* next = nextEditField()) {
        currentDispDriver->setFocus(next);
        return;
    }
    if (superView()) superView()->superViewNotifyCode(this, notifyNoFieldLeft);
    if (focus() == this) currentDispDriver->setFocus(nullptr);
}

bool TabVG::keyboardEvent() {
    if (!focus() || offsetOfField(focus()) < 0) return false;
    const InputEvent& e = currentEvent;
    // The cast keeps bytes above 127 from turning negative, so -1 can only mean that the key did
    // not give exactly one character.
    const int single = e.keyTextLength == 1 ? static_cast<unsigned char>(e.keyText[0]) : -1;
    // Only a wrapping group drops the focus on these characters; otherwise they fall through and
    // are reported as not handled.
    if (doWrap_ && (single == 13 || single == 27 || single == 3)) {
        currentDispDriver->setFocus(nullptr);
        return true;
    }
    const bool next = e.keyCode == keyTab || single == 9 || single == 14;
    const bool prev = e.keyCode == keyBackTab || single == 16;
    if (!next && !prev) return false;
    if (doWrap_) {
        // The key counts as handled even when no field is found; the focus is then set to null.
        next ? activateFieldOnTab(nextEditField()) : activateFieldOnBackTab(prevEditField());
        return true;
    }
    if (View* v = next ? nextEditFieldNoWrap() : prevEditFieldNoWrap()) {
        next ? activateFieldOnTab(v) : activateFieldOnBackTab(v);
        return true;
    }
    // At the end of a group that does not wrap, the container gets the key. If that is a TabVG
    // too, it finds this group as the field around the focus and moves on from there.
    return superView() && superView()->keyboardEvent();
}

Object* FixedView::initialize() {
    super::initialize();
    canStretchX(false);
    canStretchY(false);
    minimumExtent_ = {20, 20};
    return this;
}

FixedView* FixedView::minimumExtent(PackedPoint e) {
    minimumExtent_ = e;
    return this;
}

}  // namespace qel
