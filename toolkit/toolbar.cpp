/*
 * Keeps an ordered list of fixtures, lays them out from left to right and ties some of the buttons
 * to menu items. The add functions build and configure a view, then pass it to addFixture(), which
 * lists it and attaches it to the bar. Positions are worked out later, when extent() is set and
 * calls placeFixtures(). Buttons made from menu items also get an entry in bindings_, keyed by the
 * view's address, which updateStateOfControls() uses to ask the item for its current state. The
 * menus must be installed through menus() before such a button is added.
 */
#include "toolkit/toolbar.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "toolkit/bitmapbutton.h"
#include "toolkit/dispdriver.h"
#include "toolkit/tooltip.h"

namespace qel {

QEL_DEFINE_CLASS(ToolBar, "@iiC",
                 QEL_METHOD("updateStateOfControls", &ToolBar::updateStateOfControls),
                 QEL_METHOD("removeAllFixtures", &ToolBar::removeAllFixtures));
QEL_DEFINE_CLASS(Separator, nullptr);

namespace {

ToolBarMenus* installedMenus = nullptr;
bool sharedAllocated = false;
FontIndex sharedFont = 0;
ColorIndex backgroundGray = 0;
// The text of the last menu item that could not be found.
std::string missingItem;

constexpr PackedPoint standardButton{24, 22};

// Runs on each bar's initialize() but does its work once. Until a driver with a color table exists
// it returns without setting the flag, so a later bar tries again; bars made before that use font
// 0 and color 0.
void allocShared() {
    if (sharedAllocated || !currentDispDriver || !currentDispDriver->colorTable()) return;
    sharedFont = currentDispDriver->fontTable() ? currentDispDriver->allocFontByPropertyName("Dialog Box Text") : 0;
    backgroundGray = currentDispDriver->allocColorByName("Gray");
    sharedAllocated = true;
}

// Without an up picture the result is a plain text button and the other pictures are ignored. The
// label is set on picture buttons too, because findButton() compares it even though the title is
// hidden.
Button* newToolButton(const char* label, const char* up, const char* down, const char* focused, const char* disabled) {
    if (!up) return Button::new_()->label(label);
    auto* b = BitmapButton::new_();
    b->label(label);
    b->disableKeyboard();
    b->upPixmapFileName(up);
    if (down) b->downPixmapFileName(down);
    if (focused) b->focusedPixmapFileName(focused);
    if (disabled) b->disabledPixmapFileName(disabled);
    return b;
}

void titleOff(Button* b) {
    // The class test must come first, as only a picture button may be cast here; a plain button
    // keeps its visible label.
    if (b->isKindOf(BitmapButton::classRecord())) static_cast<BitmapButton*>(b)->titleVisible(false);
}

}  // namespace

void ToolBar::menus(ToolBarMenus* m) { installedMenus = m; }

Object* ToolBar::initialize() {
    super::initialize();
    allocShared();
    fixtures_ = Collection::new_();
    barFont_ = sharedFont;
    barColor_ = 0;
    paintTopShading_ = true;
    backgroundColorIndex(backgroundGray);
    borderWidth(0);
    redrawOnResize(false);
    return this;
}

// The twin gets its own list and a copy of each fixture in the same order. Bindings are found by
// view address, so each one is entered again under the duplicate's address; it still points at the
// same menu item as the original's.
Object* ToolBar::copy() const {
    auto* twin = static_cast<ToolBar*>(super::copy());
    twin->fixtures_ = Collection::new_();
    twin->bindings_.clear();
    for (int i = 0; i < numberOfFixtures(); ++i) {
        View* original = fixtureAt(i);
        auto* dup = static_cast<View*>(original->copy());
        for (const auto& [view, binding] : bindings_)
            if (view == original) twin->bindings_.emplace_back(dup, binding);
        twin->addFixture(dup);
    }
    return twin;
}

// The bar frees the fixtures still in its list, from last to first. Each is taken off the list and
// detached before it is freed, so neither the list nor the view tree holds a dead pointer.
Object* ToolBar::free() {
    while (numberOfFixtures() > 0) {
        View* v = fixtureAt(numberOfFixtures() - 1);
        fixtures_->removeLast();
        v->removeFromSuperView();
        v->free();
    }
    bindings_.clear();
    fixtures_ = static_cast<Collection*>(fixtures_->free());
    return super::free();
}

// The result points into the vector, so it is good only until an entry is added or removed. A null
// result means the view is not bound to a menu item, as with spaces and separators.
ButtonBinding* ToolBar::bindingOf(View* v) {
    for (auto& [view, binding] : bindings_)
        if (view == v) return &binding;
    return nullptr;
}

Button* ToolBar::addButtonOfTypeOfSize(const char* label, int kind, PackedPoint size, const char* up, const char* down,
                                       const char* focused, const char* disabled, bool initialState,
                                       const char* description, Block* onAction, Block* offAction) {
    Button* b = newToolButton(label, up, down, focused, disabled);
    if (kind != toolPush) {
        b->buttonBehaviour(kind);
        // The initial state is set before the action blocks are attached, so it cannot run them.
        b->setState(initialState);
    }
    b->flatButton(true)->onAction(onAction)->offAction(offAction);
    b->backgroundColorIndex(backgroundGray);
    b->foregroundColorIndex(barColor_);
    titleOff(b);
    b->createToolTip(description);
    b->retainFocusAfterEdit(false);
    b->outsideExtent(size);
    addFixture(b);
    return b;
}

Button* ToolBar::addPushButton(const char* label, const char* up, const char* description, Object* receiver,
                               const char* selector) {
    return addButtonOfTypeOfSize(label, toolPush, standardButton, up, nullptr, nullptr, nullptr, false, description,
                                 Block::new_()->receiverSelector(receiver, selector), nullptr);
}

// Both changes send the same selector, with nothing in the blocks to tell them apart, so a
// receiver that cares must ask for the button's state.
Button* ToolBar::addToggleButton(const char* label, const char* up, const char* down, bool initialState,
                                 const char* description, Object* receiver, const char* selector) {
    return addButtonOfTypeOfSize(label, toolToggle, standardButton, up, down, nullptr, nullptr, initialState,
                                 description, Block::new_()->receiverSelector(receiver, selector),
                                 Block::new_()->receiverSelector(receiver, selector));
}

// There is no off action: the receiver hears only of the button that was switched on.
Button* ToolBar::addRadioButton(const char* label, const char* up, const char* down, bool initialState,
                                const char* description, Object* receiver, const char* selector) {
    return addButtonOfTypeOfSize(label, toolRadio, standardButton, up, down, nullptr, nullptr, initialState,
                                 description, Block::new_()->receiverSelector(receiver, selector), nullptr);
}

Button* ToolBar::addButtonMenuBarStrMenuItemStr(const char* label, const char* menu, const char* item, const char* up,
                                                const char* down, const char* focused, const char* disabled,
                                                const char* description) {
    Object* found = installedMenus ? installedMenus->findItem(menu, item) : nullptr;
    if (!found) {
        // The text is built in a file-level string so that it outlives this function, which the
        // raised error leaves.
        missingItem = std::string("Could not find '") + (menu ? menu : "") + "->" + (item ? item : "") +
                      "' in the menu file.";
        addErrorInfo(missingItem.c_str());
        addErrorInfo("See the Help howto section on customizing QEL menus");
        raiseNamed(this, NamedError::toolbarItemNotInMenus);
    }
    const bool checks = installedMenus->hasCheckMarkSelector(found);
    // A null selector means the item has no such question to answer, and updateStateOfControls()
    // then leaves that side of the button alone.
    const ButtonBinding binding{found, installedMenus->hasVisibilitySelector(found) ? "isVisible" : nullptr,
                                checks ? "isChecked" : nullptr};
    Button* b = newToolButton(label, up, down, focused, disabled);
    Block* off = nullptr;
    // An item with a check mark becomes a toggle that executes the item on both changes, since
    // each click must reach the menu item. Its shown state is later taken from isChecked.
    if (checks) {
        off = Block::new_()->receiverSelector(found, "execute");
        b->buttonBehaviour(behaviourToggle);
    }
    auto* tip = ToolTip::new_();
    tip->str(description);
    // The message result comes back as a plain value and is cast to the string pointer it carries.
    tip->statusBarStr(reinterpret_cast<const char*>(msgSend(found, "descriptionStr")));
    tip->setDefaultExtent();
    b->flatButton(true)->onAction(Block::new_()->receiverSelector(found, "execute"))->offAction(off);
    b->backgroundColorIndex(backgroundGray);
    b->foregroundColorIndex(barColor_);
    titleOff(b);
    b->toolTip(tip);
    b->retainFocusAfterEdit(false);
    b->outsideExtent(standardButton);
    bindings_.emplace_back(b, binding);
    addFixture(b);
    return b;
}

// The gap is an ordinary view with the bar's own background and no height, so it widens the bar's
// default extent without making it taller.
View3d* ToolBar::addSpace(int pixels) {
    auto* space = View3d::new_();
    space->borderWidth(0);
    space->backgroundColorIndex(background_);
    space->outsideExtent({pixels, 0});
    addFixture(space);
    return space;
}

View3d* ToolBar::addSeparator() {
    auto* s = Separator::new_();
    s->backgroundColorIndex(backgroundGray);
    // The height of 22 matches the standard button, so the line is as tall as the buttons beside
    // it.
    s->outsideExtent({6, 22});
    addFixture(s);
    return s;
}

// Only picture buttons are found by label.
Button* ToolBar::findButton(const char* label) {
    if (!label) return nullptr;
    for (int i = 0; i < numberOfFixtures(); ++i) {
        View* v = fixtureAt(i);
        if (!v->isKindOf(BitmapButton::classRecord())) continue;
        const char* own = static_cast<Button*>(v)->label();
        if (own && std::strcmp(own, label) == 0) return static_cast<Button*>(v);
    }
    return nullptr;
}

ToolBar* ToolBar::enableButton(const char* label) {
    if (Button* b = findButton(label)) b->enableEditing();
    return this;
}

ToolBar* ToolBar::disableButton(const char* label) {
    if (Button* b = findButton(label)) b->disableEditing();
    return this;
}

ToolBar* ToolBar::removeButton(const char* label) {
    if (Button* b = findButton(label)) {
        removeFixture(b);
        // The binding must go with the button, or a later view created at the same address would
        // be taken for bound to the old item. The button is freed last because the steps before
        // still use it.
        bindings_.erase(std::remove_if(bindings_.begin(), bindings_.end(), [&](auto& e) { return e.first == b; }),
                        bindings_.end());
        b->free();
    }
    return this;
}

// List order is the order on screen. Nothing is positioned here; the fixture gets its place the
// next time extent() is set.
ToolBar* ToolBar::addFixture(View* v) {
    fixtures_->add(v);
    v->attachTo(this);
    return this;
}

ToolBar* ToolBar::addFixtureAt(View* v, int i) {
    fixtures_->atInsert(i, v);
    v->attachTo(this);
    return this;
}

ToolBar* ToolBar::addFixturesFrom(Collection* c) {
    for (int i = 0; c && i < c->size(); ++i) addFixture(static_cast<View*>(c->at(i)));
    return this;
}

// The view is detached but not freed, unlike in removeButton() and free(), so it can be used
// again.
ToolBar* ToolBar::removeFixture(View* v) {
    fixtures_->remove(v);
    v->removeFromSuperView();
    return this;
}

ToolBar* ToolBar::removeFixtureAt(int i) { return removeFixture(fixtureAt(i)); }

ToolBar* ToolBar::removeAllFixtures() {
    while (numberOfFixtures() > 0) removeFixtureAt(numberOfFixtures() - 1);
    return this;
}

// Undoes disableFixture(). The view never left the list, so attaching it is enough to bring it
// back at its old place.
ToolBar* ToolBar::enableFixture(View* v) {
    v->attachTo(this);
    v->repaint();
    return this;
}

// The fixture keeps its place in the list, so the bar shows a gap there.
ToolBar* ToolBar::disableFixture(View* v) {
    v->erase();
    v->removeFromSuperView();
    return this;
}

View* ToolBar::fixtureAt(int i) const { return static_cast<View*>(fixtures_->at(i)); }
int ToolBar::offsetOfFixture(View* v) const { return fixtures_->offsetOf(v); }
// The list is null until initialize() creates it; counting that as zero turns the loops over
// fixtures into no-ops for calls arriving earlier.
int ToolBar::numberOfFixtures() const { return fixtures_ ? fixtures_->size() : 0; }

View* ToolBar::font(FontIndex f) {
    barFont_ = f;
    for (int i = 0; i < numberOfFixtures(); ++i) fixtureAt(i)->font(f);
    return this;
}

View* ToolBar::foregroundColorIndex(ColorIndex c) {
    for (int i = 0; i < numberOfFixtures(); ++i) fixtureAt(i)->foregroundColorIndex(c);
    // Kept for buttons added later, which take their text color from barColor_.
    barColor_ = c;
    return this;
}

int ToolBar::fontHeight() const { return currentDispDriver->heightOf(barFont_); }

ToolBar* ToolBar::paintTopShading(bool flag) {
    paintTopShading_ = flag;
    return this;
}

// Screen updates wait until every button has its new state, so the bar redraws once.
ToolBar* ToolBar::updateStateOfControls() {
    // A bar that is not on screen is skipped, so its buttons keep their last known state until a
    // call made while it is showing.
    if (!isAttachedToDisplay() || erased()) return this;
    displayDisable();
    bool failed = false;
    // An error from a menu item is held back until displayEnable() has run; otherwise screen
    // updates would stay switched off. Buttons after the failing one keep their old state.
    escGuard(
        [&] {
            for (int i = 0; i < numberOfFixtures(); ++i) {
                View* v = fixtureAt(i);
                const ButtonBinding* b = bindingOf(v);
                if (!b) continue;
                // The cast holds because bindings are made only for buttons and for copies of
                // them.
                auto* button = static_cast<Button*>(v);
                if (b->checkSelector) button->setState(msgSend(b->receiver, b->checkSelector) != 0);
                if (b->enabledSelector)
                    msgSend(b->receiver, b->enabledSelector) ? button->enableEditing() : button->disableEditing();
            }
        },
        [&](int) { failed = true; });
    displayEnable();
    if (failed) propagateError();
    return this;
}

// In an inner height of 24, a button 22 high starts at (24 - 22) / 2 + 1 = 2, just below the two
// shading rows that displayView() paints at 0 and 1.
void ToolBar::placeFixtures() {
    const PackedPoint o = origin();
    const int h = extent().y();
    int x = o.x();
    for (int i = 0; i < numberOfFixtures(); ++i) {
        View* v = fixtureAt(i);
        if (!v) continue;
        v->outsideOrigin({x, o.y() + (h - v->outsideHeight()) / 2 + 1});
        x += v->outsideWidth();
    }
}

// The base class must store the new size first, because placeFixtures() reads it back through
// extent() to center the fixtures.
Rectangle* ToolBar::extent(PackedPoint e) {
    View3d::extent(e);
    placeFixtures();
    return this;
}

// Widths add up while the tallest fixture sets the height: three standard buttons and a separator
// give 3 * 24 + 6 = 78 by 22, then 2 more each way on top of the base extent.
PackedPoint ToolBar::defaultExtent() {
    int w = 0, h = 0;
    for (int i = 0; i < numberOfFixtures(); ++i) {
        View* v = fixtureAt(i);
        if (!v) continue;
        w += v->outsideWidth();
        h = std::max(h, int(v->outsideHeight()));
    }
    return View3d::defaultExtent() + PackedPoint(w + 2, h + 2);
}

void ToolBar::displayView(DispDriver& d, Region* region) {
    if (!paintTopShading_) return;
    const PackedPoint o = origin();
    const int w = extent().x();
    d.fillColorIndexAtSizeRuleClipBy(shadow_, o, {w, 1}, ruleCopy, region);
    d.fillColorIndexAtSizeRuleClipBy(highlight_, o + PackedPoint(0, 1), {w, 1}, ruleCopy, region);
}

Object* Separator::initialize() {
    super::initialize();
    borderWidth(0);
    return this;
}

void Separator::displayView(DispDriver& d, Region* region) {
    const PackedPoint o = origin(), e = extent();
    // For a width of 6 the dark line falls at offset 2 and the light one at 3, side by side, which
    // gives the etched look.
    const int m = o.x() + e.x() / 2;
    d.fillColorIndexAtSizeRuleClipBy(shadow_, {m - 1, o.y()}, {1, e.y()}, ruleCopy, region);
    d.fillColorIndexAtSizeRuleClipBy(highlight_, {m, o.y()}, {1, e.y()}, ruleCopy, region);
}

}  // namespace qel
