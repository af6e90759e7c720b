#pragma once

// What the graph's scale and trace panels share: a column of labels that stands beside
// a column of fields, each label level with its field because every row of both
// columns has the height of the tallest kind of field.

#include <initializer_list>

#include "toolkit/stringview.h"

namespace qel {

class EnumField;
class ViewGroup;

// A label one row high, its text centred on the row.
class RowLabel : public StringView {
    QEL_CLASS(RowLabel, StringView)
public:
    static RowLabel* withText(const char* text);
    PackedPoint defaultExtent() override;
};

// The height of one row of a panel.
int panelRowHeight();
// v attached to column; the column makes every row as high as its tallest view.
View* attachRow(View* v, ViewGroup* column);
// A column of right-justified labels; an empty text is an empty row. pad is the edge
// on every side.
ViewGroup* labelColumn(std::initializer_list<const char*> labels, int pad);
// The field as wide as its longest choice needs, centred.
void fitChoices(EnumField* f);
// The column the fields of a panel stand in.
ViewGroup* fieldColumn();

}  // namespace qel
