#pragma once

// The open view of the Input dialogs: the prompt, the value the entry field starts
// with, the constraint an entered value must meet and the text that refuses one. The
// Properties dialog adds password masking, the entry field's width and the buttons'
// labels to the pop-up's title and time-out.

#include "editor/pdialog.h"

namespace qel {

class InputDlg;

class PInputDlg : public PDialog {
    QEL_CLASS(PInputDlg, PDialog)
public:
    std::vector<Setting> settings() override;
    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;

    struct InputPage {
        CheckBox* masking = nullptr;
        CXField* width = nullptr;
        EditView* okText = nullptr;
        EditView* cancelText = nullptr;
    };
    const InputPage& inputPage() const { return page_; }

protected:
    // The constraint's field edits the object's expression itself.
    Container* valueOf(const Row& row) override;

private:
    InputDlg* inputModel() const;
    InputPage page_;
};

}  // namespace qel
