#pragma once

// The words of compiled code: every instruction is an opcode word followed by its
// operand words. Objects and values that code names are indices into the reference
// table kept with the code (CodeRefs), so the words stay 32 bits on every platform.

#include <cstdint>
#include <iterator>

namespace qel {

using PCodeWord = std::int32_t;

enum class PCodeOp : PCodeWord {
#define QEL_OPCODE(name, number, ...) name = number,
#define QEL_LISTED_OPCODE(name, number, ...) name = number,
#include "engine/pcodeops.def"
};

// The word that holds the opcode.
constexpr PCodeWord opWord(PCodeOp op) { return static_cast<PCodeWord>(op); }

// The list runs in opcode order, from the first to the last.
inline constexpr PCodeWord opcodeNumbers[] = {
#define QEL_OPCODE(name, number, ...) number,
#define QEL_LISTED_OPCODE(name, number, ...) number,
#include "engine/pcodeops.def"
};
inline constexpr PCodeWord firstOpcode = opcodeNumbers[0];
inline constexpr PCodeWord lastOpcode = opcodeNumbers[std::size(opcodeNumbers) - 1];

// Codes inside operand lists.
namespace pcodetag {
inline constexpr PCodeWord singleIndex = 3082;   // a slice dimension: one index register
inline constexpr PCodeWord range = 3083;         // a slice dimension: from a register ...
inline constexpr PCodeWord wholeDim = 3084;      // ... to the end, or the whole dimension
inline constexpr PCodeWord localLeftSide = 3006; // an assignment's target is a register
inline constexpr PCodeWord builtInCall = 3010;   // eval_expr_node names a function row
}  // namespace pcodetag

}  // namespace qel
