/*
 * Keeps a flat list of colour indexes and shows it as a grid, with entry 0 set apart above it when
 * there is a default. The caller adds the entries, calls calc to fix rows and columns, and then
 * sizes the view. cellOrigin maps an entry to a position and entryAt maps a point back, so both
 * have to use the same gaps and slack. Mouse and keyboard handlers go through selectEntry, which
 * only selects and repaints, and run the actions themselves.
 */
#include "editor/colorsel.h"

#include <algorithm>
#include <cstring>

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"

namespace qel {

QEL_DEFINE_CLASS(ColorSel, nullptr);

namespace {

constexpr int pitch = ColorSel::cellSize + ColorSel::cellGap;
constexpr const char* defaultLabel = "Default Color:";

// Shared by the palettes; -1 means that the font and border colour have not been looked up yet.
FontIndex paletteFont = -1;
ColorIndex cellBorder = 0;

}  // namespace

Object* ColorSel::initialize() {
    super::initialize();
    borderWidth(0);
    if (paletteFont < 0 && currentDispDriver && currentDispDriver->fontTable()) {
        paletteFont = currentDispDriver->allocFontByPropertyName("Dialog Box Text");
        cellBorder = currentDispDriver->allocColorByName("Button Border");
    }
    font_ = std::max<FontIndex>(paletteFont, 0);
    entries_.reserve(60);
    return this;
}

Object* ColorSel::free() {
    if (changeAction_) changeAction_->free();
    if (selectedAction_) selectedAction_->free();
    changeAction_ = selectedAction_ = nullptr;
    return super::free();
}

Object* ColorSel::copy() const { raiseNamed(this, NamedError::copyNotImplementedYet); }

ColorSel* ColorSel::defaultColorIndex(ColorIndex c) {
    defaultRow_ = true;
    return addColor(c);
}

ColorSel* ColorSel::addColor(ColorIndex c) {
    entries_.push_back(c);
    return this;
}

// Ten rows, an eleventh for a remainder; never fewer than one column, so that a short
// list still has a grid to hit.
ColorSel* ColorSel::calc() {
    // The default has a row of its own and is not counted: 41 entries with a default give n = 40,
    // four columns and ten rows.
    const int n = numColors() - (defaultRow_ ? 1 : 0);
    columns_ = std::int16_t(std::max(1, n / 10));
    rows_ = std::int16_t(n % 10 == 0 ? 10 : 11);
    return this;
}

ColorSel* ColorSel::selectEntry(int i) {
    // An entry out of range or already selected changes nothing and causes no repaint.
    if (i < 0 || i >= numColors() || i == selected_) return this;
    selected_ = std::int16_t(i);
    repaint();
    return this;
}

// selected_ starts at 0 and entries are only ever added, so the index holds whenever the list is
// not empty.
ColorIndex ColorSel::selectedColor() const { return entries_.empty() ? -1 : entries_[selected_]; }

ColorSel* ColorSel::selectedColor(ColorIndex c) {
    // The first match wins, so a colour that is also the default selects entry 0 and not its grid
    // cell. An unknown colour leaves the selection alone.
    const auto at = std::find(entries_.begin(), entries_.end(), c);
    if (at != entries_.end()) selectEntry(static_cast<int>(at - entries_.begin()));
    return this;
}

ColorSel* ColorSel::changeAction(Object* action) {
    if (changeAction_) changeAction_->free();
    changeAction_ = action;
    return this;
}

ColorSel* ColorSel::selectedAction(Object* action) {
    if (selectedAction_) selectedAction_->free();
    selectedAction_ = action;
    return this;
}

View* ColorSel::foregroundColorIndex(ColorIndex c) {
    marquee_ = c;
    return this;
}

View* ColorSel::font(FontIndex f) {
    font_ = f;
    return this;
}

void ColorSel::runChangeAction() {
    if (changeAction_) static_cast<Block*>(changeAction_)->execute();
}

int ColorSel::slackX() const {
    const int w = extent().x();
    // Four columns need 4 * 20 + 5 * 2 = 90 pixels; a width of 110 leaves 20, or 5 more per
    // column. Pixels lost in the division stay unused at the right.
    return columns_ > 0 ? std::max(0, (w - cellGap * (columns_ + 1) - cellSize * columns_) / columns_) : 0;
}

int ColorSel::slackY() const {
    const int h = extent().y();
    if (rows_ <= 0) return 0;
    const int room = h - cellGap * (rows_ + 1) - cellSize * rows_;
    // The default row takes a cell and a gap out of the room and then shares in the rest. With ten
    // rows and a height of 266, room is 44, less 22 is 22, and each of eleven rows gets 2.
    return std::max(0, defaultRow_ ? (room - cellGap - cellSize) / (rows_ + 1) : room / rows_);
}

PackedPoint ColorSel::defaultExtent() {
    const int w = cellSize * columns_ + cellGap * (columns_ + 1);
    const int h = cellSize * rows_ + cellGap * (rows_ + 1) + (defaultRow_ ? pitch : 0);
    return View3d::defaultExtent() + PackedPoint(w, h);
}

PackedPoint ColorSel::cellOrigin(int i) const {
    const int gx = cellGap + slackX(), gy = cellGap + slackY();
    const PackedPoint o = origin();
    // The default cell stands to the right of its label, so its place depends on the font.
    if (defaultRow_ && i == 0) {
        const int text = currentDispDriver->widthOfStringInFont(defaultLabel, font_);
        return {o.x() + gx + text + gx, o.y() + gy};
    }
    // Needs calc first, as it divides by columns_. With a default, four columns and no slack,
    // entry 6 has g = 5, row 2 and column 1, which puts it at (24, 46) from the origin.
    const int g = i - (defaultRow_ ? 1 : 0);
    const int row = g / columns_ + (defaultRow_ ? 1 : 0), column = g % columns_;
    return {o.x() + gx + column * (cellSize + gx), o.y() + gy + row * (cellSize + gy)};
}

int ColorSel::entryAt(PackedPoint p) const {
    if (columns_ <= 0) return -1;
    const int gx = cellGap + slackX(), gy = cellGap + slackY();
    const int px = cellSize + gx, py = cellSize + gy;
    const int dx = std::max(0, p.x() - origin().x()), dy = p.y() - origin().y();
    // A point in a gap belongs to the cell on its left, or the row above.
    const int column = std::clamp(dx / px + (dx % px >= gx ? 1 : 0), 1, int(columns_));
    // Rows count from 1 here, with 0 for a point above the first. Without slack, dy = 46 gives 2
    // plus 1, row 3, while dy = 45 still lies in the gap and gives row 2.
    const int row = dy < 0 ? 0 : dy / py + (dy % py >= gy ? 1 : 0);
    int entry;
    if (defaultRow_) {
        // The whole default row, label included, hits entry 0 whatever the column.
        entry = row <= 1 ? 0 : (row - 2) * columns_ + column;
    } else {
        // Above the first row counts as the first row.
        entry = (std::max(row, 1) - 1) * columns_ + column - 1;
    }
    return entry < numColors() ? entry : -1;
}

int ColorSel::closestColorTo(PackedPoint p) const {
    const int entry = entryAt(p);
    if (entry < 0) raiseNamed(this, NamedError::colorIndexPastEnd);
    return entry;
}

void ColorSel::displayView(DispDriver& d, Region* region) {
    if (entries_.empty()) return;
    d.setClipRegion(region);
    if (defaultRow_) {
        const PackedPoint o = origin() + PackedPoint(cellGap + slackX(), cellGap + slackY());
        const int y = o.y() + (cellSize - d.heightOf(font_)) / 2;
        d.textWriteLengthAtFontForegroundBackgroundRule(defaultLabel, int(std::strlen(defaultLabel)), {o.x(), y},
                                                       font_, marquee_, background_, ruleCopy);
    }
    const PackedPoint cell(cellSize, cellSize);
    for (int i = 0; i < numColors(); ++i) {
        const PackedPoint o = cellOrigin(i);
        d.draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(o, cell, shadow_, cellBorder,
                                                                             highlight_, cellBorder, region);
        // The colour is inset by 2 pixels on each side, a 16 by 16 square, so the frame drawn
        // before it stays visible.
        d.fillColorIndexAtSizeRule(entries_[i], o + PackedPoint(2, 2), cell - PackedPoint(4, 4), ruleCopy);
    }
    if (d.getFocus() == this) {
        const PackedPoint o = cellOrigin(selected_);
        d.drawMarqueeAtCornerColorClipBy(o - PackedPoint(2, 2), o + cell + PackedPoint(1, 1), marquee_, region);
    }
}

bool ColorSel::leftButtonDown() {
    const int entry = entryAt(currentEvent.position);
    if (entry < 0) return true;
    selectEntry(entry);
    // Runs even when the pressed entry was already selected.
    runChangeAction();
    if (currentDispDriver->getFocus() != this && canTakeFocus()) currentDispDriver->setFocus(this);
    return true;
}

bool ColorSel::doubleClick() {
    const int entry = entryAt(currentEvent.position);
    if (entry < 0) return true;
    // Only the selected action follows; the change action is not run from here.
    selectEntry(entry);
    if (selectedAction_) static_cast<Block*>(selectedAction_)->execute();
    return true;
}

bool ColorSel::keyboardEvent() {
    const InputEvent& e = currentEvent;
    // Keys that produce text are left to others, as are all keys while the palette is empty.
    if (e.keyTextLength != 0 || entries_.empty()) return false;
    const int last = numColors() - 1, first = defaultRow_ ? 1 : 0;
    int next = selected_;
    switch (e.keyCode) {
    case keyLeft: next = std::max(0, next - 1); break;
    case keyRight: next = std::min(last, next + 1); break;
    case keyUp:
        // With a default and four columns, Up takes entry 6 to 2, while entry 3 would fall below
        // the first grid entry and goes to the default, 0.
        if (next - columns_ >= first) next -= columns_;
        else if (defaultRow_ && next >= first) next = 0;
        break;
    case keyDown:
        // Down from the default enters the grid at entry 1, or stays at 0 when the default is the
        // only entry.
        if (defaultRow_ && next == 0) next = std::min(1, last);
        else if (next + columns_ <= last) next += columns_;
        break;
    default: return false;
    }
    selectEntry(next);
    runChangeAction();
    return true;
}

}  // namespace qel
