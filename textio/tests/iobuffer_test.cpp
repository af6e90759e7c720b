/*
 * Checks IOBuffer's scanning and writing through MemoryPath, a path fed from a string that records
 * what it sends. The fixture's over makes a fresh path for an input, and rest shows what a reader
 * left behind, so a case can check both the value and the place where scanning stopped. Writers
 * are checked by flushing the buffer and comparing sent, where a '|' follows output that was ended
 * as a message. Errors are compared by the code, and in places the text, that was raised.
 */
#include "textio/iobuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "textio/tests/memorypath.h"
#include "values/tests/valuetesting.h"
#include "values/tsformat.h"

namespace qel {
namespace {

using namespace std::string_literals;

// Every scanning case runs with the input arriving whole, and in pieces of one and of
// three bytes, so that no reader depends on where a refill falls.
constexpr std::size_t chunkSizes[] = {1 << 30, 1, 3};

class IOBufferTest : public ::testing::Test {
protected:
    MemoryPath* over(const std::string& bytes, std::size_t chunk = 1 << 30) {
        // The fixture owns one path at a time: a pointer from an earlier call is dead after this
        // line.
        path.reset(MemoryPath::new_());
        path->input(bytes, chunk);
        return path.get();
    }
    // What the rest of the input is, buffered or not.
    std::string rest() {
        // First what is buffered but not yet read; the min keeps the range valid should the
        // position lie past the length.
        std::string left(path->bufferData() + std::min(path->position(), path->length()),
                         path->bufferData() + path->length());
        // Then what the source still holds, fetched without moving the buffer's position. That
        // takes the bytes away from later readers, so rest comes last for a path.
        while (path->unread() > 0) {
            char c;
            path->getBytesIntoCount(&c, 1);
            left += c;
        }
        return left;
    }

