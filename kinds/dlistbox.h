#pragma once

// List Box: the operator picks one entry of a list, or in multiple-selection mode any
// number of them, in a pop-up. OK fires "Text" and "Index" ("Indices") with the choice,
// Cancel fires "Cancel"; the default entry is highlighted when the pop-up opens, and
// keeps its text when the entries change.

#include <cstdint>
#include <string>
#include <vector>

#include "kinds/dialog.h"

namespace qel {

class DListBox : public Dialog {
    QEL_CLASS(DListBox, Dialog)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;

    const std::vector<std::string>& entries() const { return entries_; }
    // The default stays on the entry of the same text (the last such), else the first.
    DListBox* entries(std::vector<std::string> texts);
    // The default entry's text: ten blanks while there are no entries.
    const char* defaultText() const;
    std::int32_t defaultIndex() const { return default_; }
    // 405 when no entry has that text.
    DListBox* defaultText(const char* text);

    bool multiSelection() const { return multiSelect_; }
    // Renames output 2 "Indices" (on) or "Index" (off).
    DListBox* multiSelection(bool flag);
    DListBox* multiSelectionNoTermChange(bool flag);
    const char* okText() const { return labels_[0].c_str(); }
    DListBox* okText(const char* text) { return label(0, text); }
    const char* defOkText() const { return "OK"; }
    const char* cancelText() const { return labels_[1].c_str(); }
    DListBox* cancelText(const char* text) { return label(1, text); }
    const char* defCancelText() const { return "Cancel"; }
    const char* selectAllText() const { return labels_[2].c_str(); }
    DListBox* selectAllText(const char* text) { return label(2, text); }
    const char* defSelectAllText() const { return "Select All"; }
    const char* clearAllText() const { return labels_[3].c_str(); }
    DListBox* clearAllText(const char* text) { return label(3, text); }
    const char* defClearAllText() const { return "Clear All"; }
    std::int32_t numEntriesDisplayed32() const { return entriesShown_; }
    DListBox* numEntriesDisplayed32(std::int32_t n);

    StrArray* dataInputNames() const override;
    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;
    bool hasImplementation() const override { return true; }
    // Asks the operator; 323 for a list with no entries, 914 when no pop-up can be shown.
    void execute() override;
    void queryOutputPinsState(std::uint8_t* fired) const override;
    NPortDevice* propagate(InterpThread* thread) override;
    NPortDevice* inferTypes() override;

private:
    enum class Fired : std::uint8_t { none, chosen, cancelled, timedOut };

    DListBox* label(int i, const char* text);
    void removeEmptyEntries();
    // What the last run fires: outputs 1 and 2, 3, 4, or none after Stop.
    std::vector<std::int16_t> firedPins() const;

    std::vector<std::string> entries_;
    std::int32_t default_ = 0;
    bool multiSelect_ = false;
    std::string labels_[4] = {"OK", "Cancel", "Select All", "Clear All"};
    std::int32_t entriesShown_ = 10;
    Fired fired_ = Fired::none;
};

}  // namespace qel
