#pragma once

// The open view of List Box: its entries, edited one per line, the entry highlighted
// when the pop-up opens, and whether the operator may pick several. The Properties
// dialog adds the number of lines shown and the buttons' labels to the pop-up's title
// and time-out.

#include "editor/pdialog.h"

namespace qel {

class DListBox;

class PDListBox : public PDialog {
    QEL_CLASS(PDListBox, PDialog)
public:
    std::vector<Setting> settings() override;
    CheckBox* multiBox() const;
    PDListBox* enableMultiSelection();
    PDListBox* disableMultiSelection();

    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;

    struct ListPage {
        CXField* shown = nullptr;
        EditView* labels[4] = {};
    };
    const ListPage& listPage() const { return page_; }

protected:
    void install() override;
    void refresh() override;
    bool rowEnabled(const Row& row) override;
    Container* newMirror(const Setting& s) override;
    void load(const Setting& s, Container* mirror) override;
    void store(const Setting& s, Container* mirror) override;

private:
    DListBox* listModel() const;
    PDListBox* multiSelection(bool flag);
    ListPage page_;
};

}  // namespace qel
