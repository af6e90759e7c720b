/*
 * Sets up the caller's file dialog for writing or reading, runs it, and returns the chosen name,
 * or an empty string when the dialog is not confirmed.
 */
#include "editor/askfile.h"

#include "editor/filedlg.h"
#include "toolkit/dispdriver.h"

namespace qel {

std::string askFileToWrite(FileDlg*& dialog, const char* title, const char* proposed, const char* description,
                           const char* filter) {
    // The pointer is taken by reference, so the new dialog lands in the caller's variable and the
    // next call finds it there.
    if (!dialog) dialog = static_cast<FileDlg*>(FileDlg::new_());
    dialog->title(title);
    // A kept dialog still has the buttons of its last use; without this they would be added again.
    dialog->removeAllButtons();
    dialog->addOKButton();
    dialog->addCancelButton();
    if (description) dialog->extensionDescription(description);
    dialog->str(proposed ? proposed : dialog->directoryName().c_str());
    if (filter) dialog->extensionFilter(filter);
    dialog->prepareForSaveAs();
    dialog->setDefaultExtent();
    dialog->centerWithin(currentDispDriver);
    dialog->areYouSureDialog(true);
    dialog->fileMustExist(false);
    return dialog->edit() ? dialog->str() : "";
}

std::string askFileToRead(FileDlg*& dialog, const char* title) {
    if (!dialog) dialog = static_cast<FileDlg*>(FileDlg::new_());
    dialog->title(title);
    dialog->allowSecureExtension(false);
    dialog->fileMustExist(true);
    dialog->removeAllButtons();
    dialog->addOKButton();
    dialog->addCancelButton();
    dialog->str(dialog->directoryName().c_str());
    dialog->prepareForOpen();
    dialog->setDefaultExtent();
    dialog->centerWithin(currentDispDriver);
    dialog->areYouSureDialog(false);
    return dialog->edit() ? dialog->str() : "";
}

}  // namespace qel
