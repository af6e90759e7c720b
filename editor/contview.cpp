/*
 * Turns a container's value into text cells, measures them and scrolls over them. reLayout picks
 * font, labels, justification and scroll bars from the number of dimensions; the metric functions
 * then give the size of the data, from which scroll derives how far the two offsets may go.
 * displayView uses the same offsets to find the cells in sight, and formats and draws just those.
 * Offsets are zero or negative, as they move the data left and up.
 */
#include "editor/contview.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/genfield.h"
#include "runtime/classrecord.h"
#include "toolkit/dispdriver.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(ContView, nullptr, QEL_METHOD("reLayout", &ContView::reLayout));

namespace {


// Shared by all container views.
struct SharedLook {
    FontIndex scalar = 0, array = 0;
    ColorIndex text = 0;
    bool made = false;
};

SharedLook& sharedLook() {
    static SharedLook look;
    DispDriver* d = currentDispDriver;
    // The look is fetched once, but only when a driver with a font table exists. Until then made
    // stays false, callers get zeros, and the next call tries again.
    if (!look.made && d && d->fontTable()) {
        look.scalar = d->allocFontByPropertyName("AlphaNumeric Scalar Text");
        look.array = d->allocFontByPropertyName("AlphaNumeric Array Text");
        look.text = d->allocColorByName("Object Text");
        look.made = true;
    }
    return look;
}

// Negative numbers count as 0, so an index of -1 from an empty dimension still gives one digit.
int digitsOf(long n) { return int(std::to_string(std::max(n, 0L)).size()); }

// "%0*ld: " of n, padded to the digits of the largest label.
std::string contviewLabel(long n, int digits) {
    std::string s = std::to_string(n);
    // Padding 7 to three digits gives "007: "; with digits 0 nothing is added and the result is
    // "7: ".
    if (int(s.size()) < digits) s.insert(0, std::size_t(digits) - s.size(), '0');
    return s + ": ";
}

}  // namespace

Object* ContView::initialize() {
    super::initialize();
    const SharedLook& look = sharedLook();
    scalarFont_ = look.scalar;
    arrayFont_ = look.array;
    currentFont_ = scalarFont_;
    foreground_ = look.text;
    formatter_ = GenField::defaultFormatter();
    justification_ = 1;
    autoIndexing_ = true;
    borderWidth(2);
    makeFlat();
    return this;
}

Object* ContView::copy() const {
    auto* twin = static_cast<ContView*>(super::copy());
    // Each view frees its own formatter in free(), so the twin needs one of its own.
    twin->formatter_ = GenField::copyFormatter(formatter_);
    return twin;
}

Object* ContView::free() {
    formatter(nullptr);
    return super::free();
}

Container* ContView::container() const {
    Object* m = model();
    return m && m->isKindOf(Container::classRecord()) ? static_cast<Container*>(m) : nullptr;
}

// A missing container and one without dimensions both give 0, so 0 does not prove that there is a
// value to read.
int ContView::dims() const {
    const Container* c = container();
    return c ? c->numDims() : 0;
}

ContView* ContView::scalarFont(FontIndex f) {
    // The current font follows only if it was the old scalar font, so the test must come before
    // the assignment. When both fonts have the same index, setting either one changes the current
    // font.
    if (currentFont_ == scalarFont_) currentFont_ = f;
    scalarFont_ = f;
    return this;
}

ContView* ContView::arrayFont(FontIndex f) {
    if (currentFont_ == arrayFont_) currentFont_ = f;
    arrayFont_ = f;
    return this;
}

ContView* ContView::formatter(Formatter* f) {
    // The view owns its formatter and frees the old one on replacement. Setting the same pointer
    // again must not free it, since it stays in use.
    if (f != formatter_) GenField::freeFormatter(formatter_);
    formatter_ = f;
    return this;
}

ContView* ContView::enableIndexing() {
    indexing_ = true;
    return this;
}

ContView* ContView::disableIndexing() {
    indexing_ = false;
    return this;
}

