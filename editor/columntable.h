#pragma once

// A table under its column titles, as the profiler and the find results show theirs: a
// HeaderView over a ColumnView, linked, in one group with the look of an edit field. A
// press on a title sends clickOnHeader: with the column to the receiver given with the
// columns; the owner fills the rows one text per cell.

#include <functional>
#include <string>
#include <vector>

#include "toolkit/viewgroup.h"

namespace qel {

class ColumnView;
class HeaderView;

// Justification codes of the table's columns and titles.
enum TableJustify { tableLeft = 1, tableRight = 2, tableCentre = 3 };

struct TableColumn {
    const char* title;
    int width;
    int titleJustification;
    int justification;
};

class ColumnTable : public ViewGroup {
    QEL_CLASS(ColumnTable, ViewGroup)
public:
    Object* initialize() override;

    HeaderView* header() const { return header_; }
    ColumnView* body() const { return body_; }
    // New columns empty the rows.
    ColumnTable* columns(const std::vector<TableColumn>& columns, Object* receiver);
    // The rows again, cell(row, column) each; the current row stays when it still
    // exists, else none is current.
    ColumnTable* fill(int rows, const std::function<std::string(int, int)>& cell);
    int numRows() const;
    int currentRow() const;
    // The row made current (when it exists) without telling the change action.
    ColumnTable* currentRow(int row);

private:
    HeaderView* header_ = nullptr;
    ColumnView* body_ = nullptr;
};

}  // namespace qel
