/*
 * Runs PrettyPrinter over tables of small texts and compares the layout, or the refusal with its
 * line, exactly. The first table fixes the laid-out text, the second the errors thrown as
 * BlockTextError, and the third gives a text and both its layouts to the program reader to show
 * that laying out changes no meaning. Single tests cover laying out twice, telling indented text
 * from compact, and using a printer again after an error.
 */
#include "runtime/prettyprinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/blocktoken.h"
#include "runtime/blocktokenizer.h"
#include "runtime/memstream.h"
#include "tools/testsupport/programreading.h"

namespace qel {
namespace {

std::string word(std::size_t length, char c = 'w') {
    return std::string(length, c);
}

// Each call makes its own printer, so no case depends on the one before it;
// RunStartsFreshAfterRefusal is the test that runs one printer twice.
std::string layOut(const std::string& text, bool indent = true) {
    return PrettyPrinter(indent).run(text);
}

// The name becomes the last part of the test's name, where gtest takes only letters, digits and
// underscores, and no name twice in a table. indent comes last with a default, so that only the
// cases without indentation give it.
struct LayoutCase {
    const char* name;
    std::string input;
    std::string expected;
    bool indent = true;
};

// Keep a nested program as the last case, because LayoutIsStable takes it with back(). Each
// expected text ends with a line feed, even for empty input. Words before the first list do not
// use up its line: FirstListCountsFromColumnZero leaves 75 + 1 + 70 + 1 = 147 characters unbroken.
std::vector<LayoutCase> layoutCases() {
    // Tokens fill a line up to 79 characters. With 76 w's, the parenthesis, the word and " x" make
    // 1 + 76 + 2 = 79, so x stays and only the closing parenthesis moves down. With 77 w's x would
    // be the 80th character, so it starts a new line, two spaces in for each open list, or at
    // column 0 without indentation. A word of 85 letters fits on no line: at column 0 it stays,
    // after a parenthesis it still moves to a new line.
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
        {"CommaEndingWordStaysWithIt", "(pos 1.5,2)", "(pos 1.5, 2)\n"},
        {"CommaBetweenValuesStandsAlone", "(a , b \"x\",\"y\")", "(a , b \"x\", \"y\")\n"},
        {"SecondCommaKeepsMissingValue", "(a,,b , , c)", "(a,, b ,, c)\n"},
        {"CommaAfterParenthesis", "((a),(b))", "(\n  (a),\n  (b))\n"},
        {"CarriageReturnInsideWordIsDropped", "(a x\rb)", "(a xb)\n"},
        {"CommentEndsAtCarriageReturn", "(a #x\rb)", "(a b)\n"},
        {"CommentRightAfterParenthesis", "(a)#x\n(b)", "(a)\n(b)\n"},
        {"HashInsideWord", "(a b# c)", "(a b# c)\n"},
        // The reader takes these as data: a byte block's marker and its digits.
        {"ByteBlockMarkersAreWords", "(s 1 #H41\n)(q 1 #Q101)(b 1 #B01000001)(e 0 #H)",
         "(s 1 #H41)\n(q 1 #Q101)\n(b 1 #B01000001)\n(e 0 #H)\n"},
        {"ByteBlockOverLines", "(s 41 #H\n" + std::string(80, 'A') + "\n41\n)",
         "(s 41 #H\n  " + std::string(80, 'A') + "\n  41)\n"},
        {"OtherLettersOrDigitsMakeAComment", "(a #Hi 41\n #H4G\n #h41\n b)", "(a b)\n"},
        {"StringKeepsHashAndParentheses", "(s \"x (y) # z\"  )", "(s \"x (y) # z\")\n"},
        {"EscapedQuoteDoesNotEndString", "(s \"a\\\" (b\" c)", "(s \"a\\\" (b\" c)\n"},
        {"EscapedBackslashThenQuote", "(s \"a\\\\\" c)", "(s \"a\\\\\" c)\n"},
        {"StringKeepsLineEnd", "(s \"a\n  b\")", "(s \"a\n  b\")\n"},
        {"WordAfterStringIsSeparate", "(\"a\"b)", "(\"a\" b)\n"},
        {"QuoteInsideWord", "(a\"b c\")", "(a\"b c\")\n"},
        {"WordsAroundParentheses", "a(b)c", "a(b)c\n"},
        {"WordsBeforeFirstList", "x y (a (b))", "x y(a\n  (b))\n"},
        {"FirstListCountsFromColumnZero", word(75) + " (" + word(70, 'v') + ")",
         word(75) + "(" + word(70, 'v') + ")\n"},
        {"LineOf79Fits", "(" + word(76) + " x)", "(" + word(76) + " x\n)\n"},
        {"LineOf80Wraps", "(" + word(77) + " x)", "(" + word(77) + "\n  x)\n"},
        {"WrapIndentsAtDepth", "(a (b " + word(73) + " x))",
         "(a\n  (b " + word(73) + "\n    x))\n"},
        {"WrapWithoutIndent", "(" + word(77) + " x)", "(" + word(77) + "\nx)\n", false},
        {"LongWordStaysAtColumnZero", word(85) + " x", word(85) + "\nx\n"},
        {"LongWordAfterParenthesisWraps", "(" + word(85) + " x)", "(\n  " + word(85) + "\n  x)\n"},
        {"TokenBeyondBufferSizeIsWhole", "(" + word(12000) + ")", "(\n  " + word(12000) + "\n)\n"},
        // An older description's lines are text indented by its second number: each stays
        // as it stands, with its blanks, quotes and parentheses.
        {"CountedLinesStayAsTheyStand", "(f (description 3 4\r\n    a  \"b\n     (c\n\n   )\n(pinCenter 1 2))",
         "(f\n  (description 3 4\n    a  \"b\n     (c\n\n)\n  (pinCenter 1 2))\n"},
        {"CountedLinesEndAtAClosingAlone", "(description 9 0\nx ) y\n )\n(k)",
         "(description 9 0\nx ) y\n)\n(k)\n"},
        {"CountedLinesNeedTheirCountToEndTheLine", "(description 1 x\n  y)(description 1\n)",
         "(description 1 x y)\n(description 1\n)\n"},
        {"OtherKeysLinesAreBlankSpace", "(descriptions 1\n  y)", "(descriptions 1 y)\n"},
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

// gtest finds this function by the type of its argument when it reports a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, LaysOut) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(layOut(c.input, c.indent), c.expected);
}

// ValuesIn copies the cases, so the vector may be a temporary and GetParam() refers to a copy that
// lives on.
INSTANTIATE_TEST_SUITE_P(PrettyPrinter, LayoutTest, ::testing::ValuesIn(layoutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrettyPrinter, LayoutIsStable) {
    // The laid-out text goes in again: its line breaks and indentation must count as plain blank
    // space, or the second run would shift or double them.
    const std::string once = layOut(layoutCases().back().input, true);
    EXPECT_EQ(layOut(once, true), once);
}

// What the program writer keeps of a file's layout: a list that starts a line after blank
// space makes the text indented; compact text, and blank space anywhere else, does not.
TEST(PrettyPrinter, TellsIndentedTextFromCompact) {
    // A parenthesis inside quotes or a comment opens no list, and blanks before the very first
    // list do not count, as no line break comes before them. After an illegal escape such as \q
    // the answer is false, not an exception, though an indented list follows.
    const struct {
        const char* text;
        bool indented;
    } cases[] = {
        {"(a\n  (b c))", true},
        {"(a\r\n\t(b c))", true},
        {"(a)\n (b)", true},
        {"(a\n(b c)\n(d))", false},
        {"(a b\n  c)", false},
        {"  (a\n(b))", false},
        {"(s \"x\n  (y)\")", false},
        {"(a\n# comment\n  # (x)\n(b))", false},
        {"(a \"\\q\"\n  (b))", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PrettyPrinter::isIndented(c.text), c.indented);
    }
    // isIndented must recognise the printer's own output: with indentation (b and (c get 2 and 4
    // spaces, without it they start at column 0.
    const std::string compact = "(a\n(b\n(c)))";
    EXPECT_TRUE(PrettyPrinter::isIndented(layOut(compact)));
    EXPECT_FALSE(PrettyPrinter::isIndented(layOut(compact, false)));
}

TEST(PrettyPrinter, RunStartsFreshAfterRefusal) {
    PrettyPrinter printer;
    // The refused text breaks off two lists deep, with its first list already begun. If that state
    // stayed, the next run would put (a on an indented line of its own instead of giving x(a.
    EXPECT_THROW(printer.run("x (a (b"), BlockTextError);
    EXPECT_EQ(printer.run("x (a (b))"), "x(a\n  (b))\n");
}

struct RefusalCase {
    const char* name;
    std::string input;
    std::string problem;
    int line;
};

std::vector<RefusalCase> refusalCases() {
    return {
        {"UnterminatedString", "(s \"ab (c", "Quoted text is not closed", 1},
        {"BackslashAtEndOfString", "(s\n\"ab\\", "Quoted text is not closed", 2},
        {"IllegalEscape", "(s\n \"a\\qb\")", "Illegal escape sequence \\qb", 2},
        {"CommentHidesParenthesis", "(a #x (y\n b))", "Closing parenthesis without an opening one", 2},
        {"ExtraCloseParentheses", ") ) (a (b))", "Closing parenthesis without an opening one", 1},
        {"CloseAfterBalancedList", "(a))\n(b (c))", "Closing parenthesis without an opening one", 1},
        {"MissingCloseParentheses", "(a (b", "Opening parenthesis is never closed", 1},
        {"MissingCloseNamesInnermost", "(a\n (b\n c", "Opening parenthesis is never closed", 2},
        {"NestedTooDeep", "(a\n" + std::string(maxBlockDepth, '(') + std::string(maxBlockDepth + 1, ')'),
         "Lists are nested deeper than " + std::to_string(maxBlockDepth), 2},
    };
}

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, NamesProblemAndLine) {
    const RefusalCase& c = GetParam();
    try {
        // layOut has to throw here; a text that comes back is a failure, and is shown to tell how
        // the bad input was taken.
        const std::string out = layOut(c.input);
        ADD_FAILURE() << "laid out as " << out;
    } catch (const BlockTextError& e) {
        EXPECT_EQ(e.what(), c.problem);
        EXPECT_EQ(e.line(), c.line);
    }
}

INSTANTIATE_TEST_SUITE_P(PrettyPrinter, RefusalTest, ::testing::ValuesIn(refusalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// text is taken by value, so data() gives a writable buffer that belongs to this call and outlives
// the stream.
std::vector<std::string> readAsProgram(std::string text) {
    MemStream* s = MemStream::new_()->readFromSharedMemory(text.data());
    auto seen = programReading(s);
    s->free();
    return seen;
}

// In a reading, ( and ) stand for themselves, = goes before a word or quoted text, and = alone is
// an empty quoted text. A comma appears only where a value is missing: b,c gives none, but c , , d
// gives one, for the second comma.
struct ReadingCase {
    const char* name;
    std::string input;
    std::vector<std::string> reading;
};

std::vector<ReadingCase> readingCases() {
    // Exactly maxBlockDepth lists are still accepted; NestedTooDeep has one more and is refused.
    std::vector<std::string> deepest(maxBlockDepth, "(");
    deepest.emplace_back("=x");
    deepest.insert(deepest.end(), maxBlockDepth, ")");
    return {
        {"Commas", "(a b,c , , d)", {"(", "=a", "=b", "=c", ",", "=d", ")"}},
        {"CommasBetweenQuotedTexts", "(\"x\",\"y\",,\"z\")", {"(", "=x", "=y", ",", "=z", ")"}},
        {"QuotedTextsWithEscapes", "(t \"a\\\"b\\n\\101\" \"\")", {"(", "=t", "=a\"b\nA", "=", ")"}},
        {"HashInsideWordIsText", "(a b#c d#)", {"(", "=a", "=b#c", "=d#", ")"}},
        {"EmptyLists", "(k () ( ) (()))", {"(", "=k", "(", ")", "(", ")", "(", "(", ")", ")", ")"}},
        {"CarriageReturns", "(a\rb c\r\n)", {"(", "=ab", "=c", ")"}},
        {"WordsAgainstQuotesAndParentheses", "(a\"b\" \"c\"d)e", {"(", "=a\"b\"", "=c", "=d", ")", "=e"}},
        {"NestingToTheLimit", std::string(maxBlockDepth, '(') + "x" + std::string(maxBlockDepth, ')'), deepest},
    };
}

void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadingTest : public ::testing::TestWithParam<ReadingCase> {};

// The program reader reads the laid-out text exactly as it reads the text itself.
TEST_P(ReadingTest, ReaderReadsLayoutAsText) {
    const ReadingCase& c = GetParam();
    // All three readings are compared with the written-out one, not with one another, so a reader
    // that gets the text and its layouts wrong in the same way fails too.
    EXPECT_EQ(readAsProgram(c.input), c.reading);
    EXPECT_EQ(readAsProgram(layOut(c.input)), c.reading);
    EXPECT_EQ(readAsProgram(layOut(c.input, false)), c.reading);
}

INSTANTIATE_TEST_SUITE_P(PrettyPrinter, ReadingTest, ::testing::ValuesIn(readingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qel
