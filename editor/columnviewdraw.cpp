// The table's geometry, scrolling and drawing.

#include <algorithm>
#include <cstring>

#include "editor/columnview.h"
#include "editor/headerview.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/region.h"
#include "toolkit/stringview.h"
#include "toolkit/view.h"

namespace qel {

namespace {

// Blank pixels on each side of a text inside its cell. Measuring adds it twice and drawing takes
// it off twice, so a column 80 wide leaves 66 for text.
constexpr int cellMargin = 7;

// Layout is measured on the screen driver; a view without one measures nothing.
DispDriver* measuring() { return currentDispDriver; }

// The clip cut to a rectangle; the caller frees it.
Region* cutTo(Region* clip, PackedPoint o, PackedPoint corner) {
    // Both branches give the caller a region of its own, so it can free the result without knowing
    // whether there was a clip.
    if (clip) return clip->copyAreaWithin(o, corner);
    auto* r = static_cast<Region*>(Region::new_());
    r->add(o, corner);
    return r;
}

}  // namespace

int ColumnView::fontHeight(DispDriver& d) const { return d.heightOf(font_); }

int ColumnView::lineHeight() const {
    DispDriver* d = measuring();
    return (d ? fontHeight(*d) : 0) + lineSpace_;
}

// Average width of ten sample letters, rounded up: 71 pixels for the ten give (71 + 9) / 10 = 8.
int ColumnView::charWidth() const {
    DispDriver* d = measuring();
    return d ? (widthOf(*d, "ETAOINSWXY") + 9) / 10 : 0;
}

int ColumnView::widthOf(DispDriver& d, const char* text) const {
    return text ? d.widthOfStringLengthInFont(text, int(std::strlen(text)), font_) : 0;
}

int ColumnView::widthOfItem(DispDriver& d, const char* text) const { return widthOf(d, text) + 2 * cellMargin; }

int ColumnView::widthOfAllColumns() const {
    int w = 0;
    for (int c = 0; c < numColumns_; ++c) w += std::max<int>(columnWidths_[std::size_t(c)], 0);
    return w;
}

// Walks the whole column, so the cost grows with the rows. The margins are included, so a null
// text still counts 14; without texts or a driver the result is 0.
int ColumnView::maxDataWidthOfColumn(int c) const {
    StrArray* texts = column(c);
    DispDriver* d = measuring();
    int w = 0;
    for (int r = 0; texts && d && r < texts->size(); ++r) w = std::max<int>(w, widthOfItem(*d, texts->strAt(r)));
    return w;
}

// scroll keeps horizontalOffset_ at or below 0, so scrolled columns start further left: left 10,
// offset -30 and widths 80 and 50 put column 1 at 60. A c past the last column gives the end of
// the last one.
int ColumnView::xStartOfColumn(int c) const {
    int x = left() + horizontalOffset_;
    for (int k = 0; k < c && k < numColumns_; ++k) x += columnWidths_[std::size_t(k)];
    return x;
}

// The width is that of the text, not of the column, so it can be smaller or larger than the cell;
// drawing cuts it to the column. A row without a text gets width 10, and the row need not exist.
void ColumnView::rectOfItemAtRowColumn(DispDriver& d, int r, int c, PackedPoint* o, PackedPoint* s) const {
    const int lh = d.heightOf(font_) + lineSpace_;
    StrArray* texts = column(c);
    const char* text = texts && r >= 0 && r < texts->size() ? texts->strAt(r) : nullptr;
    *o = {xStartOfColumn(c), top() + verticalOffset_ + r * lh};
    *s = {text ? widthOfItem(d, text) : 10, lh};
}

int ColumnView::rowAtPoint(PackedPoint p) {
    const int lh = lineHeight();
    if (lh <= 0) return -1;
    // Points above the first row count as row 0, points below the last give -1. With top 0, offset
    // -32 and line height 16, y 40 is row (40 + 32) / 16 = 4.
    const int r = std::max<int>((p.y() - top() - verticalOffset_) / lh, 0);
    return r > numRows() - 1 ? -1 : r;
}

bool ColumnView::validRowColumn(int r, int c) const { return r >= 0 && r < numRows() && c >= 0 && c < numColumns_; }

// The width comes from dataExtent_, so updateDataExtent must have run since the columns last
// changed; the height depends on numRowsVisible_, not on the rows present.
PackedPoint ColumnView::defaultExtent() {
    const PackedPoint base = View3d::defaultExtent();
    return {base.x() + dataExtent_.x(), base.y() + lineHeight() * numRowsVisible_};
}

Rectangle* ColumnView::extent(PackedPoint e) {
    // The base class takes the new size first, so the scrollbars are laid out against it.
    Rectangle* r = View3d::extent(e);
    layoutScrollbars();
    return r;
}

// Must run after rows or column widths change: scroll, dataRight and defaultExtent use the stored
// extent, and old offsets may point past the new data.
ColumnView* ColumnView::updateDataExtent() {
    const int lh = lineHeight(), rows = numRows();
    dataExtent_ = {widthOfAllColumns(), lh * rows};
    if (width() >= dataExtent_.x()) horizontalOffset_ = 0;
    if (height() >= dataExtent_.y()) verticalOffset_ = 0;
    // Blank pixels below the last row, as when rows were removed while scrolled down. With top 0,
    // bottom 99, 6 rows of 20 and offset -60, the last row ends at 59; the gap of 40 moves the
    // offset to -20 and the row ends at 99.
    const int gap = bottom() - (top() + verticalOffset_ + lh * rows - 1);
    if (rows > 0 && gap > 0) verticalOffset_ = std::min<int>(verticalOffset_ + gap, 0);
    layoutScrollbars();
    changed();
    return this;
}

View* ColumnView::scroll(int dx, int dy) {
    // Upper bound last: a view larger than its data cannot move it off its left or top edge.
    if (dx != 0) dx = std::min<int>(std::max<int>(dx, width() - dataExtent_.x() - horizontalOffset_), -horizontalOffset_);
    // The lower bound stops the last row at the bottom edge: height 100, data 240 and offset -120
    // cut a dy of -50 to -20.
    if (dy != 0) dy = std::min<int>(std::max<int>(dy, height() - lineHeight() * numRows() - verticalOffset_), -verticalOffset_);
    if (dx == 0 && dy == 0) return this;
    // The offsets change before the base class scrolls, so whatever is drawn from then on uses the
    // new positions.
    horizontalOffset_ += dx;
    verticalOffset_ += dy;
    // The titles follow sideways only, by the limited distance, which keeps them above their
    // columns.
    if (headerView_ && dx != 0) headerView_->scroll(dx, 0);
    return View3d::scroll(dx, dy);
}

int ColumnView::dataTop() { return top() + verticalOffset_; }
int ColumnView::dataLeft() { return left() + horizontalOffset_; }
int ColumnView::dataRight() { return left() + horizontalOffset_ + std::max<int>(dataExtent_.x() - 1, 0); }
// Counts the present rows instead of using dataExtent_. The result is the last pixel inside the
// data, or the top of the data when there are no rows.
int ColumnView::dataBottom() { return top() + verticalOffset_ + std::max<int>(lineHeight() * numRows() - 1, 0); }

// ---- Drawing

void ColumnView::displayView(DispDriver& d, Region* region) {
    // The height comes from the driver being drawn on, which need not be the screen driver that
    // lineHeight measures.
    const int lh = fontHeight(d) + lineSpace_;
    if (lh <= 0 || displayDisableCount > 0 || erased()) return;
    const int rows = numRows();
    // Rows wholly above the view are passed over and the loop ends below it; a row partly in sight
    // is still drawn.
    for (int r = 0, y = top() + verticalOffset_; r < rows && y <= bottom(); ++r, y += lh)
        if (y + lh >= top()) displayRowClipBy(d, r, region);
}

// The order matters: the band goes down first, the cells over it, and the focus frame last, or the
// fills would cover it.
void ColumnView::displayRowClipBy(DispDriver& d, int r, Region* clip) {
    PackedPoint o, s;
    rectOfItemAtRowColumn(d, r, 0, &o, &s);
    const bool current = r == currentRow_ && editEnabled_;
    const bool focused = current && d.getFocus() == this;
    const ColorIndex band = !editEnabled_ ? backgroundColorIndex()
                            : current     ? defHighlightBgIndex()
                                          : defEditableBgIndex();
    // The band reaches the right edge of the view, so the space beyond the last column is coloured
    // too.
    if (highlightEntireLine_)
        d.fillColorIndexAtSizeRuleClipBy(band, o, {right() - o.x() + 1, s.y()}, ruleCopy, clip);
    // Here x only decides which columns are in sight; each cell works out its own place.
    int c = 0, x = xStartOfColumn(0);
    while (c < numColumns_ && x + columnWidths_[std::size_t(c)] < left()) x += columnWidths_[std::size_t(c++)];
    for (; c < numColumns_ && x <= right(); x += columnWidths_[std::size_t(c)] + 1, ++c)
        displayItemAtRowColumnClipBy(d, r, c, clip);
    // The frame surrounds the whole row, so its right side lies outside the view when the data
    // goes on further.
    if (highlightEntireLine_ && focused)
        d.drawMarqueeAtCornerColorClipBy(o, {std::max<int>(dataRight(), right()), o.y() + s.y() - 1},
                                         defHighlightFgIndex(), clip);
}

void ColumnView::displayItemAtRowColumnClipBy(DispDriver& d, int r, int c, Region* clip) {
    const int w = columnWidths_[std::size_t(c)];
    // A column of width 0 or less is hidden.
    if (w <= 0) return;
    PackedPoint o, s;
    rectOfItemAtRowColumn(d, r, c, &o, &s);
    // Cutting the clip to the column's width keeps a long text out of the next column. Owned frees
    // the region on leaving.
    Owned<Region> cell(cutTo(clip, o, {o.x() + w - 1, o.y() + s.y() - 1}));
    const bool current = r == currentRow_;
    ColorIndex fg = defEditableFgIndex(), bg = defEditableBgIndex();
    if (!editEnabled_) {
        fg = shadowColorIndex();
        bg = backgroundColorIndex();
    } else if (current) {
        fg = defHighlightFgIndex();
        bg = defHighlightBgIndex();
    }
    // Fills the text's extent only; in whole-line mode the band has already coloured the rest of
    // the cell.
    d.fillColorIndexAtSizeRuleClipBy(bg, o, s, ruleCopy, cell.get());
    StrArray* texts = column(c);
    if (texts && r < texts->size() && texts->strAt(r)) {
        const char* text = texts->strAt(r);
        char* shortened = nullptr;
        if (useEllipsis_ && widthOf(d, text) > w - 2 * cellMargin)
            text = shortened = StringView::ellipsizeStringFontWidth(d, text, font_, w - 2 * cellMargin);
        // Shortening may yield null, and then no text is written.
        if (text) {
            const int tw = widthOf(d, text);
            int x = o.x() + cellMargin;
            // 2 sets the text right, 3 centres it, others go left. In a column 80 wide, a text of
            // 30 starts at 43 or 25 from the cell's edge; the max keeps a text that is too wide at
            // the left margin, so its start shows.
            const int j = justifications_[std::size_t(c)];
            if (j == 2) x = std::max<int>(o.x() + w - tw - cellMargin, x);
            if (j == 3) x = std::max<int>(o.x() + (w - tw) / 2, x);
            const int n = std::min<int>(int(std::strlen(text)), 32767);
            d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(text, n, {x, o.y() + lineSpace_ / 2}, font_, fg, bg,
                                                                 ruleCopy, cell.get());
        }
        // text may point to this copy, so it is freed only after the writing.
        if (shortened) sc_free(shortened);
    }
    if (!highlightEntireLine_ && editEnabled_ && current && d.getFocus() == this)
        d.drawMarqueeAtCornerColorClipBy(o, o + s - PackedPoint{1, 1}, defHighlightFgIndex(), cell.get());
}

}  // namespace qel
