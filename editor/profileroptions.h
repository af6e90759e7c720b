#pragma once

// The "Profiler Options" dialog: the digits after the point of the two time columns,
// whether only contexts that ran are listed, and how the table is saved: the file
// (chosen with a file dialog from the button that shows its name), whether a save
// replaces the file or adds to it, and whether it is written comma-delimited.

#include <string>

#include "toolkit/dlgbox.h"

namespace qel {

class Button;
class CheckBox;
class FileDlg;
class GenField;

struct ProfilerOptions {
    int percentDigits = 2;
    int secondsDigits = 3;
    bool showOnlyExecuted = false;
    std::string saveFileName = "profile.dat";
    bool overwrite = true;
    bool commaDelimited = false;
};

class ProfilerOptionsDlg : public DlgBox {
    QEL_CLASS(ProfilerOptionsDlg, DlgBox)
public:
    Object* free() override;

    // Builds the fields showing the options, with OK and Cancel.
    ProfilerOptionsDlg* fill(const ProfilerOptions& options);
    // What the fields hold now; a digit count that is not a number from 0 to 15 keeps
    // the count it had.
    ProfilerOptions chosen() const;
    // The file button: a file dialog titled "Save data filename" for data files; a name
    // chosen becomes the button's.
    ProfilerOptionsDlg* chooseFileName();

    GenField* percentField() const { return percent_; }
    GenField* secondsField() const { return seconds_; }
    CheckBox* onlyExecutedBox() const { return onlyExecuted_; }
    CheckBox* overwriteBox() const { return overwrite_; }
    CheckBox* commaBox() const { return comma_; }
    Button* fileButton() const { return file_; }

private:
    ProfilerOptions given_;
    GenField* percent_ = nullptr;
    GenField* seconds_ = nullptr;
    CheckBox* onlyExecuted_ = nullptr;
    CheckBox* overwrite_ = nullptr;
    CheckBox* comma_ = nullptr;
    Button* file_ = nullptr;
    FileDlg* fileDialog_ = nullptr;
};

}  // namespace qel
