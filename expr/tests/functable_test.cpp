/*
 * Checks the built-in function table by walking its rows and by looking up names for codes, and
 * checks the text that ExprNode::strForOp gives for operator codes; the tests share no state.
 */
#include "expr/functable.h"

#include <gtest/gtest.h>

#include <cstring>

#include "expr/exprnode.h"

namespace qel {
namespace {

TEST(FuncTable, NameOfACodeIsTheListedRowsDisplayName) {
    EXPECT_STREQ(funcNameForCode(9), "fracPart");
    EXPECT_STREQ(funcNameForCode(22), "log");
    EXPECT_STREQ(funcNameForCode(FUNC_ROTATE), "rotate");
    EXPECT_STREQ(funcNameForCode(FUNC_XLOGRAMP), "xlogRamp");
    EXPECT_STREQ(funcNameForCode(FUNC_WHICHEXECMODE), "whichExecMode");
}

TEST(FuncTable, CodesWithoutADisplayName) {
    // A code may belong to a function and still have no name to show, so callers must test for
    // null before using the answer as text.
    EXPECT_EQ(funcNameForCode(FUNC_TODB), nullptr);
    EXPECT_EQ(funcNameForCode(FUNC_NEGATE), nullptr);
    EXPECT_EQ(funcNameForCode(0), nullptr);
}

TEST(FuncTable, TwoHundredTwentyRowsEndedByZeros) {
    int rows = 0, listed = 0;
    // The row with a null lookupName ends the walk, so rows finishes as that row's own index.
    for (const FuncTableRow* row = funcTable; row->lookupName; ++row, ++rows) {
        if (row->category != 0) ++listed;
        for (const char* c = row->lookupName; *c; ++c) EXPECT_FALSE(*c >= 'a' && *c <= 'z') << row->lookupName;
    }
    EXPECT_EQ(rows, 220);
    EXPECT_EQ(listed, 165);
    EXPECT_EQ(funcTable[rows].funcCode, 0);
}

TEST(ExprNodeText, OperatorCodes) {
    const struct {
        std::int16_t op;
        const char* text;
    } cases[] = {{NE, "!="}, {AEQ, "~="}, {LNOT, "NOT"},          {AND, "AND"},
                 {OP_SEQUENCE, "op_sequence"}, {STATEMENT_LIST, "stmt list"}, {ADD, "+"},
                 {UPLUS, "+"},  {UMINUS, "-"}, {DIV, "DIV"},          {MODULO, "MOD"}, {EXPON, "^"},
                 {16, "unknown op"}, {109, "unknown op"}};
    // ADD and UPLUS both give "+", so the text cannot be turned back into a code.
    for (const auto& c : cases) EXPECT_STREQ(ExprNode::strForOp(c.op), c.text) << c.op;
}

}  // namespace
}  // namespace qel
