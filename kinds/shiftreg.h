#pragma once

// Shift Register: output 1 ("Current") carries the latest input and output k + 1 the
// input of k runs before. The held values are the outputs' signals, lent to the pins
// and owned here.

#include "kinds/clearable.h"

namespace qel {

class ShiftReg : public Clearable {
    QEL_CLASS(ShiftReg, Clearable)
public:
    Object* initialize() override;
    Object* free() override;

    // One name for the next output: "2 Prev" after "Current" and "1 Prev".
    StrArray* dataOutputNames() const override;
    // Only the last of several data outputs may be deleted.
    Object* awake() override;
    // Deleting a place other than the last drops the last one instead: every later
    // output takes the name and the value of the one before it.
    NPortDevice* deleteOutput(std::int16_t n) override;

    // Every held value goes back to its pin, which frees it once nothing reads it.
    void clear() override;
    // 999 without a data output.
    void execute() override;

private:
    // The data outputs come first, from 1.
    std::int16_t depth() const { return static_cast<std::int16_t>(numDataOutputs()); }
    void markOptionalLast();
};

}  // namespace qel