ContView* ContView::autoEnableIndicesOnArray(bool flag) {
    autoIndexing_ = flag;
    return this;
}

ContView* ContView::compressIfPossible(bool flag) {
    compact_ = flag;
    return this;
}

ContView* ContView::allowHScrollbar(bool flag) {
    hScrollAllowed_ = flag;
    return this;
}

ContView* ContView::justify(int j) {
    justification_ = std::uint8_t(j);
    return this;
}

View* ContView::foregroundColorIndex(ColorIndex c) {
    foreground_ = c;
    return this;
}

// Overwrites a justification chosen earlier: left for one or two dimensions, centred for the rest.
// Labels are switched off outside vectors and tables; within them, a manual setting survives only
// while autoIndexing_ is off.
ContView* ContView::reLayout() {
    const int n = dims();
    if (n == 1 || n == 2) {
        currentFont_ = arrayFont_;
        if (autoIndexing_) indexing_ = true;
        justification_ = 1;
    } else {
        currentFont_ = scalarFont_;
        indexing_ = false;
        justification_ = 3;
    }
    n > 0 ? enableVScrollbar() : disableVScrollbar();
    n > 1 || hScrollAllowed_ ? enableHScrollbar() : disableHScrollbar();
    layoutScrollbars();
    return this;
}

void ContView::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // The null test is separate because a null sender would equal model() in a view without a
    // model. Further down, other kinds of change from the model are dropped and do not reach the
    // base class.
    if (!sender || sender != model()) return View3d::updateBecauseChangedAt(sender, change, index);
    if (change != Change::any && change != Change::value && change != Change::newModel) return;
    reLayout();
    display();
}

// ---- Metrics

int ContView::charWidth() const { return currentDispDriver ? charWidth(*currentDispDriver) : 0; }

int ContView::charWidth(DispDriver& d) const {
    // Average width over ten letters, rounded up: a measured 63 gives (63 + 9) / 10 = 7.
    return (d.widthOfStringInFont("ETAOINSWXY", currentFont_) + 9) / 10;
}

int ContView::lineHeight() const {
    return currentDispDriver ? currentDispDriver->heightOf(currentFont_) * 5 / 4 : 0;
}

int ContView::dataRight() {
    const int w = defaultDataWidth();
    // The right edge is inclusive, so a width of 100 ends at dataLeft() + 99. Widths 0 and 1 both
    // end at dataLeft().
    return dataLeft() + (w >= 2 ? w - 1 : 0);
}

int ContView::dataBottom() {
    const int h = defaultDataHeight();
    return dataTop() + (h >= 2 ? h - 1 : 0);
}

int ContView::computeSmallestColWidth(DispDriver& d) {
    const int n = dims();
    if (n > 2) return 1000;
    const Container* c = container();
    int widest = 0;
    const int rows = n >= 1 ? c->dimSizeAt(1) : 1, columns = n == 2 ? c->dimSizeAt(2) : 1;
    // Formats every element, so the cost grows with rows times columns, and a compact view pays it
    // again at each drawing.
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < columns; ++k)
            widest = std::max(widest, d.widthOfStringInFont(cellText(r, k, 2000), currentFont_));
    return widest + 2 * charWidth(d);
}

int ContView::defaultDataWidth() {
    const Container* c = container();
    if (!c) return 0;
    const int n = dims(), cw = charWidth();
    if (n > 2) return (cw + 1) * int(std::strlen("3 D Array"));
    int column = compact_ && n > 0 ? computeSmallestColWidth(*currentDispDriver)
                                   : (c->formattedWidthUsing(formatter_) + 3) * cw;
    // With a formatted width of 7 and characters 8 wide, a column takes (7 + 3) * 8 = 80. A
    // table's columns are at least six characters wide, so four of them take max(80, 48) * 4 =
    // 320.
    if (n == 2) column = std::max(column, 6 * cw) * c->dimSizeAt(2);
    // The row count itself is measured: for 10 rows that is "10: ", although the last label drawn
    // is "9: ".
    if (indexing_ && n >= 1)
        column += currentDispDriver->widthOfStringInFont(contviewLabel(c->dimSizeAt(1), 0).c_str(), currentFont_);
    return std::min(column, 32767);
}

