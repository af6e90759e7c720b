/*
 * Checks how streams read and write a text form made of parenthesised blocks, words, quoted texts,
 * numbers and byte runs. Reading is mostly tested by scripts: a text with a list of steps, run in
 * order on one memory stream, so each step starts where the one before it stopped. Answers and
 * raised errors are both turned into strings, which lets one table mix them. Writing tests fill a
 * stream, compare its whole buffer and in places read it back. The last test joins the parts by
 * letting an object read its own keywords.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/memstream.h"
#include "runtime/sctext.h"
#include "runtime/tests/streamtesting.h"
#include "runtime/testsupport/cautionrecorder.h"

namespace qel {
namespace {

using testing::raisedInfo;
using testing::reading;

// Makes a null answer visible in a table and keeps it distinct from an empty text, which is a
// valid argument.
std::string orNil(const char* text) { return text ? text : "<nil>"; }

// Takes a count instead of stopping at a zero byte, since byte runs may contain one.
std::string hexOf(const char* bytes, int n) {
    std::string out;
    // Two digits and the closing zero.
    char pair[3];
    for (int i = 0; i < n; ++i) {
        // Without the cast a byte above 7F could be sign-extended and print as FFFFFFxx, of which
        // the small buffer would keep just "FF".
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(bytes[i]));
        out += pair;
    }
    return out;
}

// A text a value reader answered, checking the length the stream gives with it.
std::string answered(Stream* s, const char* text) {
    // A null answer has no length to compare.
    if (text) {
        EXPECT_EQ(s->textLength(), std::strlen(text)) << "the length given with \"" << text << '"';
    }
    return orNil(text);
}

// Runs one reading operation, named as in the tables below, and shows its answer.
std::string perform(Stream* s, const std::string& op) {
    // Stays empty for operations that answer nothing, so their rows expect "".
    std::string shown;
    // The operation runs inside raisedInfo, so an error ends this step but not the script, and the
    // steps after it can check where the stream was left.
    const auto r = raisedInfo([&] {
        if (op == "key") shown = answered(s, s->nextKey());
        else if (op == "arg") shown = answered(s, s->nextArg());
        else if (op == "opt") shown = answered(s, s->optionalArg());
        else if (op == "str0") shown = answered(s, s->nextString(0));
        else if (op == "i16") shown = std::to_string(s->nextInt16());
        else if (op == "i32") shown = std::to_string(s->nextInt32());
        else if (op == "i64") shown = std::to_string(s->nextInt64());
        else if (op == "oct") shown = std::to_string(s->nextOctal());
        else if (op == "hex") shown = std::to_string(s->nextHex());
        else if (op == "bool") shown = std::to_string(s->nextBool());
        else if (op == "real") {
            char text[40];
            // Seventeen significant digits tell any two doubles apart, so rounding in the printout
            // can't hide a difference.
            std::snprintf(text, sizeof text, "%.17g", s->nextReal());
            shown = text;
        } else if (op == "more") shown = std::to_string(s->more());
        else if (op == "peek") shown = std::string(1, static_cast<char>(s->peekAhead()));
        else if (op == "next") shown = std::to_string(s->findNextText());
        else if (op == "char") shown = std::to_string(s->nextChar());
        else if (op == "get") shown = std::to_string(s->getChar());
        else if (op == "close") s->findClosure();
        else if (op == "skip") s->skipBlock();
        else if (op == "eat") s->eatWhiteSpace();
        else if (op == "eof") s->consumeToEndOfFile();
        else if (op == "nextLine") s->nextLine();
        else if (op == "line") shown = orNil(s->readLine());
        else if (op == "ln") shown = std::to_string(s->lineNumber());
        else if (op == "remember") {
            // The remembered block belongs to the caller, so it is copied into the answer and then
            // freed.
            char* text = s->rememberBlock();
            shown = text;
            sc_free(text);
        } else if (op == "rememberLines") {
            char* text = s->rememberBlockKeepingLines();
            shown = text;
            sc_free(text);
        } else if (op.rfind("bytes", 0) == 0) {
            // The count follows the name: "bytes3" asks for 3. In the same way the character after
            // "find" is the one sought, so "findd" looks for d; a bare "find" takes the zero at
            // the end of the string, which std::string allows reading.
            const int n = std::stoi(op.substr(5));
            const char* bytes = s->getBytes(n);
            shown = bytes ? hexOf(bytes, n) : "<nil>";
        } else if (op.rfind("find", 0) == 0) s->findChar(op[4]);
        else ADD_FAILURE() << "unknown operation " << op;
    });
    // An error shows as its code with a mark in front, such as "!405", so it can't be mistaken for
    // a number that was read.
    return r.code ? "!" + std::to_string(r.code) : shown;
}

// The steps are pairs of an operation, by its name in perform, and the answer expected from it.
struct Script {
    std::string text;
    std::vector<std::pair<std::string, std::string>> steps;
};

// Each script gets a stream of its own. A wrong answer doesn't stop the script, so when several
// steps fail, the first one reported is the one to look at.
void runScripts(const std::vector<Script>& scripts) {
    for (const auto& script : scripts) {
        MemStream* s = reading(script.text);
        for (std::size_t i = 0; i < script.steps.size(); ++i) {
            const auto& [op, expected] = script.steps[i];
            EXPECT_EQ(perform(s, op), expected) << "text [" << script.text << "] step " << i << " " << op;
        }
        s->free();
    }
}

TEST(BlockTextReading, WordsBlocksAndTheCommaRule) {
    // The blank or comma that ends a word is consumed with it, but a parenthesis is left. One more
    // comma may be passed before the next argument; another one there means the argument is
    // missing. In "a , , b" reading "a" takes the blank, the next call passes the first comma and
    // meets the second: optionalArg answers nil, nextArg raises 405, and both leave that comma to
    // be read. A search for a key stops in front of a closing parenthesis and answers nil.
    runScripts({
        {"(a b)", {{"key", "a"}, {"arg", "b"}, {"opt", "<nil>"}, {"peek", ")"}, {"close", ""}, {"more", "0"}}},
        {"a,b", {{"opt", "a"}, {"opt", "b"}, {"opt", "<nil>"}}},
        {"a , , b", {{"opt", "a"}, {"opt", "<nil>"}, {"peek", ","}, {"opt", "b"}}},
        {"a , , b", {{"opt", "a"}, {"arg", "!405"}, {"peek", ","}}},
        {",a ,b,,,c", {{"arg", "a"}, {"arg", "b"}, {"arg", "!405"}, {"get", "44"}, {"arg", "c"}}},
        {"a,,b", {{"opt", "a"}, {"opt", "b"}}},
        {"abc)", {{"arg", "abc"}, {"peek", ")"}, {"key", "<nil>"}, {"peek", ")"}}},
        {"abc", {{"arg", "abc"}, {"opt", "<nil>"}, {"next", "-1"}}},
        {"ab\r\ncd\r\n", {{"arg", "ab"}, {"ln", "2"}, {"arg", "cd"}, {"ln", "3"}}},
        {"a\rb c", {{"arg", "ab"}, {"arg", "c"}}},
        {"x+y#z'w\"v!u&t%s$r*q.p-o/n:m;l<k=j>i?h@g[f]e^d_c`b{a|z}y~x\x01\x7F\xC3\xA9\xFF 12345678901234567,123456789012345678 next(key) word",
         {{"arg", "x+y#z'w\"v!u&t%s$r*q.p-o/n:m;l<k=j>i?h@g[f]e^d_c`b{a|z}y~x\x01\x7F\xC3\xA9\xFF"},
          {"arg", "12345678901234567"}, {"arg", "123456789012345678"}, {"arg", "next"}, {"key", "key"}, {"peek", ")"}}},
        {"ab\ncd\tef  (g  )h i",
         {{"arg", "ab"}, {"ln", "2"}, {"arg", "cd"}, {"peek", "e"}, {"arg", "ef"}, {"opt", "<nil>"}, {"peek", "("},
          {"key", "g"}, {"opt", "<nil>"}, {"peek", ")"}, {"close", ""}, {"arg", "h"}, {"peek", "i"}}},
        {"", {{"key", "<nil>"}, {"more", "0"}, {"peek", std::string(1, '\0')}, {"line", "<nil>"}}},
        {"  \n (k 1)(j", {{"key", "k"}, {"ln", "2"}, {"close", ""}, {"key", "j"}, {"key", "<nil>"}}},
        {"(() x)", {{"key", "<nil>"}, {"key", "<nil>"}, {"peek", ")"}}},
        {"\"q\" (k v)", {{"key", "k"}, {"arg", "v"}}},
        {"(a (b \"(\" ) c \"\\\")\" d) e", {{"key", "a"}, {"close", ""}, {"arg", "e"}}},
        {"(a (b) \"x)\\\"\" c) d", {{"key", "a"}, {"skip", ""}, {"peek", ")"}, {"close", ""}, {"arg", "d"}}},
        {" \t x\ny", {{"eat", ""}, {"char", "120"}, {"char", "10"}, {"ln", "2"}, {"find", ""}}},
        {"ab\ncd\nef", {{"nextLine", ""}, {"ln", "2"}, {"findd", ""}, {"ln", "2"}, {"find\n", ""}, {"arg", "ef"}}},
        {"\"a b\" x", {{"str0", "a"}, {"str0", "b\""}, {"arg", "x"}}},
    });
}

TEST(BlockTextReading, QuotedTextsAndTheirEscapes) {
    // An octal escape takes at most three digits: \101 gives "A", while \0101 gives the character
    // 010 followed by the digit 1. A text without its closing quote raises 701, an unknown escape
    // 625. Parentheses inside quotes are plain text, and a line break there still raises the line
    // number.
    runScripts({
        {"\"x\\\"y\"", {{"arg", "x\"y"}}},
        {"\"\" z", {{"arg", ""}, {"arg", "z"}}},
        {"\"\\b\\f\\n\\r\\t\\v\\\"\\'\\\\\\101\\7\\0101\"", {{"arg", "\b\f\n\r\t\v\"'\\A\a\b1"}}},
        {"\"two\nlines\" x", {{"arg", "two\nlines"}, {"ln", "2"}, {"arg", "x"}}},
        {"\"x\\\\\" y\n\"\\\"\n\\\n7\\\\\"z", {{"arg", "x\\"}, {"arg", "y"}, {"arg", "\"\n\a\n7\\"}, {"ln", "4"}, {"arg", "z"}}},
        {"\"a(b)c\")", {{"arg", "a(b)c"}, {"peek", ")"}}},
        {"\"open", {{"arg", "!701"}}},
        {"\"ends in escape\\", {{"arg", "!701"}}},
        {"\"bad \\q\"", {{"arg", "!625"}}},
        {"\"\xC3\xA9t\xC3\xA9\"", {{"arg", "\xC3\xA9t\xC3\xA9"}}},
        {"\"" + std::string(300, 'q') + "\\n\" x", {{"arg", std::string(300, 'q') + "\n"}, {"arg", "x"}}},
    });
}

TEST(BlockTextReading, AQuotedTextOutlivesTheWordsReadAfterIt) {
    MemStream* s = reading("\"a\\tb\" word \"c\"");
    const char* quoted = s->nextArg();
    EXPECT_STREQ(s->nextArg(), "word");
    // The pointer is used after a word has been read but before the next quoted text. The test
    // promises nothing about it beyond that point.
    EXPECT_STREQ(quoted, "a\tb");
    EXPECT_STREQ(s->nextArg(), "c");
    s->free();
}

// The escapes before the bad one are valid, so the message must quote the text from the bad escape
// onwards, in its written form and not decoded.
TEST(BlockTextReading, ABadEscapeIsNamedAsWritten) {
    MemStream* s = reading("\"\\t\\101\\q and on\"");
    const auto r = raisedInfo([&] { s->nextArg(); });
    EXPECT_EQ(r.code, 625);
    EXPECT_NE(r.message.find("\\q and on"), std::string::npos) << r.message;
    s->free();
}

TEST(BlockTextReading, Numbers) {
    // The narrow readers wrap: 70000 as 16 bits is 70000 - 65536 = 4464, and 4294967295 as 32 bits
    // is -1. Reading stops at the first character that doesn't fit, so "-12abc" gives -12, and a
    // word without digits gives 0. Hexadecimal works with or without 0x, 17 in octal is 15, and
    // any of these readers may be given a quoted number. A missing number raises 405 like any
    // missing argument.
    runScripts({
        {"x1.5 -2e3 .25 abc 1e999", {{"real", "1.5"}, {"real", "-2000"}, {"real", "0.25"}, {"real", "0"}, {"real", "inf"}}},
        {"INF -INF NAN 9.9E+37", {{"real", "inf"}, {"real", "-inf"}, {"real", "nan"}, {"real", "9.8999999999999993e+37"}}},
        {"70000 -12abc +7 x 4294967295", {{"i16", "4464"}, {"i32", "-12"}, {"i32", "7"}, {"i32", "0"}, {"i32", "-1"}}},
        // Past the range a value stays at its end, as the older reader read it.
        {"9223372036854775807 9223372036854775808 -9223372036854775809 +12 \"-3\" \" 4\" 5x",
         {{"i64", "9223372036854775807"},
          {"i64", "9223372036854775807"},
          {"i64", "-9223372036854775808"},
          {"i64", "12"},
          {"i64", "-3"},
          {"i64", "4"},
          {"i64", "5"}}},
        {"0xff ff 17 0 2", {{"hex", "255"}, {"hex", "255"}, {"oct", "15"}, {"bool", "0"}, {"bool", "1"}}},
        {"(n)", {{"key", "n"}, {"i32", "!405"}}},
    });
}

TEST(BlockTextReading, ByteRuns) {
    // The letter after # names the base: 41 in H, 101 in Q and 01000001 in B are the same byte.
    // Blanks and line breaks between the digits are passed over, and a quoted text gives its
    // characters as bytes. Other data raises 640, an unknown letter 641, and a run that ends too
    // soon 701, even in the middle of a byte.
    runScripts({
        {"#H\n41424A", {{"bytes3", "41424A"}}},
        {"#Q 101", {{"bytes1", "41"}}},
        {"#B 01000001", {{"bytes1", "41"}}},
        {" #H 41\n42\r\n43 x", {{"bytes3", "414243"}, {"arg", "x"}}},
        // Laid out by depth: the lines of digits are indented.
        {" #H\n    41\n    42 43 x", {{"bytes3", "414243"}, {"arg", "x"}}},
        {"\"AB)\" x", {{"bytes3", "414229"}, {"arg", "x"}}},
        {"\"A\"", {{"bytes0", "<nil>"}}},
        {"x", {{"bytes1", "!640"}}},
        {"#Z", {{"bytes1", "!641"}}},
        {"#H 4", {{"bytes1", "!701"}}},
        {"#", {{"bytes1", "!701"}}},
    });
}

TEST(BlockTextReading, LinesAndRememberedBlocks) {
    // Long enough to show that readLine gives back a line of 700 characters whole.
    const std::string longLine(700, 'x');
    // Remembering lays the block out anew: indentation and carriage returns go, an inner block
    // starts on its own line, and quoted texts stay as they are. It stops in front of the closing
    // parenthesis, which findClosure then takes. If the data ends before that, inside a quoted
    // text or outside, it raises 701.
    runScripts({
        {"abc\r\nxyz", {{"line", "abc"}, {"ln", "2"}, {"line", "xyz"}, {"line", "<nil>"}}},
        {longLine + "\nz", {{"line", longLine}, {"arg", "z"}}},
        {"(outer 1 (a \"x)\\\"\")\n   (b 2)\r\n  tail\n)",
         {{"key", "outer"}, {"remember", "1 \n(a \"x)\\\"\")\n(b 2)\ntail"}, {"ln", "4"}, {"peek", ")"}, {"close", ""},
          {"more", "0"}}},
        // Blank lines before a closing are dropped with its line break, so that the text
        // written back remembers the same.
        {"(a x\n\n\n)", {{"key", "a"}, {"remember", "x"}}},
        {"(a\n\n \r\n\n]\n)", {{"key", "a"}, {"remember", "]"}, {"ln", "6"}}},
        {"(a (b\n\n  \n) y\n\n z\n\n\n)", {{"key", "a"}, {"remember", "\n(b) y\n\nz"}}},
        {"(a (b", {{"key", "a"}, {"remember", "!701"}}},
        {"(a \"x", {{"key", "a"}, {"remember", "!701"}}},
        {"(a 1 2 3) (b)", {{"key", "a"}, {"arg", "1"}, {"eof", ""}, {"key", "<nil>"}, {"close", ""}, {"arg", "3"}}},
    });
}

// Lines of text under a counted key come through as they stand: their blanks, quotes and
// parentheses are text. A count beyond the lines stops at a line of the closing alone and
// becomes the number of lines kept, so the text written back reads the same.
TEST(BlockTextReading, RememberedBlocksKeepTheCountedLinesOfAKey) {
    // In the second row five lines are announced but "x" and an empty line are all that come
    // before the closing, so the 5 is rewritten as 2. A line such as " ) ) " holds more than the
    // closing and therefore counts as text. When the data ends before the count is reached and no
    // closing line was met, 701 is raised.
    runScripts({
        {"(w (description 2 3\r\n   ab\n    \"c(\n  )\n)",
         {{"key", "w"}, {"rememberLines", "\n(description 2 3\n   ab\n    \"c(\n)"}, {"ln", "5"}, {"peek", ")"}}},
        {"(w (description 5 0\nx\n\n  )\n (e 1))", {{"key", "w"}, {"rememberLines", "\n(description 2 0\nx\n\n)\n(e 1)"}}},
        {"(w (description 12 0\nx\n )\n)", {{"key", "w"}, {"rememberLines", "\n(description 1 0\nx\n)"}}},
        {"(w (description 1\n ) ) \n)\n)", {{"key", "w"}, {"rememberLines", "\n(description 1\n ) ) \n)"}}},
        {"(w (description 0 0\n  )\n)", {{"key", "w"}, {"rememberLines", "\n(description 0 0\n)"}}},
        // Not the key, or no count on its line: remembered as any block.
        {"(w (descriptions 1\n  x\n))", {{"key", "w"}, {"rememberLines", "\n(descriptions 1\nx)"}}},
        {"(w (description 1 y\n  x\n))", {{"key", "w"}, {"rememberLines", "\n(description 1 y\nx)"}}},
        {"(w (description\n  x\n))", {{"key", "w"}, {"rememberLines", "\n(description\nx)"}}},
        {"(w (description 0 0))", {{"key", "w"}, {"rememberLines", "\n(description 0 0)"}}},
        {"(w (description 3\nx\n", {{"key", "w"}, {"rememberLines", "!701"}}},
    });
}

// Skipping a block reads counted lines as rememberBlockKeepingLines keeps them: a quote or
// a parenthesis in them is text, and a line of the closing alone ends them.
TEST(BlockTextReading, SkippedBlocksPassTheCountedLinesOfAKey) {
    runScripts({
        {"(w (description 3 3\r\n   a 5\" rule\r\n   (open\r\n   x)\r\n  )\n) next",
         {{"key", "w"}, {"close", ""}, {"ln", "6"}, {"arg", "next"}}},
        {"(w (v (description 5 0\n\"\n  )\n (e \"(\"))) next", {{"key", "w"}, {"close", ""}, {"arg", "next"}}},
        {"(w (description 1\n ) ) \n)\n) next", {{"key", "w"}, {"close", ""}, {"arg", "next"}}},
        // Not the key, or no count on its line: skipped as any block.
        {"(w (descriptions 1\n  (x\n))) next", {{"key", "w"}, {"close", ""}, {"arg", "next"}}},
        {"(w (description 1 y\n  \")\"\n)) next", {{"key", "w"}, {"close", ""}, {"arg", "next"}}},
        {"(w (description 3\nx\n", {{"key", "w"}, {"close", "!701"}}},
    });
}

TEST(BlockTextReading, ErrorsNameTheLineAndWhatWasSought) {
    MemStream* s = reading("(a\n\n(b \"x\"\n");
    EXPECT_STREQ(s->nextKey(), "a");
    const auto r = raisedInfo([&] { s->findClosure(); });
    EXPECT_EQ(r.code, 701);
    EXPECT_EQ(r.message, "End of file or no data found (line=4)");
    EXPECT_EQ(r.info, (std::vector<std::string>{"while searching for block closure"}));
    s->free();

    s = reading("(k)\n\n \"\\z\"");
    const auto escape = raisedInfo([&] {
        s->nextKey();
        // Passes the end of the first block, so that the next argument is the quoted text with the
        // bad escape, two lines further down.
        s->findClosure();
        s->nextArg();
    });
    EXPECT_EQ(escape.code, 625);
    EXPECT_EQ(escape.info, (std::vector<std::string>{"(line=3)"}));
    // The text that failed has been passed by now, so a second call finds no argument. The blank
    // at the end belongs to the message.
    const auto missing = raisedInfo([&] { s->nextArg(); });
    EXPECT_EQ(missing.message, "Argument was not found (line=3) ");
    s->free();
}

TEST(BlockTextReading, PutBackAndTheEndOfTheData) {
    MemStream* s = reading("ab");
    EXPECT_EQ(s->getChar(), 'a');
    EXPECT_EQ(s->getChar(), 'b');
    EXPECT_EQ(s->getChar(), -1);
    // Putting back the end marker does nothing, so code may return whatever getChar gave it
    // without checking for -1.
    s->unGetChar(-1);
    EXPECT_EQ(s->getChar(), -1);
    // The character put back needn't be the one that was read last.
    s->unGetChar('z');
    EXPECT_EQ(s->getChar(), 'z');
    s->free();

    // A stream with no buffer gets one for the character put back.
    s = MemStream::new_();
    s->unGetChar('q');
    EXPECT_STREQ(s->nextArg(), "q");
    s->free();
}

TEST(BlockTextReading, FailuresOfThePlainStream) {
    // The base class has no data behind it: reading characters reports the end, while fetching
    // bytes or writing raises 991.
    Stream* s = Stream::new_();
    char byte;
    EXPECT_EQ(s->readChars(), -1);
    EXPECT_EQ(s->fileName(), nullptr);
    EXPECT_EQ(raisedInfo([&] { s->getBytesIntoCount(&byte, 1); }).code, 991);
    EXPECT_EQ(raisedInfo([&] { s->putChars("x"); }).code, 991);
    const auto r = raisedInfo([&] { s->consumeFieldTerminators(1); });
    EXPECT_EQ(r.message, "Internal Error:  should not get here");
    // Code 0 means that nothing was raised, so a count of zero is accepted where a count of 1 is
    // an error.
    EXPECT_EQ(raisedInfo([&] { s->consumeFieldTerminators(0); }).code, 0);
    s->free();
}

// ---- writing

class BlockTextWriting : public ::testing::Test {
protected:
    void TearDown() override { out->free(); }
    // The buffer is null until something has been written, so an untouched stream reads as an
    // empty text.
    std::string text() const { return out->readBuffer() ? out->readBuffer() : ""; }
    MemStream* out = MemStream::new_();
};

TEST_F(BlockTextWriting, IndentedLayout) {
    out->atPutNameValue(0, "x", "1")->atPutNameValue(5, "y", "2");
    // The level given to closeBlockAt becomes blanks in front of the parenthesis, here two, and a
    // line feed follows it. Without a level, as in putStr, one blank separates the value from what
    // stands before it.
    out->atPutName(2, "count")->putInt(5)->putStr("a b")->putValue("v")->closeBlockAt(2);
    out->atPutNameStr(1, "s", "q\"")->atWriteLine(4, "line");
    out->atPutStr(0, "t")->atPutValue(1, "w")->atPutChar(0, 'c')->putChar('d')->newLine();
    EXPECT_EQ(text(),
              "(x 1)\n\t (y 2)\n  (count 5 \"a b\" v  )\n (s \"q\\\"\")\n\tline\n\"t\" wcd\n");
    // Lines count from 1, and the text above contains six line feeds.
    EXPECT_EQ(out->lineNumber(), 7);
}

TEST_F(BlockTextWriting, IndentationTexts) {
    // Each four levels make one tab and the rest become blanks: 6 is a tab and two blanks, and
    // 1003 is 250 tabs and three blanks. Negative levels count as 0.
    const std::pair<int, std::string> levels[] = {
        {-3, ""}, {0, ""}, {1, " "}, {4, "\t"}, {6, "\t  "}, {64, std::string(16, '\t')},
        {65, std::string(16, '\t') + " "}, {1003, std::string(250, '\t') + "   "},
    };
    for (const auto& [level, expected] : levels) EXPECT_EQ(indentString(static_cast<std::int16_t>(level)), expected);
}

TEST_F(BlockTextWriting, NumbersAndFlags) {
    // Each number brings its own leading blank. Octal gets a leading 0 and hexadecimal 0x, except
    // that zero is written bare; -1 shows as its 32 bits.
    out->putInt(-5)->putShort(-2)->putLong(7)->putOctal(8)->putHex(255)->putHex(0)->putHex(-1)->putBool(true);
    // Very large and very small values switch to an exponent, which has a sign and at least two
    // digits.
    out->putBool(false)->putReal(0.1)->putReal(9.9e37)->putReal(1e16)->putReal(1e-5)->putReal(123456.5);
    out->putComplex(1.5, -2);
    EXPECT_EQ(text(), " -5 -2 7 010 0xff 0 0xffffffff 1 0 0.1 9.899999999999999E+37 1E+16 1E-05 123456.5 (1.5,-2)");
    EXPECT_FALSE(out->securedSave());
    // With an argument these calls set the flag and answer the stream, so they can be chained;
    // without one they answer the flag, which ends the chain.
    EXPECT_TRUE(out->securedSave(true)->cloneSave(true)->saveObjectsSave(true)->securedSave());
    EXPECT_TRUE(out->cloneSave());
    EXPECT_TRUE(out->saveObjectsSave());
    EXPECT_TRUE(out->searchObjectDescriptions() && out->searchObjectTitles());
    EXPECT_FALSE(out->completeDocumentation());
}

TEST_F(BlockTextWriting, RealsAndTextsReadBackUnchanged) {
    // HUGE_VAL is infinity on IEEE platforms, so this covers both infinities as well as ordinary
    // values.
    const double reals[] = {0.1, -2.5e-300, 9.9e37, 0.5, 1e300, HUGE_VAL, -HUGE_VAL};
    for (double r : reals) out->putReal(r);
    std::string everyByte;
    // Starts at 1 because a zero byte would end the C string.
    for (int c = 1; c < 256; ++c) everyByte += static_cast<char>(c);
    out->putStr(everyByte.c_str())->putStr("")->putStr("(a) \"b\"");
    MemStream* in = reading(text());
    // Compared for exact equality: the written digits must lead back to the same double, not to
    // one near it. The values are read in the order in which they were written.
    for (double r : reals) EXPECT_EQ(in->nextReal(), r);
    EXPECT_EQ(in->nextArg(), everyByte);
    EXPECT_STREQ(in->nextArg(), "");
    EXPECT_STREQ(in->nextArg(), "(a) \"b\"");
    in->free();
}

TEST_F(BlockTextWriting, QuotedFormEscapesControlAndHighBytes) {
    // Control characters get their short escape, and a high byte three octal digits: C8 becomes
    // \310. The parenthesis needs no escape, because inside quotes it is text.
    out->putStr("a\n\"\xC8'\\\t(");
    EXPECT_EQ(text(), " \"a\\n\\\"\\310\\'\\\\\\t(\"");
    // However long the text, the escape is found.
    const std::string plain(300, 'p');
    // Remembers the length so far, so that the last check covers just the two texts written after
    // it.
    const std::size_t before = text().size();
    out->putStr(plain.c_str())->putStr((plain + "'").c_str());
    EXPECT_EQ(text().substr(before), " \"" + plain + "\" \"" + plain + "\\'\"");
}

TEST_F(BlockTextWriting, CompactLayout) {
    out->compactFormat(true);
    // Levels are ignored in this layout. A line feed goes in front of a block instead of after it,
    // and no blank is written after a closing parenthesis.
    out->atPutName(3, "first")->putToken("a")->putInt(5)->atPutName(1, "inner")->putInt(6)->closeBlock();
    out->putStr("s")->closeBlockAt(3)->atPutNameValue(0, "x", "1");
    EXPECT_EQ(text(), "(first a 5\n(inner 6)\"s\")\n(x 1)");
    EXPECT_EQ(out->lineNumber(), 3);
    out->close();
    EXPECT_EQ(text(), "(first a 5\n(inner 6)\"s\")\n(x 1)\n");
    EXPECT_EQ(out->lineNumber(), 4);
}

TEST_F(BlockTextWriting, CompactLinesBreakBeforeColumn80) {
    out->compactFormat(true);
    // The parenthesis, 76 letters and " bc" fill the first line with 1 + 76 + 3 = 80 characters.
    // The second takes 77 letters, " e" and one parenthesis, again 80, so the other two move on.
    // At a break the line feed replaces the blank.
    out->openBlock()->putToken(std::string(76, 'a').c_str())->putToken("bc")->putToken(std::string(77, 'd').c_str());
    out->putToken("e")->putCloseParen()->putCloseParen()->putCloseParen();
    EXPECT_EQ(text(), "(" + std::string(76, 'a') + " bc\n" + std::string(77, 'd') + " e)\n))");

    MemStream* lone = MemStream::new_();
    // A token too long for a line is written whole, after a break, even when the stream is still
    // empty.
    lone->compactFormat(true)->putToken(std::string(90, 'z').c_str());
    EXPECT_EQ(std::string(lone->readBuffer()), "\n" + std::string(90, 'z'));
    lone->free();
}

TEST_F(BlockTextWriting, CloseEndsOnlyANonEmptyCompactLine) {
    // The line is already empty after newLineReally, so close adds no second line feed.
    out->compactFormat(true)->newLineReally()->close();
    EXPECT_EQ(text(), "\n");
    MemStream* indented = MemStream::new_();
    // Outside the compact layout close leaves the text alone, even with an unfinished line.
    indented->putToken("x")->close();
    EXPECT_STREQ(indented->readBuffer(), "x");
    indented->free();
}

TEST_F(BlockTextWriting, RememberedBlocksAreWrittenBack) {
    MemStream* in = reading("(outer 1 (a \"x)\")\n  (b 2)\n)");
    in->nextKey();
    // The text stays the caller's: putBlock is given the same pointer for both layouts, and it is
    // freed when both are written.
    char* remembered = in->rememberBlock();
    out->atPutName(0, "outer")->putBlock(remembered)->closeBlock();
    MemStream* compact = MemStream::new_();
    compact->compactFormat(true)->atPutName(0, "outer")->putBlock(remembered)->closeBlock();
    // An empty block leaves no trace in the output.
    compact->putBlock("(k 1)")->putBlock("");
    EXPECT_EQ(text(), "(outer1 \n(a \"x)\")\n(b 2))\n");
    EXPECT_EQ(std::string(compact->readBuffer()), "(outer\n1 \n(a \"x)\")\n(b 2))\n(\nk 1)");
    sc_free(remembered);
    compact->free();
    in->free();
}

TEST_F(BlockTextWriting, ByteRunsInEveryEncoding) {
    std::string bytes;
    // From i = 18 the value is 129, so high bytes are included; past 255 the cast keeps the low
    // eight bits.
    for (int i = 0; i < 41; ++i) bytes += static_cast<char>(i * 7 + 3);
    // Writes the first n bytes in encoding 13, which is the H form, and answers the text. It is
    // copied into a string before the stream with its buffer is freed.
    const auto hex = [&](int n) {
        MemStream* s = MemStream::new_();
        s->putBytesCountEncoding(bytes.data(), n, 13);
        std::string written = s->readBuffer();
        s->free();
        return written;
    };
    const std::string digits = hexOf(bytes.data(), 41);
    // A full line holds 80 digits, or 40 bytes, and starts below the #H. The shorter run of 32
    // bytes stays on the line of the #H, and byte 41 begins a second line.
    EXPECT_EQ(hex(40), " #H\n" + digits.substr(0, 80) + "\n");
    EXPECT_EQ(hex(41), " #H\n" + digits.substr(0, 80) + "\n" + digits.substr(80) + "\n");
    EXPECT_EQ(hex(32), " #H" + digits.substr(0, 64) + "\n");

    MemStream* s = MemStream::new_();
    // The same byte in the other two forms: 12 writes three octal digits, 14 eight binary ones.
    s->putBytesCountEncoding("A", 1, 12)->putBytesCountEncoding("A", 1, 14);
    EXPECT_STREQ(s->readBuffer(), " #Q101\n #B01000001\n");
    s->free();

    for (int encoding : {12, 13, 14}) {
        // The sizes go from a single byte to one more than a full line of the H form, so runs of
        // one and of several lines are both read back.
        for (int n : {1, 8, 9, 10, 11, 20, 21, 25, 26, 41}) {
            MemStream* w = MemStream::new_();
            // The word after the run shows that the reader takes exactly n bytes and leaves the
            // stream at what follows them.
            w->putBytesCountEncoding(bytes.data(), n, encoding)->putValue("end");
            MemStream* r = reading(w->readBuffer());
            EXPECT_EQ(hexOf(r->getBytes(n), n), hexOf(bytes.data(), n)) << encoding << " " << n;
            EXPECT_STREQ(r->nextArg(), "end");
            r->free();
            w->free();
        }
    }
    const auto bad = raisedInfo([&] { out->putBytesCountEncoding("A", 1, 15); });
    EXPECT_EQ(bad.code, 999);
    EXPECT_EQ(bad.message, "Internal Error:  unknown encoding 15");
    // The encoding is checked before anything is written, so the stream is still empty after the
    // error.
    EXPECT_EQ(text(), "");
}

}  // namespace

// ---- the keyword protocol over real text

class NameReader : public DepObject {
    QEL_CLASS(NameReader, DepObject)
public:
    using DepObject::getFrom;
    // Takes the keyword it knows and passes others to the base class, which reports and skips
    // them. This override would hide the base's getFrom with one argument, which the test calls on
    // the object, so the using-declaration above brings it back.
    void getFrom(const char* keyword, Stream* reader) override {
        if (std::string(keyword) == "name")
            name = reader->nextArg();
        else
            DepObject::getFrom(keyword, reader);
    }
    std::string name;
};

QEL_DEFINE_CLASS(NameReader, nullptr);

namespace {

TEST(BlockTextKeywords, AnUnknownKeywordGivesOneCautionAndItsBlockIsSkipped) {
    // A local object behind a global pointer: the reporter must be set back before this test
    // returns, or later errors would go to a destroyed recorder.
    CautionRecorder recorder;
    errorState.errorReporter = &recorder;
    // The unknown block holds a nested block with a known keyword and a quoted parenthesis;
    // neither may be taken for its end or its content. The known block has one argument more than
    // its reader takes.
    MemStream* in = reading("(obj (other 2 (name \"inner\") \")\") (name \"x y\" extra))");
    auto* obj = NameReader::new_();
    // Reads the name of the outer block first, so that getFrom starts inside it and meets the
    // inner blocks as keywords.
    in->nextKey();
    obj->getFrom(in);
    in->findClosure();
    // Done before the checks, so that a failure among them can't leave the recorder in place.
    errorState.errorReporter = Object::classRecord();
    EXPECT_EQ(recorder.cautions, (std::vector<std::string>{"ignoring unknown keyword 'other'"}));
    EXPECT_EQ(obj->name, "x y");
    // Nothing is left, so the skipped block and the surplus argument were both passed correctly up
    // to the outer closing.
    EXPECT_FALSE(in->more());
    obj->free();
    in->free();
}

}  // namespace
}  // namespace qel
