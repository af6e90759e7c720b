/*
 * Joins a title row and a body of columns into one table and keeps the two in step. initialize
 * creates and links them, columns gives both the same count and sets up each column, and fill then
 * replaces the texts. columns has to come before fill, which walks the body's columns and adds
 * nothing when there are none. The current row is kept in the body alone.
 */
#include "editor/columntable.h"

#include "editor/columnview.h"
#include "editor/headerview.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/strarray.h"

namespace qel {

QEL_DEFINE_CLASS(ColumnTable, nullptr);

Object* ColumnTable::initialize() {
    super::initialize();
    makeVertical()->edge(false)->betweenSpace(0);
    makeEditField();
    header_ = static_cast<HeaderView*>(HeaderView::new_());
    body_ = static_cast<ColumnView*>(ColumnView::new_());
    body_->borderWidth(0);
    header_->columnView(body_);
    body_->headerView(header_);
    header_->attachTo(this);
    body_->attachTo(this);
    return this;
}

ColumnTable* ColumnTable::columns(const std::vector<TableColumn>& columns, Object* receiver) {
    const int n = int(columns.size());
    header_->numColumns(n);
    // Resets widths and justifications as well as the texts, so it has to precede the loop that
    // sets them.
    body_->numColumns(n);
    StrArray* titles = header_->strings();
    titles->freeContents();
    for (int c = 0; c < n; ++c) {
        const TableColumn& column = columns[std::size_t(c)];
        titles->addStr(column.title);
        header_->columnJustification(c, column.titleJustification);
        body_->columnWidth(c, column.width);
        body_->columnJustification(c, column.justification);
    }
    header_->pressedAction(Block::new_()->receiverSelector(receiver, "clickOnHeader:"));
    body_->updateDataExtent();
    header_->repaint();
    return this;
}

ColumnTable* ColumnTable::fill(int rows, const std::function<std::string(int, int)>& cell) {
    // Goes column by column: cell is asked for all rows of column 0 before any of column 1.
    for (int c = 0; c < body_->numColumns(); ++c) {
        StrArray* texts = body_->column(c);
        texts->freeContents();
        for (int r = 0; r < rows; ++r) texts->addStr(cell(r, c).c_str());
    }
    // With 5 rows a current row of 4 stays, and 5 is dropped.
    if (body_->currentRow() >= rows) body_->currentRow(-1);
    body_->updateDataExtent();
    body_->repaint();
    return this;
}

int ColumnTable::numRows() const { return body_->numRows(); }

int ColumnTable::currentRow() const { return int(body_->currentRow()); }

ColumnTable* ColumnTable::currentRow(int row) {
    if (row < 0 || row >= numRows()) {
        body_->currentRow(-1);
    } else {
        body_->currentRow(row);
        body_->makeItemVisibleInViewAtRowColumn(row, 0);
    }
    body_->repaint();
    return this;
}

}  // namespace qel
