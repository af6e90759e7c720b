/*
 * Parses formula texts and compares either the printed normal form of the tree or the error with
 * what a table row expects. Both tests hand their rows to check, and the info field of a row
 * decides which of the two it looks for. An accepted text is printed, the print is parsed again
 * with the same settings, and the two trees are compared by structure. A print that looks right
 * but groups its operands differently therefore fails too.
 */
#include "expr/exprparser.h"

#include <gtest/gtest.h>

#include "expr/exprnode.h"
#include "expr/smplnode.h"
#include "expr/tests/parsecase.h"

namespace qel {
namespace {

struct Row {
    ParseSettings settings;
    const char* text;
    // The normal form, or for an error the message and then the information lines.
    const char* expected;
    // Has to be set in each error row, as "" when the error has no information lines. Nil means
    // that the text must parse, so leaving it out turns an error row into an accepted one.
    const char* info = nullptr;
};

// Every accepted row also parses again from its printed form to the same tree.
void check(const Row& row) {
    // Adds the row's text to each failure message below, since all rows share these lines.
    SCOPED_TRACE(row.text);
    ParseOutcome first = parseWith(row.settings, row.text);
    if (row.info) {
        EXPECT_EQ(first.tree, nullptr);
        EXPECT_EQ(first.message, row.expected);
        EXPECT_EQ(first.info, row.info);
        return;
    }
    // A failed ASSERT returns from check only, so the caller's loop still goes on to the remaining
    // rows.
    ASSERT_EQ(first.code, 0) << first.message;
    auto* tree = static_cast<ExprNode*>(first.tree);
    // An empty text is no error: it gives code 0 and a nil tree, which counts as printed "".
    const std::string printed = tree ? tree->text() : "";
    EXPECT_EQ(printed, row.expected);
    ParseOutcome again = parseWith(row.settings, printed.c_str());
    ASSERT_EQ(again.code, 0) << again.message;
    // Must come before the trees are freed. For the empty text both arguments are nil.
    EXPECT_EQ(structure(static_cast<ExprNode*>(again.tree)), structure(tree));
    if (tree) tree->free();
    if (again.tree) again.tree->free();
}

// Operator words and conversions print in one spelling: "a mod b div c" gives "a MOD b DIV c" and
// ASLONG(x) gives asInt32(x). Names and numbers keep the one they were typed with, so Pi, 3m and
// 0x1F come back unchanged. Empty statements vanish, which makes "a;;b;" print as "a; b". Brackets
// typed in the text stay.
TEST(ExprParser, NormalForms) {
    // Blanks before a sign depend on what stands around it. In v50 the integer in "-5" prints as "
    // -5" but the real in "-5.0" without the blank. After an operator the blank keeps the two
    // signs apart, as in "a< -b" and "2^ -2".
    const Row rows[] = {
        {v50, "", ""},
        {v50, "a + b", "a+b"},
        {v50, "a MOD b", "a MOD b"},
        {v50, "a mod b div c", "a MOD b DIV c"},
        {v50, "a+b*c", "a+b*c"},
        {v50, "(a+b)*c", "(a+b)*c"},
        {v50, "NOT a", " NOT a"},
        {v50, "-x", " -x"},
        {v50, "-5", " -5"},
        {v4x, "-5", "-5"},
        {v50, "-5.0", "-5.0"},
        {v50, "- -5.0", "--5.0"},
        {v50, "+2.5", "+2.5"},
        {v50, "a - -b", "a- -b"},
        {v50a, "x=y", "x = y"},
        {v50, "x==1", "x==1"},
        {v50, "f(ByRef x,2)", "f(ByRef x, 2)"},
        {v50, "f()", "f()"},
        {v50, "(1,@90)", "(1, @90)"},
        {v50, "(1, 2)", "(1, 2)"},
        {v50, "a.b[2]", "a.b[2]"},
        {v50, "a[1].b", "a[1].b"},
        {v50, "a.b(1)", "a.b(1)"},
        {v50, "a[2, *, 5:6, 4:*]", "a[2, *, 5:6, 4:*]"},
        {v50a, "tmp=a;a=b;b=tmp", "tmp = a; a = b; b = tmp"},
        {v50, "a;", "a"},
        {v50, "a;b", "a; b"},
        {v50, "a;;b;", "a; b"},
        {v50, "a, b", "a, b"},
        {v50, "(a ? b : c)", "(a ? b : c)"},
        {v50, "asInt32(x)", "asInt32(x)"},
        {v50, "ASLONG(x)", "asInt32(x)"},
        {v50, "asdouble(x)+asText(y)", "asReal(x)+asText(y)"},
        {v50, "coord(1,2,3)", "coord(1, 2, 3)"},
        {v50, "[1, 2, 3]", "[1, 2, 3]"},
        // A prefix operator after a blank or an opening bracket adds no blank of its own.
        {v50, "[1, -2, 3]", "[1, -2, 3]"},
        {v50, "[-2, 3]", "[-2, 3]"},
        {v50, "f(-x, +y)", "f(-x, +y)"},
        {v50, "(-x)*a[-1]", "(-x)*a[-1]"},
        {v50a, "x = -y", "x = -y"},
        {v50, "a<-b", "a< -b"},
        {v50, "\"a\"\"b\" + \"c\\n\"", "\"a\\\"b\"+\"c\\n\""},
        {v50, "pi*2", "pi*2"},
        {v50, "-Pi", "-Pi"},
        {v50, "3m+2k+#hFF+0x1F+#B101+1e3+5d0", "3m+2k+#hFF+0x1F+#B101+1e3+5d0"},
        {v50, "a<b==c", "a<b==c"},
        {v50, "a or b xor c and not d", "a OR b XOR c AND NOT d"},
        {v50, "a<>b && c||d", "a!=b AND c OR d"},
        {v50, "a**b^c", "a^b^c"},
        {v50, "2^-2", "2^ -2"},
        {v50, "a ~= b", "a~=b"},
        {v50, "x // a comment", "x"},
        {v50, "a\r+b", "a+b"},
        {v50, "MININT32 + MININT16 + MAXINT32 + MAXINT16", "MININT32+MININT16+MAXINT32+32767"},
        {v4x, "MININT + maxint", "MININT+maxint"},
        {v50, "2147483646+2147483647", "2147483646+2147483647"},
        {v50a, "SET obj = 1", "Set obj = 1"},
        {v4xa, "SET = 1", "SET = 1"},
        {v50, "\xc3\xa9t\xc3\xa9 + x", "\xc3\xa9t\xc3\xa9+x"},
    };
    for (const Row& row : rows) check(row);
}

// The column is that of the last character of the token that could not be taken: in 2kHz, read as
// 2k and Hz, it is 4. The information lines are the text line with the error and a marker line,
// which has column minus 2 blanks before ^^ and none for columns 1 and 2. Column 5 thus gives
// three blanks, and the marks stand under columns 4 and 5.
TEST(ExprParser, SyntaxErrors) {
    const Row rows[] = {
        {v50, "a + * b", "Invalid expression: Syntax error on or before line 1, col 5", "a + * b|   ^^|"},
        {v50, "a +", "Invalid expression: Syntax error on or before line 1, col 3", "a +| ^^|"},
        {v50, "x = 1", "Invalid expression: Syntax error on or before line 1, col 3", "x = 1| ^^|"},
        {v50a, "x = y = 1", "Invalid expression: Syntax error on or before line 1, col 7", "x = y = 1|     ^^|"},
        {v50a, "a == b = 1", "Invalid expression: Syntax error on or before line 1, col 8", "a == b = 1|      ^^|"},
        {v50, "a, b; c", "Invalid expression: Syntax error on or before line 1, col 5", "a, b; c|   ^^|"},
        {v50, "f(x)[1]", "Invalid expression: Syntax error on or before line 1, col 5", "f(x)[1]|   ^^|"},
        {v50, "a ? b : c", "Invalid expression: Syntax error on or before line 1, col 3", "a ? b : c| ^^|"},
        {v50, "a\nb", "Invalid expression: Syntax error on or before line 2, col 1", "b|^^|"},
        {v50a, "a=\r1 +\r", "Invalid expression: Syntax error on or before line 2, col 3", "1 +| ^^|"},
        {v50, "{a}", "Invalid expression: Syntax error on or before line 1, col 1", "{a}|^^|"},
        {v50, "a & b", "Invalid expression: Syntax error on or before line 1, col 3", "a & b| ^^|"},
        {v50, "2kHz", "Invalid expression: Syntax error on or before line 1, col 4", "2kHz|  ^^|"},
        {v50, "f(,x)", "Invalid expression: Syntax error on or before line 1, col 3", "f(,x)| ^^|"},
        {v50, "READ x", "Invalid expression: Syntax error on or before line 1, col 6", "READ x|    ^^|"},
        {v50, "ByRef", "Invalid expression: Syntax error on or before line 1, col 5", "ByRef|   ^^|"},
        {io50, "READ x", "Invalid expression: Syntax error on or before line 1, col 4", "READ x|  ^^|"},
        {v50, "/ERR/ a", "Invalid expression: Syntax error on or before line 1, col 4", "/ERR/ a|  ^^|"},
        {v50, "/NOP/ a", "Invalid expression: Syntax error on or before line 1, col 4", "/NOP/ a|  ^^|"},
        {v50, " / x", "Invalid expression: Syntax error on or before line 1, col 4", " / x|  ^^|"},
        {v4x, "ByRef x", "Invalid expression: Syntax error on or before line 1, col 7", "ByRef x|     ^^|"},
        {v50, "[]", "Invalid expression: Syntax error on or before line 1, col 2", "[]|^^|"},
        {v50, "coord(1)", "Wrong number of parameters supplied to function coord()", "Expected 2 or more parameters|"},
        {v50, "xyzzy", "I see no cave here!", ""},
        {v50, "#Z1", "Syntax error: -- Illegal Base specified: #Z", ""},
        {v50, "1e400", "Real value is out of range ", "Maximum Real is 1.797693134862316E+308|"},
        {v50, "1e-400", "Real value is out of range ", "Minimum Real is 2.225073858507201E-308|"},
        {v50, "\"abc", "Closing quote for the string was not found", ""},
        {v50, "\"a\\qb\"", "Illegal escape sequence \\qb", ""},
    };
    for (const Row& row : rows) check(row);
}

}  // namespace
}  // namespace qel
