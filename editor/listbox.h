#pragma once

// The modal dialog that asks for a text which the user may pick from a list or type in
// the entry under it. Moving the highlight copies the line into the entry; edit answers
// the dialog after OK or a double click, nil after Cancel, and str tells the text.

#include <cstdint>

#include "toolkit/dlgbox.h"

namespace qel {

class GenField;
class ListView;
class StrArray;

class ListBox : public DlgBox {
    QEL_CLASS(ListBox, DlgBox)
public:
    Object* initialize() override;

    GenField* entry() const { return entry_; }
    ListView* listView() const { return listView_; }
    using DlgBox::model;
    // The dialog takes the texts; the list shows them.
    ListBox* model(StrArray* texts);
    ListBox* addStr(const char* text);
    ListBox* sort();
    ListBox* kbdFindEnabled(bool flag);
    ListBox* label(const char* text);
    // The entry's text.
    const char* str() const override;
    const char* name() const override { return str(); }
    ListBox* str(const char* text);
    ListBox* name(const char* text) { return str(text); }
    const char* strAt(int i) const;
    int size() const;
    // Records the choice of line i, shows it in the entry and accepts; nil for a
    // negative index.
    ListBox* select(int i);
    // The line whose text the entry holds: the highlighted one when it matches, else
    // the first; -1 when none does.
    int selectedStrOffset();
    ListBox* clear();

    void updateFromListView();
    DlgBox* accept() override;
    bool cancel() override;

protected:
    void startEdit() override;

private:
    GenField* entry_ = nullptr;
    ListView* listView_ = nullptr;
    std::int32_t selectedOffset_ = -1;
};

}  // namespace qel
