#pragma once

// The modal dialog that picks one text out of a scrolling list over OK and Cancel. A
// double click (or the space key) on a line ends it as OK does; edit answers the dialog
// then, nil after Cancel, and str or selectedStrOffset tell the choice.

#include "toolkit/dlgbox.h"

namespace qel {

class ListView;
class StrArray;

class ListDlg : public DlgBox {
    QEL_CLASS(ListDlg, DlgBox)
public:
    Object* initialize() override;

    ListView* listView() const { return listView_; }
    // The dialog takes the texts; the list shows them.
    using DlgBox::model;
    ListDlg* model(StrArray* texts);
    StrArray* texts() const;
    ListDlg* addStr(const char* text);
    ListDlg* sort();
    ListDlg* kbdFindEnabled(bool flag);
    // The highlighted line's text, nil when none is highlighted.
    const char* str() const override;
    // Highlights and centres the line of that text; none when no line has it.
    virtual ListDlg* str(const char* text);
    const char* strAt(int i) const;
    int selectedStrOffset() const;
    ListDlg* clear();

    // The list's actions.
    virtual void updateFromListView() {}
    virtual void selectFromListView();
    bool cancel() override;

protected:
    void startEdit() override;

private:
    ListView* listView_ = nullptr;
};

}  // namespace qel
