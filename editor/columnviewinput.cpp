// The table's current row: moving it by keys and mouse, and keeping it in sight.

#include <algorithm>

#include "editor/columnview.h"
#include "runtime/block.h"
#include "runtime/namederrors.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"

namespace qel {

// The column is only checked, not stored. A row that is already current returns early, so
// changeAction_ is not told again.
ColumnView* ColumnView::highlightRowColumn(int r, int c) {
    if (!validRowColumn(r, c) || r == currentRow_) return this;
    const int old = currentRow_;
    currentRow_ = r;
    // The old row may be gone after a refill, hence the check. currentRow_ is already the new one,
    // so the old row is drawn plain.
    if (old >= 0 && old < numRows()) redrawRow(old);
    redrawRow(r);
    // Told last, when both the field and the rows on screen show the new row.
    tell(changeAction_, currentRow_);
    return this;
}

void ColumnView::redrawRow(int r) {
    const int lh = lineHeight();
    displayAtSize({left(), top() + verticalOffset_ + r * lh}, {width(), lh});
}

ColumnView* ColumnView::makeItemVisibleInViewAtRowColumn(int r, int c) {
    // Raises before anything has scrolled, so moveTo leaves the current row as it was.
    if (!validRowColumn(r, c)) raiseNamed(this, NamedError::rowColumnOutOfRange, r, c);
    DispDriver* d = currentDispDriver;
    if (!d) return this;
    PackedPoint o, s;
    rectOfItemAtRowColumn(*d, r, c, &o, &s);
    // Scrolls just far enough to show the whole row: with bottom 99, a row from 110 to 129 moves
    // by -30.
    if (o.y() < top())
        scroll(0, top() - o.y());
    else if (o.y() + s.y() - 1 > bottom())
        scroll(0, bottom() - (o.y() + s.y() - 1));
    // Moving left is limited so that the start of a wide text stays in sight: in a view from 0 to
    // 99, a text at 20 that is 150 wide overflows by 70 but moves only 20.
    if (o.x() < left())
        scroll(left() - o.x(), 0);
    else if (o.x() + s.x() - 1 > right())
        scroll(-std::min<int>(o.x() + s.x() - 1 - right(), o.x() - left()), 0);
    return this;
}

// Scrolls first, so that the redraw of both rows uses the final offset.
void ColumnView::moveTo(int row) {
    makeItemVisibleInViewAtRowColumn(row, 0);
    highlightRowColumn(row, 0);
}

ColumnView* ColumnView::nextLine() {
    // With no current row the step does nothing. On the last row it goes to the same row, which
    // brings it back in sight without telling changeAction_.
    if (currentRow_ >= 0) moveTo(std::min<int>(currentRow_ + 1, numRows() - 1));
    return this;
}

ColumnView* ColumnView::prevLine() {
    if (currentRow_ >= 0) moveTo(std::max<int>(currentRow_ - 1, 0));
    return this;
}

ColumnView* ColumnView::nextPage() {
    const int lh = lineHeight();
    // One line stays in sight from page to page: a view 100 high with lines of 20 moves 99 / 20 =
    // 4 rows.
    if (currentRow_ >= 0 && lh > 0) moveTo(std::min<int>(currentRow_ + (bottom() - top()) / lh, numRows() - 1));
    return this;
}

ColumnView* ColumnView::prevPage() {
    const int lh = lineHeight();
    if (currentRow_ >= 0 && lh > 0) moveTo(std::max<int>(currentRow_ - (bottom() - top()) / lh, 0));
    return this;
}

ColumnView* ColumnView::homeUp() {
    if (numColumns_ > 0) moveTo(0);
    return this;
}

ColumnView* ColumnView::homeDown() {
    if (numColumns_ > 0) moveTo(numRows() - 1);
    return this;
}

bool ColumnView::keyboardEvent() {
    if (!editEnabled_ || numColumns_ == 0 || numRows() == 0) return false;
    // Set without telling changeAction_; Return then chooses row 0, while Down goes on to row 1.
    if (currentRow_ < 0) currentRow_ = 0;
    const InputEvent& e = currentEvent;
    if (e.keyTextLength == 0) {
        switch (e.keyCode) {
        case keyUp: prevLine(); return true;
        case keyDown: nextLine(); return true;
        case keyHome: (e.modifiers & modifierShift) ? homeDown() : homeUp(); return true;
        case keyPageUp: prevPage(); return true;
        case keyPageDown: nextPage(); return true;
        default: return false;
        }
    }
    if (e.keyTextLength != 1 || e.keyText[0] != '\r') return false;
    tell(selectedAction_, currentRow_);
    // The action may have moved the focus or disabled editing, so both are looked at afterwards,
    // and the focus is taken only if nobody has it.
    DispDriver* d = currentDispDriver;
    if (editEnabled_ && d && !d->getFocus()) d->setFocus(this);
    return true;
}

bool ColumnView::leftButtonDown() {
    if (!editEnabled_) return false;
    DispDriver* d = currentDispDriver;
    // The focus is set before the row changes, so the new row is drawn with its frame.
    if (d && d->getFocus() != this) d->setFocus(this);
    const int r = rowAtPoint(currentEvent.position);
    if (r >= 0 && highlightEntireLine_) highlightRowColumn(r, 0);
    return true;
}

bool ColumnView::doubleClick() {
    // Tells the row under the pointer, which need not be currentRow_.
    const int r = rowAtPoint(currentEvent.position);
    if (editEnabled_ && r >= 0 && highlightEntireLine_) tell(selectedAction_, r);
    return true;
}

void ColumnView::tell(Object* action, int row) {
    // An action that is null or not a Block is passed over.
    if (auto* block = dynamic_cast<Block*>(action)) block->executeWith(Word(row));
}

}  // namespace qel