int ContView::defaultDataHeight() {
    const Container* c = container();
    if (!c) return 0;
    const int n = dims();
    const int rows = n == 1 || n == 2 ? c->dimSizeAt(1) : 1;
    // A labelled table needs one line more for its column labels: 10 rows at line height 20 take
    // 220.
    return std::min(lineHeight() * (rows + (indexing_ && n == 2 ? 1 : 0)), 32767);
}

PackedPoint ContView::defaultExtent() {
    const PackedPoint base = View3d::defaultExtent();
    // The data size is already capped, but adding the base extent can pass 32767 again.
    return {std::min(base.x() + defaultDataWidth(), 32767), std::min(base.y() + defaultDataHeight(), 32767)};
}

ContView* ContView::homeHorizontally() {
    scroll(-hOffset_, 0);
    return this;
}

ContView* ContView::homeVertically() {
    scroll(0, -vOffset_);
    return this;
}

// The data stops one character inside the right edge and two lines above the bottom.
View* ContView::scroll(int dx, int dy) {
    // With width 200, characters of 8 and data of 500, the lowest offset is 200 - 8 - 500 = -308.
    // From -300, a dx of -50 is then cut to -8. Data that fits gives a limit of 0, which leaves no
    // room to scroll.
    const int lowX = std::min(0, width() - charWidth() - defaultDataWidth());
    const int lowY = std::min(0, height() - 2 * lineHeight() - defaultDataHeight());
    dx = std::clamp(hOffset_ + dx, lowX, 0) - hOffset_;
    dy = std::clamp(vOffset_ + dy, lowY, 0) - vOffset_;
    if (dx == 0 && dy == 0) return this;
    // The offsets change before the base class scrolls, so dataLeft() and dataTop() already give
    // the new position there.
    hOffset_ += dx;
    vOffset_ += dy;
    return View3d::scroll(dx, dy);
}

Rectangle* ContView::extent(PackedPoint e) {
    View3d::extent(e);
    layoutScrollbars();
    return this;
}

// ---- Drawing

const char* ContView::cellText(int row, int column, int width) const {
    // Rows and columns count from 0, whereas dimSizeAt numbers the dimensions from 1. The third
    // index stays 0.
    const std::array<std::int32_t, 3> idx{row, column, 0};
    const char* s = container()->formatValueAtUsingWidth(idx.data(), formatter_, width);
    return s ? s : "";
}

