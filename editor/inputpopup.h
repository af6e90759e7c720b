#pragma once

// The pop-up of an Input dialog object: a prompt over an entry field, OK and Cancel.
// OK hands the typed text to the object; a text it refuses shows the refusal box, and
// the pop-up stays open with the focus back in the field and its time-out restarted.

#include "toolkit/dlgbox.h"

namespace qel {

class GenField;
struct InputRequest;

class InputPopup : public DlgBox {
    QEL_CLASS(InputPopup, DlgBox)
public:
    // Builds the pop-up for the request, which outlives it.
    InputPopup* request(InputRequest* asked);
    GenField* entry() const { return entry_; }
    DlgBox* accept() override;

private:
    void refuse();

    InputRequest* request_ = nullptr;
    GenField* entry_ = nullptr;
};

}  // namespace qel
