#pragma once

// The transaction dialog ("I/O Transaction"): one transaction of a transaction list
// shown as choice and expression fields on lines that follow the chosen action,
// encoding and format. The owner fills the record (which lists it offers, then the
// transaction's settings) and takes it back when the user presses OK or NOP. The
// same class checks that a pasted transaction can be shown and prints one.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/linedlg.h"
#include "textio/transchoices.h"
#include "textio/transbuffer.h"

namespace qel {

class Enum;
class EnumField;
class GenField;
class MIOPath;
class PrintLayout;

class TransDlg : public LineDlg {
    QEL_CLASS(TransDlg, LineDlg)
public:
    static constexpr int maxDimensions = 10;

    Object* initialize() override;
    Object* free() override;

    // Runs the edit of transaction index of list; non-nil when accepted.
    Object* transEditAt(MIOPath* list, int index);
    // The pasted transaction at index must be one this dialog can show (600).
    void transParseTestAt(MIOPath* list, int index);
    // The transaction laid out as an edit shows it, onto the print-out under its caption.
    void transPrintDlgFor(MIOPath* list, int index, PrintLayout* layout);

    DlgBox* accept() override;
    TransDlg* disableTrans();
    int myLeftEdge() override;
    void updateDialog() override;
    // 660 when a placed expression names a reserved word of the transaction language.
    void checkFields();
    // The reserved words an expression field names, or "" (also for a field not placed).
    std::string invalidNamesFor(GenField* field);
    // The names of an expression's text that are reserved words, or "".
    static std::string reservedNamesIn(const char* text);

    TransBuffer& record() { return record_; }
    // A drop-down list, or a button that steps through its entries where a click is enough.
    View* choiceField(TransChoiceId id) const { return choices_[std::size_t(id)]; }
    Enum* choiceModel(TransChoiceId id) const;
    // The expression and text fields, by what they hold.
    enum TextSlot : int {
        IntervalText,
        MaskText,
        CompareText,
        ItemText,
        CommandText,
        LearnCommandText,
        DigitsText,
        WidthText,
        NumCharsText,
        TokenCharsText,
        PrefixText,
        CoordFieldsText,
        CaseText,
        MainText,
        AddressText,
        numTextSlots
    };
    GenField* textField(TextSlot s) const { return texts_[std::size_t(s)]; }
    GenField* sizeField(int i) const { return sizes_[std::size_t(i)]; }
    EnumField* readRegField() const { return names_[0]; }
    EnumField* writeRegField() const { return names_[1]; }
    EnumField* readMemField() const { return names_[2]; }
    EnumField* writeMemField() const { return names_[3]; }
    // The owner's instruments, shown when it talks to several.
    EnumField* targetField() const { return names_[4]; }
    GenField* label(const char* text) const;
    // The dimension sizes between the record's array text and the size fields.
    void getDimSizeFromModel();
    void putDimSizeToModel();

private:
    enum class Shown { none, read, write };

    void build();
    View* makeChoice(TransChoiceId id);
    GenField* makeText(bool follows);
    GenField* makeLabel(const char* text, bool narrow);
    // The record into the fields, and back.
    void push();
    void pull();
    // The choice shows the prepared list the owner picked: its name and entries, the code
    // when the list has it, else the first.
    void offer(TransChoiceId id, TransListId list, std::int16_t code);
    void setChoice(TransChoiceId id, std::int16_t code);
    std::int16_t choice(TransChoiceId id) const;
    std::string text(TextSlot s) const;
    void setText(TextSlot s, const std::string& t);
    void useEntries(TransChoiceId into, TransChoiceId from);
    // Starts an edit or a print: the record filled and the first layout run.
    void prepare(MIOPath* list, int index);
    // A register or memory list brought into its field; false when it is empty.
    bool nameListUpToDate(EnumField* field, const std::vector<std::string>& names, const std::string& shown);
    [[noreturn]] void raiseNotConfigured(const char* what);

    bool built_ = false;
    TransBuffer record_;
    std::array<View*, numTransChoices> choices_{};
    std::array<GenField*, numTextSlots> texts_{};
    std::array<GenField*, maxDimensions> sizes_{};
    std::array<GenField*, maxDimensions> commas_{};
    std::array<EnumField*, 5> names_{};
    std::vector<GenField*> labels_;
    MIOPath* transactionOwner_ = nullptr;
    bool laidOut_ = false;
    std::int16_t lastWriteEncoding_ = -1;
    Shown lastShown_ = Shown::none;
    // The array modes offered for this edit: the owner's, or TO END: kept for a saved read.
    TransListId arrayModes_ = TransListId::SizeOrToEnd;
};

}  // namespace qel
