/*
 * Draws a framed group whose title, with or without a check box, sits in the top line, and lets
 * that box switch the fields inside on and off. Mouse release, the space key and the activate and
 * deactivate messages meet in toggleTo(), which sets the fields' editing, records the tick, runs
 * the action and reports the change. A mouse press runs through leftButtonDown(), cursorMove() and
 * leftButtonUp(), which share highlighted_ and the mouse focus. Layout, hit testing and painting
 * rest on the same title and check box measurements, so a change to one of these shifts them
 * together.
 */
#include "toolkit/titledvg.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"

namespace qel {

QEL_DEFINE_CLASS(TitledVG, nullptr, QEL_METHOD("activate", &TitledVG::activate),
                 QEL_METHOD("deactivate", &TitledVG::deactivate), QEL_METHOD("selectEdit", &TitledVG::selectEdit));

namespace {

// -1 means not looked up yet. The first group initialized while a driver with a font table exists
// fills in all three values for later groups.
FontIndex titleFontDefault = -1;
ColorIndex editableBg = 0, buttonBorder = 0;

// Code of changed: when the value changed.

}  // namespace

Object* TitledVG::initialize() {
    super::initialize();
    DispDriver* d = currentDispDriver;
    if (titleFontDefault == -1 && d && d->fontTable()) {
        titleFontDefault = d->allocFontByPropertyName("Dialog Box Text");
        editableBg = d->allocColorByName("Edit Field");
        buttonBorder = d->allocColorByName("Button Border");
    }
    // Without a driver the default is still -1, so the group starts with font 0.
    titleFont_ = std::max<FontIndex>(titleFontDefault, 0);
    borderWidth(0);
    makeFlatNoRepaint();
    canStretchX(false);
    edgeTopBottomLeftRight(5 / 3, 5, 5, 5);
    editEnabled_ = true;
    return this;
}

Object* TitledVG::copy() const {
    auto* twin = static_cast<TitledVG*>(super::copy());
    // The twin needs its own string, because free() releases title_ in each group.
    twin->title_ = sc_strdup(title_);
    // The action has one owner; sharing the pointer would make both groups free the same block.
    twin->action_ = nullptr;
    return twin;
}

Object* TitledVG::free() {
    title_ = static_cast<char*>(sc_free(title_));
    if (action_) action_ = action_->free();
    return super::free();
}

// A title alone is enough to make framed() true, and from then on origin() and extent() leave room
// for the frame.
TitledVG* TitledVG::title(const char* text) {
    title_ = sc_strassign(title_, text);
    return this;
}

TitledVG* TitledVG::enableCheckBox() {
    hasCheckBox_ = true;
    return this;
}

// Changes and repaints the tick only. Enabling the fields and running the action are left to
// toggleTo().
TitledVG* TitledVG::setState(bool ticked) {
    if (!hasCheckBox_) raiseNamed(this, NamedError::enableWithoutCheckBox);
    if (ticked == ticked_) return this;
    ticked_ = ticked;
    repaintNonClientArea();
    return this;
}

TitledVG* TitledVG::action(Object* block) {
    // Passing the block already held must not free it, or action_ would point at freed memory.
    if (action_ && action_ != block) action_->free();
    action_ = block;
    return this;
}

// The action runs after the state changed; when it fails the state goes back. Only the
// fields change: the group's own editing, and with it the check box, stays as it is, or an
// unticked group could never be ticked again.
TitledVG* TitledVG::toggleTo(bool ticked) {
    const bool was = ticked_;
    // The base class is called directly because the overrides here would also change editEnabled_
    // and gray the title.
    ticked ? ViewGroup::enableEditing() : ViewGroup::disableEditing();
    setState(ticked);
    bool failed = false;
    escGuard([&] { msgSend(action_, "execute"); }, [&](int) { failed = true; });
    if (failed) {
        setState(was);
        propagateError();
    }
    changed(Change::value);
    return this;
}

TitledVG* TitledVG::activate() { return toggleTo(true); }
TitledVG* TitledVG::deactivate() { return toggleTo(false); }

bool TitledVG::selectEdit() {
    ticked_ ? deactivate() : activate();
    return true;
}

View* TitledVG::enableEditing() {
    if (editEnabled_) return this;
    editEnabled_ = true;
    // A group enabled again while unticked keeps its fields disabled; ticking it later enables
    // them.
    if (!hasCheckBox_ || ticked_) ViewGroup::enableEditing();
    grayed_ = false;
    repaintNonClientArea();
    return this;
}

View* TitledVG::disableEditing() {
    if (!editEnabled_) return this;
    editEnabled_ = false;
    ViewGroup::disableEditing();
    grayed_ = true;
    repaintNonClientArea();
    return this;
}

View* TitledVG::foregroundColorIndex(ColorIndex c) {
    titleColor_ = c;
    return ViewGroup::foregroundColorIndex(c);
}

// The font also decides heightOfTitle(), so a new one moves the inner origin and resizes the inner
// extent.
View* TitledVG::font(FontIndex f) {
    titleFont_ = f;
    return ViewGroup::font(f);
}

TitledVG* TitledVG::makeConcave() { raiseNamed(this, NamedError::titledGroupOnlyFlat); }
TitledVG* TitledVG::makeConvex() { raiseNamed(this, NamedError::titledGroupOnlyFlat); }

int TitledVG::titleWidth(DispDriver& d) const { return title_ ? d.widthOfStringInFont(title_, titleFont_) : 0; }

// A title 60 wide with 10 characters gives 6. An empty or missing title divides by 1, not by 0.
int TitledVG::stub(DispDriver& d) const {
    const int n = title_ ? int(std::strlen(title_)) : 0;
    return titleWidth(d) / (n > 1 ? n : 1);
}

PackedPoint TitledVG::checkBoxExtent(DispDriver& d) const {
    if (!hasCheckBox_) return {};
    PackedPoint o, e;
    d.checkBoxOriginExtentForExtStretchYFont({0, 0}, {0, 0}, false, titleFont_, &o, &e);
    return e;
}

PackedPoint TitledVG::checkBoxOffset() const { return {2, 0}; }

// With a font height of 16 and a box 13 high, a titled group gets max(20, 13) = 20; without the
// check box it gets 16.
int TitledVG::heightOfTitle(DispDriver& d) const {
    if (!framed()) return 0;
    const int fh = d.heightOf(titleFont_);
    if (!hasCheckBox_) return fh;
    return std::max(title_ ? fh + 4 : 4, int(checkBoxExtent(d).y()));
}

// The event position is made relative to the outer corner first. A title 60 wide and a box 13 wide
// give a limit of 60 + 13 + 2 + 4 = 79, so x from 1 to 78 counts.
bool TitledVG::isInHotArea() {
    DispDriver& d = *currentDispDriver;
    const PackedPoint p = currentEvent.position - outsideOrigin();
    const int limit = titleWidth(d) + checkBoxExtent(d).x() + checkBoxOffset().x() + 4;
    return p.y() > 0 && p.y() < heightOfTitle(d) && p.x() > 0 && p.x() < limit;
}

// The title must fit with some line beside it: 60 wide with a stub of 6 needs 78, a box 13 wide
// raises that to 97, and the sides make it 101.
PackedPoint TitledVG::defaultExtent() {
    const PackedPoint base = ViewGroup::defaultExtent();
    if (!framed()) return base;
    DispDriver& d = *currentDispDriver;
    const int tw = titleWidth(d);
    int needed = tw + 3 * stub(d);
    if (hasCheckBox_) needed += checkBoxExtent(d).x() + 6;
    return {std::max<int>(base.x(), needed) + 4, base.y() + heightOfTitle() + 2};
}

// The inner area starts 2 in from the left and below the title. The setters further down apply the
// opposite shift, so both directions must change together.
PackedPoint TitledVG::origin() const {
    return framed() ? ViewGroup::origin() + PackedPoint(2, heightOfTitle()) : ViewGroup::origin();
}

// The frame takes 2 on each side and 2 at the bottom: with a title height of 16, 200 by 100 leaves
// 196 by 82.
PackedPoint TitledVG::extent() const {
    return framed() ? ViewGroup::extent() - PackedPoint(4, heightOfTitle() + 2) : ViewGroup::extent();
}

Rectangle* TitledVG::origin(PackedPoint p) {
    return ViewGroup::origin(framed() ? p - PackedPoint(2, heightOfTitle()) : p);
}

Rectangle* TitledVG::extent(PackedPoint e) {
    return ViewGroup::extent(framed() ? e + PackedPoint(4, heightOfTitle() + 2) : e);
}

void TitledVG::paintViewport(DispDriver& d, Region* region) {
    ViewGroup::paintViewport(d, region);
    if (!framed()) return;
    const int X = outsideLeft(), Y = outsideTop(), W = outsideWidth(), H = outsideHeight();
    // The top line runs through the middle of the title, so a title height of 16 puts it 8 below
    // the outer top.
    const int th = heightOfTitle(d), m = th / 2, yTop = Y + m;
    const ColorIndex shadow = shadow_, light = highlight_, bg = background_;
    const auto fill = [&](ColorIndex c, int x, int y, int w, int h) {
        // Narrow groups produce zero or negative lengths, such as s - 1 when s is 0; these are
        // skipped here.
        if (w > 0 && h > 0) d.fillColorIndexAtSizeRule(c, {x, y}, {w, h}, 3);
    };
    d.setClipRegion(region);
    if (bg != -1) fill(bg, X, Y, W, th);
    const PackedPoint box = checkBoxExtent(d);
    const int tw = titleWidth(d);
    const int content = (hasCheckBox_ ? box.x() + 2 : 0) + tw;
    // The piece of line left of the title is one average character long and shrinks to nothing
    // when the group is too narrow.
    const int s = std::min(stub(d), std::max(0, W - content - 4));
    fill(shadow, X, yTop, 1, H - m - 1);
    fill(light, X + 1, yTop + 1, 1, H - m - 3);
    fill(light, X + W - 1, yTop + 1, 1, H - m - 1);
    fill(shadow, X + W - 2, yTop + 2, 1, H - m - 3);
    fill(shadow, X, Y + H - 2, W - 2, 1);
    fill(light, X, Y + H - 1, W, 1);
    fill(shadow, X, yTop, s, 1);
    fill(light, X + 1, yTop + 1, s - 1, 1);
    int x = X + s + 2;
    const ColorIndex text = grayed_ ? shadow : titleColor_;
    if (hasCheckBox_) {
        const int y = Y + (th > box.x() ? (th - box.x()) / 2 + 1 : 0);
        d.drawCheckBoxAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexInsideColorTextColorActive(
            {x, y}, box, shadow, buttonBorder, bg, light, editEnabled_ && !highlighted_ ? editableBg : bg, text,
            ticked_, region);
        x += box.x() + 2;
    }
    if (title_) {
        const int h = d.heightOf(titleFont_);
        const PackedPoint at{x, Y + (th > h ? (th - h) / 2 + 1 : 0)};
        d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(title_, int(std::strlen(title_)), at, titleFont_, text,
                                                              bg, 3, region);
        if (d.getFocus() == this) d.textOutlineAtColorFontClipBy(title_, at, text, titleFont_, region);
        x += tw + 2;
    }
    d.setClipRegion(region);
    fill(shadow, x, yTop, W - tw - s - 2, 1);
    fill(light, x, yTop + 1, W - tw - s - 2, 1);
}

bool TitledVG::leftButtonDown() {
    if (!hasCheckBox_ || !editEnabled_ || !isInHotArea()) return ViewGroup::leftButtonDown();
    DispDriver* d = currentDispDriver;
    d->setFocus(this);
    // The focus can be refused, and then no press begins.
    if (d->getFocus() != this) return true;
    superViewNotifyCode(this, notifyTookFocus);
    d->setMouseFocus(this);
    // Starting from false makes cursorMove() see a change and paint the pressed look at once. It
    // needs the mouse focus set just above.
    highlighted_ = false;
    cursorMove();
    return true;
}

bool TitledVG::cursorMove() {
    if (currentDispDriver->getMouseFocus() != this) return ViewGroup::cursorMove();
    if (const bool hot = isInHotArea(); hot != highlighted_) {
        highlighted_ = hot;
        repaintNonClientArea();
    }
    return true;
}

bool TitledVG::leftButtonUp() {
    DispDriver* d = currentDispDriver;
    if (d->getMouseFocus() != this) return true;
    // The mouse focus and the highlight are given up before the action runs, so an error from it
    // leaves no press behind. Releasing outside the hot area toggles nothing, since cursorMove()
    // has cleared highlighted_.
    d->setMouseFocus(nullptr);
    if (highlighted_) {
        highlighted_ = false;
        selectEdit();
        repaintNonClientArea();
    }
    return true;
}

// The second click counts as a normal press, so two quick clicks toggle twice.
bool TitledVG::doubleClick() { return hasCheckBox_ && editEnabled_ ? leftButtonDown() : ViewGroup::doubleClick(); }

bool TitledVG::keyboardEvent() {
    const InputEvent& e = currentEvent;
    // The length is tested before the first character is read.
    if (currentDispDriver->getFocus() != this || e.keyTextLength == 0 || e.keyText[0] != ' ' || !editEnabled_)
        return false;
    selectEdit();
    return true;
}

}  // namespace qel
