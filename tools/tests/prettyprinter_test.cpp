#include "tools/prettyprinter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace qel {
namespace {

std::string word(std::size_t length, char c = 'w') {
    return std::string(length, c);
}

std::string layOut(const std::string& text, bool indent) {
    std::istringstream in(text);
    std::ostringstream out;
    PrettyPrinter(indent).run(in, out);
    return out.str();
}

struct LayoutCase {
    const char* name;
    std::string input;
    std::string expected;
    bool indent = true;
};

std::vector<LayoutCase> layoutCases() {
    return {
        {"EmptyInput", "", "\n"},
        {"OnlyBlanksAndComments", " \t\r\n# (a b)\n  # more\n", "\n"},
        {"InnerListOnNewLine", "(a (b c) d)", "(a\n  (b c)d)\n"},
        {"NoIndentOption", "(a (b c) d)", "(a\n(b c)d)\n", false},
        {"IndentGrowsWithDepth", "(a (b (c (d))) (e))", "(a\n  (b\n    (c\n      (d)))\n  (e))\n"},
        {"SiblingListsAtTopLevel", "(a)(b)", "(a)\n(b)\n"},
        {"LineBreaksAndTabsAreBlanks", "(a\r\n\t(b\tc)\r\n)", "(a\n  (b c))\n"},
        {"FormFeedIsPartOfWord", "(a\fb)", "(a\fb)\n"},
        {"CommentLineBetweenLists", "(a)\n# note (x) \"y\n(b)", "(a)\n(b)\n"},
        {"CommentAfterToken", "(a #x y)\n b)", "(a b)\n"},
        {"CommentEndsAtCarriageReturn", "(a #x\rb)", "(a b)\n"},
        {"CommentRightAfterParenthesis", "(a)#x\n(b)", "(a)\n(b)\n"},
        {"HashInsideWord", "(a b# c)", "(a b# c)\n"},
        {"StringKeepsHashAndParentheses", "(s \"x (y) # z\"  )", "(s \"x (y) # z\")\n"},
        {"EscapedQuoteDoesNotEndString", "(s \"a\\\" (b\" c)", "(s \"a\\\" (b\" c)\n"},
        {"EscapedBackslashThenQuote", "(s \"a\\\\\" c)", "(s \"a\\\\\" c)\n"},
        {"StringKeepsLineEnd", "(s \"a\n  b\")", "(s \"a\n  b\")\n"},
        {"UnterminatedStringEndsAtEnd", "(s \"ab (c", "(s \"ab (c\n"},
        {"BackslashAtEndOfString", "(s \"ab\\", "(s \"ab\\\n"},
        {"WordAfterStringIsSeparate", "(\"a\"b)", "(\"a\" b)\n"},
        {"QuoteInsideWord", "(a\"b c\")", "(a\"b c\")\n"},
        {"WordsAroundParentheses", "a(b)c", "a(b)c\n"},
        {"WordsBeforeFirstList", "x y (a (b))", "x y(a\n  (b))\n"},
        {"FirstListCountsFromColumnZero", word(75) + " (" + word(70, 'v') + ")",
         word(75) + "(" + word(70, 'v') + ")\n"},
        {"ExtraCloseParentheses", ") ) (a (b))", "))(a\n(b))\n"},
        {"NegativeDepthIsNotIndented", "(a)) (b (c))", "(a))\n(b\n(c))\n"},
        {"MissingCloseParentheses", "(a (b", "(a\n  (b\n"},
        {"LineOf79Fits", "(" + word(76) + " x)", "(" + word(76) + " x\n)\n"},
        {"LineOf80Wraps", "(" + word(77) + " x)", "(" + word(77) + "\n  x)\n"},
        {"WrapIndentsAtDepth", "(a (b " + word(73) + " x))",
         "(a\n  (b " + word(73) + "\n    x))\n"},
        {"WrapWithoutIndent", "(" + word(77) + " x)", "(" + word(77) + "\nx)\n", false},
        {"LongWordStaysAtColumnZero", word(85) + " x", word(85) + "\nx\n"},
        {"LongWordAfterParenthesisWraps", "(" + word(85) + " x)", "(\n  " + word(85) + "\n  x)\n"},
        {"TokenBeyondBufferSizeIsWhole", "(" + word(12000) + ")", "(\n  " + word(12000) + "\n)\n"},
        {"CompactProgramFile",
         "(saveFormat \"2.3\")\n(date \"Mon 02/Mar/2026 10:15:02\")\n(device 0 ROOTCONTEXT\n"
         "(properties\n(name \"Main\"))\n(deviceList\n(device 1 FORMULA\n(properties\n"
         "(name \"Scale\"))\n(implementation\n(formula \"A*2\")))\n(configuration\n"
         "(connect D0:0 D1:0))))",
         "(saveFormat \"2.3\")\n(date \"Mon 02/Mar/2026 10:15:02\")\n(device 0 ROOTCONTEXT\n"
         "  (properties\n    (name \"Main\"))\n  (deviceList\n    (device 1 FORMULA\n"
         "      (properties\n        (name \"Scale\"))\n      (implementation\n"
         "        (formula \"A*2\")))\n    (configuration\n      (connect D0:0 D1:0))))\n"},
    };
}

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, LaysOut) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(layOut(c.input, c.indent), c.expected);
}

INSTANTIATE_TEST_SUITE_P(PrettyPrinter, LayoutTest, ::testing::ValuesIn(layoutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrettyPrinter, LayoutIsStable) {
    const std::string once = layOut(layoutCases().back().input, true);
    EXPECT_EQ(layOut(once, true), once);
}

TEST(PrettyPrinter, RunStartsFresh) {
    PrettyPrinter printer;
    for (int i = 0; i < 2; ++i) {
        std::istringstream in("(a (b");
        std::ostringstream out;
        printer.run(in, out);
        EXPECT_EQ(out.str(), "(a\n  (b\n");
    }
}

}  // namespace
}  // namespace qel
