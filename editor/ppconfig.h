#pragma once

// The Print Options dialog: six check boxes choosing what a printout of the program or
// of the selected objects contains. The four that the preferences also keep are set
// from them each time the dialog is shown.

#include "toolkit/dlgbox.h"

namespace qel {

class CheckBox;
struct PrintPreferences;

class PPConfig : public DlgBox {
    QEL_CLASS(PPConfig, DlgBox)
public:
    Object* initialize() override;

    // The preferences' print settings in boxes 3 to 6, then the dialog: nil after Cancel.
    PPConfig* editWith(const PrintPreferences& settings);
    PPConfig* showSettings(const PrintPreferences& settings);

    bool shouldPrintSubs() const;
    bool shouldPrintObjects() const;
    bool shouldPrintIndexPage() const;
    bool shouldPrintProgramOverView() const;
    bool shouldPrintSummaryPage() const;
    bool shouldPrintIoConfig() const;
    PPConfig* shouldPrintSubs(bool flag);
    PPConfig* shouldPrintObjects(bool flag);

    CheckBox* box(int i) const { return boxes_[i]; }

private:
    CheckBox* boxes_[6] = {};
};

}  // namespace qel
