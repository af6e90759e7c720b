#pragma once

// What the graph's scale and trace panels share: a column of labels that stands beside
// a column of fields, each label level with its field because every row of both
// columns has the height of the tallest kind of field.

#include <initializer_list>

namespace qel {

class View;
class ViewGroup;

// The height of one row of a panel.
int panelRowHeight();
// v made one row high (its own width kept) and attached to column.
View* attachRow(View* v, ViewGroup* column);
// A column of right-justified labels; an empty text is an empty row. pad is the edge
// on every side.
ViewGroup* labelColumn(std::initializer_list<const char*> labels, int pad);
// The column the fields of a panel stand in.
ViewGroup* fieldColumn();

}  // namespace qel
