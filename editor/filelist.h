#pragma once

// The environment's own file chooser: the entries of one directory (sub-directories
// first, then the files that pass the extension filter) over a field for the file
// name. The listing follows the typing, Tab completes the name, a typed "*.ext" sets
// the filter, and OK refuses a missing file or asks before an existing one is
// replaced, as the dialog's flags say. The chosen path is the dialog's str.

#include <initializer_list>
#include <string>

#include "editor/listdlg.h"

namespace qel {

class DirList;
class FileField;

class FileList : public ListDlg {
    QEL_CLASS(FileList, ListDlg)
public:
    Object* initialize() override;
    Object* free() override;

    FileList* fileMustExist(bool flag);
    FileList* areYouSureDialog(bool flag);
    FileField* nameField() const { return nameField_; }
    DirList* listing() const { return dir_; }

    // A path, which may end in a wildcard that sets the filter ("*.qel") or clears it
    // ("*.*", "*"): lists its directory and shows it in the name field.
    using ListDlg::str;
    ListDlg* str(const char* path) override;
    FileList* name(const char* path) { return static_cast<FileList*>(str(path)); }
    // The name field's text.
    const char* str() const override;
    FileList* label(const char* text);
    std::string directoryName() const;

    FileList* select(int i);
    FileList* selectName(const char* path);
    FileList* autoComplete();
    void updateFromListView() override;
    void selectFromListView() override;
    void notifyKeyboardAction();
    bool keyboardEvent() override;
    DlgBox* accept() override;

    // The refusals: answers whether the dialog must refuse the missing file, and
    // whether it may replace the existing one.
    virtual bool fileDoesntExistDlgBox(const char* path);
    virtual bool areYouSureDlgBox(const char* path);

protected:
    void startEdit() override;
    // A modal box of lines over the given buttons; answers the index of the button
    // pressed, -1 when the box was cancelled.
    static int askBox(const char* title, const std::string& text, std::initializer_list<const char*> buttons,
                      int defaultIndex);

private:
    // Lists the directory of path and mirrors it in the list.
    void moveListingTo(const char* path);
    void relist();
    // The first entry beginning with the base name of path, ignoring case; -1 for none
    // and for an empty base name.
    int entryMatching(const std::string& path) const;
    void highlightEntry(int i);
    void showInField(const std::string& text, int caret = -1);
    void stayInDialog();

    FileField* nameField_ = nullptr;
    bool confirmOverwrite_ = false;
    bool mustExist_ = false;
    DirList* dir_ = nullptr;
    mutable std::string text_;
};

}  // namespace qel
