// MSWindow: the standard message boxes, shown as the toolkit's own dialogs inside the
// main window; a remote service has no one to answer them and keeps to the console.

#include <string>

#include "runtime/owned.h"
#include "toolkit/button.h"
#include "toolkit/mswindow.h"
#include "toolkit/okbox.h"

namespace qel {

namespace {

// The text in a box of the title's name with the given buttons; answers the box after
// its run, or nil when it was cancelled.
template <class Setup>
int runBox(DispDriver* driver, const char* title, const char* text, Setup&& setup) {
    Owned<OKBox> box(OKBox::new_());
    box->title(title);
    box->printLines(text);
    setup(box.get());
    box->setDefaultExtent();
    box->centerWithin(driver);
    const bool accepted = box->edit() != nullptr;
    return accepted ? box->selectedButton() : -1;
}

}  // namespace

int MSWindow::messageBox(const char* text, int level) {
    if (startOptions.serviceMode) return consoleMessageBox(text, level);
    runBox(currentDispDriver, level == 1 ? "Caution" : "Error", text, [](OKBox*) {});
    return boxOk;
}

void MSWindow::cannotQuitDialog() {
    if (startOptions.serviceMode) return DispDriver::cannotQuitDialog();
    runBox(this, startOptions.applicationTitle,
           "Windows cannot exit while a Qel program is still running.  "
           "Please stop the Qel program before attempting to exit Windows.",
           [](OKBox*) {});
}

// 1 save, 2 discard, 0 cancel.
int MSWindow::confirmQuitDialog(const char* name) {
    if (startOptions.serviceMode) return DispDriver::confirmQuitDialog(name);
    const std::string text =
        name ? std::string("Do you want to save changes to \n") + name + "?" : "Do you want to save changes?";
    const int chosen = runBox(this, startOptions.applicationTitle, text.c_str(), [](OKBox* box) {
        box->removeAllButtons();
        box->addButton("Yes");
        box->addButton("No");
        box->addCancelButton();
        box->setDefaultButton(0);
    });
    return chosen == 0 ? 1 : chosen == 1 ? 2 : 0;
}

}  // namespace qel
