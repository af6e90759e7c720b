#include "expr/exprnode.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

// The codes are written as numbers: programs and p-code store them so.
TEST(ExprNodeText, OperatorCodes) {
    const struct {
        int op;
        const char* text;
    } cases[] = {{10, "!="},          {19, "~="},          {20, "NOT"}, {23, "AND"}, {90, "op_sequence"},
                 {91, "stmt list"},   {100, "+"},          {107, "+"},  {108, "-"},  {106, "DIV"},
                 {105, "MOD"},        {104, "^"},          {16, "unknown op"},       {109, "unknown op"},
                 {-1, "unknown op"},  {3000, "unknown op"}};
    for (const auto& c : cases) EXPECT_STREQ(ExprNode::strForOp(static_cast<ExprOp>(c.op)), c.text) << c.op;
}

}  // namespace
}  // namespace qel
