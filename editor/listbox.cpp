/*
 * Couples a scrolling list with a text entry in a dialog, where the entry's text is the answer.
 * The list reports back through two blocks: a moved highlight leads to updateFromListView(), which
 * copies the line into the entry, and a chosen line leads to accept(). In the other direction
 * str(text) fills the entry and has the list look for an equal line. selectedOffset_ keeps the
 * answer's index until startEdit() resets it.
 */
#include "editor/listbox.h"

#include <cstring>

#include "editor/genfield.h"
#include "editor/listview.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(ListBox, nullptr, QEL_METHOD("updateFromListView", &ListBox::updateFromListView));

Object* ListBox::initialize() {
    super::initialize();
    entry_ = GenField::new_();
    listView_ = ListView::new_();
    listView_->changeAction(Block::new_()->receiverSelector(this, "updateFromListView"));
    listView_->selectedAction(Block::new_()->receiverSelector(this, "accept"));
    addField(listView_);
    addField(entry_);
    addOKButton();
    addCancelButton();
    entry_->str("");
    entry_->setDefaultExtent();
    return this;
}

ListBox* ListBox::model(StrArray* texts) {
    listView_->privateModel(texts);
    listView_->layoutScrollbars();
    return this;
}

ListBox* ListBox::addStr(const char* text) {
    listView_->addStr(text);
    return this;
}

ListBox* ListBox::sort() {
    listView_->sortLines();
    return this;
}

ListBox* ListBox::kbdFindEnabled(bool flag) {
    listView_->kbdFindEnabled(flag);
    return this;
}

ListBox* ListBox::label(const char* text) {
    title(text);
    return this;
}

const char* ListBox::str() const { return entry_->str(); }

ListBox* ListBox::str(const char* text) {
    // An edit under way is ended before the text is replaced, and a new one is started on the new
    // text.
    if (entry_->editingActive()) {
        entry_->cancel();
        entry_->str(text);
        entry_->startEdit();
    } else {
        entry_->str(text);
    }
    listView_->highlightStr(text);
    return this;
}

const char* ListBox::strAt(int i) const { return listView_->lines() ? listView_->lines()->strAt(i) : nullptr; }

int ListBox::size() const { return listView_->lines() ? listView_->lines()->size() : 0; }

ListBox* ListBox::select(int i) {
    if (i < 0) return nullptr;
    selectedOffset_ = i;
    str(strAt(i));
    accept();
    return this;
}

int ListBox::selectedStrOffset() {
    if (selectedOffset_ >= 0) return selectedOffset_;
    const std::string typed = entry_->str();
    const int line = listView_->highlightedLine();
    // The highlighted line is tried before the search, so among equal texts it wins over the
    // first.
    if (line >= 0 && typed == strAt(line)) return selectedOffset_ = line;
    for (int i = 0; i < size(); ++i)
        if (typed == strAt(i)) return selectedOffset_ = i;
    return -1;
}

ListBox* ListBox::clear() {
    listView_->clear();
    return this;
}

void ListBox::updateFromListView() {
    const int line = listView_->highlightedLine();
    entry_->str(line >= 0 ? strAt(line) : "");
}

void ListBox::startEdit() {
    const int line = listView_->highlightedLine() >= 0 ? listView_->highlightedLine() : 0;
    if (size() > 0) listView_->makeLineVisible(line);
    if (std::strlen(entry_->str()) == 0 && size() > 0) entry_->str(strAt(line));
    // Drops the index of an earlier run, which selectedStrOffset() would otherwise return without
    // looking at the entry.
    selectedOffset_ = -1;
    DlgBox::startEdit();
}

DlgBox* ListBox::accept() {
    entry_->accept();
    return DlgBox::accept();
}

bool ListBox::cancel() {
    entry_->cancel();
    listView_->unHighlight();
    return DlgBox::cancel();
}

}  // namespace qel
