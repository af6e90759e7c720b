/*
 * Keeps labels_ and pages_ in step, so that index i names a tab's label and its page in both, and
 * activeIndex_ picks the page on show, or is -1 while there is none. Only the active page is
 * attached as a sub-view, so the methods that free, copy, colour or set fonts treat it apart from
 * the waiting ones. Clicks and arrow keys end in activeOffsetOrgExt, which swaps the attached
 * page, places it, tells the super view and repaints. Painting and hit testing share widthOfTab
 * and leftOfTab, measured in labelFont_.
 */
#include "toolkit/rolodex.h"

#include <algorithm>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"

namespace qel {

QEL_DEFINE_CLASS(RoloDex, nullptr, QEL_METHOD("activeTabOffset", &RoloDex::activeTabOffset));

namespace {

// -1 means not looked up yet. Both values are shared by all cards, and a card created before a
// driver with a font table exists leaves the lookup to a later one.
FontIndex labelFontDefault = -1;
ColorIndex outlineBlack = 0;

}  // namespace

Object* RoloDex::initialize() {
    super::initialize();
    DispDriver* d = currentDispDriver;
    if (labelFontDefault == -1 && d && d->fontTable()) {
        labelFontDefault = d->allocFontByPropertyName("Dialog Box Text");
        outlineBlack = d->allocColorByName("Black");
    }
    // Turns the -1 of a failed or postponed lookup into font index 0.
    labelFont_ = std::max<FontIndex>(labelFontDefault, 0);
    borderWidth(0);
    doLayout(false);
    pages_ = Collection::new_();
    activeIndex_ = -1;
    // The qualified call bypasses this class's own override and its loop over the pages.
    View3d::backgroundColorIndex(0);
    labelColor_ = 0;
    return this;
}

// The active page goes with the sub-views; the others wait in the list.
Object* RoloDex::copy() const {
    Owned<RoloDex> twin(static_cast<RoloDex*>(super::copy()));
    // The twin gets a new list filled with page copies, so neither card holds a page of the other.
    twin->pages_ = Collection::new_();
    for (int i = 0; i < tabCount(); ++i) twin->pages_->add(page(i)->copy());
    if (activeIndex_ >= 0) twin->page(activeIndex_)->attachTo(twin.get());
    return twin.release();
}

Object* RoloDex::free() {
    // Waiting pages are not sub-views, so they must be freed here, before the list that holds
    // them. Freeing the active one too would free it twice.
    for (int i = 0; i < tabCount(); ++i)
        if (i != activeIndex_) page(i)->free();
    pages_ = static_cast<Collection*>(pages_->free());
    return super::free();
}

ViewGroup* RoloDex::page(int i) const { return static_cast<ViewGroup*>(pages_->at(i)); }
int RoloDex::tabCount() const { return pages_ ? pages_->size() : 0; }

// The card takes over the page and frees it in the end. The first page added becomes active at
// once but gets its place only from a later extent or activeOffsetOrgExt.
RoloDex* RoloDex::addTabVg(const char* label, ViewGroup* page) {
    labels_.emplace_back(label ? label : "");
    pages_->add(page);
    if (activeIndex_ < 0) {
        activeIndex_ = 0;
        page->attachTo(this);
    }
    page->font(labelFont_);
    return this;
}

// With duplicate labels the first tab wins.
ViewGroup* RoloDex::vgAtLabel(const char* label) const {
    if (!label) return nullptr;
    for (int i = 0; i < tabCount(); ++i)
        if (labels_[std::size_t(i)] == label) return page(i);
    return nullptr;
}

RoloDex* RoloDex::activeOffset(int i) {
    return activeOffsetOrgExt(i, origin() + PackedPoint(5, 5), extent() - PackedPoint(10, 10));
}

// The index i must be from 0 to tabCount() - 1. The old page is detached while activeIndex_ still
// names it. With a font height of 14, an area of 190 by 140 at (5, 5) gives a page of 187 by 116
// at (6, 27), just below the tabs.
RoloDex* RoloDex::activeOffsetOrgExt(int i, PackedPoint o, PackedPoint e) {
    if (activeIndex_ >= 0) page(activeIndex_)->removeFromSuperView();
    activeIndex_ = std::int16_t(i);
    ViewGroup* p = page(i);
    p->attachTo(this);
    const int fh = currentDispDriver->heightOf(labelFont_);
    p->outsideExtent({e.x() - 3, e.y() - fh - 10});
    p->outsideOrigin({o.x() + 1, o.y() + fh + 8});
    superViewNotifyCode(this, notifyFieldsChanged);
    repaint();
    return this;
}

int RoloDex::widthOfTab(DispDriver& d, int i) const {
    return d.widthOfStringInFont(labels_[std::size_t(i)].c_str(), labelFont_) + 17;
}

// The active tab is drawn two pixels wider on each side.
int RoloDex::leftOfTab(DispDriver& d, int n) const {
    // Offsets count from the left of the card area, not of the view. Tabs 50 and 60 wide start at
    // 2 and 52; when the second is active it starts at 50.
    int x = 2;
    for (int i = 0; i < n; ++i) x += widthOfTab(d, i);
    return n == activeIndex_ ? x - 2 : x;
}

int RoloDex::tabHeight(DispDriver& d) const { return d.heightOf(labelFont_) + 7; }

// Measures every page, not just the active one, so that switching tabs needs no new size. Pages up
// to 100 wide under tabs totalling 110 give max(103, 114) + 10 = 124, plus the base width.
PackedPoint RoloDex::defaultExtent() {
    int maxW = 0, maxH = 0, tabs = 0;
    for (int i = 0; i < tabCount(); ++i) {
        const PackedPoint e = page(i)->defaultExtent();
        maxW = std::max<int>(maxW, e.x());
        maxH = std::max<int>(maxH, e.y());
        tabs += widthOfTab(i);
    }
    const PackedPoint base = ViewGroup::defaultExtent();
    return {std::max(maxW + 3, tabs + 4) + base.x() + 10, maxH + 3 + tabHeight(*currentDispDriver) + base.y() + 10};
}

Rectangle* RoloDex::extent(PackedPoint e) {
    ViewGroup::extent(e);
    if (activeIndex_ < 0) return this;
    const int fh = currentDispDriver->heightOf(labelFont_);
    ViewGroup* p = page(activeIndex_);
    // These offsets are those of activeOffsetOrgExt with the five pixel margin folded in, 10 + 3 =
    // 13 and 10 + 10 = 20, so the two places must change together. Waiting pages get their size
    // when they are shown.
    p->outsideExtent({e.x() - 13, e.y() - fh - 20});
    p->outsideOrigin(origin() + PackedPoint(6, fh + 13));
    return this;
}

void RoloDex::paintTab(DispDriver& d, int i, PackedPoint at, int w, int h, Region* clip) {
    const int x = at.x(), y = at.y();
    // The active tab reaches two pixels into its right neighbour, which is painted after it. The
    // neighbour therefore leaves out its left edge, or it would cut into the active tab.
    const bool follows = i > 0 && i - 1 == activeIndex_;
    const auto fill = [&](ColorIndex c, int fx, int fy, int fw, int fh) {
        if (fw > 0 && fh > 0) d.fillColorIndexAtSizeRuleClipBy(c, {fx, fy}, {fw, fh}, 3, clip);
    };
    const auto line = [&](ColorIndex c, int x1, int y1, int x2, int y2) {
        d.drawLineFromToColorIndexLineTypeRuleClipBy({x1, y1}, {x2, y2}, c, 1, 3, clip);
    };
    // The side edges end at y + h, one row below the tab, so that they meet the card's top line.
    if (!follows) fill(highlight_, x, y + 2, 1, h - 1);
    if (i == activeIndex_) fill(background_, x + 1, y + 2, 1, h - 1);
    if (!follows) line(highlight_, x, y + 2, x + 2, y);
    fill(highlight_, x + 2, y, w - 4, 1);
    const int r = x + w - 1;
    line(outlineBlack, r - 1, y + 1, r, y + 2);
    fill(shadow_, r - 1, y + 2, 1, h - 1);
    fill(outlineBlack, r, y + 3, 1, h - 2);
}

void RoloDex::paintTabLabel(DispDriver& d, int i, PackedPoint at, int w, int h, Region* clip) {
    const char* text = labels_[std::size_t(i)].c_str();
    const int tw = d.widthOfStringInFont(text, labelFont_), fh = d.heightOf(labelFont_);
    // Centring cancels the active tab's extra width: with 17 spare pixels the text starts at x +
    // 8, and with 21 from x - 2 it starts there too. Only its height changes, by one pixel. The
    // max keeps the start of an oversized label inside the tab.
    const PackedPoint t{std::max<int>(at.x(), at.x() + (w - tw) / 2), std::max<int>(at.y(), at.y() + (h - fh) / 2 + 2)};
    d.fillColorIndexAtSizeRuleClipBy(background_, t - onePoint, {tw + 2, fh + 2}, 3, clip);
    d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(text, int(labels_[std::size_t(i)].size()), t, labelFont_,
                                                          labelColor_, background_, 3, clip);
    if (i == activeIndex_ && d.getFocus() == this)
        d.textOutlineAtColorFontClipBy(text, t, labelColor_, labelFont_, clip);
}

void RoloDex::displayView(DispDriver& d, Region* region) {
    const int ox = left() + 5, oy = top() + 5, Ew = width() - 10, Eh = height() - 10, tabH = tabHeight(d);
    int x = ox + 2;
    for (int i = 0; i < tabCount(); ++i) {
        const int w = widthOfTab(d, i);
        const bool active = i == activeIndex_;
        const PackedPoint at = active ? PackedPoint(x - 2, oy) : PackedPoint(x, oy + 2);
        const int tw = active ? w + 4 : w, th = active ? tabH : tabH - 2;
        paintTab(d, i, at, tw, th, region);
        paintTabLabel(d, i, at, tw, th, region);
        x += w;
    }
    const auto fill = [&](ColorIndex c, int fx, int fy, int fw, int fh) {
        if (fw > 0 && fh > 0) d.fillColorIndexAtSizeRuleClipBy(c, {fx, fy}, {fw, fh}, 3, region);
    };
    fill(highlight_, ox, oy + tabH, 1, Eh - tabH);
    fill(outlineBlack, ox + Ew - 1, oy + tabH, 1, Eh - tabH);
    fill(shadow_, ox + Ew - 2, oy + tabH, 1, Eh - tabH);
    const int a = std::max<int>(activeIndex_, 0);
    // The card's top line is left open under the active tab, so that tab and page look joined. For
    // widths 50 and 60 with the second active, the left part covers 0 to 49 and the right part
    // resumes at 60 + 50 + 4 = 114.
    if (activeIndex_ > 0) fill(highlight_, ox, oy + tabH, leftOfTab(d, a), 1);
    const int R = (tabCount() > 0 ? widthOfTab(d, a) + leftOfTab(d, a) : 0) + 4;
    fill(highlight_, ox + R, oy + tabH, Ew - R - 1, 1);
    fill(outlineBlack, ox, oy + Eh - 1, Ew, 1);
    fill(shadow_, ox + 1, oy + Eh - 2, Ew - 2, 1);
}

void RoloDex::paintActiveTabLabel() {
    if (activeIndex_ < 0 || !isAttachedToDisplay()) return;
    const PackedPoint at = origin() + PackedPoint(5 + leftOfTab(activeIndex_), 5);
    displayAtSize(at, {widthOfTab(activeIndex_) + 4, tabHeight(*currentDispDriver)});
}

// The card comes before its page's fields, and waiting pages add none. The list thus changes with
// the tab, which is why activeOffsetOrgExt sends notifyFieldsChanged.
ViewGroup* RoloDex::addFieldsToList(Collection* list) {
    list->add(this);
    if (activeIndex_ >= 0) page(activeIndex_)->addFieldsToList(list);
    return this;
}

View3d* RoloDex::backgroundColorIndex(ColorIndex c) {
    ViewGroup::backgroundColorIndex(c);
    // Waiting pages are out of reach of the ViewGroup call because they are not sub-views; the
    // active one is left to that call.
    for (int i = 0; i < tabCount(); ++i)
        if (i != activeIndex_) page(i)->backgroundColorIndex(c);
    return this;
}

View* RoloDex::foregroundColorIndex(ColorIndex c) {
    labelColor_ = c;
    ViewGroup::foregroundColorIndex(c);
    for (int i = 0; i < tabCount(); ++i)
        if (i != activeIndex_) page(i)->foregroundColorIndex(c);
    return this;
}

View* RoloDex::font(FontIndex f) {
    labelFont_ = f;
    ViewGroup::font(f);
    for (int i = 0; i < tabCount(); ++i)
        if (i != activeIndex_) page(i)->font(f);
    return this;
}

bool RoloDex::leftButtonDown() {
    const PackedPoint p = currentEvent.position;
    const int ox = left() + 5, oy = top() + 5;
    const int fh = currentDispDriver->heightOf(labelFont_);
    // The band runs from the top of the tabs through the card's top line. It has no right limit,
    // so a click beyond the last tab selects that tab.
    if (tabCount() == 0 || p.x() < ox || p.y() < oy || p.y() > top() + fh + 12) return false;
    DispDriver* d = currentDispDriver;
    d->setFocus(this);
    // When the focus is refused the click is still used up, but the page stays.
    if (d->getFocus() != this) return true;
    superViewNotifyCode(this, notifyTookFocus);
    int n = 0;
    // Left edges grow with i, so the last match is the tab hit. With edges at 0 and 52, offset 51
    // gives tab 0 and offset 52 gives tab 1.
    for (int i = 0; i < tabCount(); ++i)
        if (leftOfTab(i) <= p.x() - ox) n = i;
    if (n != activeIndex_) activeOffsetOrgExt(n, {ox, oy}, {width() - 10, height() - 10});
    return true;
}

bool RoloDex::keyboardEvent() {
    if (currentDispDriver->getFocus() != this) return false;
    const int n = tabCount();
    switch (currentEvent.keyCode) {
    case keyUp:
    case keyDown: return true;
    // Adding n keeps the dividend from going negative: of three tabs, Left from 0 gives 2, and
    // Right from 2 gives 0.
    case keyLeft: activeOffset((activeIndex_ + n - 1) % n); return true;
    case keyRight: activeOffset((activeIndex_ + 1) % n); return true;
    default: return false;
    }
}

}  // namespace qel
