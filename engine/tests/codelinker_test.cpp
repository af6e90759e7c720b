/*
 * Links blocks of p-code words and checks which instructions become traps, where branches lead and
 * what message a trap raises. Positions come in two kinds that must not be mixed: a pc counts
 * words in the block, while target and the result of indexAt are indexes into instrs(). Bad code
 * does not make linkCode fail; the error comes only when raiseTrap is called for the trap.
 */
#include "engine/codelinker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tests/everyopcode.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

// Numbers of real, byte and data-container registers; the highest valid register is one below each
// count.
const RegisterCounts sampleCounts{3, 5, 10};

// Gives word positions, not instruction indexes, in the order of the linked instructions.
std::vector<std::int32_t> trapsAt(const LinkedCode& linked) {
    std::vector<std::int32_t> pcs;
    for (const LinkedInstr& instr : linked.instrs())
        if (linked.isTrap(instr)) pcs.push_back(instr.pc);
    return pcs;
}

TEST(CodeLinker, TheEveryOpcodeBlockTrapsOnlyWhereTheInterpreterHasNoHandler) {
    SampleRefs sample;
    const std::vector<PCodeWord>& words = everyOpcodeWords();
    const LinkedCode linked = linkCode(words, sampleCounts, sample.refs());
    // math3_int_array1d at 435, the end word at 476, and running past the end.
    EXPECT_EQ(trapsAt(linked), (std::vector<std::int32_t>{435, 476, 477}));
    // The count includes the trap for running past the end, which stands at 477 although no word
    // does.
    ASSERT_EQ(linked.instrs().size(), 134u);
    // for_test at 24 jumps back to for_range_init at 15.
    const LinkedInstr& forTest = linked.instrs()[linked.indexAt(24)];
    EXPECT_EQ(linked.instrs()[forTest.target].pc, 15);
    // Word 25 is an operand of the instruction at 24, so no instruction starts there.
    EXPECT_EQ(linked.indexAt(25), -1);
}

TEST(CodeLinker, ReachingATrapRaises999WithItsReason) {
    SampleRefs sample;
    const LinkedCode linked = linkCode(everyOpcodeWords(), sampleCounts, sample.refs());
    // Linking has already succeeded with the trap in place; raising it is a separate step, so only
    // this call is expected to fail.
    const Raised r = raised([&] { linked.raiseTrap(linked.instrs()[linked.indexAt(435)]); });
    EXPECT_EQ(r.code, 999);
    const std::string unknown = "unknown p-code opcode: " + std::to_string(opWord(PCodeOp::math3_int_array1d));
    EXPECT_NE(r.message.find(unknown), std::string::npos) << r.message;
}

struct BadCase {
    const char* what;
    std::vector<PCodeWord> words;
    std::vector<std::int32_t> traps;  // word indices of the instructions that trap
    const char* reason;                // of the first of them
};

TEST(CodeLinker, AnInvalidInstructionTrapsAndTheRestStaysWhole) {
    // Registers: reals 0..2, bytes 0..4, data containers 0..9; references 0..3 objects, 4 a row.
    using enum PCodeOp;
    // Traps include the end word and the position past the last word where the linker gets that
    // far: in the first row 0 is the bad instruction, 3 the end word and 4 the position after it.
    // An instruction cut short swallows the rest, so its row lists no end word. Branch offsets
    // count from the branch's own word: -2 at word 1 leads to -1, before the block.
    const BadCase cases[] = {
        {"data-container register past its file", {opWord(create_real_scalar), 10, opWord(nop), opWord(end_of_code)}, {0, 3, 4}, "bad p-code operand at word 1"},
        {"negative data-container register", {opWord(new_qdc_ref), 1, -1, opWord(nop), opWord(end_of_code)}, {0, 4, 5}, "bad p-code operand at word 2"},
        {"byte register past its file", {opWord(set_bool), 5, opWord(end_of_code)}, {0, 2, 3}, "bad p-code operand at word 1"},
        {"real register past its file", {opWord(for_range_step), 1, 0, 3, opWord(end_of_code)}, {0, 4, 5}, "bad p-code operand at word 3"},
        {"reference past the table", {opWord(exec_device), 5, opWord(end_of_code)}, {0, 2, 3}, "bad p-code operand at word 1"},
        {"a function row where an object belongs", {opWord(exec_device), 4, opWord(end_of_code)}, {0, 2, 3}, "bad p-code operand at word 1"},
        {"an object where a function row belongs", {opWord(eval_expr_node), 3010, 0, 1, 0, opWord(end_of_code)}, {0, 5, 6},
         "bad p-code operand at word 2"},
        {"a register in a terminated list past its file", {opWord(build_parm_list), 0, 12, -1, opWord(end_of_code)}, {0, 4, 5},
         "bad p-code operand at word 2"},
        {"a negative count", {opWord(and_bools), 1, -2, opWord(end_of_code)}, {0, 3, 4}, "bad p-code operand at word 2"},
        {"a branch into an instruction", {opWord(branch), 3, opWord(math3_real_scalar), 1, 1, 1, 1, opWord(end_of_code)}, {0, 7, 8},
         "p-code branch off an instruction at word 0"},
        {"a branch before the block", {opWord(nop), opWord(branch), -2, opWord(end_of_code)}, {1, 3, 4}, "p-code branch off an instruction at word 1"},
        {"a count past the last word", {opWord(nop), opWord(and_bools), 1, 9, opWord(end_of_code)}, {1, 5}, "p-code instruction cut short at word 1"},
        {"a list without its terminator", {opWord(int_array_access), 1, 2, 3}, {0, 4}, "p-code instruction cut short at word 0"},
        {"an unknown step of a record path", {opWord(eval_assign_record_slice), 1, 1, 3006, 2, 77, 0, opWord(end_of_code)}, {0, 8},
         "p-code instruction cut short at word 0"},
        {"an unknown opcode takes the rest of the block", {opWord(nop), 4711, opWord(nop), opWord(end_of_code)}, {1, 4},
         "unknown p-code opcode: 4711"},
        {"no end word", {opWord(nop)}, {1}, "p-code ran off the end at word 1"},
    };
    SampleRefs sample;
    for (const BadCase& c : cases) {
        const LinkedCode linked = linkCode(c.words, sampleCounts, sample.refs());
        EXPECT_EQ(trapsAt(linked), c.traps) << c.what;
        // The first trap is the one under test; its word position has to go through indexAt to
        // reach the instruction.
        const LinkedInstr& first = linked.instrs()[linked.indexAt(c.traps.front())];
        const Raised r = raised([&] { linked.raiseTrap(first); });
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << c.what << ": " << r.message;
    }
}

TEST(CodeLinker, ABranchToTheEndReachesTheEndTrap) {
    SampleRefs sample;
    // The branch at word 0 leads to 0 + 2 = 2, just past the last word. That is a valid target, so
    // the branch is no trap itself but lands on one.
    const std::vector<PCodeWord> words{opWord(PCodeOp::branch), 2};
    const LinkedCode linked = linkCode(words, sampleCounts, sample.refs());
    ASSERT_FALSE(linked.isTrap(linked.instrs()[0]));
    EXPECT_TRUE(linked.isTrap(linked.instrs()[linked.instrs()[0].target]));
}

}  // namespace
}  // namespace qel
