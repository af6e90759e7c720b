/*
 * Builds the page's views from a table and turns them back into table rows. build() lays out the
 * access choices, the buttons, the header and the scrolled area, and addRowView() makes the fields
 * of loaded rows, new rows and the throwaway row that the header is measured from. Adding or
 * deleting changes rows_ and the groups inside rowGroup_ together, then calls tableChanged() to
 * lay the table out again. The order of rows_ is what the delete list shows and what putInto()
 * writes.
 */
#include "editor/vxispacepage.h"

#include <algorithm>

#include "editor/advdeviceparts.h"
#include "editor/cxfield.h"
#include "editor/dialogparts.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/listbox.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "textio/iotranscodes.h"
#include "toolkit/button.h"
#include "toolkit/dlgbox.h"
#include "toolkit/stringview.h"
#include "values/longint.h"

namespace qel {

// Both spaces' button messages reach the same rows.
QEL_DEFINE_CLASS(VxiTableArea, nullptr);
// The names must match the selector strings that build() gives the buttons.
QEL_DEFINE_CLASS(VxiSpacePage, nullptr, QEL_METHOD("addRegister", &VxiSpacePage::addRegister),
                 QEL_METHOD("deleteRegister", &VxiSpacePage::deleteRegister),
                 QEL_METHOD("addMemLocation", &VxiSpacePage::addRegister),
                 QEL_METHOD("deleteMemLocation", &VxiSpacePage::deleteRegister));

namespace {

constexpr AdvChoices vxiFormatChoices = {
    {"BYTE", ENCODING_BYTE}, {"WORD16", ENCODING_WORD16}, {"WORD32", ENCODING_WORD32}, {"REAL32", ENCODING_REAL32}};
constexpr AdvChoices vxiModeChoices = {
    {"READ", VxiSpaceTable::readMode}, {"WRITE", VxiSpaceTable::writeMode}, {"READ/WRITE", VxiSpaceTable::readWriteMode}};
constexpr int minTableWidth = 320;

// With stretching and equal spacing off, fields keep their own widths, which keeps the rows in
// line with the header.
ViewGroup* vxiRowGroup(bool horizontal) {
    ViewGroup* g = horizontal ? ViewGroup::horizontal() : ViewGroup::vertical();
    return g->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
}

StringView* vxiHeader(const char* text, int width, ViewGroup* into) {
    StringView* label = addLabel(text, into);
    label->centerJustify();
    label->maxWidth(width)->setDefaultExtent();
    return label;
}

}  // namespace

VxiSpacePage* VxiSpacePage::on(const VxiSpaceTable& table, bool editable) {
    auto* page = VxiSpacePage::new_();
    page->build(table, editable);
    return page;
}

void VxiSpacePage::build(const VxiSpaceTable& table, bool editable) {
    // Set before the rest, because the button selectors below depend on it, as does the delete
    // list's label later.
    space_ = table.space();
    editable_ = editable;
    makeVertical();
    canStretchX(false);
    canStretchY(false);
    spaceViewsEqually(false);
    topJustify();

    ViewGroup* access = advColumn();
    access->attachTo(this);
    {
        AdvRows rows(access);
        byteAccess_ = rows.add(
            "Byte Access (D8)",
            advChoice("byte access", {{"NONE", 0}, {"ODD ACCESS", 1}, {"ODD/EVEN ACCESS", 2}}, table.byteAccess), editable);
        // Always shows D16 ACCESS and is never editable; putInto() does not read it back.
        wordAccess_ = rows.add("Word Access (D16)", advChoice("word access", {{"NONE", 0}, {"D16 ACCESS", 1}}, 1), false);
        longWordAccess_ = rows.add("LongWord Access (D32)",
                                   advChoice("longword access", {{"NONE", 0}, {"D32 ACCESS", 1}}, table.longWordAccess),
                                   editable);
    }
    // On a read-only page buttons_ and addButton_ stay null, which is why later code tests them
    // before use.
    if (editable) {
        buttons_ = vxiRowGroup(true);
        buttons_->attachTo(this);
        const bool regs = space_ == VxiSpaceTable::registers;
        const std::pair<const char*, const char*> actions[] = {
            {table.addLabel(), regs ? "addRegister" : "addMemLocation"},
            {table.deleteLabel(), regs ? "deleteRegister" : "deleteMemLocation"}};
        for (const auto& [label, selector] : actions) {
            Button* b = Button::new_();
            b->label(label);
            b->action(Block::new_()->receiverSelector(this, selector));
            b->setDefaultExtent();
            b->attachTo(buttons_);
            // Keeps the first button made, Add, as the model for the look of later rows.
            if (!addButton_) addButton_ = b;
        }
    }

    // The header's columns take the widths of a row's fields.
    rowGroup_ = vxiRowGroup(false)->edge(false);
    // A blank row made only to be measured. addRowView() attaches to rowGroup_, so that group has
    // to exist first.
    addRowView(VxiSpaceTable::Row{});
    const RowViews sample = rows_.back();
    // Indented as the rows are inside the table area.
    ViewGroup* header = vxiRowGroup(true)->edgeTopBottomLeftRight(0, 0, 2 * defaultBetweenSpace(), 0);
    header->attachTo(this);
    const View* columns[] = {sample.name, sample.offset, sample.format, sample.mode};
    const char* titles[] = {"Name", " Offset", "Format", "Mode"};
    int lineHeight = 0;
    for (int i = 0; i < 4; ++i)
        lineHeight = vxiHeader(titles[i], const_cast<View*>(columns[i])->defaultExtent().x(), header)->defaultExtent().y();
    const int rowWidth = sample.group->defaultExtent().x();
    // The widths have been read by now. rows_ still points at the sample's views and must be
    // emptied too, or the sample would count as row 0 and be written out by putInto().
    rowGroup_->free();
    rows_.clear();

    auto* area = VxiTableArea::new_();
    area->window = PackedPoint(std::max(minTableWidth, rowWidth + 30), 20 + 3 * lineHeight);
    area->makeVertical()->canStretchX(false)->canStretchY(false)->stretchViewsToFill(false)->spaceViewsEqually(false);
    area->topJustify();
    area->enableVScrollbar();
    area->attachTo(this);
    area_ = area;
    rowGroup_ = vxiRowGroup(false)->edge(false);
    rowGroup_->attachTo(area_);
    for (const VxiSpaceTable::Row& row : table.rows) addRowView(row);
    // The page has no superview yet, so the search for a dialog in tableChanged() finds none here.
    if (!rows_.empty()) tableChanged(false);
}

void VxiSpacePage::addRowView(const VxiSpaceTable::Row& row) {
    RowViews v{};
    v.group = vxiRowGroup(true);
    v.name = GenField::new_();
    v.name->str(row.name.c_str());
    v.name->fieldWidth(8);
    v.name->centerJustify();
    v.offset = CXField::new_();
    // Each row gets its own LongInt; putInto() casts the field's model to that type without a
    // check, so the two must change together.
    v.offset->privateModel(LongInt::new_()->longValue(row.offset));
    v.offset->fieldWidth(8);
    v.offset->centerJustify();
    v.format = advChoice("encoding", vxiFormatChoices, row.format);
    v.mode = advChoice("mode", vxiModeChoices, row.mode);
    for (View* f : {static_cast<View*>(v.name), static_cast<View*>(v.offset), static_cast<View*>(v.format),
                    static_cast<View*>(v.mode)}) {
        f->setDefaultExtent();
        f->attachTo(v.group);
        advEditable(f, editable_);
    }
    v.group->attachTo(rowGroup_);
    // Rows made once the dialog is dressed take its colours, and the text of its buttons.
    if (superView()) {
        v.group->backgroundColorIndex(backgroundColorIndex());
        if (addButton_) {
            // A read-only page has no Add button to copy from, so only the background is set
            // there.
            v.group->foregroundColorIndex(addButton_->foregroundColorIndex());
            v.group->font(addButton_->font());
        }
    }
    rows_.push_back(v);
}

VxiSpacePage* VxiSpacePage::deleteRowAt(int k) {
    if (k < 0 || k >= rowCount()) return this;
    // The group is freed while its entry still exists; erasing then moves later rows down, so
    // deleting row 1 of three makes the old row 2 the new row 1.
    rows_[static_cast<std::size_t>(k)].group->free();
    rows_.erase(rows_.begin() + k);
    tableChanged(false);
    return this;
}

// The group's new extent comes first, since the layout and the scroll distance are worked out from
// it.
void VxiSpacePage::tableChanged(bool showLast) {
    rowGroup_->setDefaultExtent();
    area_->resetScrollbarOffsets();
    area_->reLayout();
    // The walk goes on to the top, so every enclosing dialog rebuilds its field list after rows
    // have come or gone.
    for (View* v = superView(); v; v = v->superView())
        if (auto* dialog = dynamic_cast<DlgBox*>(v)) dialog->createFieldList();
    if (showLast) {
        // With the data ending at 130 and the area at 100, the content moves up by 30; a last row
        // already in sight causes no scroll.
        const int below = area_->dataBottom() - area_->bottom();
        if (below > 0) area_->scroll(0, -below);
    }
    area_->scrollComplete();
    area_->repaint();
}

VxiSpacePage* VxiSpacePage::addRegister() {
    addRowView(VxiSpaceTable::Row{});
    tableChanged(true);
    return this;
}

// The list is filled in the order of rows_, so the chosen offset is the row index and rows with
// equal names stay distinct. Owned releases the box on either return.
VxiSpacePage* VxiSpacePage::deleteRegister() {
    Owned<ListBox> box(ListBox::new_());
    box->label(VxiSpaceTable(space_).deleteListLabel());
    // Takes the names as they stand in the fields now, including edits not yet put into a table.
    for (const RowViews& row : rows_) box->addStr(row.name->strAt(0).c_str());
    box->setDefaultExtent();
    // Puts the list at the right end of the buttons, level with their top.
    if (buttons_) box->origin(buttons_->outsideOrigin() + PackedPoint(buttons_->outsideExtent().x(), 0));
    if (!box->edit()) return this;
    return deleteRowAt(box->selectedStrOffset());
}

// Replaces the table's old rows, so calling it again does not pile up duplicates.
void VxiSpacePage::putInto(VxiSpaceTable& table) const {
    table.byteAccess = byteAccess_->enumValue();
    table.longWordAccess = longWordAccess_->enumValue() == 1;
    table.rows.clear();
    for (const RowViews& v : rows_)
        table.rows.push_back({v.name->strAt(0), static_cast<LongInt*>(v.offset->model())->longValue(),
                              v.format->enumValue(), v.mode->enumValue()});
}

}  // namespace qel