void ContView::displayView(DispDriver& d, Region* region) {
    const Container* c = container();
    if (!c) return;
    const int n = c->numDims();
    const int rows = n == 1 || n == 2 ? c->dimSizeAt(1) : 1, columns = n == 2 ? c->dimSizeAt(2) : 1;
    const int fh = d.heightOf(currentFont_), cw = std::max(charWidth(d), 1), pitch = std::max(fh * 5 / 4, 5);
    const PackedPoint o = origin();
    const auto write = [&](const std::string& text, int x, int y) {
        d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(text.c_str(), int(text.size()), {x, y}, currentFont_,
                                                             foreground_, background_, 3, region);
    };

    const bool labels = indexing_ && (n == 1 || n == 2);
    const int columnBand = labels && n == 2 ? 3 * fh / 2 : 0;
    const int rowDigits = digitsOf(rows - 1), columnDigits = digitsOf(columns - 1);
    const int rowBand = labels ? d.widthOfStringInFont(contviewLabel(rows - 1, rowDigits).c_str(), currentFont_) : 0;
    const int dataWidth = width() - rowBand, dataHeight = height() - columnBand;

    int columnWidth = n == 2 ? std::max(6 * cw, (c->formattedWidthUsing(formatter_) + 3) * cw) : dataWidth;
    const int chars = std::max(columnWidth / cw, 1);
    // Spare width is spread over the columns: 500 for four columns of 100 leaves a gap of 25 each,
    // half of it before the text through x0. Columns that overfill the view get no gap.
    const int hGap = std::max(0, (dataWidth - columns * columnWidth) / columns);
    const int vGap = std::max(0, (dataHeight - rows * pitch) / rows);
    // The compact width replaces the regular one only after chars and hGap were taken from the
    // latter.
    columnWidth = compact_ ? computeSmallestColWidth(d) : std::max(columnWidth, 10);
    const int xStep = columnWidth + hGap, yStep = pitch + vGap;

    // An offset of -130 with a step of 50 starts at cell 2, which is partly visible.
    const auto firstOf = [](int offset, int step) { return std::max(0, -offset / std::max(step, 1)); };
    const int firstColumn = n > 2 ? 0 : firstOf(hOffset_, xStep), firstRow = n > 2 ? 0 : firstOf(vOffset_, yStep);
    // Two extra steps cover cells cut at either edge: from cell 2, step 50 and width 200 give 2 +
    // 300 / 50 = 8, limited to the last column. More than two dimensions leave a single cell, 0.
    const int lastColumn = n > 2 ? 0 : std::min(columns - 1, firstColumn + (2 * xStep + width()) / std::max(xStep, 1));
    const int lastRow = n > 2 ? 0 : std::min(rows - 1, firstRow + (2 * yStep + height()) / std::max(yStep, 1));
    const int x0 = o.x() + rowBand + hOffset_ + hGap / 2, y0 = o.y() + columnBand + vOffset_ + vGap / 2;

    // Column labels move with the horizontal offset but keep their y, and row labels do the
    // reverse, so both stay in sight while the data scrolls.
    if (labels && n == 2)
        for (int k = firstColumn; k <= lastColumn; ++k)
            write(contviewLabel(k, columnDigits), x0 + k * xStep, o.y() + 3 * fh / 8);
    if (labels)
        for (int r = firstRow; r <= lastRow; ++r) write(contviewLabel(r, rowDigits), o.x(), y0 + r * yStep);

    for (int r = firstRow; r <= lastRow; ++r)
        for (int k = firstColumn; k <= lastColumn; ++k) {
            std::string text;
            if (n > 2) {
                text = std::to_string(n) + " D Array";
            } else {
                // Narrowed until the rendering fits, never below the characters per column.
                const int start = 2 * chars;
                int w = start;
                text = cellText(r, k, w);
                for (int measured = d.widthOfStringInFont(text.c_str(), currentFont_); measured > columnWidth;
                     measured = d.widthOfStringInFont(text.c_str(), currentFont_)) {
                    // The width shrinks in proportion to the excess: 20 characters measuring 160
                    // in a column of 80 give 20 * 80 / 160 = 10.
                    w = std::max(chars, measured == 0 ? w - std::max(1, start / 10) : w * columnWidth / measured);
                    std::string narrower = cellText(r, k, w);
                    const bool same = narrower.size() == text.size();
                    text.swap(narrower);
                    // Once w has reached its lower bound the text no longer gets shorter; without
                    // this exit, a value that is still too wide would loop forever.
                    if (same) break;
                }
            }
            std::size_t a = 0, b = text.size();
            // Padding from the formatter would push centred text off the middle, so it is trimmed
            // for this case only.
            if (justification_ == 3) {
                while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
                while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
                text = text.substr(a, b - a);
            }
            // A column of 80 and text of 50 leave 29: right justification shifts by 29, centring
            // by 14.
            const int free = columnWidth - d.widthOfStringInFont(text.c_str(), currentFont_) - 1;
            const int shift = justification_ == 2 ? free : justification_ == 3 ? free / 2 : 0;
            write(text, x0 + k * xStep + shift, y0 + r * yStep);
        }
}

}  // namespace qel
