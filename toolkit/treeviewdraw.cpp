// The tree's layout in lines, its drawing and its scrolling.

#include <algorithm>
#include <cstring>

#include "toolkit/dispdriver.h"
#include "toolkit/pixmapview.h"
#include "toolkit/treeview.h"

namespace qel {

namespace {

// Pixels on each side of the expand box. Being odd, it has a true centre at offset 4, which the "-
// 4" terms and the mark strokes from 2 to 6 rely on, so changing the side means changing those
// too.
constexpr int buttonSide = 9;

}  // namespace

int TreeView::fontHeight() { return currentDispDriver ? currentDispDriver->heightOf(font_) : 0; }

int TreeView::charWidth() {
    if (!currentDispDriver) return 0;
    // Adding 9 before dividing rounds the average up: a sample 73 pixels wide gives 8, not 7.
    return (currentDispDriver->widthOfStringInFont("ETAOINSWXY", font_) + 9) / 10;
}

// A row is as tall as the pictures or as the text plus its spacing, whichever is larger. Without a
// display driver the text height counts as 0, so the result can drop below 1; code that divides by
// it or steps with it checks for that.
int TreeView::lineHeight() {
    const int text = fontHeight() + lineSpace_;
    return imageHeight_ >= text ? imageHeight_ : text;
}

// Works from the stored fontHeight_, whereas lineHeight asks the driver each time.
int TreeView::maxHeight() { return std::max<int>(imageHeight_, fontHeight_ + lineSpace_); }

PackedPoint TreeView::defaultExtent() {
    const PackedPoint e = super::defaultExtent();
    return {e.x() + charWidth() * columns_, e.y() + lineHeight() * lines_};
}

TreeView* TreeView::setMinimumExtentUsingFont() {
    // Leaves a tenth of the data width as margin, but at least 4 pixels: 200 becomes 220, 30
    // becomes 34. Going straight to super::extent bypasses the override below and its scrollbar
    // layout.
    super::extent(PackedPoint{dataWidth_ + std::max(dataWidth_ / 10, 4), maxHeight() * visibleLines_});
    return this;
}

Rectangle* TreeView::extent(PackedPoint e) {
    super::extent(e);
    layoutScrollbars();
    return this;
}

int TreeView::widthOf(const char* text) {
    return currentDispDriver && text ? currentDispDriver->widthOfStringInFont(text, font_) : 0;
}

// The edges are inclusive, hence the "- 1"; the max keeps an empty tree's right and bottom edges
// from falling before its left and top.
int TreeView::dataRight() { return dataLeft() + std::max(dataWidth_ - 1, 0); }
int TreeView::dataBottom() { return dataTop() + std::max(visibleLines_ * lineHeight() - 1, 0); }

// Renumbers the visible lines and measures the data. Row positions, hit tests and scroll limits
// all use these results, so it has to run after a change to items, expansion or font. Nodes the
// walk doesn't reach keep their old lineIndex.
TreeView* TreeView::updateDataExtent() {
    int line = 0, rightmost = 0;
    for (TreeNode* n = firstTopLevel(); n; n = getNextVisibleItem(n)) {
        n->lineIndex = line++;
        PackedPoint o, s;
        labelRectOfItem(n, o, s);
        // Subtracting dataLeft() takes out the view's origin and the scroll offset, so the width
        // is the same however far the tree is scrolled.
        rightmost = std::max(rightmost, o.x() + s.x() - dataLeft());
    }
    dataWidth_ = rightmost;
    visibleLines_ = line;
    // Data that now fits goes back to the origin; otherwise an offset left from a longer or wider
    // tree would keep rows out of view.
    if (width() >= dataWidth_) hOffset_ = 0;
    if (height() >= lineHeight() * visibleLines_) vOffset_ = 0;
    layoutScrollbars();
    changed();
    return this;
}

// Walks from the top, so the cost grows with n. An index outside the numbered lines, such as -1
// for an empty tree, gives null.
TreeNode* TreeView::itemAtLineIndex(int n) const {
    for (TreeNode* i = firstTopLevel(); i; i = getNextVisibleItem(i))
        if (i->lineIndex == n) return i;
    return nullptr;
}

TreeNode* TreeView::itemAtPoint(PackedPoint p) {
    const int lh = lineHeight();
    if (lh < 1) return nullptr;
    const int n = std::max((p.y() - top() - vOffset_) / lh, 0);
    return n > visibleLines_ - 1 ? nullptr : itemAtLineIndex(n);
}

// True when each ancestor below the root is expanded and at least part of the label lies inside
// the view. Pictures and the expand box don't count.
bool TreeView::isItemVisible(TreeNode* node) {
    if (!node || node == root_) return false;
    for (TreeNode* a = node->parent; a && a != root_; a = a->parent)
        if (!a->expanded()) return false;
    PackedPoint o, s;
    labelRectOfItem(node, o, s);
    return !(o.y() + s.y() - 1 < top() || o.y() > bottom() || o.x() + s.x() - 1 < left() || o.x() > right());
}

int TreeView::yStartOfItem(TreeNode* node) { return top() + node->lineIndex * lineHeight() + vOffset_; }

// Levels 0 and 1 both start at the left edge, and each further level adds indent_: at 15, level 3
// starts 30 pixels in. Items below the top level get one more indent_ in labelRectOfItem, which
// leaves the column for the expand box.
int TreeView::xStartOfItem(TreeNode* node) { return left() + std::max(node->level - 1, 0) * indent_ + hOffset_; }

void TreeView::buttonRectOfItem(TreeNode* node, PackedPoint& o, PackedPoint& s) {
    // Centres the box on the picture column: with pictures 16 wide the offset is 4, so the box
    // covers pixels 4 to 12. State pictures take precedence over ordinary ones.
    const int dx = !stateImages_.empty() ? stateImageWidth_ / 2 - 4 : !images_.empty() ? imageWidth_ / 2 - 4 : 1;
    o = {xStartOfItem(node) + dx, yStartOfItem(node) + lineHeight() / 2 - 4};
    s = {buttonSide, buttonSide};
}

// The other row rectangles are derived from this one. The node must have an item, so the root may
// not be passed.
void TreeView::labelRectOfItem(TreeNode* node, PackedPoint& o, PackedPoint& s) {
    const TreeItem* item = node->item;
    int x = xStartOfItem(node) + (node->parent == root_ ? 0 : indent_) + 3;
    if (item->mask & TreeItem::maskImage) x += imageWidth_;
    if (item->mask & TreeItem::maskState) x += stateImageWidth_;
    const bool hasText = (item->mask & TreeItem::maskText) && item->text;
    o = {x, yStartOfItem(node)};
    // The 6 extra pixels are 3 on each side of the text, matching where it is drawn. A label
    // without text is still 10 wide, so it can be seen and clicked.
    s = {hasText ? widthOf(item->text) + 6 : 10, lineHeight()};
}

void TreeView::imageLabelRectOfItem(TreeNode* node, PackedPoint& o, PackedPoint& s) {
    labelRectOfItem(node, o, s);
    const TreeItem* item = node->item;
    // The left edge moves back over the pictures and the 3-pixel gap while the right edge stays
    // put, so origin and width change by the same amount.
    int wider = (item->mask & TreeItem::maskState) ? stateImageWidth_ + 3 : 3;
    if (item->mask & TreeItem::maskImage) wider += imageWidth_;
    o = {o.x() - wider, o.y()};
    s = {s.x() + wider, s.y()};
}

void TreeView::stateImageRectOfItem(TreeNode* node, PackedPoint& o, PackedPoint& s) {
    labelRectOfItem(node, o, s);
    const TreeItem* item = node->item;
    const int back = ((item->mask & TreeItem::maskState) ? stateImageWidth_ : 0) +
                     ((item->mask & TreeItem::maskImage) ? imageWidth_ : 0);
    o = {o.x() - back, o.y()};
    s = {stateImageWidth_, stateImageHeight_};
}

TreeView* TreeView::makeItemVisibleInView(TreeNode* node) {
    if (!node) return this;
    PackedPoint o, s;
    imageLabelRectOfItem(node, o, s);
    if (o.y() < top()) {
        scroll(0, top() - o.y());
    } else if (const int excess = o.y() + s.y() - 1 - bottom(); excess > 0) {
        scroll(0, -excess);
    }
    const int over = o.x() + s.x() - 1 - right(), under = left() - o.x();
    if (o.x() < left()) {
        scroll(under, 0);
    } else if (over > 0) {
        // The cap keeps the start of a wide row in view. In a view from 0 to 99, a row from 40 to
        // 159 is 60 over but moves only 40, ending flush left.
        scroll(-std::min(over, o.x() - left()), 0);
    }
    return this;
}

void TreeView::redrawItem(TreeNode* node) {
    if (!node || node == root_ || !isAttachedToDisplay()) return;
    displayAtSize({left(), yStartOfItem(node)}, {width(), lineHeight()});
}

// Changes the selection and redraws just the two rows. It sends no notifications, which are left
// to the caller; null clears the selection.
TreeView* TreeView::highlightItem(TreeNode* node) {
    if (node == selection_) return this;
    TreeNode* old = selection_;
    // Set before redrawing, because drawing picks the colours by comparing the node with
    // selection_.
    selection_ = node;
    redrawItem(old);
    redrawItem(node);
    return this;
}

namespace {

bool drawingOff(const View* v) { return displayDisableCount > 0 || v->erased(); }

}  // namespace

void TreeView::displayView(DispDriver& d, Region* clip) {
    const int lh = lineHeight();
    if (lh < 1 || drawingOff(this) || !firstTopLevel()) return;
    TreeNode* n = firstTopLevel();
    int y = top() + vOffset_;
    // Skips rows wholly above the view: with top 0, offset -45 and lines of 20, drawing starts at
    // the third row, at y -5. Here y only bounds the walk; each row is placed by its own
    // lineIndex.
    for (; n && y + lh < top(); y += lh) n = getNextVisibleItem(n);
    for (; n && y < bottom(); y += lh, n = getNextVisibleItem(n)) displayTreeItemClipBy(d, n, clip);
}

bool TreeView::hasStatePicture(const TreeNode* node) const {
    return (node->item->state & TreeItem::stateImageBits) && !stateImages_.empty();
}

void TreeView::displayTreeItemClipBy(DispDriver& d, TreeNode* node, Region* clip) {
    const int lh = lineHeight();
    if (lh < 1 || drawingOff(this) || !firstTopLevel() || !node || !node->item) return;
    const TreeItem* item = node->item;
    const bool selected = node == selection_;
    const bool focused = selected && d.getFocus() == this;
    const ColorIndex shadow = shadowColorIndex();
    const ColorIndex fg = !editable_ ? shadow : selected ? defHighlightFgIndex() : defEditableFgIndex();
    const ColorIndex bg = !editable_ ? background_ : selected ? defHighlightBgIndex() : defEditableBgIndex();
    const int rowTop = yStartOfItem(node), rowBottom = rowTop + lh - 1;
    const int xs = xStartOfItem(node);
    const bool topLevel = node->parent == root_;
    auto line = [&](PackedPoint a, PackedPoint b, ColorIndex c) {
        d.drawLineFromToColorIndexLineTypeRuleClipBy(a, b, c, 1, 3, clip);
    };
    PackedPoint bo, bs;
    buttonRectOfItem(node, bo, bs);
    const int bx = bo.x(), by = bo.y();
    bool button = false;
    if ((style_ & hasButtons) && !topLevel && node->firstChild) {
        button = true;
        d.drawBoxAtSizeWidthColorIndexRule(bo, bs, 1, shadow, 3, clip);
        const ColorIndex mark = editable_ ? defEditableFgIndex() : shadow;
        line({bx + 2, by + 4}, {bx + 6, by + 4}, mark);
        // The upright stroke turns the minus into a plus, marking a closed item.
        if (!node->expanded()) line({bx + 4, by + 2}, {bx + 4, by + 6}, mark);
    }
    if ((style_ & hasLines) && !topLevel) {
        const int cx = bx + 4, cy = by + 4;
        // Connectors stop at the box's edges when there is one, and otherwise meet at its centre.
        line({cx, rowTop}, {cx, button ? by - 1 : cy}, shadow);
        line({button ? bx + buttonSide : cx, cy}, {xs + indent_ - 1, cy}, shadow);
        auto continues = [&](const TreeNode* a) {
            return a->next || ((style_ & linesAtRoot) && a->parent && a->parent->parent == root_);
        };
        if (continues(node)) line({cx, button ? by + buttonSide : cy}, {cx, rowBottom}, shadow);
        // Draws the upright lines of ancestors that continue below this row. Top-level ancestors
        // are left out because they have no connector column.
        for (TreeNode* a = node->parent; a && a != root_ && a->parent != root_; a = a->parent)
            if (continues(a)) {
                // An ancestor one level up sits one indent_ to the left.
                const int x = cx + (a->level - node->level) * indent_;
                line({x, rowTop}, {x, rowBottom}, shadow);
            }
    }
    int x = xs + (topLevel ? 0 : indent_);
    if (hasStatePicture(node)) {
        // The top four bits hold 1 to 15 here, and the remainder keeps the index in range: with 4
        // pictures, 3 picks slot 3 and 4 wraps to slot 0.
        const std::size_t i = ((item->state & TreeItem::stateImageBits) >> 12) % stateImages_.size();
        if (ImageHandle image = stateImages_[i]->image())
            d.drawImageAtSizeFromAtRuleClipByMask({x, rowTop + lh / 2 - stateImageHeight_ / 2},
                                                  {stateImageWidth_, stateImageHeight_}, image, {0, 0}, 3, clip,
                                                  nullptr);
        x += stateImageWidth_;
    }
    if ((item->mask & TreeItem::maskImage) && !images_.empty()) {
        const int i = selected && (item->mask & TreeItem::maskSelectedImage) ? item->selectedImage : item->image;
        if (i >= 0 && i < int(images_.size()))
            if (ImageHandle image = images_[std::size_t(i)]->image())
                d.drawImageAtSizeFromAtRuleClipByMask({x, rowTop + lh / 2 - imageHeight_ / 2},
                                                      {imageWidth_, imageHeight_}, image, {0, 0}, 3, clip, nullptr);
    }
    PackedPoint lo, ls;
    labelRectOfItem(node, lo, ls);
    d.fillColorIndexAtSizeRuleClipBy(bg, lo, ls, 3, clip);
    if ((item->mask & TreeItem::maskText) && item->text) {
        const int n = std::min<int>(int(std::strlen(item->text)), 32767);
        const PackedPoint at{lo.x() + 3, rowTop + lineSpace_ / 2};
        d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(item->text, n, at, font_, fg, bg, 3, clip);
        // Bold is the same text drawn again one pixel to the right; the label's padding has room
        // for it.
        if (item->state & TreeItem::stateBold)
            d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(item->text, n, {at.x() + 1, at.y()}, font_, fg, bg,
                                                                 3, clip);
    }
    if (focused)
        d.drawMarqueeAtCornerColorClipBy(lo, {lo.x() + ls.x() - 1, rowTop + ls.y() - 1}, defHighlightFgIndex(), clip);
}

// Positive amounts move the content right and down. Offsets stay between zero and the negative
// overhang.
View* TreeView::scroll(int dx, int dy) {
    if (dx) {
        dx = std::max(dx, width() - dataWidth_ - hOffset_);
        // This limit must come second. With width 100, data 60 and offset 0, the first turns -5
        // into 40 and this one brings it back to 0, so data that fits can't move.
        dx = std::min(dx, -hOffset_);
    }
    if (dy) {
        dy = std::max(dy, height() - lineHeight() * visibleLines_ - vOffset_);
        dy = std::min(dy, -vOffset_);
    }
    hOffset_ += dx;
    vOffset_ += dy;
    if (dx || dy) super::scroll(dx, dy);
    return this;
}

}  // namespace qel
