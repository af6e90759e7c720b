#pragma once

// The file dialog of the main window's Open and Save As commands and of the tools: the
// file list with a choice of file types under the name, a title, and in save mode the
// overwrite question and a default extension for a name typed without one. After a
// serious error no existing file may be chosen for saving.

#include <string>
#include <utility>
#include <vector>

#include "editor/filelist.h"

namespace qel {

class EnumField;

class FileDlg : public FileList {
    QEL_CLASS(FileDlg, FileList)
public:
    Object* initialize() override;

    FileDlg* prepareForOpen();
    FileDlg* prepareForSaveAs();
    bool openMode() const { return openMode_; }
    // "TXT" stands for "*.TXT"; a text beginning with "*" is taken as it is.
    FileDlg* extensionFilter(const char* text);
    FileDlg* extensionDescription(const char* text);
    FileDlg* disableExtension();
    FileDlg* allowSecureExtension(bool flag);
    FileDlg* title(const char* text);
    FileDlg* label(const char* text) { return title(text); }
    // nil stands for the directory of the last run.
    using FileList::str;
    ListDlg* str(const char* path) override;
    // The directory the user last looked at; "" before the first run.
    std::string directoryName() const { return directory_; }

    // The file types offered, as pairs of description and pattern, the first chosen.
    std::vector<std::pair<std::string, std::string>> filterList() const;
    // Up to three characters of the pattern after "*.": "qel" from "*.qel".
    std::string defaultExtension() const;

    EnumField* typesField() const { return types_; }

    // Runs the dialog; answers it when a file was chosen, nil when cancelled.
    FileDlg* edit();
    FileDlg* getFilename();
    void fileTypeChosen();
    DlgBox* accept() override;

private:
    void applyFilter(const std::string& pattern);

    bool openMode_ = true;
    std::string directory_;
    std::string title_;
    std::string filter_;
    std::string description_;
    bool extensionDisabled_ = false;
    bool secureExtension_ = true;
    EnumField* types_ = nullptr;
};

}  // namespace qel
