/*
 * Holds a table's texts as one StrArray per column, with a width and a justification for each, and
 * manages its actions, colours and editable state. numColumns sets up these lists together, so it
 * comes before any per-column setting and discards earlier texts. Rows are not stored as such; the
 * longest column decides their number. The default colours and font are looked up once and shared
 * between tables.
 */
#include "editor/columnview.h"

#include <algorithm>

#include "editor/headerview.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/scmemory.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/region.h"
#include "toolkit/scrollbar.h"
#include "toolkit/stringview.h"

namespace qel {

QEL_DEFINE_CLASS(ColumnView, nullptr, QEL_METHOD("nextLine", &ColumnView::nextLine),
                 QEL_METHOD("prevLine", &ColumnView::prevLine), QEL_METHOD("homeUp", &ColumnView::homeUp),
                 QEL_METHOD("homeDown", &ColumnView::homeDown),
                 QEL_METHOD("updateDataExtent", &ColumnView::updateDataExtent));

namespace {

constexpr int defaultColumnWidth = 80;
struct TableColors {
    bool allocated = false;
    ColorIndex editableBg = 0, editableFg = 0, highlightBg = 0, highlightFg = 0, barFace = 0;
    FontIndex font = 0;
};
TableColors tableColors;

const TableColors& colors() {
    DispDriver* d = currentDispDriver;
    // Without a driver and font table the zero defaults are returned and the lookup is tried again
    // on the next call.
    if (!tableColors.allocated && d && d->fontTable()) {
        tableColors.allocated = true;
        tableColors.editableBg = d->allocColorByName("Edit Field");
        tableColors.editableFg = d->allocColorByName("Edit Field Text");
        tableColors.highlightBg = d->allocColorByName("Highlighted Edit Field");
        tableColors.highlightFg = d->allocColorByName("Highlighted Edit Field Text");
        tableColors.barFace = d->allocColorByName("Dialog Box");
        tableColors.font = d->allocFontByPropertyName("Dialog Box Text");
    }
    return tableColors;
}

}  // namespace

ColorIndex ColumnView::defEditableBgIndex() { return colors().editableBg; }
ColorIndex ColumnView::defEditableFgIndex() { return colors().editableFg; }
ColorIndex ColumnView::defHighlightBgIndex() { return colors().highlightBg; }
ColorIndex ColumnView::defHighlightFgIndex() { return colors().highlightFg; }

Object* ColumnView::initialize() {
    super::initialize();
    data_ = Collection::new_();
    font_ = colors().font;
    makeEditField();
    borderOnlyColorIndex(0);
    // Sets the background directly, since backgroundColorIndex in this class goes to the border
    // colour while the table is editable.
    backgroundOnlyColorIndex(defEditableBgIndex());
    enableVScrollbar();
    enableHScrollbar();
    // A bar takes the border colour it is made with, and the table's border colour 0 is
    // black: the bars keep the face colour every bar starts with.
    for (VScrollBar* bar : {vScrollbar(), hScrollbar()}) bar->backgroundColorIndex(colors().barFace);
    return this;
}

// The copy has no actions and is linked to no header.
Object* ColumnView::copy() const {
    auto* twin = static_cast<ColumnView*>(super::copy());
    // The twin needs a collection and arrays of its own, because free releases them with each
    // table.
    twin->data_ = Collection::new_();
    for (int c = 0; c < data_->size(); ++c) twin->data_->add(data_->at(c)->copy());
    // Each table frees its actions, so sharing them would free them twice.
    twin->selectedAction_ = twin->changeAction_ = nullptr;
    twin->headerView_ = nullptr;
    return twin;
}

Object* ColumnView::free() {
    // The strings go first, then their array, and the collection last, since it is what leads to
    // them.
    for (int c = 0; c < data_->size(); ++c) static_cast<StrArray*>(data_->at(c))->freeContents()->free();
    data_->free();
    if (selectedAction_) selectedAction_->free();
    if (changeAction_) changeAction_->free();
    return super::free();
}

// ---- Columns

ColumnView* ColumnView::numColumns(int n) {
    n = std::max<int>(n, 0);
    numColumns_ = static_cast<std::int16_t>(n);
    // Every column falls back to the default width and justification 1, even when the count stays
    // the same.
    columnWidths_.assign(std::size_t(n), defaultColumnWidth);
    justifications_.assign(std::size_t(n), 1);
    // The arrays are freed before clear drops the pointers to them.
    for (int c = 0; c < data_->size(); ++c) static_cast<StrArray*>(data_->at(c))->freeContents()->free();
    data_->clear();
    for (int c = 0; c < n; ++c) data_->add(StrArray::new_());
    return this;
}

int ColumnView::numRows() const {
    int rows = 0;
    // Columns may differ in length: 3, 5 and 0 texts make 5 rows.
    for (int c = 0; c < data_->size(); ++c) rows = std::max<int>(rows, static_cast<StrArray*>(data_->at(c))->size());
    return rows;
}

StrArray* ColumnView::column(int c) const {
    // Gives null for a column that does not exist, where the width and justification accessors
    // report a bounds error.
    return c >= 0 && c < data_->size() ? static_cast<StrArray*>(data_->at(c)) : nullptr;
}

void ColumnView::checkColumn(int c) const {
    // Four columns accept 0 to 3; with no columns every index is an error.
    if (c < 0 || c >= numColumns_) boundsErrorRange(c, 0, numColumns_ - 1);
}

int ColumnView::widthOfColumn(int c) const {
    checkColumn(c);
    return columnWidths_[std::size_t(c)];
}

ColumnView* ColumnView::columnWidth(int c, int w) {
    checkColumn(c);
    columnWidths_[std::size_t(c)] = static_cast<std::int16_t>(w);
    // Each change of width brings the data extent up to date at once.
    return updateDataExtent();
}

// Converts to pixels at the time of the call, 12 characters of 7 pixels to 84; a later font change
// does not rescale the column.
ColumnView* ColumnView::columnWidthInChars(int c, int n) { return columnWidth(c, charWidth() * n); }

int ColumnView::justificationOfColumn(int c) const {
    checkColumn(c);
    return justifications_[std::size_t(c)];
}

ColumnView* ColumnView::columnJustification(int c, int j) {
    checkColumn(c);
    justifications_[std::size_t(c)] = static_cast<std::uint8_t>(j);
    return this;
}

// ---- Options

ColumnView* ColumnView::headerView(HeaderView* h) {
    // Links one way only, so the header has to be given this view separately. The table does not
    // free the header.
    headerView_ = h;
    return this;
}

ColumnView* ColumnView::numRowsVisible(int n) {
    numRowsVisible_ = static_cast<std::int16_t>(n);
    return this;
}

ColumnView* ColumnView::lineSpace(int n) {
    // A negative space counts as 0.
    lineSpace_ = static_cast<std::int16_t>(std::max<int>(n, 0));
    return this;
}

ColumnView* ColumnView::highlightEntireLine(bool flag) {
    highlightEntireLine_ = flag;
    return this;
}

ColumnView* ColumnView::useEllipsis(bool flag) {
    useEllipsis_ = flag;
    return this;
}

View* ColumnView::font(FontIndex f) {
    // Only stores the font; neither the extent nor the display is updated here.
    font_ = f;
    return this;
}

ColumnView* ColumnView::selectedAction(Object* action) {
    // The old action is freed unless it is the same object, which would otherwise be stored after
    // being freed. changeAction keeps the same rule.
    if (selectedAction_ && selectedAction_ != action) selectedAction_->free();
    selectedAction_ = action;
    return this;
}

ColumnView* ColumnView::changeAction(Object* action) {
    if (changeAction_ && changeAction_ != action) changeAction_->free();
    changeAction_ = action;
    return this;
}

ColumnView* ColumnView::dependentMessage(Object* receiver, Selector message) {
    // Takes the place of any selected action set before, as both use the same slot; the table owns
    // the new block.
    return selectedAction(Block::new_()->receiverSelector(receiver, message));
}

// ---- The editable state

View* ColumnView::enableEditing() {
    if (editEnabled_) return this;
    editEnabled_ = true;
    backgroundOnlyColorIndex(defEditableBgIndex());
    repaint();
    return this;
}

View* ColumnView::disableEditing() {
    if (!editEnabled_) return this;
    editEnabled_ = false;
    // The read-only look uses the border colour as background, which is where backgroundColorIndex
    // puts a colour given while the table was editable.
    backgroundOnlyColorIndex(borderColorIndex());
    repaint();
    return this;
}

// While editable the table keeps the edit-field background; the colour waits as the
// border colour for the read-only look.
View3d* ColumnView::backgroundColorIndex(ColorIndex c) {
    // Colour 5 set while editable goes to the border and becomes the background at disableEditing;
    // set while read-only, it shows as the background directly.
    return editEnabled_ ? borderOnlyColorIndex(c) : backgroundOnlyColorIndex(c);
}

}  // namespace qel
