#pragma once

// Checks a block of compiled code once, before it runs: every instruction is whole,
// every register is inside its file, every reference names an entry of the right kind
// and every branch lands on the start of an instruction. An instruction that fails a
// check becomes a trap that raises 999 when it is reached, so the interpreter's
// handlers never check bounds and code that is never reached costs nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/pcodeop.h"

namespace qel {

enum class NamedError : std::uint16_t;  // runtime/namederrors.h

class CodeRefs;

// The sizes of the register files the code may address.
struct RegisterCounts {
    std::int32_t numReals = 0;
    std::int32_t numBytes = 1;
    std::int32_t numQDCs = 1;
};

struct LinkedInstr {
    std::int32_t pc;           // word index of the opcode
    std::int32_t next;         // word index of the following instruction
    PCodeWord op;
    std::int32_t target = -1;  // instruction index a branch goes to
    std::int32_t trap = -1;    // index of the trap this instruction raises, -1 for none
};

class LinkedCode {
public:
    struct Trap {
        NamedError which;
        std::int32_t value;
    };

    // In code order, then one trap for running past the last word.
    const std::vector<LinkedInstr>& instrs() const { return instrs_; }
    // The instruction that starts at the word, -1 when none does.
    std::int32_t indexAt(std::int32_t pc) const {
        return pc < 0 || pc >= static_cast<std::int32_t>(startAt_.size()) ? -1 : startAt_[static_cast<std::size_t>(pc)];
    }
    bool isTrap(const LinkedInstr& instr) const { return instr.trap >= 0; }
    const Trap& trap(const LinkedInstr& instr) const { return traps_[instr.trap]; }
    [[noreturn]] void raiseTrap(const LinkedInstr& instr) const;

private:
    friend LinkedCode linkCode(std::span<const PCodeWord>, const RegisterCounts&, const CodeRefs&);
    void addTrap(LinkedInstr& instr, NamedError which, std::int32_t value);

    std::vector<LinkedInstr> instrs_;
    std::vector<std::int32_t> startAt_;  // per word: instruction index or -1
    std::vector<Trap> traps_;
};

LinkedCode linkCode(std::span<const PCodeWord> code, const RegisterCounts& counts, const CodeRefs& refs);

}  // namespace qel
