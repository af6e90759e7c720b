#pragma once

// The "Data Format" card of a writing object's Properties dialog: how it writes arrays
// and values of several fields. The end-of-line text and the array separator are shown
// quoted; the multi-field format is "Data Only" or "(...) Syntax", the array format
// "Linear" or "Block". Accepting writes all four back to the object's write path.

#include "toolkit/viewgroup.h"

namespace qel {

class EnumField;
class GenField;
class IOBuffer;
class PropDlg;

class DataFormatVG : public ViewGroup {
    QEL_CLASS(DataFormatVG, ViewGroup)
public:
    static const char* defaultTabName() { return "Data Format"; }

    Object* initialize() override;
    // The settings shown and written back are the path's.
    DataFormatVG* formatPath(IOBuffer* path);
    DataFormatVG* showEOL(bool flag);
    bool showsEOL() const { return showsEOL_; }
    DataFormatVG* configurePanel();
    DataFormatVG* accept();

    GenField* eolField() const { return eolField_; }
    GenField* arraySepField() const { return arraySepField_; }
    EnumField* multiFieldChoice() const { return multiField_; }
    EnumField* arrayFormatChoice() const { return arrayFormat_; }

private:
    IOBuffer* path_ = nullptr;
    bool showsEOL_ = true;
    GenField* eolField_ = nullptr;
    GenField* arraySepField_ = nullptr;
    EnumField* multiField_ = nullptr;
    EnumField* arrayFormat_ = nullptr;
};

// The card a view adds to its object's Properties dialog and applies on OK. The dialog
// owns the card; the view only keeps it from adding to applying.
class DataFormatCard {
public:
    // Adds the card for the path unless the dialog's kind pages were claimed before
    // (wasClaimed, asked before the view's base added its pages) or there is no path.
    void addTo(PropDlg* dialog, bool wasClaimed, IOBuffer* path, bool eol);
    // Writes the settings back; false when there was no card.
    bool apply();
    void drop() { tab_ = nullptr; }
    DataFormatVG* tab() const { return tab_; }

private:
    DataFormatVG* tab_ = nullptr;
};

}  // namespace qel
