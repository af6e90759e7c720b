#pragma once

// The sequence transaction dialog's buffer: one slot per setting the dialog shows, a
// choice's code or a field's text, filled from a transaction before the edit and
// stored back into it after OK.

#include <array>
#include <cstdint>
#include <string>

namespace qel {

struct SeqTransBuffer {
    enum Slot : int {
        mode, name, enable, enableExpr, logEnable, unused, procName, specType, specMaxOp, specMinOp, specLimitOp,
        specMin, specMax, specNominal, specMinTol, specMaxTol,
        passOp, passProcName, passNext, passReturn, passGoto, passRepeat, passError, passEvaluate,
        failOp, failProcName, failNext, failReturn, failGoto, failRepeat, failError, failEvaluate,
        comment, numSlots
    };
    struct Value {
        std::int16_t code = 0;
        std::string text;
    };
    // The operand slot of a next action (RETURN to EVALUATE) on the pass or fail side.
    static Slot operandSlot(Slot next, std::int16_t action) { return Slot(next + action); }

    std::array<Value, numSlots> slots;

    Value& operator[](Slot s) { return slots[std::size_t(s)]; }
    const Value& operator[](Slot s) const { return slots[std::size_t(s)]; }
};

}  // namespace qel
