/*
 * Draws and measures a view whose stored rectangle is the outer one, while origin() and extent()
 * speak of the inside left over by the border and the showing scroll bars. A bar goes through two
 * stages: enabling creates it hidden, and layoutScrollbars() then compares the content's bounds
 * with the room and lets toggleScrollbarsVH() flip the bars whose state must change. Painting
 * enters through the hooks paintBackground() and paintViewport(), which draw the fill, the
 * bevelled border and the bars in that order. The bevel, the look and the border width together
 * choose the border's drawing, and the two button and background colours are shared by the whole
 * class.
 */
#include "toolkit/view3d.h"

#include <algorithm>

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/region.h"
#include "toolkit/scrollbar.h"

namespace qel {

QEL_DEFINE_CLASS(View3d, "iiiicCc@@CC", QEL_METHOD("makeButton", &View3d::makeButton),
                 QEL_METHOD("makeEditField", &View3d::makeEditField), QEL_METHOD("makePlain", &View3d::makePlain),
                 QEL_METHOD("makeStatusField", &View3d::makeStatusField),
                 QEL_METHOD("makeWindow", &View3d::makeWindow), QEL_METHOD("makeGroup", &View3d::makeGroup),
                 QEL_METHOD("makeConvex", &View3d::makeConvex), QEL_METHOD("makeFlat", &View3d::makeFlat),
                 QEL_METHOD("makeConcave", &View3d::makeConcave), QEL_METHOD("highlight", &View3d::highlight),
                 QEL_METHOD("unHighlight", &View3d::unHighlight),
                 QEL_METHOD("enableVScrollbar", &View3d::enableVScrollbar),
                 QEL_METHOD("enableHScrollbar", &View3d::enableHScrollbar),
                 QEL_METHOD("layoutScrollbars", &View3d::layoutScrollbars),
                 QEL_METHOD("toggleVScrollbar", &View3d::toggleVScrollbar),
                 QEL_METHOD("toggleHScrollbar", &View3d::toggleHScrollbar));

namespace {

// Allocated by the first bevelled view; -1 marks "not yet".
ColorIndex firstBackground = -1;
// Stays 0 until allocClassColors() gets through, and defBorderIndex() returns that 0 until then.
ColorIndex buttonBorder = 0;

// Without a driver or its colour table nothing is allocated and the -1 marker stays, so the next
// view to be initialized tries again.
void allocClassColors() {
    if (firstBackground != -1 || !currentDispDriver || !currentDispDriver->colorTable()) return;
    firstBackground = currentDispDriver->allocColorByName("Red");
    buttonBorder = currentDispDriver->allocColorByName("Button Border");
}

int barRoom(bool showing) { return showing ? scrollBarThickness : 0; }

}  // namespace

ColorIndex View3d::defBorderIndex() { return buttonBorder; }

Object* View3d::initialize() {
    super::initialize();
    allocClassColors();
    // While the class colours are missing, the -1 marker must not become this view's background,
    // because paintBackground() takes -1 to mean no fill; index 0 is used instead.
    background_ = std::max<ColorIndex>(firstBackground, 0);
    borderColorIndex(background_);
    bevel_ = 1;
    look_ = lookInitial;
    alwaysShowScrollBars_ = false;
    borderWidth_ = 2;
    autoScrollOnNewExtent_ = true;
    return this;
}

// The twin needs bars of its own, since free() releases a view's bars and a shared one would be
// released by both views. The copied bars take the twin as their model, not the view copied from.
Object* View3d::copy() const {
    auto* twin = static_cast<View3d*>(super::copy());
    twin->vBar_ = nullptr;
    twin->hBar_ = nullptr;
    if (vBar_) twin->vBar_ = static_cast<VScrollBar*>(vBar_->copy());
    if (hBar_) twin->hBar_ = static_cast<VScrollBar*>(hBar_->copy());
    for (VScrollBar* bar : {twin->vBar_, twin->hBar_})
        if (bar) bar->model(twin);
    return twin;
}

// The receiver ends without bars: two views holding the same bar would each free it.
Object* View3d::copyFrom(const Object* other) {
    super::copyFrom(other);
    vBar_ = nullptr;
    hBar_ = nullptr;
    return this;
}

// The bars are not among the sub-views, so they are released here, while the view still exists.
Object* View3d::free() {
    disableVScrollbar();
    disableHScrollbar();
    return super::free();
}

// Changes the fill, the border, the bevel colours and the bars' background together;
// backgroundOnlyColorIndex() changes just the fill. Neither repaints.
View3d* View3d::backgroundColorIndex(ColorIndex c) {
    background_ = c;
    return borderColorIndex(c);
}

View3d* View3d::backgroundOnlyColorIndex(ColorIndex c) {
    background_ = c;
    return this;
}

View3d* View3d::borderColorIndex(ColorIndex c) {
    borderOnlyColorIndex(c);
    for (VScrollBar* bar : {vBar_, hBar_})
        if (bar) bar->backgroundColorIndex(c);
    return this;
}

View3d* View3d::borderOnlyColorIndex(ColorIndex c) {
    border_ = c;
    // A plain look, or a missing driver or colour table, leaves the highlight and shadow as they
    // were, though the border colour is already stored.
    if (look_ != lookPlain && currentDispDriver && currentDispDriver->colorTable())
        currentDispDriver->alloc3dColorsByIndexTsBs(c, &highlight_, &shadow_);
    return this;
}

// The look and the width are stored before setBevel() because it may paint at once. Every look
// resets the border width to 2, so a caller wanting another width sets it afterwards.
View3d* View3d::setLook(std::uint8_t look, std::int8_t bevel) {
    look_ = look;
    borderWidth_ = 2;
    return setBevel(bevel, true);
}

View3d* View3d::makeButton() { return setLook(lookButton, 1); }
View3d* View3d::makeEditField() { return setLook(lookEditField, -1); }
View3d* View3d::makePlain() { return setLook(lookPlain, 0); }
View3d* View3d::makeStatusField() { return setLook(lookStatusField, -1); }
View3d* View3d::makeWindow() { return setLook(lookWindow, 1); }
View3d* View3d::makeGroup() { return setLook(lookGroup, 0); }

View3d* View3d::makeConvex() { return setBevel(1, true); }
View3d* View3d::makeFlat() { return setBevel(0, true); }
View3d* View3d::makeConcave() { return setBevel(-1, true); }
View3d* View3d::makeConvexNoRepaint() { return setBevel(1, false); }
View3d* View3d::makeFlatNoRepaint() { return setBevel(0, false); }
View3d* View3d::makeConcaveNoRepaint() { return setBevel(-1, false); }

View3d* View3d::setBevel(std::int8_t b, bool repaint) {
    // An unchanged bevel returns before any repaint. On a new view, whose bevel is 1, makeButton()
    // therefore changes the look without drawing, and the look shows at the next paint.
    if (bevel_ == b) return this;
    bevel_ = b;
    if (repaint && borderWidth_ > 0) repaintBorder();
    return this;
}

// Without native windows the border is redrawn through the tree's own clipping, so
// that views in front of this one stay untouched.
void View3d::repaintBorder() {
    if (erased() || !isAttachedToDisplay()) return;
    // Asks for the whole outer rectangle, not just the ring; the display code then reaches the
    // border by way of paintViewport().
    displayAtSize(origin_, extent_);
}

// The outer rectangle stays put, so the inside gives way: going from 2 to 4 moves the inside
// origin by 2 and takes 4 off each dimension. That shift makes the clip lists stale. The width is
// kept in eight signed bits, so it must not exceed 127.
View3d* View3d::borderWidth(int w) {
    borderWidth_ = static_cast<std::int8_t>(w);
    clipListsDirty = true;
    return this;
}

PackedPoint View3d::origin() const { return origin_ + PackedPoint(borderWidth_, borderWidth_); }

// An outer size of 119 by 99 with a border of 2 and both bars showing gives 119 - 4 - 15 = 100 by
// 99 - 4 - 15 = 80. Hidden bars take no room. Nothing is clamped, and the display code skips the
// content when the result is zero or negative.
PackedPoint View3d::extent() const {
    return extent_ - PackedPoint(2 * borderWidth_ + barRoom(vScrollShowing()), 2 * borderWidth_ + barRoom(hScrollShowing()));
}

// Takes the inside origin. Showing bars are moved along with it; a hidden one is placed when it is
// shown, through extent().
Rectangle* View3d::origin(PackedPoint p) {
    if (vScrollShowing()) vBar_->outsideOrigin({p.x() + extent().x(), p.y()});
    if (hScrollShowing()) hBar_->outsideOrigin({p.x(), p.y() + extent().y()});
    return View::origin(p - PackedPoint(borderWidth_, borderWidth_));
}

// Takes the inside size and works back to the outer one. With a border of 2 and both bars, 100 by
// 80 becomes 115 by 95 with the bars, which puts the vertical bar 100 right of the inside origin
// and 80 high, and 119 by 99 is stored.
Rectangle* View3d::extent(PackedPoint e) {
    const bool vs = vScrollShowing(), hs = hScrollShowing();
    // Must be measured before the new size is stored, as extent() reads the stored one.
    const PackedPoint growth = e - extent();
    e += PackedPoint(barRoom(vs), barRoom(hs));
    const PackedPoint o = origin();
    if (vs) {
        vBar_->outsideOrigin({o.x() + e.x() - scrollBarThickness, o.y()});
        vBar_->outsideExtent({scrollBarThickness, e.y() - barRoom(hs)});
    }
    if (hs) {
        hBar_->outsideOrigin({o.x(), o.y() + e.y() - scrollBarThickness});
        hBar_->outsideExtent({e.x() - barRoom(vs), scrollBarThickness});
    }
    View::extent(e + PackedPoint(2 * borderWidth_, 2 * borderWidth_));
    if (!autoScrollOnNewExtent_) return this;
    // A view grown so far that the content would fit pulls content scrolled off the
    // top or left back into sight.
    if (vs && growth.y() > 0 && o.y() + e.y() - 1 >= dataBottom()) {
        // The pull is limited both by what is hidden above and by the growth: with the inside top
        // at 10, the content's top at -20 and a growth of 12, it is min(30, 12) = 12.
        const int d = std::min(std::max(o.y() - dataTop(), 0), int(growth.y()));
        if (d) scroll(0, d);
    }
    if (hs && growth.x() > 0 && o.x() + e.x() - 1 >= dataRight()) {
        const int d = std::min(std::max(o.x() - dataLeft(), 0), int(growth.x()));
        if (d) scroll(d, 0);
    }
    return this;
}

// Counts a bar's room as soon as the bar exists, even while it is hidden, unlike extent().
PackedPoint View3d::defaultExtent() {
    return View::defaultExtent() + PackedPoint(vBar_ ? scrollBarThickness : 0, hBar_ ? scrollBarThickness : 0) +
           PackedPoint(2 * borderWidth_, 2 * borderWidth_);
}

// The new bar starts erased, so it takes no room until layoutScrollbars() or a toggle shows it. A
// second call keeps the existing bar.
View3d* View3d::enableVScrollbar() {
    if (vBar_) return this;
    vBar_ = VScrObj::new_();
    vBar_->backgroundColorIndex(border_);
    vBar_->setErasedFlag();
    vBar_->setDefaultExtent();
    return this;
}

View3d* View3d::enableHScrollbar() {
    if (hBar_) return this;
    // The horizontal bar is held through the same VScrollBar type as the vertical one, which lets
    // the loops over both bars treat them alike.
    hBar_ = HScrObj::new_();
    hBar_->backgroundColorIndex(border_);
    hBar_->setErasedFlag();
    hBar_->setDefaultExtent();
    return this;
}

View3d* View3d::disableVScrollbar() {
    if (vBar_) vBar_ = static_cast<VScrollBar*>(vBar_->free());
    return this;
}

View3d* View3d::disableHScrollbar() {
    if (hBar_) hBar_ = static_cast<VScrollBar*>(hBar_->free());
    return this;
}

bool View3d::vScrollShowing() const { return vBar_ && !vBar_->erased(); }

bool View3d::wheelEvent() {
    const int key = currentEvent.keyCode;
    const bool vertical = key == keyUp || key == keyDown;
    // A played script may name any code: only the four arrows scroll.
    if (!vertical && key != keyLeft && key != keyRight) return false;
    // A wheel step along an axis whose bar is absent or hidden is refused without scrolling.
    if (!(vertical ? vScrollShowing() : hScrollShowing())) return false;
    // The content moves against the arrow: the up key moves it down, which brings earlier lines
    // into view.
    switch (key) {
    case keyUp: scrollDown(1); break;
    case keyDown: scrollUp(1); break;
    case keyLeft: scrollRight(1); break;
    default: scrollLeft(1); break;
    }
    scrollComplete();
    return true;
}
bool View3d::hScrollShowing() const { return hBar_ && !hBar_->erased(); }

// Takes effect at the next layoutScrollbars(), and just for bars that have been enabled.
View3d* View3d::alwaysShowScrollBars(bool flag) {
    alwaysShowScrollBars_ = flag;
    return this;
}

View3d* View3d::autoScrollOnNewExtent(bool flag) {
    autoScrollOnNewExtent_ = flag;
    return this;
}

// The flags say which bars to flip, not which to show. A flag for a bar that was not enabled
// leaves that bar alone.
View3d* View3d::toggleScrollbarsVH(bool v, bool h) {
    for (auto [bar, flagged] : {std::pair{vBar_, v}, std::pair{hBar_, h}}) {
        if (!bar || !flagged) continue;
        if (bar->erased()) {
            bar->clearErasedFlag();
            bar->model(this);
        } else {
            bar->setErasedFlag();
            bar->model(nullptr);
        }
    }
    clipListsDirty = true;
    // Not a no-op: extent() already allows for the flipped bars, and the setter adds their room
    // back, so the outer size stays the same while the showing bars are placed. The growth is
    // zero, so no automatic scrolling follows.
    extent(extent());
    // The strip of a bar just hidden is repainted to uncover what lay under it, and a bar that
    // stays is repainted because its length may have changed.
    if (v || vScrollShowing()) repaintVScrollbar();
    if (h || hScrollShowing()) repaintHScrollbar();
    return this;
}

View3d* View3d::layoutScrollbars() {
    const PackedPoint o = origin();
    // Measured without either bar, so the decision does not depend on which bars happen to be
    // showing.
    const PackedPoint room = extent_ - PackedPoint(2 * borderWidth_, 2 * borderWidth_);
    int bottomLimit = o.y() + room.y() - 1;
    int rightLimit = o.x() + room.x() - 1;
    bool needV = false, needH = false;
    const int t = vBar_ ? dataTop() : 0, b = vBar_ ? dataBottom() : 0;
    // Equal top and bottom bounds count as no content in this test. The limits are inclusive: an
    // inside top of 12 with 100 rows ends at 111, so content reaching 111 fits and 112 needs the
    // bar.
    if (vBar_) needV = alwaysShowScrollBars_ || (t != b && (o.y() > t || bottomLimit < b));
    if (hBar_) {
        // A vertical bar can bring on the horizontal one: content ending at column 111 fits a
        // right limit of 111, but not the 96 left beside the bar.
        if (needV) rightLimit -= scrollBarThickness;
        const int l = dataLeft(), r = dataRight();
        needH = alwaysShowScrollBars_ || (l != r && (o.x() > l || rightLimit < r));
    }
    // The horizontal bar takes a row, which may hide the bottom of the content.
    if (vBar_ && hBar_ && needH && !needV)
        needV = !(t == 0 && b == 0) && (o.y() > t || bottomLimit - scrollBarThickness < b);
    // toggleScrollbarsVH() flips, so a bar is flagged just when its wanted state differs from its
    // present one.
    const bool flagV = vBar_ && needV != vScrollShowing();
    const bool flagH = hBar_ && needH != hScrollShowing();
    if (flagV || flagH) toggleScrollbarsVH(flagV, flagH);
    return this;
}

// Redraws the strip between the borders whether or not the bar is showing, which is what lets a
// toggle clean up after hiding it. The strip runs the full inner height, corner square included.
View3d* View3d::repaintVScrollbar() {
    if (!erased())
        displayAtSize({outsideLeft() + outsideWidth() - borderWidth_ - scrollBarThickness, outsideTop() + borderWidth_},
                      {scrollBarThickness, outsideHeight() - 2 * borderWidth_});
    return this;
}

View3d* View3d::repaintHScrollbar() {
    if (!erased())
        displayAtSize({outsideLeft() + borderWidth_, outsideTop() + outsideHeight() - borderWidth_ - scrollBarThickness},
                      {outsideWidth() - 2 * borderWidth_, scrollBarThickness});
    return this;
}

// The showing bars are asked first and their answer is returned; the border's own handling gets
// the clicks that miss them.
bool View3d::nonClientLeftButtonDown() {
    const PackedPoint p = currentEvent.position;
    if (vScrollShowing() && vBar_->containsPt(p)) return vBar_->leftButtonDown();
    if (hScrollShowing() && hBar_->containsPt(p)) return hBar_->leftButtonDown();
    return View::nonClientLeftButtonDown();
}

bool View3d::nonClientDoubleClick() {
    const PackedPoint p = currentEvent.position;
    if (vScrollShowing() && vBar_->containsPt(p)) return vBar_->doubleClick();
    if (hScrollShowing() && hBar_->containsPt(p)) return hBar_->doubleClick();
    return View::nonClientDoubleClick();
}

// Tells the bars and the border ring from the inside. With a left edge at 10 and a width of 2,
// columns 10 and 11 are border; with a width of 0 no point in the rectangle is, though the bars
// still count.
bool View3d::nonClientContainsPt(PackedPoint p) const {
    if (vScrollShowing() && vBar_->containsPt(p)) return true;
    if (hScrollShowing() && hBar_->containsPt(p)) return true;
    if (!(origin_.bothLessEqual(p) && p.bothLessEqual(outsideCorner()))) return false;
    const int bw = borderWidth_;
    return p.x() <= outsideLeft() + bw - 1 || p.y() <= outsideTop() + bw - 1 || p.x() >= outsideRight() - bw + 1 ||
           p.y() >= outsideBottom() - bw + 1;
}

void View3d::paintBackground(DispDriver& d, Region* region) {
    d.setClipRegion(region);
    if (background_ == -1) return;
    const PackedPoint bw(borderWidth_, borderWidth_);
    // The fill stops at the border but runs under the bars, which are drawn over it later.
    d.fillColorIndexAtSizeRule(background_, origin_ + bw, extent_ - bw - bw, ruleCopy);
}

void View3d::paintViewport(DispDriver& d, Region* region) {
    repaintBorderWithin(d, region);
    // For an edit field the border drawing leaves the clip narrowed to the ring, which would cut
    // the bars off, so the clip is set again.
    d.setClipRegion(region);
    if (vScrollShowing()) vBar_->displayViewNoClip(d);
    if (hScrollShowing()) hBar_->displayViewNoClip(d);
    // Neither bar reaches the square where they meet. With an outer size of 119 by 99 at (0, 0)
    // and a border of 2 it starts at (102, 82).
    if (vScrollShowing() && hScrollShowing()) {
        const PackedPoint corner(borderWidth_ + scrollBarThickness, borderWidth_ + scrollBarThickness);
        d.fillColorIndexAtSizeRule(border_, origin_ + extent_ - corner, {scrollBarThickness, scrollBarThickness},
                                   ruleCopy);
    }
}

View3d* View3d::repaintNonClientArea() {
    if (isAttachedToDisplay()) repaintBorder();
    return this;
}

// An edit field's inside is its text's: on a border one pixel wide the inner ring of the
// well would lie in the inside, where the edit line paints over it in one row and not in
// the others. So an edit field's border keeps to its ring.
void View3d::repaintBorderWithin(DispDriver& d, Region* region) {
    if (borderWidth_ <= 0) return;
    const PackedPoint o = origin_, e = extent_;
    Owned<Region> ring;
    if (look_ == lookEditField) {
        const PackedPoint corner = o + e - onePoint, inset(borderWidth_, borderWidth_);
        // Works on a region of its own, since the caller goes on using the one it passed. A null
        // region stands for the whole outer rectangle. The ring must live until the drawing calls
        // below return.
        ring.reset(region ? region->copyAreaWithin(o, corner) : Region::new_());
        if (!ring) return;
        if (!region) ring->add(o, corner);
        ring->subtract(o + inset, corner - inset);
        region = ring.get();
    }
    d.setClipRegion(region);
    const ColorIndex bg = background_, bd = border_, hl = highlight_, sh = shadow_, bb = buttonBorder;
    const int bw = borderWidth_;
    // Sunken: the shadow goes to the top and the highlight to the bottom, the reverse of the
    // raised cases below. The field calls take four colours and no width, so the border width
    // matters just to the box calls.
    if (bevel_ < 0) {
        switch (look_) {
        case lookButton: d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(o, e, bb, sh, bg, hl, region); return;
        case lookEditField: d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(o, e, sh, bb, bd, hl, region); return;
        case lookStatusField: d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(o, e, sh, bg, bg, hl, region); return;
        default: d.draw3dBoxAtSizeWidthTopIndexBottomIndex(o, e, bw, sh, hl, region); return;
        }
    }
    if (bevel_ == 0) {
        if (look_ == lookGroup) {
            d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(o, e, sh, hl, sh, hl, region);
        } else if (bw >= 2 && look_ != lookPlain) {
            // An etched frame: a sunken ring, then a raised one inside it.
            const int half = bw / 2, inset = bw - half;
            d.draw3dBoxAtSizeWidthTopIndexBottomIndex(o, e, half, sh, hl, region);
            d.draw3dBoxAtSizeWidthTopIndexBottomIndex(o + PackedPoint(inset, inset), e - PackedPoint(2 * inset, 2 * inset),
                                                      half, hl, sh, region);
        } else {
            // Plain looks, and borders too thin to hold two rings, get a single-colour frame.
            d.drawBoxAtSizeWidthColorIndexRule(o, e, bw, bd, ruleCopy, region);
        }
        return;
    }
    switch (look_) {
    case lookButton: d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(o, e, hl, bg, sh, bb, region); return;
    case lookWindow: d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(o, e, bd, hl, sh, bb, region); return;
    default: d.draw3dBoxAtSizeWidthTopIndexBottomIndex(o, e, bw, hl, sh, region); return;
    }
}

}  // namespace qel
