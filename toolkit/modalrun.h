#pragma once

// What a modal dialog's run does around the dialog's own steps, alike for DlgBox and
// ButtonBox: the default cursor and the screen under the dialog kept as the run
// begins, the dialog on the driver's modal stack and tool tips off while it runs, and
// the screen put back when the run ends where it began, so that nothing under the
// dialog has to draw again.

#include "toolkit/packedpoint.h"

namespace qel {

class View;

class ModalRun {
public:
    // The cursor pushed, the screen under the dialog saved, the dialog made modal.
    void begin(View* dialog);
    // The dialog off the modal stack, tool tips back; its steps are done.
    void leave(View* dialog);
    // A raise inside the run: the dialog leaves, erased and detached, the screen
    // forgotten, the cursor popped, and the error goes on.
    [[noreturn]] void abandon(View* dialog);
    // Puts the screen back under the dialog when it has neither moved nor changed size
    // since the run began; the dialog counts as erased then. Answers whether it did.
    bool restoreUnder(View* dialog);
    void forget();
    // The dialog detached and the cursor popped.
    void end(View* dialog);

private:
    void* image_ = nullptr;
    PackedPoint origin_, extent_;
};

}  // namespace qel
