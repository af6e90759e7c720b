/*
 * Shows which part of a scrolled view is visible and lets the mouse move it; the view is the bar's
 * model. reLayout turns the view's data and visible ranges into thumb positions, which painting
 * and hit testing then use. A press runs its own loop until the button is released and scrolls the
 * view, while change notices reach updateBecauseChangedAt, which lays out again and repaints if
 * the thumb moved. One set of methods serves both directions: isVertical() picks the axis and
 * along() builds the points.
 */
#include "toolkit/scrollbar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/view3d.h"

namespace qel {

QEL_DEFINE_CLASS(VScrollBar, "iiiiiiiiisiiiii", QEL_METHOD("reLayout", &VScrollBar::reLayout),
                 QEL_METHOD("hangAWhile", &VScrollBar::hangAWhile));
QEL_DEFINE_CLASS(HScrollBar, nullptr);
QEL_DEFINE_CLASS(VScrObj, nullptr);
QEL_DEFINE_CLASS(HScrObj, nullptr);

namespace {

// Shared by all bars; -1 in the first marks the three colours as not looked up yet.
ColorIndex arrowDefault = -1, troughDefault = 0, borderDefault = 0;

// Converting a double outside the range of int is undefined in C++, so far-off thumb positions are
// limited first.
int saturate(double v) {
    if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

Object* VScrollBar::initialize() {
    super::initialize();
    dataLow_ = dataHigh_ = visLow_ = visHigh_ = 0;
    if (arrowDefault == -1 && currentDispDriver && currentDispDriver->colorTable()) {
        arrowDefault = currentDispDriver->allocColorByName("Dialog Box Text");
        troughDefault = currentDispDriver->allocColorByName("Dialog Box");
        borderDefault = currentDispDriver->allocColorByName("Button Border");
    }
    arrowColour_ = std::max<ColorIndex>(arrowDefault, 0);
    borderColour_ = borderDefault;
    // Goes through the setter so that the two bevel colours are derived as well.
    backgroundColorIndex(troughDefault);
    return this;
}

PackedPoint VScrollBar::defaultExtent() {
    return isVertical() ? PackedPoint(scrollBarThickness, 50) : PackedPoint(50, scrollBarThickness);
}

Rectangle* VScrollBar::extent(PackedPoint e) {
    View::extent(e);
    reLayout();
    return this;
}

// Gives nil without a model or when the model is no View. The range methods below then return 0,
// which makes the thumb fill the trough.
View* VScrollBar::scrolled() const {
    Object* m = model();
    return m && m->isKindOf(View::classRecord()) ? static_cast<View*>(m) : nullptr;
}

int VScrollBar::modelDataLow() const {
    View* m = scrolled();
    return m ? (isVertical() ? m->dataTop() : m->dataLeft()) : 0;
}
int VScrollBar::modelDataHigh() const {
    View* m = scrolled();
    return m ? (isVertical() ? m->dataBottom() : m->dataRight()) : 0;
}
int VScrollBar::modelVisLow() const {
    View* m = scrolled();
    return m ? (isVertical() ? m->top() : m->left()) : 0;
}
int VScrollBar::modelVisHigh() const {
    View* m = scrolled();
    return m ? (isVertical() ? m->bottom() : m->right()) : 0;
}

// Builds a point from a distance along the bar and one across it, so drawing code needs no case
// for each direction.
PackedPoint VScrollBar::along(int a, int across) const {
    return isVertical() ? PackedPoint(across, a) : PackedPoint(a, across);
}

// Positions count from the bar's own origin, and both ends of each range are inclusive. A bar 15
// thick and 200 long has square buttons of 15 and a trough from 15 to 184.
VScrollBar* VScrollBar::reLayout() {
    dataLow_ = modelDataLow();
    visLow_ = std::int16_t(modelVisLow());
    visHigh_ = std::int16_t(modelVisHigh());
    dataHigh_ = modelDataHigh();
    const int thick = isVertical() ? extent_.x() : extent_.y();
    const int length = isVertical() ? extent_.y() : extent_.x();
    buttonSize_ = std::int16_t(thick);
    const int s = thick, f = length - thick - 1;
    troughLow_ = s;
    troughHigh_ = f;
    // The buttons leave no room for a trough, so the thumb keeps its old position; paintBarNoClip
    // draws none in this state.
    if (f < s) return this;
    int top = s, bottom = f;
    if (dataHigh_ != dataLow_) {
        const int range = std::max(dataHigh_ - dataLow_, 0);
        // The added ones count inclusive ends. For data 0 to 999 in a trough of 170 pixels the
        // scale is 0.17, and a visible part from 0 to 99 gives a thumb from 15 to 31.
        const double scale = double(f - s + 1) / (double(range) + 1);
        top = saturate(s + (double(visLow_) - dataLow_) * scale);
        bottom = saturate(s + (double(visHigh_) - dataLow_) * scale);
        // The view shows more than all the data, so the thumb just fills the trough.
        if (top < s && bottom > f) top = s, bottom = f;
    }
    // A thumb never shrinks below seven pixels, and never leaves the trough entirely.
    if (bottom < top + 7) {
        // Three pixels on each side of the middle make seven: 40 to 42 becomes 38 to 44.
        const int mid = (top + bottom) / 2;
        top = mid - 3;
        bottom = mid + 3;
    }
    // A view scrolled past its data puts the thumb outside the trough. Pulling its near end in by
    // seven pixels leaves a stub visible, since painting cuts the rest off.
    if (bottom < s)
        bottom = s + 7;
    else if (top > f)
        top = f - 7;
    thumbLow_ = top;
    thumbHigh_ = bottom;
    return this;
}

VScrollBar* VScrollBar::backgroundColorIndex(ColorIndex c) {
    // Without a colour table only the index is stored, and the bevel colours stay as they were.
    if (currentDispDriver && currentDispDriver->colorTable())
        currentDispDriver->alloc3dColorsByIndexTsBs(c, &topShadow_, &bottomShadow_);
    background_ = c;
    return this;
}

View* VScrollBar::foregroundColorIndex(ColorIndex c) {
    arrowColour_ = c;
    return this;
}

void VScrollBar::displayView(DispDriver& d, Region* region) {
    // The NoClip methods draw with whatever clip the driver holds, so it has to be set before they
    // are called.
    d.setClipRegion(region);
    displayViewNoClip(d);
}

void VScrollBar::paintBar(DispDriver& d, Region* region) {
    d.setClipRegion(region);
    paintBarNoClip(d);
}

void VScrollBar::displayViewNoClip(DispDriver& d) {
    d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(origin_, extent_, bottomShadow_, background_,
                                                                          background_, bottomShadow_);
    const PackedPoint button(buttonSize_, buttonSize_);
    const int length = isVertical() ? extent_.y() : extent_.x();
    drawButtonAtSizeVerticalUpLeftPushed(d, origin_, button, isVertical(), true, false);
    drawButtonAtSizeVerticalUpLeftPushed(d, origin_ + along(length - buttonSize_, 0), button, isVertical(), false,
                                         false);
    paintBarNoClip(d);
}

void VScrollBar::drawButtonAtSizeVerticalUpLeftPushed(DispDriver& d, PackedPoint o, PackedPoint s, bool vertical,
                                                      bool upLeft, bool pushed) {
    if (pushed)
        d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(o, s, bottomShadow_, background_,
                                                                              background_, bottomShadow_);
    else
        d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(o, s, background_, topShadow_,
                                                                              bottomShadow_, borderColour_);
    // The middle is filled inside the two pixel frame and before the arrow, which it would
    // otherwise cover.
    d.fillColorIndexAtSizeRule(background_, o + PackedPoint(2, 2), s - PackedPoint(4, 4), ruleCopy);
    d.drawArrowAtSizeColorIndexVerticalUpLeftPushed(o, s, arrowColour_, vertical, upLeft, pushed);
}

void VScrollBar::paintBarNoClip(DispDriver& d) {
    const int thick = isVertical() ? extent_.x() : extent_.y();
    const int xL = 0, xR = thick - 1;
    // std::clamp needs an upper bound no lower than the lower one, hence the max for a bar without
    // a trough. Both ends then fall on troughLow_, and neither thumb nor trough is drawn.
    const int t1 = std::clamp(thumbLow_, troughLow_, std::max(troughLow_, troughHigh_));
    const int t2 = std::clamp(thumbHigh_, troughLow_, std::max(troughLow_, troughHigh_));
    // A stretch of trough: the two edge lines in the dark bevel colour, plain between.
    auto trough = [&](int from, int to) {
        const int n = to - from + 1;
        d.fillColorIndexAtSizeRule(bottomShadow_, origin_ + along(from, xL), along(n, 1), ruleCopy);
        d.fillColorIndexAtSizeRule(bottomShadow_, origin_ + along(from, xR), along(n, 1), ruleCopy);
        if (xR - xL > 1) d.fillColorIndexAtSizeRule(background_, origin_ + along(from, xL + 1), along(n, xR - xL - 1), ruleCopy);
    };
    // Trough is painted only before and after the thumb, never beneath it, so the thumb does not
    // flicker when it is redrawn.
    if (troughLow_ < t1) trough(troughLow_, t1 - 1);
    if (t2 < troughHigh_) trough(t2 + 1, troughHigh_);
    if (t1 < t2) {
        const PackedPoint o = origin_ + along(t1, xL);
        const PackedPoint s = along(t2 - t1 + 1, xR - xL + 1);
        d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(o, s, background_, topShadow_,
                                                                              bottomShadow_, borderColour_);
        // Skipped when the frame leaves no middle, as the size less four could reach zero or
        // below.
        if (xL + 2 < xR - 2 && t1 + 2 < t2 - 2)
            d.fillColorIndexAtSizeRule(background_, o + PackedPoint(2, 2), s - PackedPoint(4, 4), ruleCopy);
    }
}

void VScrollBar::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (change == Change::newModel) return View::updateBecauseChangedAt(sender, change, index);
    // Compares pixels, not data: a small scroll in a long text may leave the thumb where it was,
    // and then nothing is repainted.
    const int low = thumbLow_, high = thumbHigh_;
    reLayout();
    View* m = scrolled();
    if ((low != thumbLow_ || high != thumbHigh_) && !erased() && m && m->isAttachedToDisplay()) repaintBar();
}

void VScrollBar::repaintBar() { displayAtSize(origin_, extent_); }

// The owner does the repainting here. The cast requires the model to be a View3d.
void VScrObj::repaintBar() {
    if (auto* owner = static_cast<View3d*>(scrolled())) owner->repaintVScrollbar();
}

void HScrObj::repaintBar() {
    if (auto* owner = static_cast<View3d*>(scrolled())) owner->repaintHScrollbar();
}

// Waits up to 0.3 seconds but returns as soon as the button is released, so a short click scrolls
// once and does not start repeating.
void VScrollBar::hangAWhile() {
    const double start = DispDriver::eventSeconds();
    while (Sensor::leftButtonDown() && DispDriver::eventSeconds() - start < 0.3) {
    }
}

// The arrow buttons scroll one line at once, then pause, then repeat until release.
void VScrollBar::holdButton(bool upLeft) {
    // Not tested for nil here or in the other two press loops, because leftButtonDown has already
    // turned away a bar without a view.
    View* m = scrolled();
    const int length = isVertical() ? extent_.y() : extent_.x();
    const PackedPoint o = upLeft ? origin_ : origin_ + along(length - buttonSize_, 0);
    const PackedPoint s(buttonSize_, buttonSize_);
    auto drawButton = [&](bool pushed) {
        // Asked at each drawing, since the bar may have been erased while the view scrolled.
        if (erased()) return;
        DispDriver& d = *currentDispDriver;
        d.setClipRegion(d.clipList());
        drawButtonAtSizeVerticalUpLeftPushed(d, o, s, isVertical(), upLeft, pushed);
    };
    auto step = [&] {
        // The line calls run opposite to the arrow, scrollDown for the up button, whereas the page
        // calls in pageWhileDown go with it.
        if (isVertical())
            upLeft ? m->scrollDown(1) : m->scrollUp(1);
        else
            upLeft ? m->scrollRight(1) : m->scrollLeft(1);
    };
    drawButton(true);
    step();
    hangAWhile();
    while (Sensor::leftButtonDown()) step();
    drawButton(false);
    // Called directly so that the view gets its scrollComplete when the loop has seen the release.
    leftButtonUp();
}

void VScrollBar::pageWhileDown(bool towardStart) {
    View* m = scrolled();
    auto page = [&] {
        if (isVertical())
            towardStart ? m->scrollPageUp() : m->scrollPageDown();
        else
            towardStart ? m->scrollPageLeft() : m->scrollPageRight();
    };
    page();
    // Paging goes on until the release, even if the thumb reaches the pointer.
    hangAWhile();
    while (Sensor::leftButtonDown()) page();
}

// The content follows the pointer by the share of the data range that the pointer
// moved along the trough; moves smaller than one unit wait.
void VScrollBar::dragThumb(int pointer0) {
    View* m = scrolled();
    const int unit = std::max(isVertical() ? m->unitHeight() : m->unitWidth(), 1);
    const int low0 = modelDataLow(), high0 = modelDataHigh();
    repaintBar();
    // A span of at least 1 avoids dividing by zero in a tiny trough.
    const double range = double(high0 - low0), span = double(std::max(troughHigh_ - troughLow_, 1));
    while (Sensor::leftButtonDown()) {
        const PackedPoint p = currentEvent.position;
        const int moved = (isVertical() ? p.y() : p.x()) - pointer0;
        // The target is worked out from the start of the drag, less where the data is now, so
        // rounding does not add up. With a range of 999 and a span of 169, moving 17 pixels asks
        // for -100; once the data has moved that far, d is 0.
        const int d = low0 - static_cast<int>(moved * range / span) - modelDataLow();
        if (std::abs(d) >= unit) isVertical() ? m->scroll(0, d) : m->scroll(d, 0);
    }
    repaintBar();
    leftButtonUp();
}

bool VScrollBar::leftButtonDown() {
    View* m = scrolled();
    if (!m) return true;
    DispDriver* d = currentDispDriver;
    // The cursor stays off for the whole press. The scrolled content may have moved the caret's
    // surroundings, so its clip list is renewed before the cursor returns.
    d->cursorOff();
    const PackedPoint p = currentEvent.position;
    // Measured from the bar's origin, like the thumb positions; dragThumb gets the raw coordinate
    // because it compares pointer positions only.
    const int at = (isVertical() ? p.y() : p.x()) - (isVertical() ? origin_.y() : origin_.x());
    const int length = isVertical() ? extent_.y() : extent_.x();
    // Buttons are tested first, because the thumb positions can reach beyond the trough and would
    // otherwise claim clicks on a button.
    if (at < buttonSize_)
        holdButton(true);
    else if (at >= length - buttonSize_)
        holdButton(false);
    else if (at < thumbLow_)
        pageWhileDown(true);
    else if (at > thumbHigh_)
        pageWhileDown(false);
    else
        dragThumb(isVertical() ? p.y() : p.x());
    d->updateCaretClipList();
    d->cursorOn();
    return true;
}

bool VScrollBar::leftButtonUp() {
    if (View* m = scrolled()) m->scrollComplete();
    return true;
}

}  // namespace qel
