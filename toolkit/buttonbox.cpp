/*
 * Builds up and takes apart the contents of a modal box: title bar, buttons, help texts, focus
 * order and colours. Buttons, the title bar and views given to addField become sub-views of the
 * box, while buttons_ and fields_ are separate lists over such views, so removing one has to deal
 * with both. buttonSize_ follows the buttons as they come and go, because the layout sizes the row
 * from it. Colours and font are stored in the box and then pushed to the sub-views that lookViews
 * picks.
 */
#include "toolkit/buttonbox.h"

#include <algorithm>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dlgbox.h"
#include "toolkit/focusring.h"
#include "toolkit/help.h"

namespace qel {

// The strings passed to addButtonMessage, such as "accept" and "showHelpFile", must match these
// names.
QEL_DEFINE_CLASS(ButtonBox, nullptr, QEL_METHOD("accept", &ButtonBox::accept), QEL_METHOD("cancel", &ButtonBox::cancel),
                 QEL_METHOD("edit", &ButtonBox::edit), QEL_METHOD("showHelpInfo", &ButtonBox::showHelpInfo),
                 QEL_METHOD("showHelpFile", &ButtonBox::showHelpFile));

namespace {

// Looked up once for every button box.
struct BoxLook {
    bool known = false;
    FontIndex font = 0, titleFont = 0;
    ColorIndex text = 0, background = 0, titleText = 0, titleBackground = 0;
};
BoxLook boxLook;

const BoxLook& lookOfBoxes() {
    DispDriver* d = currentDispDriver;
    // Until there is a driver with both tables the zeros are returned and known stays false, so a
    // later call tries again. After the first success the indices are kept, even if the current
    // driver changes.
    if (!boxLook.known && d && d->fontTable() && d->colorTable()) {
        boxLook = {true,
                   std::max<FontIndex>(d->allocFontByPropertyName("Dialog Box Text"), 0),
                   std::max<FontIndex>(d->allocFontByPropertyName("Dialog Box Title Bar Text"), 0),
                   d->allocColorByName("Dialog Box Text"),
                   d->allocColorByName("Dialog Box"),
                   d->allocColorByName("Dialog Box Title Bar Text"),
                   d->allocColorByName("Dialog Box Title Bar")};
    }
    return boxLook;
}

// Gives the row a least width, so that a lone short label still gets a button as wide as "Cancel"
// needs. The height of 0 leaves the height to the buttons measured later.
PackedPoint cancelWidthOnly() { return {Button::widthOfStringInBoldFont("Cancel"), 0}; }

}  // namespace

Object* ButtonBox::initialize() {
    done_ = true;
    super::initialize();
    popUpShadowOffset(0);
    makeWindow();
    const BoxLook& look = lookOfBoxes();
    // The qualified call goes past this class's override, which would also walk the sub-views.
    // Contents get the look when a run starts or the box is shown.
    View3d::backgroundColorIndex(look.background);
    foreground_ = look.text;
    font_ = look.font;
    return this;
}

// The copy has copies of the buttons, the fields and the title bar, attached to it, and
// of the help texts; nothing of a run.
Object* ButtonBox::copy() const {
    auto* twin = static_cast<ButtonBox*>(super::copy());
    twin->run_ = ModalRun();
    twin->buttons_ = buttons_.copyFor(this, twin, twin);
    // Dropped first so that addField makes the twin a list of its own.
    twin->fields_ = nullptr;
    twin->initialFocusField_ = nullptr;
    for (int i = 0; i < fieldCount(); ++i) {
        auto* field = static_cast<View*>(fieldAt(i)->copy());
        twin->addField(field);
        // The initial focus is carried over to the matching copy; a view that is not among the
        // fields leaves the twin without one.
        if (fieldAt(i) == initialFocusField_) twin->initialFocusField_ = field;
    }
    twin->titleBar_ = nullptr;
    if (titleBar_) {
        twin->titleBar_ = static_cast<View*>(titleBar_->copy());
        twin->titleBar_->attachTo(twin);
    }
    // Each box frees its own help strings, so the twin needs duplicates.
    twin->helpFile_ = helpFile_ ? sc_strdup(helpFile_) : nullptr;
    twin->helpTitle_ = helpTitle_ ? sc_strdup(helpTitle_) : nullptr;
    return twin;
}

Object* ButtonBox::free() {
    buttons_.free();
    // This frees the list and not the fields in it, so shared fields that sit in another view
    // outlive the box.
    if (fields_) fields_ = static_cast<Collection*>(fields_->free());
    // The buttons, the title bar and the fields placed in the box are its sub-views.
    while (subViews() && subViews()->size() > 0) {
        // The last sub-view is taken and the list asked for again on each round, since every
        // removal changes it.
        auto* v = static_cast<View*>(subViews()->at(subViews()->size() - 1));
        v->removeFromSuperView();
        v->free();
    }
    // The loop above has already freed the title bar as a sub-view, so only the pointer is
    // cleared.
    titleBar_ = nullptr;
    helpFile_ = static_cast<char*>(sc_free(helpFile_));
    helpTitle_ = static_cast<char*>(sc_free(helpTitle_));
    forgetBackground();
    return super::free();
}

// ---- Title

ButtonBox* ButtonBox::title(const char* text) {
    // The bar is made on the first call and reused later. With no maker registered the call does
    // nothing and the box stays untitled.
    if (!titleBar_) {
        DialogTitleBarMaker maker = dialogTitleBarMaker();
        if (!maker) return this;
        const BoxLook& look = lookOfBoxes();
        titleBar_ = maker();
        titleBar_->attachTo(this);
        titleBar_->backgroundColorIndex(look.titleBackground, look.titleBackground, look.titleBackground);
        titleBar_->foregroundColorIndex(look.titleText);
        titleBar_->font(look.titleFont);
        if (auto* bevelled = dynamic_cast<View3d*>(titleBar_)) bevelled->borderWidth(0);
        titleBar_->disableEditing();
    }
    msgSend(titleBar_, "str:", reinterpret_cast<Word>(text));
    // The width comes from the whole pop-up, as the box's own extent leaves out the frame; the
    // layout later narrows the bar to fit between the frame lines.
    titleBar_->outsideExtent({PopUpView::extent().x(), titleBar_->defaultExtent().y()});
    return this;
}

// Answers 0 without a title bar, so the layout sums need no separate case.
int ButtonBox::titleHeight() const { return titleBar_ ? titleBar_->outsideHeight() : 0; }

// ---- Buttons

Button* ButtonBox::addButtonMessage(const char* label, Selector message) {
    Button* b = Button::new_();
    b->label(label);
    b->canBeDefaultPushButton(true);
    b->attachTo(this);
    // The first button starts from the "Cancel" width. If that is 50 and the button asks for 30 by
    // 20, buttonSize_ becomes 50 by 20.
    if (!buttons_.list()) buttonSize_ = cancelWidthOnly();
    buttonSize_ = PackedPoint::max(buttonSize_, b->defaultExtent());
    return buttons_.add(b, this, message, this);
}

// The size is measured again over the buttons that stay.
ButtonBox* ButtonBox::removeButton(const char* label) {
    buttons_.remove(label);
    // The maximum can only grow, so it has to start over for the row to shrink when the widest
    // button goes.
    buttonSize_ = cancelWidthOnly();
    for (int i = buttonCount() - 1; i >= 0; --i) buttonSize_ = PackedPoint::max(buttonSize_, buttonAt(i)->defaultExtent());
    return this;
}

ButtonBox* ButtonBox::removeAllButtons() {
    buttons_.removeAll();
    buttonSize_ = {};
    // The help state goes with the buttons; otherwise adding a help button afterwards would raise
    // secondHelpButton.
    helpFile_ = static_cast<char*>(sc_free(helpFile_));
    helpTitle_ = static_cast<char*>(sc_free(helpTitle_));
    helpInfo_ = nullptr;
    return this;
}

// Measured from the buttons alone, without the "Cancel" width that buttonSize_ includes.
PackedPoint ButtonBox::largestButton() const {
    PackedPoint m;
    for (int i = 0; i < buttonCount(); ++i) m = PackedPoint::max(m, buttonAt(i)->defaultExtent());
    return m;
}

// ---- Help

ButtonBox* ButtonBox::helpFile(const char* path) {
    // The box keeps its own copy of the path; null just clears it.
    sc_free(helpFile_);
    helpFile_ = path ? sc_strdup(path) : nullptr;
    return this;
}

ButtonBox* ButtonBox::helpInfo(Object* info) {
    // Only the pointer is kept; the box does not free this object.
    helpInfo_ = info;
    return this;
}

Button* ButtonBox::addHelpButtonInfo(const char* label, Object* info) {
    if (helpInfo_) raiseNamed(this, NamedError::secondHelpButton);
    helpInfo_ = info;
    return addButtonMessage(label, "showHelpInfo");
}

Button* ButtonBox::addHelpButtonFileTitle(const char* label, const char* path, const char* title) {
    // Checked before anything changes, so a raise leaves the box as it was. A path set earlier
    // through helpFile counts too.
    if (helpFile_) raiseNamed(this, NamedError::secondHelpButton);
    helpFile(path);
    sc_free(helpTitle_);
    helpTitle_ = title ? sc_strdup(title) : nullptr;
    return addButtonMessage(label, "showHelpFile");
}

// No part of the system shows an object's own help yet: with one set this does nothing.
ButtonBox* ButtonBox::showHelpInfo() {
    if (!helpInfo_) raiseNamed(this, NamedError::noHelpAvailable);
    return this;
}

ButtonBox* ButtonBox::showHelpFile() {
    Help::help(helpFile_);
    return this;
}

// ---- Fields

ButtonBox* ButtonBox::addField(View* v) {
    if (!fields_) fields_ = Collection::new_();
    // A view added twice keeps its first place in the focus order.
    fields_->addIfAbsent(v);
    if (v->superView() != this) v->attachTo(this);
    return this;
}

ButtonBox* ButtonBox::addSharedField(View* v) {
    if (!fields_) fields_ = Collection::new_();
    fields_->addIfAbsent(v);
    return this;
}

ButtonBox* ButtonBox::removeField(View* v) {
    // Focus is given up first, so that the driver does not keep it on a view that has left the
    // box.
    if (currentDispDriver->getFocus() == v) currentDispDriver->setFocus(nullptr);
    if (fields_) fields_->remove(v);
    // A shared field stays in the view that holds it.
    if (v->superView() == this) v->removeFromSuperView();
    return this;
}

ButtonBox* ButtonBox::removeAllFields() {
    // The views are detached while the list still names them; clearing it first would leave
    // nothing to walk.
    for (int i = 0; i < fieldCount(); ++i)
        if (fieldAt(i)->superView() == this) fieldAt(i)->removeFromSuperView();
    clearFieldList();
    return this;
}

void ButtonBox::clearFieldList() {
    // Drops the focus whichever view has it, not just a field.
    if (currentDispDriver->getFocus()) currentDispDriver->setFocus(nullptr);
    if (fields_) fields_ = static_cast<Collection*>(fields_->free());
}

View* ButtonBox::fieldAt(int i) const {
    return fields_ && i >= 0 && i < fields_->size() ? static_cast<View*>(fields_->at(i)) : nullptr;
}

// Answers -1 for a null view or an empty box; startEdit relies on this to see that the focus lies
// outside the fields.
int ButtonBox::fieldOffsetOf(View* v) const { return fields_ && v ? fields_->offsetOf(v) : -1; }

int ButtonBox::fieldCount() const { return fields_ ? fields_->size() : 0; }

View* ButtonBox::nextEditField() {
    View* f = currentDispDriver->getFocus();
    // The focused view is looked up among both fields and buttons, since either may hold the
    // focus. The last argument is the direction, 1 here and -1 in prevEditField.
    return stepFocusRing(fields_, buttons_.list(), fieldOffsetOf(f), buttons_.indexOf(f), 1);
}

View* ButtonBox::prevEditField() {
    View* f = currentDispDriver->getFocus();
    return stepFocusRing(fields_, buttons_.list(), fieldOffsetOf(f), buttons_.indexOf(f), -1);
}

ButtonBox* ButtonBox::initialFocusField(View* v) {
    // Not checked here: setUpInitialFocus ignores the view if it is not a field when the run
    // starts.
    initialFocusField_ = v;
    return this;
}

ButtonBox* ButtonBox::allowUserResize(bool flag) {
    allowUserResize_ = flag;
    return this;
}

ButtonBox* ButtonBox::fieldBorder(int b) {
    fieldBorder_ = std::int16_t(b);
    return this;
}

// ---- Colours and fonts

std::vector<View*> ButtonBox::lookViews() const {
    std::vector<View*> views;
    Collection* subs = subViews();
    for (int i = 0; subs && i < subs->size(); ++i) {
        auto* v = static_cast<View*>(subs->at(i));
        // The cast is needed because recursivelySetColorsFonts is not const. When it answers
        // false, only buttons pass.
        if (v != titleBar_ && (const_cast<ButtonBox*>(this)->recursivelySetColorsFonts() || buttons_.indexOf(v) >= 0))
            views.push_back(v);
    }
    return views;
}

View* ButtonBox::foregroundColorIndex(ColorIndex c) {
    // Stored as well as passed on, so that applyLook can give the same colour to views added
    // later.
    foreground_ = c;
    for (View* v : lookViews()) v->foregroundColorIndex(c);
    return this;
}

View* ButtonBox::font(FontIndex f) {
    font_ = f;
    for (View* v : lookViews()) v->font(f);
    return this;
}

View3d* ButtonBox::backgroundColorIndex(ColorIndex c) {
    PopUpView::backgroundColorIndex(c);
    for (View* v : lookViews()) v->backgroundColorIndex(c, c, c);
    return this;
}

}  // namespace qel