    Owned<MemoryPath> path;
};

TEST_F(IOBufferTest, RealsReadScaleLettersButNotExponentsOrOtherLetters) {
    struct Case {
        const char* input;
        double value;
        const char* rest;
    } cases[] = {
        {"1.5k,", 1500.0, ","},     {"2E3 ", 2000.0, " "},         {"3X\n", 3e18, "\n"},
        {"5q", 5.0, "q"},           {"-4.25m;x", -4.25e-3, ";x"}, {"  +.5u ", 0.5e-6, " "},
        {"7 k", 7.0, " k"},         {"1.5e x", 1.5, "e x"},       {"2.5D2,", 250.0, ","},
        {"abc 12G\n", 12e9, "\n"}, {"(3.5)", 3.5, ")"},          {"1e999,", HUGE_VAL, ","},
        {"-1d-2 ", -0.01, " "},     {"1D999,", HUGE_VAL, ","},
    };
    for (const Case& c : cases) {
        for (std::size_t chunk : chunkSizes) {
            SCOPED_TRACE(std::string(c.input) + " in pieces of " + std::to_string(chunk));
            MemoryPath* p = over(c.input, chunk);
            // Switched off, so that the byte that ended the number stays in the input, where rest
            // can show it.
            p->consumeFieldTerminators(false);
            EXPECT_DOUBLE_EQ(p->nextReal(), c.value);
            EXPECT_EQ(rest(), c.rest);
        }
    }
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The range holds for the rounded
// value, so 2147483647.5 raises 403 although its whole part fits. Letters in front of a number are
// skipped, as in "  x12"; a '#' without a known radix letter raises 640, and input without a
// number 405.
TEST_F(IOBufferTest, IntegersInEveryRadixAndTheirErrors) {
    struct Case {
        const char* input;
        std::int32_t value;
        int error;
        const char* message;  // part of the error text
    } cases[] = {
        {"#HFF", 255, 0, ""},
        {"#Q17", 15, 0, ""},
        {"#B101", 5, 0, ""},
        {"#B11111111", 255, 0, ""},
        {"0x1F", 31, 0, ""},
        {"#hff,", 255, 0, ""},
        {"2147483647", 2147483647, 0, ""},
        {"-2147483648", INT32_MIN, 0, ""},
        {"2.5", 3, 0, ""},
        {"-2.5", -3, 0, ""},
        {"1E3", 1000, 0, ""},
        {"  x12", 12, 0, ""},
        {"#X1", 0, 640, "'#X'"},
        {"#", 0, 640, "'#'"},
        {"2147483647.5", 0, 403, "Int32"},
        {"-2147483649", 0, 403, "Int32"},
        {"-2147483648.5", 0, 403, "Int32"},
        {"abc", 0, 405, "Integer value"},
    };
    for (const Case& c : cases) {
        for (std::size_t chunk : chunkSizes) {
            SCOPED_TRACE(std::string(c.input) + " in pieces of " + std::to_string(chunk));
            std::int32_t value = 0;
            const Raised r = raised([&] { value = over(c.input, chunk)->nextInt32(); });
            EXPECT_EQ(r.code, c.error);
            // An empty text is found in any message, so the rows without an error pass here.
            EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
            if (c.error == 0) {
                EXPECT_EQ(value, c.value);
            }
        }
    }
}

TEST_F(IOBufferTest, HexOctalAndBinaryRuns) {
    // The minus sign is skipped, not applied.
    EXPECT_EQ(over("-FF")->nextHex(), 255);
    EXPECT_EQ(over("0x7fffffff")->nextHex(), INT32_MAX);
    // Eight digits fill the 32 bits and are taken as a bit pattern, so this is -1 and not a range
    // error.
    EXPECT_EQ(over("FFFFFFFF")->nextHex(), -1);
    EXPECT_EQ(over("#H1a")->nextHex(), 26);
    EXPECT_EQ(over("#Q777")->nextOctal(), 511);
    EXPECT_EQ(over("98 17")->nextOctal(), 15);  // 9 and 8 are no octal digits
    EXPECT_EQ(over("#B0110")->nextBool(), 6);
    // A run of digits this long raises 999 instead of being cut to the bits that fit.
    EXPECT_EQ(raisedCode([&] { over(std::string(128, '1'))->nextBool(); }), 999);
    EXPECT_EQ(raisedCode([&] { over("#Z1")->nextHex(); }), 405);
}

TEST_F(IOBufferTest, FieldTerminatorsAndEmptyFields) {
    MemoryPath* p = over("12,,34");
    p->consumeFieldTerminators(false);
    EXPECT_EQ(p->nextInt32(), 12);
    EXPECT_EQ(p->findNextToken(), 0);  // the second comma: an empty field

    // With the default setting the comma behind 12 goes with the number, and the next search
    // passes the second comma and stops at the 3.
    p = over("12,,34");
    EXPECT_EQ(p->nextInt32(), 12);
    EXPECT_EQ(p->findNextToken(), '3');

    p = over(" ,x");
    EXPECT_EQ(p->findNextToken(true), ',');  // the separator belongs to the text
    EXPECT_EQ(p->findNextToken(), 'x');
}

// 12 AM is hour 0, so 12:30:15 AM is 30 * 60 + 15 = 1815 seconds; 12 PM stays hour 12, so 12:30 PM
// is 45000. The seconds and the AM or PM may be missing.
TEST_F(IOBufferTest, TimesOfDay) {
    struct Case {
        const char* input;
        double seconds;
    } cases[] = {{"12:30:15 AM", 1815.0}, {"12:30 PM", 45000.0}, {"1:05", 3900.0},
                 {"11:59:59 pm\n", 86399.0}, {"23:00", 82800.0}, {"07:08:09,", 25689.0}};
    for (const Case& c : cases) {
        for (std::size_t chunk : chunkSizes) {
            SCOPED_TRACE(std::string(c.input) + " in pieces of " + std::to_string(chunk));
            MemoryPath* p = over(c.input, chunk);
            EXPECT_DOUBLE_EQ(p->nextTime(), c.seconds);
            // Called without an argument it consumes and reports: true for a comma, a line feed
            // and the end of the input alike.
            EXPECT_TRUE(p->consumeFieldTerminators());
        }
    }
}

TEST_F(IOBufferTest, DatesByDayMonthNameAndYear) {
    const auto day = tsDayNumber(12, 1, 1998);
    // A weekday in front is passed over, and neither the separator nor the case of the month's
    // name matters.
    for (const char* input : {"Mon 12 Jan 1998\n", "12-jan-1998", "12 JAN 1998", "Monday, 12/Jan/1998"}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(over(input)->nextDate(), day);
        EXPECT_EQ(over(input, 1)->nextDate(), day);
    }
    // A leap day in a century year: 2000 divides by 400, so 29 February exists.
    EXPECT_EQ(over("29 Feb 2000")->nextDate(), tsDayNumber(29, 2, 2000));

    // The month must be its three-letter form; the full name raises 641, and so does the word of
    // 40 letters below.
    const Raised full = raised([&] { over("12 January 1998")->nextDate(); });
    EXPECT_EQ(full.code, 641);
    EXPECT_NE(full.message.find("month"), std::string::npos);
    EXPECT_EQ(raisedCode([&] { over("12 " + std::string(40, 'a') + " 1998")->nextDate(); }), 641);
}

TEST_F(IOBufferTest, CoordinatesAndComplexPairs) {
    MemoryPath* p = over("(1.5, 2.5) 7");
    const double* xy = p->nextCoord(2);
    EXPECT_EQ(xy[0], 1.5);
    EXPECT_EQ(xy[1], 2.5);
    EXPECT_EQ(p->nextInt32(), 7);

    p = over("(1.5, 2.5 ) 7");
    p->consumeFieldTerminators(false);
    xy = p->nextCoord(2);
    EXPECT_EQ(xy[1], 2.5);
    EXPECT_EQ(p->nextInt32(), 7);  // the closing parenthesis was skipped

    double mag = 0;
    double phase = 0;
    // Format 2 takes the second number in degrees, so 90 becomes pi / 2.
    over("(2, 90)")->nextPComplex(2, mag, phase);
    EXPECT_DOUBLE_EQ(mag, 2.0);
    EXPECT_DOUBLE_EQ(phase, std::numbers::pi / 2);
    over("-2, 0")->nextPComplex(1, mag, phase);
    EXPECT_DOUBLE_EQ(mag, 2.0);  // normalised: the sign goes into the phase
    // The absolute value is compared because pi and -pi are the same direction.
    EXPECT_DOUBLE_EQ(std::fabs(phase), std::numbers::pi);
    EXPECT_EQ(raisedCode([&] { over("1, 2")->nextPComplex(4, mag, phase); }), 999);
    EXPECT_EQ(raisedCode([&] { over("x")->nextCoord(2); }), 405);
}

// With quoted true, a text in quotes ends at its closing quote, its escapes are resolved and what
// follows stays unread. With false the quotes are ordinary bytes and the text runs to the line's
// end. In both modes an unquoted text ends with its line, and a carriage return and line feed
// there are consumed together. Blanks in front are dropped, but a comma in front belongs to the
// text.
TEST_F(IOBufferTest, QuotedTextsAndLines) {
    struct Case {
        const char* input;
        bool quoted;
        const char* text;
        const char* rest;
    } cases[] = {
        {"\"a\\\"b\" r", true, "a\"b", " r"},
        {"abc\r\ndef", false, "abc", "def"},
        {"abc\r\ndef", true, "abc", "def"},
        {"\"q\" x\n", false, "\"q\" x", ""},
        {",a,b\n", false, ",a,b", ""},
        {"  last line", false, "last line", ""},
        {"\"caf\xC3\xA9 (x)\"", true, "caf\xC3\xA9 (x)", ""},
        {"\"line\\nbreak\"", true, "line\nbreak", ""},
    };
    for (const Case& c : cases) {
        for (std::size_t chunk : chunkSizes) {
            SCOPED_TRACE(std::string(c.input) + " in pieces of " + std::to_string(chunk));
            EXPECT_STREQ(over(c.input, chunk)->nextString(c.quoted), c.text);
            EXPECT_EQ(rest(), c.rest);
        }
    }
    // A read terminator of its own ends a line as the line feed does; a carriage return
    // that is the terminator takes no line feed with it.
    struct TermCase {
        int term;
        const char* input;
        const char* text;
        const char* rest;
    } termCases[] = {
        {';', "ab;cd\n", "ab", "cd\n"},
        {';', "ab\ncd;", "ab", "cd;"},
        {'\r', "abc\r\ndef", "abc", "\ndef"},
    };
    for (const TermCase& c : termCases) {
        for (std::size_t chunk : chunkSizes) {
            SCOPED_TRACE(std::string(c.input) + " in pieces of " + std::to_string(chunk));
            MemoryPath* p = over(c.input, chunk);
            p->readTerm(c.term);
            EXPECT_STREQ(p->nextString(false), c.text);
            EXPECT_EQ(rest(), c.rest);
        }
    }
    // The search for the closing quote runs to the end of the input, which eofFound then reports.
    EXPECT_EQ(raisedCode([&] { over("\"never closed")->nextString(true); }), 623);
    EXPECT_TRUE(path->eofFound());
    // Blanks and a line feed hold no text, which is an error here and not an empty answer.
    EXPECT_EQ(raisedCode([&] { over("  \n ")->nextString(false); }), 405);
}

TEST_F(IOBufferTest, CountedAndSetRuns) {
    MemoryPath* p = over("abcdefg", 2);
    EXPECT_STREQ(p->nextCharsToEnd(3, false), "abc");
    EXPECT_STREQ(p->nextCharsToEnd(3, false), "def");
    // One byte is left where three are wanted; with false a short run is an error.
    EXPECT_EQ(raisedCode([&] { p->nextCharsToEnd(3, false); }), 405);
    EXPECT_TRUE(p->eofFound());

    p = over("ab");
    // With true a short run is filled up with NULs. The explicit length 4 brings them into the
    // comparison, which would otherwise stop behind "ab".
    EXPECT_EQ(std::string(p->nextCharsToEnd(4, true), 4), "ab\0\0"s);
    EXPECT_TRUE(p->eofFound());

    p = over("aabxa");
    // A run stops in front of the byte that ends it, so the x is still there for the next call.
    EXPECT_STREQ(p->nextCharsIncluding("ab"), "aab");
    EXPECT_STREQ(p->nextCharsExcluding("a"), "x");
    // The literal is split because a hex escape takes as many hex digits as follow: unsplit, the 2
    // would become part of the escape.
    p = over("1\xC3\xA9" "2;3");
    EXPECT_STREQ(p->nextCharsExcluding(";"), "1\xC3\xA9" "2");
    EXPECT_EQ(raisedCode([&] { over("")->nextCharsIncluding("a"); }), 701);
}

TEST_F(IOBufferTest, BinaryTextsEndAtNul) {
    // The s suffix keeps the NULs inside the string. The last text has none and ends with the
    // input.
    MemoryPath* p = over("one\0two\0three"s);
    EXPECT_STREQ(p->readBinaryStr(), "one");
    EXPECT_STREQ(p->readBinaryStr(), "two");
    EXPECT_STREQ(p->readBinaryStr(), "three");
    EXPECT_EQ(p->readTerm(), '\n');  // restored
}

TEST_F(IOBufferTest, HighBytesAreTextNotSeparators) {
    MemoryPath* p = over(" \xC3\xA9t\xC3\xA9 \xFFx");
    // The byte must come back as 0xC3 and not as a negative number; the 0xFF further on would be
    // -1 as a signed char, the usual mark for the end of input.
    EXPECT_EQ(p->findNextText(), 0xC3);
    EXPECT_STREQ(p->nextToken(), "\xC3\xA9t\xC3\xA9");
    EXPECT_TRUE(p->more());
    EXPECT_STREQ(p->nextToken(), "\xFFx");
}

TEST_F(IOBufferTest, UnGetCharAtTheStartKeepsTheByteInFront) {
    MemoryPath* p = over("bc");
    // Fills the buffer without taking a byte, so the position stays 0 and there is no byte read
    // before it whose place the next unGetChar could use.
    p->peekAhead();
    ASSERT_EQ(p->position(), 0);
    p->unGetChar('a');
    EXPECT_EQ(p->nextChar(), 'a');
    EXPECT_EQ(p->nextChar(), 'b');
    // Here a and b have been read, so z takes the place of b and the c behind it must survive.
    p->unGetChar('z');
    EXPECT_EQ(p->nextChar(), 'z');
    EXPECT_EQ(p->nextChar(), 'c');
    EXPECT_EQ(raisedCode([&] { p->nextChar(); }), 701);
}

TEST_F(IOBufferTest, BlockTextKeysAndClosures) {
    MemoryPath* p = over("(name \"x\")");
    EXPECT_STREQ(p->nextKey(), "name");
    EXPECT_STREQ(p->nextArg(), "x");

    p = over(") (next");
    // A closing parenthesis means that the block has no further key: the answer is null, and the
    // parenthesis stays for the caller.
    EXPECT_EQ(p->nextKey(), nullptr);
    EXPECT_EQ(p->nextChar(), ')');

    for (std::size_t chunk : chunkSizes) {
        // Parentheses inside quotes do not count, nor does the escaped quote end its text. The
        // closure is therefore the one behind c, and " d" is left.
        p = over("(a (b \")\" \"\\\"(\") c) d", chunk);
        ASSERT_EQ(p->nextChar(), '(');
        p->findClosure();
        EXPECT_EQ(rest(), " d");
    }
    // One parenthesis more is opened than closed, so the input ends before the closure is found.
    const Raised open = raised([&] { over("(a (b)")->findClosure(); });
    EXPECT_EQ(open.code, 701);
    EXPECT_NE(open.message.find("block closure"), std::string::npos);

    p = over("(Real (data 1.5)) tail");
    EXPECT_STREQ(p->nextKey(), "Real");
    // The answer runs through the parenthesis that closes the block of Real and leaves " tail"
    // out.
    EXPECT_STREQ(p->restOfBlock(), " (data 1.5))");
}

TEST_F(IOBufferTest, BlockTextWriter) {
    MemoryPath* p = over("");
    // An indent of 5 comes out as one tab and one space.
    p->atPutNameValue(5, "x", "1");
    p->atPutName(0, "k")->putStr("a\"b")->putReal(0.1)->putReal(60)->putInt(-3)->putShort(7);
    // One closeBlock ends the block of f; the block of k stays open, so the expected text has one
    // closing parenthesis fewer than opening ones.
    p->putFieldName("f")->closeBlock();
    p->writeBufferContents(false);
    EXPECT_EQ(p->sent, "\t (x 1)\n(k \"a\\\"b\" 0.1 60 -3 7 (\"f\" )\n");
}

TEST_F(IOBufferTest, WrittenBytesWaitForTheOwnerAndAModeChangeDropsThem) {
    MemoryPath* p = over("in\n");
    p->eolSequence("\r\n");
    p->writeStrBytes("first");
    EXPECT_EQ(p->sent, "");
    // With true the bytes are followed by the line end set above and the message is ended; with
    // false, as further down, they go out alone.
    p->writeBufferContents(true);
    EXPECT_EQ(p->sent, "first\r\n|");
    p->writeStrBytes("lost");
    EXPECT_STREQ(p->nextToken(), "in");  // reading discards the unsent output
    p->writeBufferContents(false);
    EXPECT_EQ(p->sent, "first\r\n|");

    std::string big(5000, 'x');
    p->writeBytesCount(big.data(), static_cast<int>(big.size()));
    p->writeBinaryStr("z");
    p->writeBufferContents(false);
    // Raw bytes get no line end, while writeBinaryStr adds the NUL at which readBinaryStr stops.
    // It is appended as a char because a NUL inside a plain literal would end the text.
    EXPECT_EQ(p->sent, "first\r\n|" + big + "z"s + '\0');
}

TEST_F(IOBufferTest, ArraysInBlockLayoutWriteOneLinePerRow) {
    Value m(realArray({0, 1.5, 2, 3, 4, 5}));
    // Shapes the six numbers into two rows of three; each row is then sent as a message of its
    // own.
    m->numDims(2);
    m->curNumElements(2, 3);
    MemoryPath* p = over("");
    p->arraySep(",");
    p->writeSubArray(m.get(), 1, 2, 20, 1, "%G", 30, false, 0, 0);
    EXPECT_EQ(p->sent, "0,1.5,2\n|3,4,5\n|");

    // Quoted texts are cut inside the quotes, never inside an escape or a character.
    Value texts(textArray({"abcd", "ab", "a\"bc", "\xC3\xA9\xC3\xA9"}));
    p = over("");
    p->arraySep(";");
    // The texts are cut at 2 bytes as written: "abcd" gives "ab"; in the third the second byte
    // would be the backslash of an escape, so only the a remains; the accented letter takes two
    // bytes, so one of the two fits.
    p->writeSubArray(texts.get(), 1, 1, 3, 1, "%s", 10, true, 2, 0);
    p->writeBufferContents(false);
    EXPECT_EQ(p->sent, "\"ab\";\"ab\";\"a\";\"\xC3\xA9\"");
}

// The digit behind '#' tells how many digits the count has: #3004 is a count of three digits, 004,
// so 4 bytes follow, and #10 is an empty block. #A and #T carry the count as two binary bytes and
// are not definite. Bytes in front of the '#' are skipped. In #15abcd five bytes are announced and
// four come, which raises 701.
TEST_F(IOBufferTest, BinaryBlockHeaders) {
    struct Case {
        std::string input;
        bool swap;
        int error;
        std::int32_t count;
        bool definite;
    } cases[] = {
        {"#3004abcd", false, 0, 4, true},
        {"junk#14abcd", false, 0, 4, true},
        {"#10", false, 0, 0, true},
        {"#A\x04\x00" "abcd"s, false, 0, 4, false},
        {"#T\x00\x04" "abcd"s, true, 0, 4, false},
        {"#0abc", false, 313, 0, false},
        {"#Iabc", false, 313, 0, false},
        {"#Xabc", false, 641, 0, false},
        {"#2x4abcd", false, 641, 0, false},
        {"#15abcd", false, 701, 0, false},
        {"no header", false, 701, 0, false},
    };
    for (const Case& c : cases) {
        for (std::size_t chunk : chunkSizes) {
            SCOPED_TRACE(c.input + " in pieces of " + std::to_string(chunk));
            MemoryPath* p = over(c.input, chunk);
            // With false the high byte of the binary count comes first, so 00 04 is 4.
            if (c.swap) p->littleEndianDevice(false);
            std::int32_t count = -1;
            // Starts as the opposite of what is expected, so a reader that leaves it unset fails
            // the check.
            bool definite = !c.definite;
            EXPECT_EQ(raisedCode([&] { count = p->readBlockHeader(&definite); }), c.error);
            if (c.error) continue;
            EXPECT_EQ(count, c.count);
            EXPECT_EQ(definite, c.definite);
            // After the header the position is at the first data byte, and the whole block must
            // already be buffered, even when the input came one byte at a time.
            EXPECT_EQ(std::string(p->bufferData() + p->position(), static_cast<std::size_t>(count)),
                      std::string("abcd", static_cast<std::size_t>(count)));
        }
    }
    MemoryPath* p = over("");
    // 400 has three digits, hence #3400; a count of 0 still needs one digit, hence #10.
    p->writeBlockHeader(400)->writeBlockHeader(0);
    p->writeBufferContents(false);
    EXPECT_EQ(p->sent, "#3400#10");
    // This count has ten digits, more than the single digit in front can announce.
    EXPECT_EQ(raisedCode([&] { p->writeBlockHeader(1000000000); }), 403);
}

// What a peer announces is bounded: a block count, a line without its end, a counted run.
TEST_F(IOBufferTest, AnnouncedSizesAreBoundedByTheInputLimit) {
    // The same input serves these readers: a block header with a huge count, which is also a line
    // and a token of over 3000 bytes without an end. The last two ask for more than the limit
    // themselves.
    const std::function<void(MemoryPath*)> reads[] = {
        [](MemoryPath* p) { p->readBlockHeader(); },
        [](MemoryPath* p) { p->nextString(false); },
        [](MemoryPath* p) { p->nextToken(); },
        [](MemoryPath* p) { p->nextCharsToEnd(2000000000, true); },
        [](MemoryPath* p) { p->readBytes(5000); },
    };
    for (const auto& read : reads) {
        MemoryPath* p = over("#9999999999" + std::string(3000, 'a'), 100);
        // The limit belongs to the path, so it is set anew on each fresh one, before the first
        // read.
        p->inputLimit(1000);
        const Raised r = raised([&] { read(p); });
        EXPECT_EQ(r.code, 403);
        EXPECT_NE(r.message.find("1000 bytes"), std::string::npos) << r.message;
    }
}

TEST_F(IOBufferTest, SettingsAndCopies) {
    MemoryPath* p = over("abc\n");
    // Until a name is set, the path answers its class name.
    EXPECT_STREQ(p->name(), "MemoryPath");
    p->name("dvm")->arraySep(", ")->readTermStr("");
    EXPECT_EQ(p->readTerm(), 0);
    // A terminator is one byte, so 0x10D is kept as 0x0D; a negative time-out becomes 0.
    p->readTerm(0x10D)->timeout(-1);
    EXPECT_EQ(p->readTerm(), 0x0D);
    EXPECT_EQ(p->timeout(), 0.0);
    EXPECT_EQ(raisedCode([&] { p->readTermStr(nullptr); }), 402);
    EXPECT_EQ(raisedCode([&] { p->ioChannel(nullptr); }), 800);
    // Puts input into the original's buffer, so that the twin's length of 0 shows that a copy does
    // not take it over.
    p->peekAhead();
    Owned<IOBuffer> twin(static_cast<IOBuffer*>(p->copy()));
    EXPECT_STREQ(twin->name(), "dvm");
    EXPECT_STREQ(twin->arraySep(), ", ");
    EXPECT_EQ(twin->length(), 0);
    // Changing the original must not reach the twin, so the separator cannot be shared between
    // them.
    p->arraySep(";");
    EXPECT_STREQ(twin->arraySep(), ", ");
}

}  // namespace
}  // namespace qel
