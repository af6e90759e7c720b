#pragma once

// A page of the Advanced Device Configuration for one address space of a VXI instrument:
// the access fields, Add and Delete buttons (while editable), and a scrolled table of
// rows (name, offset, format, mode). The page edits views only; putInto() reads them
// back into the table.

#include <vector>

#include "instio/vxispacetable.h"
#include "toolkit/viewgroup.h"

namespace qel {

class Button;
class CXField;
class EnumField;
class GenField;

// The table's window: a fixed size whatever the rows, which its bar scrolls.
class VxiTableArea : public ViewGroup {
    QEL_CLASS(VxiTableArea, ViewGroup)
public:
    PackedPoint window;
    PackedPoint defaultExtent() override { return window; }
};

class VxiSpacePage : public ViewGroup {
    QEL_CLASS(VxiSpacePage, ViewGroup)
public:
    // Built and loaded from the table.
    static VxiSpacePage* on(const VxiSpaceTable& table, bool editable);

    // The buttons: a new row at the end, shown; and the list that asks which row goes.
    VxiSpacePage* addRegister();
    VxiSpacePage* deleteRegister();
    // Row k goes; nothing for an index outside the table.
    VxiSpacePage* deleteRowAt(int k);
    int rowCount() const { return static_cast<int>(rows_.size()); }
    ViewGroup* tableArea() const { return area_; }

    void putInto(VxiSpaceTable& table) const;

private:
    struct RowViews {
        ViewGroup* group;
        GenField* name;
        CXField* offset;
        EnumField* format;
        EnumField* mode;
    };
    void build(const VxiSpaceTable& table, bool editable);
    void addRowView(const VxiSpaceTable::Row& row);
    // After rows come or go: the table's extent, the dialog's focus order and, for a new
    // row, the scroll that brings it into sight.
    void tableChanged(bool showLast);

    VxiSpaceTable::Space space_ = VxiSpaceTable::registers;
    bool editable_ = false;
    EnumField* byteAccess_ = nullptr;
    EnumField* wordAccess_ = nullptr;
    EnumField* longWordAccess_ = nullptr;
    ViewGroup* buttons_ = nullptr;
    Button* addButton_ = nullptr;
    ViewGroup* area_ = nullptr;
    ViewGroup* rowGroup_ = nullptr;
    std::vector<RowViews> rows_;
};

}  // namespace qel
