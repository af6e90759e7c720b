#pragma once

// A table drawn as a list of lines in a fixed-pitch font under a row of header buttons,
// one per column and as wide as it: the profiler's and the find results' tables.

#include <vector>

#include "editor/listview.h"
#include "toolkit/button.h"

namespace qel {

class ViewGroup;

class ColumnHeader : public Button {
    QEL_CLASS(ColumnHeader, Button)
public:
    PackedPoint defaultExtent() override { return {width, Button::defaultExtent().y()}; }
    int width = 0;
};

// Keeps its fixed-pitch font when the dialog hands its own to its fields, so that its
// columns stay under their headers.
class ColumnList : public ListView {
    QEL_CLASS(ColumnList, ListView)
public:
    Object* initialize() override;
    View* font(FontIndex f) override { return fixed_ ? this : ListView::font(f); }
    using ListView::font;

private:
    bool fixed_ = false;
};

struct ColumnSpec {
    const char* name;
    int characters;
};

// The header row: a button per column, sized in characters of the list's font, each
// sending clickOnHeader: with its column to the receiver. Empties the row first.
void buildColumnHeaders(ViewGroup* header, ListView* body, Object* receiver, const std::vector<ColumnSpec>& columns);
// The header row as the dialogs lay it out.
ViewGroup* newColumnHeaderRow();

}  // namespace qel
