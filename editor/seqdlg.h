#pragma once

// The sequence transaction dialog ("Sequence Transaction"): one transaction of a
// Sequencer as choice and text fields on lines that follow its kind (TEST or EXEC), its
// nominal value and limits, and its pass and fail actions. The Sequencer fills the buffer from the
// transaction and stores it back after OK; the detail view opens the dialog, checks a
// pasted transaction with it and prints one through it.

#include <array>
#include <string>
#include <vector>

#include "editor/linedlg.h"
#include "kinds/seqtransbuffer.h"

namespace qel {

class Enum;
class EnumCycField;
class GenField;
class PrintLayout;
class Sequencer;

class SeqDlg : public LineDlg {
    QEL_CLASS(SeqDlg, LineDlg)
public:
    using Slot = SeqTransBuffer::Slot;

    Object* initialize() override;
    Object* free() override;

    // Edits the transaction at the index (at the end: a new default one); whether OK
    // stored it.
    bool transEditAt(Sequencer* sequencer, int index);
    // Loads the transaction at the index as an edit would (405 for a value the
    // dialog does not offer).
    void transParseTestAt(Sequencer* sequencer, int index);
    // The transaction laid out and added to the print-out under its caption.
    void transPrintDlgFor(Sequencer* sequencer, int index, PrintLayout* layout);

    int myLeftEdge() override;
    void updateDialog() override;
    // 630 for a shown name field or expression the transaction text cannot use.
    void checkFields();
    std::string invalidNamesFor(GenField* field);

    SeqTransBuffer& buffer() { return buffer_; }
    // The field of a slot (nil for the empty slot 5), its value's Enum for a choice.
    View* field(Slot s) const { return fields_[std::size_t(s)]; }
    GenField* textField(Slot s) const;
    Enum* choice(Slot s) const;
    // The nth label showing the text.
    GenField* label(const char* text, int nth = 0) const;
    EnumCycField* fixedLoggingChoice() const { return noLogging_; }

private:
    void build();
    void makeChoice(Slot s, bool dropDown, const char* name, std::initializer_list<std::pair<const char*, int>> entries);
    void makeText(Slot s);
    void makeLabel(const char* text);
    // The buffer into the fields, and back.
    void push();
    void pull();
    void prepare(Sequencer* sequencer, int index);
    // The operand of a next action and what goes before it.
    void addOperand(Line& line, Slot next);

    bool built_ = false;
    SeqTransBuffer buffer_;
    std::array<View*, SeqTransBuffer::numSlots> fields_{};
    std::vector<GenField*> labels_;
    EnumCycField* noLogging_ = nullptr;
    // Set while an edit or a print lays the dialog out.
    Sequencer* sequencer_ = nullptr;
};

}  // namespace qel
