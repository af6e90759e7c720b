#pragma once

// The "Logging" card of a Sequencer's Properties dialog: which fields the log records
// carry, and whether a logging expression runs after each logged transaction.

#include <array>

#include "toolkit/viewgroup.h"

namespace qel {

class CheckBox;
class EnumCycField;
class GenField;
class Sequencer;
class TitledVG;

class SeqConfigVG : public ViewGroup {
    QEL_CLASS(SeqConfigVG, ViewGroup)
public:
    static const char* defaultTabName() { return "Logging"; }

    Object* initialize() override;
    // A card lives only in its open dialog; nothing copies one.
    Object* copy() const override;
    Object* free() override;

    SeqConfigVG* configureSequencer(Sequencer* sequencer);
    // The flags and the logging expression back into the Sequencer.
    SeqConfigVG* accept();
    // The mode group again, then the card at its size.
    SeqConfigVG* reLayoutCard();
    SeqConfigVG* configurePanel();

    // The boxes in the order "Name", "Nominal", "Low Limit", "High Limit", "Result",
    // "Pass", "Time Stamp", "Description".
    CheckBox* box(int i) const { return boxes_[std::size_t(i)]; }
    EnumCycField* modeChoice() const { return mode_; }
    GenField* expressionField() const { return expression_; }

private:
    TitledVG* modeGroup_ = nullptr;
    std::array<CheckBox*, 8> boxes_{};
    EnumCycField* mode_ = nullptr;
    GenField* expression_ = nullptr;
    Sequencer* sequencer_ = nullptr;
};

}  // namespace qel
