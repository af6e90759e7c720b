/*
 * Draws a row of titles over the columns of a linked table and turns mouse input on it into a
 * column number for the pressed action or into a new column width. Title positions and widths are
 * read from the table at each use, so a changed width shows here once the header is repainted. The
 * mouse methods look for a border between columns first and for a title second, both from
 * currentEvent, and their loops read that event again on each poll of the Sensor. The settings
 * store their values and leave repainting to the caller.
 */
#include "editor/headerview.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "editor/columnview.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/scmemory.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/region.h"
#include "toolkit/sensor.h"
#include "toolkit/stdcursors.h"
#include "toolkit/stringview.h"

namespace qel {

QEL_DEFINE_CLASS(HeaderView, nullptr);

namespace {

struct HeaderLook {
    bool allocated = false;
    ColorIndex background = 0, text = 0;
    FontIndex font = 0;
};
HeaderLook headerLook;

const HeaderLook& headerLookOnce() {
    DispDriver* d = currentDispDriver;
    // A call made before there is a driver with a font table returns zeros and leaves allocated
    // false, so a later call tries again. Once the lookup has run, its results serve every later
    // header.
    if (!headerLook.allocated && d && d->fontTable()) {
        headerLook.allocated = true;
        headerLook.background = d->allocColorByName("Dialog Box");
        headerLook.text = d->allocColorByName("Dialog Box Text");
        headerLook.font = d->allocFontByPropertyName("Dialog Box Text");
    }
    return headerLook;
}

}  // namespace

Object* HeaderView::initialize() {
    super::initialize();
    strings_ = StrArray::new_();
    backgroundColorIndex(headerLookOnce().background);
    borderWidth(0);
    font_ = headerLookOnce().font;
    foreground_ = headerLookOnce().text;
    return this;
}

// The copy has no pressed action and is linked to no table.
Object* HeaderView::copy() const {
    auto* twin = static_cast<HeaderView*>(super::copy());
    twin->strings_ = static_cast<StrArray*>(strings_->copy());
    // Each view frees its own action, so the twin must not hold this one's.
    twin->pressedAction_ = nullptr;
    twin->columnView_ = nullptr;
    twin->pushed_ = -1;
    return twin;
}

Object* HeaderView::free() {
    // The titles go with their list. The table is a link and is left alone.
    strings_->freeContents()->free();
    if (pressedAction_) pressedAction_->free();
    return super::free();
}

// ---- Settings

HeaderView* HeaderView::columnView(ColumnView* table) {
    columnView_ = table;
    return this;
}

HeaderView* HeaderView::numColumns(int n) {
    // A negative count becomes 0. Every justification goes back to 1, so columnJustification has
    // to be called after this: numColumns(3) leaves {1, 1, 1} whatever was set before.
    numColumns_ = static_cast<std::int16_t>(std::max<int>(n, 0));
    justifications_.assign(std::size_t(numColumns_), 1);
    return this;
}

void HeaderView::checkColumn(int c) const {
    // With no columns every index raises, 0 included.
    if (c < 0 || c >= numColumns_) boundsErrorRange(c, 0, numColumns_ - 1);
}

int HeaderView::justificationOfColumn(int c) const {
    checkColumn(c);
    return justifications_[std::size_t(c)];
}

HeaderView* HeaderView::columnJustification(int c, int j) {
    checkColumn(c);
    // Drawing reads 2 as right, 3 as centred and any other value as left.
    justifications_[std::size_t(c)] = static_cast<std::uint8_t>(j);
    return this;
}

HeaderView* HeaderView::pressedAction(Object* action) {
    // Setting the same action again must not free it, since it stays in use. Null removes the
    // action.
    if (pressedAction_ && pressedAction_ != action) pressedAction_->free();
    pressedAction_ = action;
    return this;
}

HeaderView* HeaderView::dependentMessage(Object* receiver, Selector message) {
    // The new Block becomes the view's own, so a later pressedAction or free releases it.
    return pressedAction(Block::new_()->receiverSelector(receiver, message));
}

HeaderView* HeaderView::buttonsEnabled(bool flag) {
    buttonsEnabled_ = flag;
    return this;
}

View* HeaderView::font(FontIndex f) {
    font_ = f;
    return this;
}

View* HeaderView::foregroundColorIndex(ColorIndex c) {
    foreground_ = c;
    return this;
}

// ---- Geometry

int HeaderView::fontHeight() const { return currentDispDriver ? currentDispDriver->heightOf(font_) : 0; }

PackedPoint HeaderView::defaultExtent() {
    const PackedPoint base = View3d::defaultExtent();
    const int table = columnView_ ? columnView_->defaultExtent().x() : 0;
    // The height is one text line, the font height plus 2, on top of the base extent. Without a
    // table the width is the base width alone.
    return {base.x() + table, base.y() + lineHeight()};
}

// Needs a linked table. The x values are used as the table gives them, so header and table must
// share one horizontal coordinate system.
void HeaderView::rectOfHeader(int c, PackedPoint* o, PackedPoint* s) const {
    *o = {columnView_->xStartOfColumn(c), top()};
    *s = {columnView_->widthOfColumn(c), height()};
}

int HeaderView::splitZoneContainingEventOrigin() const {
    if (!columnView_) return -1;
    const int px = currentEvent.position.x();
    // Going from the last column down lets a column of width 0 be dragged open again: if columns 3
    // and 4 both end at 150, column 4 is taken. The zone for that border is 145 to 154.
    for (int c = columnView_->numColumns() - 1; c >= 0; --c) {
        const int e = columnView_->xStartOfColumn(c) + columnView_->widthOfColumn(c);
        if (e - 5 <= px && px <= e + 4) return c;
    }
    return -1;
}

int HeaderView::columnContainingEventOrigin() const {
    if (!columnView_) return -1;
    const int px = currentEvent.position.x();
    for (int c = 0; c < columnView_->numColumns(); ++c) {
        const int x = columnView_->xStartOfColumn(c);
        // The right end is exclusive: a column at 100 of width 50 covers 100 to 149, and one of
        // width 0 is never hit.
        if (x <= px && px <= x + columnView_->widthOfColumn(c) - 1) return c;
    }
    return -1;
}

// ---- Drawing

void HeaderView::displayView(DispDriver& d, Region* region) {
    if (width() <= 0 || height() <= 0) return;
    // A title without a column, or a column without a title, gets no header of its own; the strip
    // drawn after the loop covers what is left.
    const int titles = columnView_ ? std::min<int>(strings_->size(), columnView_->numColumns()) : 0;
    int end = left();
    for (int c = 0; c < titles; ++c) {
        PackedPoint o, s;
        rectOfHeader(c, &o, &s);
        displayHeaderPushedClipBy(d, c, c == pushed_, region);
        drawBorderAtWidthPushedLastColumn(d, o.x(), s.x(), c == pushed_, false, region);
        end = o.x() + s.x();
    }
    // The rest of the row, from the last title to the right edge, is drawn as one blank header.
    // With no titles that is the whole row.
    if (end <= right()) drawBorderAtWidthPushedLastColumn(d, end, right() - end + 1, false, true, region);
}

void HeaderView::displayHeaderPushedClipBy(DispDriver& d, int c, bool pushed, Region* clip) {
    const char* title = c < strings_->size() ? strings_->strAt(c) : nullptr;
    if (!title) return;
    PackedPoint o, s;
    rectOfHeader(c, &o, &s);
    const int pad = textPad();
    // Both corners are inclusive. A title at x 100, 80 wide, with a pad of 7 may draw from 107 to
    // 172, which is the 66 pixels of room computed below. Two rows at the top and bottom stay free
    // for the border.
    const PackedPoint from{o.x() + pad, o.y() + 2}, to{o.x() + s.x() - pad - 1, o.y() + s.y() - 3};
    // The caller's clip is cut down in a copy, as it is needed again for the border and the other
    // titles. No region means nothing of the text area is to be drawn.
    Owned<Region> cut(clip ? clip->copyAreaWithin(from, to) : static_cast<Region*>(Region::new_())->add(from, to));
    if (!cut) return;
    // Holds just the text made by shortening, which must be freed here; the title itself belongs
    // to strings_.
    char* shortened = nullptr;
    const int room = s.x() - 2 * pad;
    if (d.widthOfStringInFont(title, font_) > room)
        title = shortened = StringView::ellipsizeStringFontWidth(d, title, font_, room);
    if (title) {
        const int tw = d.widthOfStringInFont(title, font_);
        int x = o.x() + pad;
        const int j = c < numColumns_ ? justifications_[std::size_t(c)] : 1;
        // For a title at 100, 80 wide, with text 30 wide, right gives 143 and centred gives 125.
        // The max keeps the start of the text from passing the left pad.
        if (j == 2) x = std::max<int>(o.x() + s.x() - pad - tw, x);
        if (j == 3) x = std::max<int>(o.x() + (s.x() - tw) / 2, x);
        int y = o.y() + (s.y() - d.heightOf(font_)) / 2 - 1;
        if (pushed) ++x, ++y;
        d.textWriteLengthAtFontForegroundBackgroundRuleClipBy(title, int(std::strlen(title)), {x, y}, font_,
                                                             foreground_, backgroundColorIndex(), ruleCopy, cut.get());
    }
    if (shortened) sc_free(shortened);
}

void HeaderView::drawBorderAtWidthPushedLastColumn(DispDriver& d, int x, int w, bool pushed, bool last,
                                                   Region* clip) {
    const int y = top(), h = height();
    if (buttonsEnabled_) {
        // A pushed button swaps the raised edges for shadow ones. The last strip is made 2 wider
        // so that its right edge falls outside the header.
        if (pushed)
            d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(
                {x, y}, {w, h}, shadowColorIndex(), backgroundColorIndex(), backgroundColorIndex(), shadowColorIndex(),
                clip);
        else
            d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(
                {x, y}, {last ? w + 2 : w, h}, highlightColorIndex(), borderColorIndex(), shadowColorIndex(),
                defBorderIndex(), clip);
        return;
    }
    // Without buttons the header is flat: a shadow line over a highlight line along the bottom,
    // and the same pair as a separator on the right of every title but the last strip.
    d.fillColorIndexAtSizeRuleClipBy(shadowColorIndex(), {x, y + h - 2}, {w, 1}, ruleCopy, clip);
    d.fillColorIndexAtSizeRuleClipBy(highlightColorIndex(), {x, y + h - 1}, {w, 1}, ruleCopy, clip);
    if (last) return;
    d.fillColorIndexAtSizeRuleClipBy(shadowColorIndex(), {x + w - 2, y}, {1, h - 2}, ruleCopy, clip);
    d.fillColorIndexAtSizeRuleClipBy(highlightColorIndex(), {x + w - 1, y}, {1, h - 1}, ruleCopy, clip);
}

void HeaderView::redrawTitle(int c, bool pushed) {
    // Set before drawing, because displayView takes the pushed state from pushed_.
    pushed_ = static_cast<std::int16_t>(pushed ? c : -1);
    PackedPoint o, s;
    rectOfHeader(c, &o, &s);
    displayAtSize(o, s);
}

// ---- Mouse

bool HeaderView::cursorMove() {
    if (splitZoneContainingEventOrigin() < 0) return View3d::cursorMove();
    if (currentDispDriver) currentDispDriver->setCursorReally(stdCursors[sizeWECursor]);
    return true;
}

bool HeaderView::leftButtonDown() {
    const int split = splitZoneContainingEventOrigin();
    if (split >= 0) {
        interactiveColumnResize(split);
        return true;
    }
    const int c = columnContainingEventOrigin();
    if (c < 0) return true;
    if (!buttonsEnabled_) return false;
    PackedPoint o, s;
    rectOfHeader(c, &o, &s);
    // A title partly scrolled out of the header reacts on its visible part alone.
    const int x0 = std::max<int>(left(), o.x()), x1 = std::min<int>(o.x() + s.x() - 1, right());
    const auto inside = [&] {
        const PackedPoint p = currentEvent.position;
        return p.x() >= x0 && p.x() <= x1 && p.y() >= o.y() && p.y() <= o.y() + s.y() - 1;
    };
    bool pushed = true;
    redrawTitle(c, true);
    // The title is redrawn when the pointer crosses its edge, not at each poll, so it does not
    // flicker.
    while (Sensor::anyButtonDown())
        if (inside() != pushed) redrawTitle(c, pushed = !pushed);
    // The action runs if the button is let go over the title; dragging off first cancels the
    // press. The title is drawn raised again before the action starts.
    const bool released = inside();
    redrawTitle(c, false);
    if (released)
        if (auto* block = dynamic_cast<Block*>(pressedAction_)) block->executeWith(Word(c));
    return true;
}

bool HeaderView::doubleClick() {
    const int split = splitZoneContainingEventOrigin();
    // Away from a border the second click counts as another press, so quick clicks on a title are
    // not lost.
    if (split < 0) return leftButtonDown();
    columnView_->columnWidth(split, columnView_->maxDataWidthOfColumn(split));
    columnView_->repaint();
    repaint();
    return true;
}

// The bar is drawn exclusive-or on the screen and so taken away by drawing it again.
// Each move is one batch of drawing, so the screen never shows two bars or none; a
// raise while drawing enables the display again before it goes on.
HeaderView* HeaderView::interactiveColumnResize(int c) {
    PackedPoint o, s;
    rectOfHeader(c, &o, &s);
    // The distance between pointer and border is kept through the drag so that the border does not
    // jump: pressed at 147 with the border at 150, grab is -3, and a pointer at 167 puts the
    // border at 170.
    const int grab = currentEvent.position.x() - (o.x() + s.x());
    // The lower limit keeps the new width from going below 0.
    const auto limited = [&] { return std::clamp<int>(currentEvent.position.x() - grab, std::max<int>(left(), o.x()), right()); };
    DispDriver* d = currentDispDriver;
    const ColorIndex bg = columnView_->backgroundColorIndex();
    const PackedPoint barTop{0, columnView_->outsideOrigin().y()};
    const int barHeight = std::max<int>(columnView_->outsideExtent().y(), 0);
    const auto bars = [&](std::initializer_list<int> xs) {
        if (!d) return;
        d->displayDisable();
        bool failed = false;
        escGuard(
            [&] {
                // The clip the last repaint left (the header's own) would hide the bar.
                d->setClipRegion(nullptr);
                for (int at : xs) d->fillColorIndexAtSizeRule(bg, {at, barTop.y()}, {2, barHeight}, ruleXor);
            },
            [&](int) { failed = true; });
        d->displayEnable();
        if (failed) propagateError();
    };
    int x = limited();
    bars({x});
    while (Sensor::anyButtonDown()) {
        const int next = limited();
        if (next == x) continue;
        // Drawing at x takes the old bar away and drawing at next puts the new one up.
        bars({x, next});
        x = next;
    }
    // The bar must be gone before the repaints, or a second exclusive-or would leave a mark on the
    // fresh picture.
    bars({x});
    columnView_->columnWidth(c, x - o.x());
    columnView_->repaint();
    repaint();
    return this;
}

}  // namespace qel
