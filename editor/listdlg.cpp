/*
 * Lets the user choose one line of a list in a dialog, with the list's highlight as the only
 * record of the choice. str() and selectedStrOffset() read it directly, startEdit() proposes a
 * line when there is none, and cancel() removes it. The list's selected action leads to
 * selectFromListView(), which works through the default button.
 */
#include "editor/listdlg.h"

#include "editor/listview.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/strarray.h"
#include "toolkit/button.h"

namespace qel {

QEL_DEFINE_CLASS(ListDlg, nullptr, QEL_METHOD("updateFromListView", &ListDlg::updateFromListView),
                 QEL_METHOD("selectFromListView", &ListDlg::selectFromListView));

Object* ListDlg::initialize() {
    super::initialize();
    listView_ = ListView::new_();
    listView_->changeAction(Block::new_()->receiverSelector(this, "updateFromListView"));
    listView_->selectedAction(Block::new_()->receiverSelector(this, "selectFromListView"));
    fieldVG()->edge(true);
    addField(listView_);
    addOKButton();
    addCancelButton();
    return this;
}

ListDlg* ListDlg::model(StrArray* texts) {
    listView_->privateModel(texts);
    listView_->layoutScrollbars();
    return this;
}

StrArray* ListDlg::texts() const { return listView_->lines(); }

ListDlg* ListDlg::addStr(const char* text) {
    listView_->addStr(text);
    return this;
}

ListDlg* ListDlg::sort() {
    listView_->sortLines();
    return this;
}

ListDlg* ListDlg::kbdFindEnabled(bool flag) {
    listView_->kbdFindEnabled(flag);
    return this;
}

const char* ListDlg::str() const {
    const int line = listView_->highlightedLine();
    return line >= 0 ? strAt(line) : nullptr;
}

ListDlg* ListDlg::str(const char* text) {
    listView_->highlightStr(text);
    return this;
}

const char* ListDlg::strAt(int i) const { return texts() ? texts()->strAt(i) : nullptr; }

int ListDlg::selectedStrOffset() const { return listView_->highlightedLine(); }

ListDlg* ListDlg::clear() {
    listView_->clear();
    return this;
}

void ListDlg::startEdit() {
    if (!str()) listView_->highlightAndShow(0);
    DlgBox::startEdit();
}

// Choosing a line ends the dialog as its default button would.
void ListDlg::selectFromListView() {
    Button* b = defaultButton();
    if (!b) {
        accept();
        return;
    }
    // The dialog records its button by index, so the default button's place is found and set
    // before selectEdit() is called.
    for (int i = 0; i < buttonCount(); ++i)
        if (buttonAt(i) == b) selectedButton(i);
    b->selectEdit();
}

bool ListDlg::cancel() {
    // From here str() gives nil and selectedStrOffset() -1, so no line passes for a choice after
    // Cancel.
    listView_->unHighlight();
    return DlgBox::cancel();
}

}  // namespace qel
