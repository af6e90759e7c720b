#pragma once

// The pop-up list of a List Box object: lines to choose from over OK and Cancel, and in
// multiple-selection mode Select All and Clear All. The caller sets the lines, labels,
// fonts and the number of visible lines first and the mode last (the mode rebuilds the
// list and the buttons), then highlights a line with name. Choosing a line (double
// click, Enter) or OK accepts; Select All and Clear All do not end the pop-up.

#include <string>
#include <vector>

#include "toolkit/dlgbox.h"

namespace qel {

class ListView;

class EListBox : public DlgBox {
    QEL_CLASS(EListBox, DlgBox)
public:
    Object* initialize() override;

    ListView* listView() const { return list_; }
    EListBox* addStr(const char* text);
    int size() const;
    const char* strAt(int i) const;
    EListBox* label(const char* text);

    EListBox* okButtonText(const char* text);
    EListBox* cancelButtonText(const char* text);
    EListBox* selAllButtonText(const char* text);
    EListBox* clrAllButtonText(const char* text);
    EListBox* listEntryFont(FontIndex f);
    EListBox* buttonFont(FontIndex f);
    EListBox* numElements(int lines);
    bool multipleSelection() const { return multi_; }
    EListBox* multipleSelection(bool flag);

    // Highlights the line of that text and scrolls it into view; in multiple mode it
    // is chosen too.
    EListBox* name(const char* text);
    using DlgBox::str;
    // The highlighted line's text (nil for none) and its position (-1).
    const char* str() const override;
    int index() const;
    std::vector<std::string> stringsSelected() const;
    std::vector<int> indicesSelected() const;
    void selectAll();
    void clearAll();

    // At most 20 characters of a label.
    static std::string clipButtonText(const std::string& text);

private:
    ListView* newList();

    ListView* list_ = nullptr;
    int visibleLines_ = 10;
    bool multi_ = false;
    FontIndex entryFont_ = 0;
    FontIndex buttonFont_ = 0;
    std::string labels_[4] = {"OK", "Cancel", "Select All", "Clear All"};
};

}  // namespace qel
