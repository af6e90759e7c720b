/*
 * Decodes a run of code words into an array of instructions whose branches hold array indexes
 * instead of word offsets. One pass walks the words, checking operands through LinkSink and noting
 * branches; a second resolves the branches, once each instruction's start is known. Faults do not
 * stop the linking: they become traps on the instruction concerned, and raiseTrap turns a trap
 * into an error later. An extra instruction at the end carries a trap of its own.
 */
#include "engine/codelinker.h"

#include <string>

#include "engine/coderefs.h"
#include "engine/opcodetable.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"

namespace qel {

namespace {

// The instruction runs past the last word, or its layout is lost.
struct Broken {};

// A branch of the instruction at index to the word target.
struct Branch {
    // A position in the instruction array, not among the words.
    std::int32_t index;
    // Kept in 64 bits so that a sum beyond the 32-bit range fails the later range check instead of
    // wrapping into it.
    std::int64_t target;
};

class LinkSink : public OperandSink {
public:
    // The words each branch goes to are added to branches, after the instruction's index.
    LinkSink(std::span<const PCodeWord> code, const RegisterCounts& counts, const CodeRefs& refs, int at,
             std::int32_t index, std::vector<Branch>& branches)
        : code_(code), counts_(counts), refs_(refs), opAt_(at), next_(at + 1), index_(index), branches_(branches) {}

    // Consumes one word and checks it by kind. A bad value is only noted and still returned, so
    // the walk goes on and the instruction's length stays known.
    PCodeWord field(const Field& f) override {
        const int at = next_;
        const PCodeWord v = take();
        switch (f.kind) {
        case FieldKind::Branch:
            // Offsets count from the opcode's word, not from the operand's: -4 in an instruction
            // at word 10 leads to word 6.
            branches_.push_back({index_, opAt_ + static_cast<std::int64_t>(v)});
            break;
        case FieldKind::ByteReg:
            check(at, v >= 0 && v < counts_.numBytes);
            break;
        case FieldKind::QdcReg:
            // A list's terminator is let through although it names no register.
            check(at, (f.terminates && v == f.terminator) || (v >= 0 && v < counts_.numQDCs));
            break;
        case FieldKind::RealReg:
            check(at, v >= 0 && v < counts_.numReals);
            break;
        case FieldKind::Object:
            check(at, refs_.isObject(v));
            break;
        case FieldKind::FuncRow:
            check(at, refs_.isRow(v));
            break;
        case FieldKind::Count:
        case FieldKind::TextLen:
            // A count larger than the words left makes the length unknowable, so the walk is given
            // up; a negative one is noted as a bad word.
            if (v > remaining()) throw Broken{};
            check(at, v >= 0);
            break;
        default:
            break;
        }
        return v;
    }
    void literal(const char*) override {}
    // Looks at the next word without consuming it, so a later read gets the same word.
    PCodeWord peekLeftSide() override {
        if (remaining() < 1) throw Broken{};
        return code_[next_];
    }
    void realLiteral(const char*) override {
        // A real literal takes two words.
        take();
        take();
    }
    void textChars(PCodeWord length) override {
        // Text takes one word per character.
        for (PCodeWord i = 0; i < length; ++i) take();
    }
    void invalid() override { throw Broken{}; }

    int next() const { return next_; }
    int badWord() const { return badWord_; }

private:
    int remaining() const { return static_cast<int>(code_.size()) - next_; }
    PCodeWord take() {
        if (remaining() < 1) throw Broken{};
        return code_[next_++];
    }
    void check(int at, bool ok) {
        // The first bad word is kept, and later ones do not replace it.
        if (!ok && badWord_ < 0) badWord_ = at;
    }

    std::span<const PCodeWord> code_;
    const RegisterCounts& counts_;
    const CodeRefs& refs_;
    int opAt_;
    int next_;
    int badWord_ = -1;
    std::int32_t index_;
    std::vector<Branch>& branches_;
};

}  // namespace

void LinkedCode::raiseTrap(const LinkedInstr& instr) const {
    const Trap& t = trap(instr);
    errNamed(t.which, t.value);
}

void LinkedCode::addTrap(LinkedInstr& instr, NamedError which, std::int32_t value) {
    // The first trap wins, so a branch that also goes astray does not hide an earlier operand
    // fault.
    if (instr.trap >= 0) return;
    instr.trap = static_cast<std::int32_t>(traps_.size());
    traps_.push_back({which, value});
}

LinkedCode linkCode(std::span<const PCodeWord> code, const RegisterCounts& counts, const CodeRefs& refs) {
    LinkedCode linked;
    const auto size = static_cast<std::int32_t>(code.size());
    // Maps a word to the instruction that starts there; -1 marks words inside an instruction. The
    // additional entry is for the position just past the code.
    linked.startAt_.assign(static_cast<std::size_t>(size) + 1, -1);
    // Code generated for objects averages more than two words an instruction.
    linked.instrs_.reserve(static_cast<std::size_t>(size) / 2 + 1);
    std::vector<Branch> branches;

    std::int32_t at = 0;
    while (at < size) {
        // The next position starts out as the end of the code. An unknown opcode or a cut-short
        // instruction leaves it so, which ends the walk, as nothing tells where another
        // instruction would begin.
        LinkedInstr instr{at, size, code[at]};
        const OpInfo* info = opInfo(code[at]);
        const auto index = static_cast<std::int32_t>(linked.instrs_.size());
        if (!info) {
            linked.addTrap(instr, NamedError::unknownOpcode, code[at]);
        } else {
            // Remembers how many branches there were, so those noted by an instruction that turns
            // out cut short can be dropped.
            const std::size_t before = branches.size();
            LinkSink sink(code, counts, refs, at, index, branches);
            try {
                walkOperands(*info, sink);
                instr.next = sink.next();
                if (!info->executable)
                    linked.addTrap(instr, NamedError::unknownOpcode, code[at]);
                else if (sink.badWord() >= 0)
                    linked.addTrap(instr, NamedError::badOperandAtWord, sink.badWord());
            } catch (const Broken&) {
                // A cut-short instruction has no branches.
                branches.resize(before);
                linked.addTrap(instr, NamedError::instructionCutShort, at);
            }
        }
        linked.startAt_[at] = index;
        linked.instrs_.push_back(instr);
        at = instr.next;
    }
    // Falling off the last word reaches this trap; so does a branch to the end.
    LinkedInstr end{size, size, 0};
    linked.addTrap(end, NamedError::codeRanOffEnd, size);
    linked.startAt_[size] = static_cast<std::int32_t>(linked.instrs_.size());
    linked.instrs_.push_back(end);

    // Resolved only now because a branch may lead forward to an instruction not yet decoded when
    // it was met.
    for (const Branch& branch : branches) {
        LinkedInstr& instr = linked.instrs_[static_cast<std::size_t>(branch.index)];
        const std::int64_t target = branch.target;
        // If instructions start at words 0 and 3, target 3 gives index 1, while target 2 finds -1
        // and becomes a trap. A target equal to size is valid and leads to the end instruction.
        const std::int32_t index = target >= 0 && target <= size ? linked.startAt_[target] : -1;
        if (index < 0)
            linked.addTrap(instr, NamedError::branchOffInstruction, instr.pc);
        else
            instr.target = index;
    }
    return linked;
}

}  // namespace qel
