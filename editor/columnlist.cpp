/*
 * Gives a list the font its columns are laid out in and builds the matching row of header buttons.
 * The list needs its font before buildColumnHeaders runs, because button widths are measured in
 * it.
 */
#include "editor/columnlist.h"

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/dispdriver.h"
#include "toolkit/viewgroup.h"

namespace qel {

QEL_DEFINE_CLASS(ColumnHeader, nullptr);
QEL_DEFINE_CLASS(ColumnList, nullptr);

Object* ColumnList::initialize() {
    super::initialize();
    if (currentDispDriver) font(currentDispDriver->allocFontByPropertyName("Bus Monitor Text"));
    // Set last, because from here on font() ignores the fonts it is given.
    fixed_ = true;
    return this;
}

ViewGroup* newColumnHeaderRow() {
    ViewGroup* header = ViewGroup::horizontal();
    header->betweenSpace(0);
    header->canStretchY(false)->stretchViewsToFill(false)->spaceViewsEqually(false);
    header->edgeTopBottomLeftRight(0, 0, 2, 0);
    return header;
}

void buildColumnHeaders(ViewGroup* header, ListView* body, Object* receiver, const std::vector<ColumnSpec>& columns) {
    // Relies on delete_ taking the view out of the row, so the next one moves to position 0.
    while (header->subViews() && header->subViews()->size() > 0)
        static_cast<View*>(header->subViews()->at(0))->delete_();
    DispDriver* d = currentDispDriver;
    const int charWidth = d ? d->widthOfStringInFont("0", body->font()) : 8;
    for (int c = 0; c < int(columns.size()); ++c) {
        ColumnHeader* b = ColumnHeader::new_();
        // Twelve characters of 7 pixels make a button 84 wide.
        b->width = columns[std::size_t(c)].characters * charWidth;
        b->label(columns[std::size_t(c)].name);
        b->onAction(Block::new_()->receiverSelectorWith(receiver, "clickOnHeader:", Word(c)));
        b->attachTo(header);
    }
}

}  // namespace qel
