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

    // Every held value goes back to its pin, which frees it once nothing reads it.
    void clear() override;
    // 999 without a data output.
    void execute() override;

private:
    // The data outputs come first, from 1.
    std::int16_t depth() const { return static_cast<std::int16_t>(numDataOutputs()); }
};

}  // namespace qel
