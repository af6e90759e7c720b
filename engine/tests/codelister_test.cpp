/*
 * Checks the two directions between p-code words and their listing: listCode writes the text and
 * assembleListing reads it back. SampleRefs serves both, with references for listing and symbols
 * for reading. The remaining tests cover listings that end early, references that name nothing,
 * pins that share a name with an object, and text the assembler must refuse.
 */
#include "engine/codelister.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/coderefs.h"
#include "engine/tests/everyopcode.h"
#include "engine/tests/pcodeassembler.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "runtime/owned.h"

namespace qel {
namespace {

TEST(CodeListing, EveryOpcodeListsAsWrittenAndReadsBackToTheSameWords) {
    SampleRefs sample;
    EXPECT_EQ(listCode(everyOpcodeWords(), sample.refs()), everyOpcodeListing());
    // Reads the expected text, not the output of the line above, so each direction is checked on
    // its own.
    EXPECT_EQ(assembleListing(everyOpcodeListing(), sample.symbols()), everyOpcodeWords());
}

struct ListingCase {
    const char* what;
    std::vector<PCodeWord> words;
    const char* listing;
    bool readsBack;  // a listing that ends early cannot give the words back
};

TEST(CodeListing, OtherFormsAndEndings) {
    using enum PCodeOp;
    // A branch's dest is its own word plus the offset: -1 at word 1 gives 0, and 2147483647 at
    // word 1 gives 2147483648, which no longer fits a signed 32-bit word. A text byte such as 0xe9
    // is stored as a negative word but is listed as the byte itself.
    const ListingCase cases[] = {
        {"an operator node prints its operator",
         {opWord(eval_expr_node), 100, 9, 2, 1, 2, opWord(end_of_code)},
         "    000: eval_expr_node: op#100 + resQdc:9 numParms:2 qdc:1 qdc:2 \n    006: end_of_code\n", true},
        {"an error code without a text",
         {opWord(eval_error), 4, opWord(end_of_code)},
         "    000: eval_error 4\n    002: end_of_code\n", true},
        {"a left side named by a text, a range to a last index",
         {opWord(eval_assign_array_slice), 9, 1, 2, 'o', 'k', 1, 3083, 1, 3082, 2, opWord(end_of_code)},
         "    000: eval_assign_array_slice: res:9 rhs:1 len:2 ok numDims:1 1 - 2\n    011: end_of_code\n", true},
        {"a text byte above 127 is a negative word",
         {opWord(xfer_string_lit_to_qdc), 1, 1, static_cast<signed char>('\xe9'), opWord(end_of_code)},
         "    000: xfer_string_lit_to_qdc qdc:1 len:1 \xe9\n    004: end_of_code\n", true},
        {"a backward branch names its target",
         {opWord(nop), opWord(branch), -1, opWord(end_of_code)},
         "    000: nop\n    001: branch br:-1 (dest:0)\n    003: end_of_code\n", true},
        {"a branch far past the block names a target no word has",
         {opWord(nop), opWord(branch), 2147483647},
         "    000: nop\n    001: branch br:2147483647 (dest:2147483648)\n", false},
        {"the listing stops at the end word",
         {opWord(nop), opWord(end_of_code), opWord(nop)},
         "    000: nop\n    001: end_of_code\n", false},
        {"an unknown opcode ends the listing",
         {opWord(nop), 1011, opWord(nop), opWord(end_of_code)},
         "    000: nop\n    001: unknown p-code opcode (1011)\n", false},
        {"an instruction cut short ends the listing",
         {opWord(nop), opWord(math3_real_scalar), 1, 2},
         "    000: nop\n    001: math3_real_scalar op#1 qdc:2 ...\n", false},
        {"a text longer than the words left",
         {opWord(formula_yacc_error), 40, 'x'},
         "    000: formula yacc error: len:40  ...\n", false},
    };
    SampleRefs sample;
    for (const ListingCase& c : cases) {
        EXPECT_EQ(listCode(c.words, sample.refs()), c.listing) << c.what;
        // Where the listing stops early the words after that point are lost, so only complete rows
        // are read back.
        if (c.readsBack) {
            EXPECT_EQ(assembleListing(c.listing, sample.symbols()), c.words) << c.what;
        }
    }
}

TEST(CodeListing, NamesAReferenceThatNamesNothingWithoutReadingIt) {
    SampleRefs sample;
    using enum PCodeOp;
    // Reference 17 is past the table and is shown by its number; reference 0 exists but is an
    // object, not the function row this operator needs, so its name prints as '?'.
    const std::vector<PCodeWord> words{opWord(exec_device), 17, opWord(eval_expr_node), 3010, 0, 1, 0, opWord(end_of_code)};
    EXPECT_EQ(listCode(words, sample.refs()),
              "    000: exec_device <?17>\n    002: eval_expr_node: op#3010 Function op ? '?' resQdc:1 numParms:0 \n"
              "    007: end_of_code\n");
}

// Pins are named A, B ... and X, Y ... as objects often are.
TEST(CodeListing, PinsListApartFromObjectsOfTheSameName) {
    Owned<NPortDevice> a(NPortDevice::new_());
    a->name("A");
    a->addInput()->name("A");
    a->addOutput()->name("X");
    CodeRefs refs;
    // The references are added from left to right as the list is built. The instructions take 3, 2
    // and 3 words, so they start at 0, 3 and 5 and the end word is at 8.
    const std::vector<PCodeWord> words{1075, refs.add(a->inputAt(1)), 1, 1020, refs.add(a.get()),
                                       1076, refs.add(a->outputAt(1)), 2, 1009};
    EXPECT_EQ(listCode(words, refs),
              "    000: setup_input_container <pin A> qdc:1\n    003: exec_device <A>\n"
              "    005: cleanup_output_container <pin X> qdc:2\n    008: end_of_code\n");
}

TEST(CodeAssembler, RefusesALineNoInstructionReadsAs) {
    SampleRefs sample;
    // The dest must agree with the offset: 2 at word 0 leads to 2, not 3.
    EXPECT_THROW(assembleListing("    000: branch br:2 (dest:3)\n", sample.symbols()), std::runtime_error);
    // Text left over after a complete instruction is an error.
    EXPECT_THROW(assembleListing("    000: exec_device <Formula> extra\n", sample.symbols()), std::runtime_error);
    // A line's position must match the words read so far, so a listing cannot begin at 1.
    EXPECT_THROW(assembleListing("    001: nop\n", sample.symbols()), std::runtime_error);
}

}  // namespace
}  // namespace qel
