/*
 * Draws a window caption and turns mouse input on it into messages such as exit, minimize and
 * setProperties, sent by name. The left-edge helpers give the button positions that both
 * displayView and the press tracking use, so picture and hit area stay together. Drawing also
 * decides whether the title fits; the result, titleShortened_, switches the tool tip on or off
 * through updateToolTip. While an enabled tip is in use, cursorMove holds the mouse focus for the
 * bar and later gives it back to the earlier holder.
 */
#include "editor/mstitlebar.h"

#include <algorithm>
#include <cstring>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "runtime/scmemory.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/pixmapview.h"
#include "toolkit/sensor.h"
#include "toolkit/stringview.h"
#include "toolkit/tooltip.h"

namespace qel {

QEL_DEFINE_CLASS(MSTitleBar, nullptr, QEL_METHOD("hasCloseBox", &MSTitleBar::hasCloseBox),
                 QEL_METHOD("enableFixtures", &MSTitleBar::enableFixtures),
                 QEL_METHOD("disableFixtures", &MSTitleBar::disableFixtures),
                 QEL_METHOD("toolTipEnabled:", &MSTitleBar::toolTipEnabled));

namespace {

// Colours and font used by all bars, allocated once. Until then they are zero.
struct MstitlebarShared {
    bool allocated = false;
    ColorIndex buttonBorder = 0, dialogBox = 0, dialogText = 0, titleBar = 0, titleText = 0;
    FontIndex font = 0;
};
MstitlebarShared mstitlebarShared;

constexpr int iconSide = 16;

// The view that had the mouse before a bar took it for its tip, one for all bars.
View* mouseFocusBefore = nullptr;

}  // namespace

Object* MSTitleBar::initialize() {
    super::initialize();
    DispDriver* d = currentDispDriver;
    // Without a driver and its font table nothing is allocated and the flag stays false, so the
    // next bar to be initialized tries again.
    if (!mstitlebarShared.allocated && d && d->fontTable()) {
        mstitlebarShared.allocated = true;
        mstitlebarShared.buttonBorder = d->allocColorByName("Button Border");
        mstitlebarShared.dialogBox = d->allocColorByName("Dialog Box");
        mstitlebarShared.dialogText = d->allocColorByName("Dialog Box Text");
        mstitlebarShared.titleBar = d->allocColorByName("Dialog Box Title Bar");
        mstitlebarShared.titleText = d->allocColorByName("Dialog Box Title Bar Text");
        mstitlebarShared.font = d->allocFontByPropertyName("Dialog Box Title Bar Text");
    }
    font_ = mstitlebarShared.font;
    borderOnlyColorIndex(mstitlebarShared.dialogBox);
    backgroundOnlyColorIndex(mstitlebarShared.titleBar);
    foreground_ = mstitlebarShared.titleText;
    closeBox_ = true;
    return this;
}

// The twin gets its own tip and icon view, because free releases both; shared ones would be freed
// twice.
Object* MSTitleBar::copy() const {
    auto* twin = static_cast<MSTitleBar*>(super::copy());
    twin->toolTip_ = toolTip_ ? static_cast<ToolTip*>(toolTip_->copy()) : nullptr;
    twin->sysMenuBitmap_ = sysMenuBitmap_ ? static_cast<PixmapView*>(sysMenuBitmap_->copy()) : nullptr;
    return twin;
}

Object* MSTitleBar::free() {
    if (toolTip_) toolTip_ = static_cast<ToolTip*>(toolTip_->free());
    if (sysMenuBitmap_) sysMenuBitmap_ = static_cast<PixmapView*>(sysMenuBitmap_->free());
    return super::free();
}

int MSTitleBar::windowState() { return int(send("windowState")); }

MSTitleBar* MSTitleBar::enableExit() { return closeBox_ = true, this; }
MSTitleBar* MSTitleBar::disableExit() { return closeBox_ = false, this; }
MSTitleBar* MSTitleBar::docBitmap(bool flag) { return docBitmap_ = flag, this; }

MSTitleBar* MSTitleBar::sysMenuBitmap(const char* pictureName) {
    // Made on first use; later calls only change the picture. displayView calls this with a
    // default name when no icon was set.
    if (!sysMenuBitmap_) {
        sysMenuBitmap_ = PixmapView::new_();
        sysMenuBitmap_->borderWidth(0);
    }
    sysMenuBitmap_->fileName(pictureName);
    return this;
}
MSTitleBar* MSTitleBar::isModelessDialog(bool flag) { return modelessDialog_ = flag, this; }

TitleBar* MSTitleBar::str(const char* text) {
    TitleBar::str(text);
    // titleShortened_ still dates from the last drawing here; the next displayView measures the
    // new title and updates the tip again.
    updateToolTip();
    return this;
}

// Fixtures keep their own colours.
View3d* MSTitleBar::backgroundColorIndex(ColorIndex c) { return backgroundOnlyColorIndex(c); }

View* MSTitleBar::foregroundColorIndex(ColorIndex c) {
    foreground_ = c;
    return this;
}

MSTitleBar* MSTitleBar::toolTipEnabled(bool flag) {
    if (flag) {
        if (!toolTip_) toolTip_ = ToolTip::new_()->tipTracksMouse(true);
        return updateToolTip();
    }
    currentDispDriver->setMouseFocus(nullptr);
    if (toolTip_) toolTip_ = static_cast<ToolTip*>(toolTip_->free());
    return this;
}

MSTitleBar* MSTitleBar::updateToolTip() {
    if (!toolTip_) return this;
    // The text is refreshed only when the tip can be shown; for a title that fits, the tip is just
    // disabled.
    if (titleShortened_) {
        toolTip_->str(title_);
        toolTip_->setDefaultExtent();
    }
    toolTip_->enabled(titleShortened_);
    return this;
}

// Puts back the fixtures that are not attached now and skips those that are, so a repeated call is
// harmless to them. Setting the extent to itself runs the layout again.
MSTitleBar* MSTitleBar::enableFixtures() {
    for (Collection* list : {leftFixtures_, rightFixtures_})
        for (int i = list ? list->size() - 1 : -1; i >= 0; --i)
            if (auto* v = static_cast<View*>(list->at(i)); v->superView() != this) v->attachTo(this);
    extent(extent());
    return this;
}

// The views are detached, but the loops take nothing out of the two lists, which is where
// enableFixtures finds them again.
MSTitleBar* MSTitleBar::disableFixtures() {
    for (Collection* list : {leftFixtures_, rightFixtures_})
        for (int i = 0; list && i < list->size(); ++i) {
            auto* v = static_cast<View*>(list->at(i));
            v->erase();
            v->removeFromSuperView();
        }
    extent(extent());
    return this;
}

// For a bar at left 0, 200 wide and 20 high with all three boxes, close starts at 180, maximize at
// 160 and minimize at 160 - 18 = 142. Buttons are drawn height - 2 wide, so minimize touches
// maximize while two pixels separate maximize from close.
int MSTitleBar::closeLeft() const { return left() + width() - height(); }
int MSTitleBar::maximizeLeft() const { return closeBox_ ? closeLeft() - height() : closeLeft(); }
int MSTitleBar::minimizeLeft() const {
    return (maximizeBox_ ? maximizeLeft() : closeBox_ ? closeLeft() : left() + width()) - (height() - 2);
}
// Serves as the base for the title's start and as the point a button may not start left of. With a
// system menu it is the 16 pixel icon plus 3.
int MSTitleBar::leftLimit() const { return left() + (sysMenu_ ? 19 : 3); }

// Sets the size, then lays out the fixtures: the left list runs rightwards from the icon, the
// right list leftwards from the buttons, each centred vertically. The base call comes first
// because the positions are computed from the new size.
Rectangle* MSTitleBar::extent(PackedPoint e) {
    View3d::extent(e);
    const int y = top(), h = height();
    // The last pixel free for right-hand fixtures. With left 0, width 200, height 20 and three
    // boxes it is 139, and a fixture 30 wide then covers 110 to 139.
    int edge = left() + width() - 1 - (closeBox_ ? h : 0) - (maximizeBox_ ? h : 0) - (minimizeBox_ ? h : 0);
    // A minimized bar leaves its fixtures where they were; displayView likewise gives them no room
    // in that state.
    if (minimizeBox_ && isMinimized()) return this;
    const int count = leftFixtures_ ? leftFixtures_->size() : 0;
    int x = left() + (sysMenu_ ? iconSide : 0) + (count > 0 ? 3 : -1);
    for (int i = 0; i < count; ++i) {
        auto* v = static_cast<View*>(leftFixtures_->at(i));
        v->outsideOrigin({x, y + (h - v->outsideHeight()) / 2});
        x += v->outsideWidth();
    }
    // Walked from the end, so the last entry lies next to the buttons.
    for (int i = rightFixtures_ ? rightFixtures_->size() - 1 : -1; i >= 0; --i) {
        auto* v = static_cast<View*>(rightFixtures_->at(i));
        edge -= v->outsideWidth();
        v->outsideOrigin({edge + 1, y + (h - v->outsideHeight()) / 2});
    }
    return this;
}

PackedPoint MSTitleBar::defaultExtent() {
    const PackedPoint base = TitleBar::defaultExtent();
    DispDriver* d = currentDispDriver;
    int dx = base.x();
    // A bar with a system menu asks for room for its title, and for at least 22 pixels when the
    // title is short or empty.
    if (sysMenu_) dx += std::max(d->widthOfStringInFont(title_, font_), 22);
    const int height = std::max<int>(base.y(), d->heightOf(font_));
    // A close button is height - 2 wide: a width of 100 at height 20 becomes 118.
    return {closeBox_ ? height + dx - 2 : dx, height};
}

void MSTitleBar::drawButton(DispDriver& d, int x, int type, bool pushed, Region* clip) {
    const int h = height();
    // Two pixels stay free above and below: a bar 20 high gets buttons of 18 by 16.
    d.drawTitleBarButtonAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexForegroundIndexTypePushedEnabled(
        {x, top() + 2}, {h - 2, h - 4}, highlight_, border_, shadow_, mstitlebarShared.buttonBorder, mstitlebarShared.dialogText, type,
        pushed, true, clip);
}

void MSTitleBar::displayView(DispDriver& d, Region* region) {
    const int x = left(), y = top(), w = width(), h = height();
    d.fillColorIndexAtSizeRuleClipBy(background_, {x, y}, {w, h}, 3, region);
    int room = w - 4, buttons = 0;
    const int state = windowState();
    // A button that would start left of the limit goes, with every button left of it.
    const bool closeShown = closeBox_ && closeLeft() >= leftLimit();
    // Clearing a hidden close button first keeps the order: a button is shown only if those right
    // of it that the bar has are shown too.
    const bool maximizeShown = maximizeBox_ && (closeShown || !closeBox_) && maximizeLeft() >= leftLimit();
    const bool minimizeShown =
        minimizeBox_ && (maximizeShown || !maximizeBox_) && (closeShown || !closeBox_) && minimizeLeft() >= leftLimit();
    if (closeShown) drawButton(d, closeLeft(), DispDriver::titleBarClose, pushedType_ == 0, region), ++buttons;
    if (maximizeShown) {
        // In the state that a button leads to, its picture turns into restore; the minimize button
        // does the same for state 1.
        const int type = state == 2 ? DispDriver::titleBarRestore : DispDriver::titleBarMaximize;
        drawButton(d, maximizeLeft(), type, pushedType_ == 1, region), ++buttons;
    }
    if (minimizeShown) {
        const int type = state == 1 ? DispDriver::titleBarRestore : DispDriver::titleBarMinimize;
        drawButton(d, minimizeLeft(), type, pushedType_ == 2, region), ++buttons;
    }
    room -= buttons * h;
    if (sysMenu_) {
        if (!sysMenuBitmap_) sysMenuBitmap("defmenu_intBmp");
        if (ImageHandle image = sysMenuBitmap_->image())
            d.drawImageAtSizeFromAtRuleClipByMask({x + 1, y + 1}, {iconSide, iconSide}, image, {0, 0}, 3, region,
                                                  nullptr);
        const auto fill = [&](int fx, int fy, int fw, int fh) {
            d.fillColorIndexAtSizeRuleClipBy(background_, {fx, fy}, {fw, fh}, 3, region);
        };
        // Paints over the icon's rim with the bar's background: two columns at each side, then the
        // top and bottom rows.
        for (int column : {1, 2, 15, 16}) fill(x + column, y + 1, 1, iconSide);
        fill(x + 2, y + 1, iconSide, 1);
        fill(x + 2, y + iconSide, iconSide, 1);
        // Cuts the icon's upper right corner in steps of 3, 2 and 1 pixels, ending at the last
        // column left visible.
        if (docBitmap_) fill(x + 12, y + 2, 3, 1), fill(x + 13, y + 3, 2, 1), fill(x + 14, y + 4, 1, 1);
        room -= iconSide;
    }
    int tx = leftLimit();
    if (!(minimizeBox_ && state == 1)) {
        const int count = leftFixtures_ ? leftFixtures_->size() : 0;
        int leftWidths = 0;
        for (int i = 0; i < count; ++i) leftWidths += static_cast<View*>(leftFixtures_->at(i))->outsideWidth();
        // Behind an icon and two fixtures of 20 each the title starts 19 + 3 + 40 = 62 from the
        // left; with no left fixtures it starts at 18. The room is adjusted by the same small
        // offsets so the right end stays put.
        tx = count == 0 ? tx - 1 : tx + 3 + leftWidths;
        room += count == 0 ? 1 : -3;
        room -= fixtureWidths();
    }
    const int ty = y + (h - d.heightOf(font_)) / 2;
    char* cut = StringView::ellipsizeStringFontWidth(d, title_, font_, room);
    // A null result means that nothing is drawn, which counts as shortened, so the tip can still
    // give the title.
    titleShortened_ = !cut || std::strcmp(cut, title_) != 0;
    updateToolTip();
    if (cut) {
        d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(cut, int(std::strlen(cut)), {tx, ty}, font_,
                                                              foreground_, foreground_, 3, region);
        // The cut string belongs to this method and is released after drawing.
        sc_free(cut);
    }
}

// The button follows the pointer while the mouse button is held; a release inside
// answers true.
bool MSTitleBar::track(int x, int type, bool fullHeight) {
    const int h = height();
    const int y0 = fullHeight ? top() : top() + 2, y1 = fullHeight ? top() + h - 1 : top() + h - 3;
    const auto inside = [&] {
        // Read afresh on each call, since the pointer moves while the button is held.
        const PackedPoint p = currentEvent.position;
        // Both ends count: at height 20 the area is 18 wide, and 16 high unless fullHeight extends
        // it to the whole bar.
        return p.x() >= x && p.x() <= x + h - 3 && p.y() >= y0 && p.y() <= y1;
    };
    // These slots are the values displayView compares pushedType_ with: close 0, maximize 1,
    // minimize 2. They are separate from the driver's type constants.
    const int slot = type == DispDriver::titleBarClose ? 0 : type == DispDriver::titleBarMinimize ? 2 : 1;
    const auto show = [&](bool pushed) {
        pushedType_ = pushed ? slot : -1;
        repaint();
    };
    bool pushed = true;
    show(true);
    while (Sensor::anyButtonDown())
        if (inside() != pushed) show(pushed = !pushed);
    // The button is drawn up again before the caller sends its message. Only the place of release
    // counts: dragging out and back in still answers true.
    show(false);
    return inside();
}

bool MSTitleBar::leftButtonDown() {
    if (toolTip_) toolTip_->cancelTip();
    const int x = currentEvent.position.x(), h = height();
    // If no menu was popped up, the press goes on to the tests below.
    if (sysMenu_ && x <= left() + iconSide && popUpSystemMenu()) return true;
    const bool minimized = isMinimized();
    // The tests run from right to left, so each needs only a left edge. A press taken by a button
    // is used up even when the release falls outside and no message is sent.
    if (closeBox_ && x > closeLeft()) {
        if (track(closeLeft(), DispDriver::titleBarClose, false)) send("exit");
        return true;
    }
    const int maxEdge = closeBox_ ? closeLeft() - h : closeLeft();
    if (maximizeBox_ && x > maxEdge) {
        if (track(maximizeLeft(), DispDriver::titleBarMaximize, false)) send("toggleMaximizeRestore");
        return true;
    }
    if (minimizeBox_ && x > maxEdge - (h - 2)) {
        if (track(minimizeLeft(), DispDriver::titleBarMinimize, true)) send(minimized ? "restore" : "minimize");
        return true;
    }
    // A press that no button or menu took goes to the owner.
    View* owner = superView();
    return owner ? owner->leftButtonDown() : false;
}

bool MSTitleBar::doubleClick() {
    if (!sysMenu_ && !propertiesShortcut_ && !modelessDialog_) return true;
    const int x = currentEvent.position.x(), h = height();
    // Where the strip of buttons begins, at one height per box: 200 wide and 20 high with three
    // boxes gives 140. Double clicks from there on send nothing.
    const int limit = left() + width() - (closeBox_ ? h : 0) - (maximizeBox_ ? h : 0) - (minimizeBox_ ? h : 0);
    if (sysMenu_ && x <= left() + iconSide) {
        performLastSystemMenuItem();
        return true;
    }
    // On a minimized bar restoring goes before the properties shortcut.
    if (minimizeBox_ && isMinimized() && x < limit)
        send("restore");
    else if (propertiesShortcut_ && x < limit)
        send("setProperties");
    return true;
}

bool MSTitleBar::cursorMove() {
    DispDriver* d = currentDispDriver;
    if (toolTip_ && toolTip_->enabled() && DispDriver::toolTipsEnabled()) {
        const PackedPoint p = currentEvent.position;
        View* front = d->frontViewContaining(p);
        // The tip follows the pointer and may lie in front of the bar, so being over the tip, or
        // over a view inside the bar, still counts as being on the bar.
        if (containsPt(p) && front && (front == this || front == toolTip_ || front->isDescendentOf(this))) {
            // The earlier holder is noted only on entry. Noting it on later moves would record the
            // bar itself and lose the view to return to.
            if (d->getMouseFocus() != this) {
                mouseFocusBefore = d->getMouseFocus();
                d->setMouseFocus(this);
                toolTip_->activate();
            }
            toolTip_->cursorMovingInside();
        } else if (d->getMouseFocus() == this) {
            // Handing the focus back to the bar would keep it captured, so it goes to no view
            // instead.
            if (mouseFocusBefore == this) mouseFocusBefore = nullptr;
            d->setMouseFocus(mouseFocusBefore);
            d->updateCaretClipList();
            mouseFocusBefore = nullptr;
        }
    }
    return TitleBar::cursorMove();
}

void MSTitleBar::killMouseFocus() {
    // cursorMove only activates the tip; this is where it is deactivated.
    if (toolTip_) toolTip_->deactivate();
}

}  // namespace qel
