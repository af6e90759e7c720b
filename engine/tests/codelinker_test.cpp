#include "engine/codelinker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tests/everyopcode.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

const RegisterCounts sampleCounts{3, 5, 10};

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
    ASSERT_EQ(linked.instrs().size(), 134u);
    // for_test at 24 jumps back to for_range_init at 15.
    const LinkedInstr& forTest = linked.instrs()[linked.indexAt(24)];
    EXPECT_EQ(linked.instrs()[forTest.target].pc, 15);
    EXPECT_EQ(linked.indexAt(25), -1);
}

TEST(CodeLinker, ReachingATrapRaises999WithItsReason) {
    SampleRefs sample;
    const LinkedCode linked = linkCode(everyOpcodeWords(), sampleCounts, sample.refs());
    const Raised r = raised([&] { linked.raiseTrap(linked.instrs()[linked.indexAt(435)]); });
    EXPECT_EQ(r.code, 999);
    EXPECT_NE(r.message.find("unknown p-code opcode: 1222"), std::string::npos) << r.message;
}

struct BadCase {
    const char* what;
    std::vector<PCodeWord> words;
    std::vector<std::int32_t> traps;  // word indices of the instructions that trap
    const char* reason;                // of the first of them
};

TEST(CodeLinker, AnInvalidInstructionTrapsAndTheRestStaysWhole) {
    // Registers: reals 0..2, bytes 0..4, data containers 0..9; references 0..3 objects, 4 a row.
    const BadCase cases[] = {
        {"data-container register past its file", {1085, 10, 1007, 1009}, {0, 3, 4}, "bad p-code operand at word 1"},
        {"negative data-container register", {1070, 1, -1, 1007, 1009}, {0, 4, 5}, "bad p-code operand at word 2"},
        {"byte register past its file", {1060, 5, 1009}, {0, 2, 3}, "bad p-code operand at word 1"},
        {"real register past its file", {1016, 1, 0, 3, 1009}, {0, 4, 5}, "bad p-code operand at word 3"},
        {"reference past the table", {1020, 5, 1009}, {0, 2, 3}, "bad p-code operand at word 1"},
        {"a function row where an object belongs", {1020, 4, 1009}, {0, 2, 3}, "bad p-code operand at word 1"},
        {"an object where a function row belongs", {1112, 3010, 0, 1, 0, 1009}, {0, 5, 6},
         "bad p-code operand at word 2"},
        {"a register in a terminated list past its file", {1073, 0, 12, -1, 1009}, {0, 4, 5},
         "bad p-code operand at word 2"},
        {"a negative count", {1063, 1, -2, 1009}, {0, 3, 4}, "bad p-code operand at word 2"},
        {"a branch into an instruction", {1000, 3, 1083, 1, 1, 1, 1, 1009}, {0, 7, 8},
         "p-code branch off an instruction at word 0"},
        {"a branch before the block", {1007, 1000, -2, 1009}, {1, 3, 4}, "p-code branch off an instruction at word 1"},
        {"a count past the last word", {1007, 1063, 1, 9, 1009}, {1, 5}, "p-code instruction cut short at word 1"},
        {"a list without its terminator", {1090, 1, 2, 3}, {0, 4}, "p-code instruction cut short at word 0"},
        {"an unknown step of a record path", {1126, 1, 1, 3006, 2, 77, 0, 1009}, {0, 8},
         "p-code instruction cut short at word 0"},
        {"an unknown opcode takes the rest of the block", {1007, 4711, 1007, 1009}, {1, 4},
         "unknown p-code opcode: 4711"},
        {"no end word", {1007}, {1}, "p-code ran off the end at word 1"},
    };
    SampleRefs sample;
    for (const BadCase& c : cases) {
        const LinkedCode linked = linkCode(c.words, sampleCounts, sample.refs());
        EXPECT_EQ(trapsAt(linked), c.traps) << c.what;
        const LinkedInstr& first = linked.instrs()[linked.indexAt(c.traps.front())];
        const Raised r = raised([&] { linked.raiseTrap(first); });
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << c.what << ": " << r.message;
    }
}

TEST(CodeLinker, ABranchToTheEndReachesTheEndTrap) {
    SampleRefs sample;
    const std::vector<PCodeWord> words{1000, 2};
    const LinkedCode linked = linkCode(words, sampleCounts, sample.refs());
    ASSERT_FALSE(linked.isTrap(linked.instrs()[0]));
    EXPECT_TRUE(linked.isTrap(linked.instrs()[linked.instrs()[0].target]));
}

}  // namespace
}  // namespace qel
