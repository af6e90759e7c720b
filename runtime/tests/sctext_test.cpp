/*
 * Pins the exact results of the text functions: comparing, searching, copying, editing in place,
 * escaping, reading numbers, sorting and splitting into tokens. Nil and empty texts, and UTF-8
 * characters that must not be cut, recur throughout. Ownership differs by group: new texts are
 * held in Text, which frees them, in-place edits run on a copy made by edited, and escape results
 * are read without being freed. The tokenizer remembers its place between calls, so its calls have
 * to follow one another on one text.
 */
#include "runtime/sctext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/scmemory.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

// Lets unique_ptr give the block back through sc_free, since these texts do not come from new.
struct ScFree {
    void operator()(char* p) const { sc_free(p); }
};
using Text = std::unique_ptr<char, ScFree>;

// Runs an in-place edit on a writable copy and answers the result.
template <class Edit>
std::string edited(const std::string& text, Edit edit) {
    // The edit may shorten the text and answer a pointer past the buffer's start, so the result is
    // read from that pointer, and copied into a string before the buffer goes. An edit that
    // answers nil must not be run through here.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return edit(buffer.data());
}

const char* const nil = nullptr;

// One row serves both comparisons; n matters only to sc_strncmp.
struct CompareCase {
    const char* a;
    const char* b;
    int n;
    int cmp;   // sc_strcmp
    int ncmp;  // sc_strncmp with n
};

// Results are exactly -1, 0 or 1, not just a sign. Nil equals the empty text except with a count
// of 0, where nil sorts first. The count 65538 is 65536 + 2, so only "ab" is compared with "ab"
// and the result is 0.
TEST(ScText, ComparisonsTreatNilAsEmpty) {
    const CompareCase cases[] = {
        {nil, nil, 5, 0, 0},
        {nil, "", 0, 0, -1},
        {nil, "", 5, 0, 0},
        {"", nil, 0, 0, 1},
        {"", nil, 5, 0, 0},
        {"a", nil, 5, 1, 1},
        {nil, "a", 5, -1, -1},
        {"abc", "abd", 2, -1, 0},
        {"abd", "abc", 3, 1, 1},
        {"abc", "abc", 0, 0, 0},
        {"ab", "abc", 5, -1, -1},
        {"abc", "abd", -1, -1, -1},  // a negative count compares the whole texts
        {"abc", "abd", 65538, -1, 0},  // the count is taken as 16 bits: 2
        {"\xC3\xA9", "z", 5, 1, 1},  // bytes compare unsigned
    };
    for (const auto& c : cases) {
        // A std::string cannot be made from a null pointer, so nil is spelled out.
        SCOPED_TRACE(std::string(c.a ? c.a : "nil") + " / " + (c.b ? c.b : "nil") + " n=" +
                     std::to_string(c.n));
        EXPECT_EQ(sc_strcmp(c.a, c.b), c.cmp);
        EXPECT_EQ(sc_strncmp(c.a, c.b, c.n), c.ncmp);
    }
}

TEST(ScText, CaseInsensitiveComparisonsFoldAsciiOnly) {
    EXPECT_EQ(sc_stricmp("Hello", "hELLO"), 0);
    EXPECT_EQ(sc_stricmp("a", "B"), -1);
    // "_" is 95, between "A" at 65 and "a" at 97. Folding to upper case would turn this result
    // into 1.
    EXPECT_EQ(sc_stricmp("_", "A"), -1);  // letters fold to lower case before comparing
    EXPECT_EQ(sc_strnicmp("ABCx", "abcy", 3), 0);
    EXPECT_EQ(sc_strnicmp(nil, "", 0), -1);
    // The second bytes, A9 and 89, differ by 0x20, just as ASCII letters of either case do, so a
    // fold that reached beyond ASCII would make them equal.
    EXPECT_NE(sc_stricmp("\xC3\xA9", "\xC3\x89"), 0);  // no folding beyond ASCII
    EXPECT_TRUE(sc_strieq(nil, ""));
    EXPECT_TRUE(sc_strieq(nil, nil));
    EXPECT_TRUE(sc_strieq("Path", "pATH"));
    // A text and its own beginning are tried in both orders, as the comparison has to notice the
    // end of either one.
    EXPECT_FALSE(sc_strieq("Path", "Paths"));
    EXPECT_FALSE(sc_strieq("Paths", "Path"));
    EXPECT_FALSE(sc_strieq("\xC3\xA9", "\xC3\x89"));
    EXPECT_FALSE(sc_strieq(nil, "x"));
}

TEST(ScText, SearchFunctions) {
    EXPECT_TRUE(sc_strhaschar(',', "a,b"));
    // The terminator is not part of the text, unlike with strchr, which would find it.
    EXPECT_FALSE(sc_strhaschar('\0', "abc"));
    EXPECT_FALSE(sc_strhaschar('a', nil));

    EXPECT_EQ(sc_strfindanyof("ab;cd", ";:"), 2);
    EXPECT_EQ(sc_strfindanyof("abcd", ";:"), -1);
    EXPECT_EQ(sc_strfindanyof(nil, ";"), -1);
    // A set byte inside a multi-byte character is no match.
    EXPECT_EQ(sc_strfindanyof("\xE2\x82\xAC" "x\xAC", "\xAC"), 4);

    // "Two" starts at offset 4 and "two" at 8, so the exact search passes over the first and the
    // other one stops there.
    const char* hay = "One Two two";
    EXPECT_EQ(sc_strstr(hay, "two"), hay + 8);
    EXPECT_EQ(sc_strstr(hay, nil), nullptr);
    EXPECT_EQ(sc_strstr(nil, "a"), nullptr);
    EXPECT_EQ(sc_stristr(hay, "TWO"), hay + 4);
    // An empty text is found at the very start, while a nil one, as above for sc_strstr, is found
    // nowhere.
    EXPECT_EQ(sc_stristr(hay, ""), hay);
    EXPECT_EQ(sc_stristr(hay, "three"), nullptr);
    // The match runs through "Two two" and then meets the end of the text; it must stop there
    // rather than read on.
    EXPECT_EQ(sc_stristr(hay, "two twox"), nullptr);
}

TEST(ScText, DuplicatesAndConcatenations) {
    EXPECT_EQ(sc_strdup(nil), nullptr);
    EXPECT_STREQ(Text(sc_strdup("abc")).get(), "abc");

    const char* stop = "unset";
    const char* text = "key=value";
    // The copy ends before the first character of the set, and stop receives that place: offset 3,
    // the "=". With no such character it is the terminator, at offset 9.
    EXPECT_STREQ(Text(sc_strdupuntil(text, "=:", &stop)).get(), "key");
    EXPECT_EQ(stop, text + 3);
    EXPECT_STREQ(Text(sc_strdupuntil(text, ";", &stop)).get(), "key=value");
    EXPECT_EQ(stop, text + 9);
    // Nothing precedes the "k", so there is no text to answer and the result is nil, yet stop is
    // still set.
    EXPECT_EQ(sc_strdupuntil(text, "k", &stop), nullptr);
    EXPECT_EQ(stop, text);
    EXPECT_EQ(sc_strdupuntil(nil, "k", nullptr), nullptr);

    EXPECT_STREQ(Text(sc_strconcat2("ab", "cd")).get(), "abcd");
    EXPECT_STREQ(Text(sc_strconcat3(nil, "b", nil)).get(), "b");
    EXPECT_STREQ(Text(sc_strconcat6("1", "2", "", "4", nil, "6")).get(), "1246");
    // When all parts are nil or empty the answer is nil, not an empty text.
    EXPECT_EQ(sc_strconcat4("", nil, "", nil), nullptr);
    EXPECT_STREQ(Text(sc_strconcat5("a", "b", "c", "d", "e")).get(), "abcde");
}

TEST(ScText, ReverseKeepsMultiByteCharactersWhole) {
    EXPECT_EQ(sc_strrev(nil), nullptr);
    // Here an empty text does give a new empty text, other than in the concatenations.
    EXPECT_STREQ(Text(sc_strrev("")).get(), "");
    EXPECT_STREQ(Text(sc_strrev("abc")).get(), "cba");
    // The literals are split because a hex escape takes every hex digit after it: unsplit, the "b"
    // would become part of the escape.
    EXPECT_STREQ(Text(sc_strrev("a\xC3\xA9" "b\xF0\x9F\x98\x80")).get(),
                 "\xF0\x9F\x98\x80" "b\xC3\xA9" "a");
    // A lone lead byte is a character of its own.
    EXPECT_STREQ(Text(sc_strrev("\xC3" "a")).get(), "a\xC3");
}

TEST(ScText, NumbersToText) {
    // Seventeen significant digits are enough to read any double back unchanged, which is why 0.1
    // shows a tail. Whole numbers such as -2 get no decimals.
    EXPECT_STREQ(Text(sc_realtostr(0.1)).get(), "0.10000000000000001");
    EXPECT_STREQ(Text(sc_realtostr(1e300)).get(), "1.0000000000000001E+300");
    EXPECT_STREQ(Text(sc_realtostr(-2)).get(), "-2");
    // The smallest int is written as a difference because 2147483648 by itself does not fit an
    // int.
    EXPECT_STREQ(Text(sc_inttostr(-2147483647 - 1)).get(), "-2147483648");
    EXPECT_STREQ(Text(sc_hextostr(255)).get(), "0xff");
    // Negative values are written as their 32 unsigned bits.
    EXPECT_STREQ(Text(sc_hextostr(-1)).get(), "0xffffffff");
}

TEST(ScText, AssignAndAppendOwnedTexts) {
    // The first argument is given up to the call, which may move the text, so the returned pointer
    // has to replace the old one each time.
    char* owned = sc_strassign(nullptr, "first");
    EXPECT_STREQ(owned, "first");
    EXPECT_EQ(sc_strassign(owned, owned), owned);
    owned = sc_strassign(owned, "a much longer second text");
    EXPECT_STREQ(owned, "a much longer second text");
    // The source lies inside the block being replaced, so it must not be lost before it is copied.
    // Offset 14 is where "second text" begins.
    owned = sc_strassign(owned, owned + 14);  // a tail of itself
    EXPECT_STREQ(owned, "second text");
    // The same length with other letters, then a shorter text, then a longer one.
    for (const char* next : {"SECOND TEXT", "shorter", "as long as that one is"}) {
        owned = sc_strassign(owned, next);
        EXPECT_STREQ(owned, next);
    }
    // Assigning nil answers nil, which leaves no text for the test to free.
    EXPECT_EQ(sc_strassign(owned, nil), nullptr);

    char* appended = sc_strappend(nullptr, "ab");
    EXPECT_STREQ(appended, "ab");
    EXPECT_EQ(sc_strappend(appended, nil), appended);
    appended = sc_strappend(appended, "cd");
    // The source is the very block that grows. Its length has to be settled before the copy, or
    // the end would move along with it: "abcd" becomes "abcdabcd".
    appended = sc_strappend(appended, appended);
    EXPECT_STREQ(appended, "abcdabcd");
    sc_free(appended);
    EXPECT_EQ(sc_strappend(nullptr, nil), nullptr);
}

TEST(ScText, CopiesIntoBuffers) {
    char buf[8];
    // Filling with "x" makes a missing terminator, or a byte written too far, show up.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_STREQ(sc_strcpy(buf, "abc"), "abc");
    EXPECT_STREQ(sc_strcpy(buf, nil), "");

    std::memset(buf, 'x', sizeof buf);
    sc_strncpy(buf, "abcdef", 3);
    // Exactly four bytes are taken, as there is no terminator to stop at; the fourth is still the
    // filling.
    EXPECT_EQ(std::string(buf, 4), "abcx");  // no terminator when the source is longer
    // A count of 0 writes nothing, not even a terminator, so the "a" from before remains.
    sc_strncpy(buf, "zz", 0);
    EXPECT_EQ(buf[0], 'a');
    sc_strncpy(buf, nil, 4);
    EXPECT_STREQ(buf, "");

    // The size includes the terminator: 8 bytes hold seven characters. Unlike sc_strncpy, this
    // copy ends the text even when it has to cut.
    EXPECT_STREQ(sc_strncpytobuf(buf, "abcdefghij", sizeof buf), "abcdefg");
    EXPECT_STREQ(sc_strncpytobuf(buf, nil, sizeof buf), "");
    EXPECT_STREQ(sc_strncpytobuf(buf, "xy", 0), "");
    // A character that does not fit whole is left out.
    EXPECT_STREQ(sc_strncpytobuf(buf, "abcde\xE2\x82\xAC", sizeof buf), "abcde");
    // Four letters, the three bytes of the sign and the terminator fill the 8 bytes exactly. With
    // five letters 9 would be needed, so the sign was dropped.
    EXPECT_STREQ(sc_strncpytobuf(buf, "abcd\xE2\x82\xAC", sizeof buf), "abcd\xE2\x82\xAC");

    sc_strcpy(buf, "ab");
    EXPECT_STREQ(sc_strcat(buf, "cd"), "abcd");
    EXPECT_STREQ(sc_strcat(buf, nil), "abcd");
}

TEST(ScText, CopiesIntoNilRaise999) {
    // The actions capture nothing, which lets them be stored as plain function pointers.
    const std::pair<const char*, void (*)()> cases[] = {
        {"strcpy into NULL pointer", [] { sc_strcpy(nullptr, "a"); }},
        {"strncpy into NULL pointer", [] { sc_strncpy(nullptr, "a", 1); }},
        {"sc_strncpytobuf into NULL pointer", [] { sc_strncpytobuf(nullptr, "a", 4); }},
    };
    for (const auto& [text, action] : cases) {
        const Raised r = raised(action);
        EXPECT_EQ(r.code, 999) << text;
        EXPECT_NE(r.message.find(text), std::string::npos) << r.message;
        // Clears the error so that the next row starts without it.
        errClear();
    }
}

TEST(ScText, CaseAndLineEdits) {
    EXPECT_EQ(edited("aBc-\xC3\xA9z", sc_strupper), "ABC-\xC3\xA9Z");
    EXPECT_EQ(edited("aBc-\xC3\x89Z", sc_strlower), "abc-\xC3\x89z");
    // Every line break character becomes one blank, so "\r\n" leaves two and the length does not
    // change.
    EXPECT_EQ(edited("a\r\nb\nc\r", sc_flattenlines), "a  b c ");
    EXPECT_EQ(sc_strupper(nullptr), nullptr);
}

// Two different break characters in a row, in either order, are one break; two equal ones are two,
// and the second stays at the head of the rest. Thus "one\n\ntwo" leaves "\ntwo".
TEST(ScText, NextLineEndsTheFirstLine) {
    struct Case {
        const char* text;
        const char* line;
        const char* rest;
    };
    const Case cases[] = {
        {"one\r\ntwo", "one", "two"}, {"one\n\rtwo", "one", "two"}, {"one\n\ntwo", "one", "\ntwo"},
        {"one\rtwo", "one", "two"},   {"one\r\r", "one", "\r"},     {"one", "one", ""},
        {"\ntwo", "", "two"},
    };
    for (const auto& c : cases) {
        // Each row needs its own writable copy, because the line is ended by a terminator written
        // into it and the rest points into the same text.
        std::string text = c.text;
        char* rest = sc_nextline(text.data());
        EXPECT_STREQ(text.c_str(), c.line) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
    std::string noBreak = "abc";
    // Without a break the rest is the terminator, not nil, so the end of a text shows as an empty
    // rest.
    EXPECT_EQ(sc_nextline(noBreak.data()), noBreak.data() + 3);
    EXPECT_EQ(sc_nextline(nullptr), nullptr);
}

TEST(ScText, TrimRemovesOnlySingleByteSetCharacters) {
    struct Case {
        const char* text;
        const char* set;
        const char* expected;
    };
    const Case cases[] = {
        {"  abc \t", " \t", "abc"},
        {"   ", " ", ""},
        {"", " ", ""},
        {"a b", " ", "a b"},
        {"xxaxx", "x", "a"},
        {" \xC3\xA9 ", " ", "\xC3\xA9"},
        // The set holds a continuation byte: the character around it stays whole.
        {"\xC3\xA9\xA9", "\xA9", "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        // The set is bound in a lambda because edited passes the text alone. In the last row the
        // final byte is a stray one and goes, while the same byte inside the character before it
        // stays.
        EXPECT_EQ(edited(c.text, [&](char* s) { return sc_strtrim(s, c.set); }), c.expected) << c.text;
    }
}

TEST(ScText, KeepRangeAndSubKeepWholeCharacters) {
    struct Case {
        const char* text;
        int a;
        int b;
        const char* range;  // sc_strkeeprange(a, b)
        const char* sub;    // sc_strkeepsub(a, b)
    };
    // "a€b": a at 0, € at 1..3, b at 4.
    const Case cases[] = {
        {"abcdef", 2, 100, "cdef", "cdef"},
        {"abcdef", 10, 12, "", ""},
        {"abcdef", 0, 0, "a", ""},
        {"abcdef", 1, 3, "bcd", "bcd"},
        {"abcdef", -5, 1, "ab", "a"},
        {"abcdef", 6, 1, "", ""},
        {"a\xE2\x82\xAC" "b", 2, 2, "\xE2\x82\xAC", ""},
        {"a\xE2\x82\xAC" "b", 0, 1, "a\xE2\x82\xAC", "a"},
        {"a\xE2\x82\xAC" "b", 3, 4, "\xE2\x82\xAC" "b", "\xE2\x82\xAC" "b"},
        {"a\xE2\x82\xAC" "b", 1, 2, "\xE2\x82\xAC", ""},
        {"a\xE2\x82\xAC" "b", 1, 3, "\xE2\x82\xAC", "\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
        // Both offsets are inclusive and widen to whole characters: 0 to 1 in "a€b" touches the
        // first byte of the sign and keeps all of it.
        EXPECT_EQ(edited(c.text, [&](char* s) { return sc_strkeeprange(s, c.a, c.b); }), c.range);
        // Here b is a length in bytes, counted after the start has moved back to the beginning of
        // its character. For 2, 2 the start becomes 1 and the end 3, inside the sign, so nothing
        // is kept; for 1, 3 the end is 4 and the sign fits.
        EXPECT_EQ(edited(c.text, [&](char* s) { return sc_strkeepsub(s, c.a, c.b); }), c.sub);
    }
}

TEST(ScText, CharacterPositionsFollowUtf8Sequences) {
    // a | é (2) | € (3) | 😀 (4) | stray continuation | lone lead before ASCII | z
    const char* s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80\xE2z";
    // Offsets at which a character begins, and below them its length in bytes. The final pair is
    // the terminator: offset 13, length 0.
    const int starts[] = {0, 1, 3, 6, 10, 11, 12, 13};
    const int lengths[] = {1, 2, 3, 4, 1, 1, 1, 0};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(sc_charlen(s, starts[k]), lengths[k]) << starts[k];
        if (k + 1 < 8) {
            EXPECT_EQ(sc_nextcharpos(s, starts[k]), starts[k + 1]);
        }
        if (k > 0) {
            EXPECT_EQ(sc_prevcharpos(s, starts[k]), starts[k - 1]);
        }
        // The terminator has no next start, so it counts as one byte wide here. Every byte of a
        // character must lead back to its first one.
        const int end = k + 1 < 8 ? starts[k + 1] : starts[k] + 1;
        for (int offset = starts[k]; offset < end; ++offset) {
            EXPECT_EQ(sc_charstart(s, offset), starts[k]) << offset;
        }
    }
    // Offset 4 is the second byte of the character at 3 to 5, so the next one begins at 6.
    EXPECT_EQ(sc_nextcharpos(s, 4), 6);  // from inside a character
    // Steps at either end stay where they are instead of leaving the text.
    EXPECT_EQ(sc_nextcharpos(s, 13), 13);
    EXPECT_EQ(sc_prevcharpos(s, 0), 0);
    EXPECT_EQ(sc_charstart(s, -3), 0);
    EXPECT_EQ(sc_charlen("\xC3", 0), 1);  // truncated sequence
    // Two of three bytes are present; the lead then counts alone and the byte after it is a
    // character of its own.
    EXPECT_EQ(sc_charlen("\xE2\x82", 0), 1);
    EXPECT_EQ(sc_charlen("\xC0\x80", 0), 1);  // not a lead byte
}

TEST(ScText, EscapeOptions) {
    struct Case {
        const char* text;
        bool parens, dquotes, enclose, high;
        const char* expected;
    };
    // Control characters without a letter form become three octal digits, padded with zeros: 1 is
    // 001 and 1F is 037. With high set, bytes from 7F up are treated alike, so C3 A9 becomes 303
    // and 251.
    const Case cases[] = {
        {"\t'\x01", false, false, false, false, "\\t\\'\\001"},
        {"a\"b", false, true, true, false, "\"a\\\"b\""},
        {"a\"b", false, false, false, false, "a\"b"},
        {"\b\n\v\f\r\\", false, false, false, false, "\\b\\n\\v\\f\\r\\\\"},
        {"(x)", true, false, false, false, "\\(x\\)"},
        {"(x)", false, false, false, false, "(x)"},
        {"\x7F\xC3\xA9~", false, false, false, false, "\x7F\xC3\xA9~"},
        {"\x7F\xC3\xA9~", false, false, false, true, "\\177\\303\\251~"},
        {"\x1F", false, false, false, false, "\\037"},
        {"", false, false, true, false, "\"\""},
        {nullptr, false, false, false, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(sc_strescapeex(c.text, c.parens, c.dquotes, c.enclose, c.high), c.expected)
            << c.expected;
    }
    // The short forms must match the rows above: no options for sc_strescape, dquotes and enclose
    // for sc_strquote.
    EXPECT_STREQ(sc_strescape("\t'\x01"), "\\t\\'\\001");
    EXPECT_STREQ(sc_strquote("a\"b"), "\"a\\\"b\"");
}

TEST(ScText, Unescape) {
    struct Case {
        const char* text;
        std::string expected;
    };
    // Octal 101 is 65, "A". Enclosing quotes go only as a pair, so a single one stays, and a
    // backslash at the very end stays too. In the row with "-1" the sign is read as part of the
    // number, which gives byte FF, yet the characters after the backslash remain in the text.
    const Case cases[] = {
        {"\\101", "A"},
        {"\\1012", "A2"},  // three digits at most
        {"\\7x", "\x07x"},
        {"\\0", std::string(1, '\0')},
        {"\"quoted\\n\"", "quoted\n"},
        {"\"", "\""},
        {"\\\"\\'\\\\\\b\\f\\n\\r\\t\\v", "\"'\\\b\f\n\r\t\v"},
        {"end\\", "end\\"},
        {"\xC3\xA9\\t", "\xC3\xA9\t"},
        {"\\ 12", "\n 12"},  // the scanner skips the blank; only the backslash is consumed
        {"\\-1x", "\xFF-1x"},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        const char* result = sc_strunescape(c.text);
        std::string got = result;
        // A string made from the result ends at the zero byte and would be empty, so exactly one
        // byte is taken to see it.
        if (c.expected.size() == 1 && c.expected[0] == '\0') got = std::string(result, 1);
        EXPECT_EQ(got, c.expected) << (c.text ? c.text : "nil");
    }
    // No known letter, a digit that is not octal and a byte beyond ASCII: each raises 625 after a
    // backslash.
    for (const char* bad : {"\\q", "a\\9", "\\\xC3\xA9"}) {
        EXPECT_EQ(raisedCode([&] { sc_strunescape(bad); }), 625) << bad;
    }
}

TEST(ScText, EscapeAndUnescapeRoundTripEveryByte) {
    std::string all;
    // Zero is left out because it would end the text.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    for (bool high : {false, true}) {
        for (bool enclose : {false, true}) {
            const std::string escaped = sc_strescapeex(all.c_str(), false, true, enclose, high);
            EXPECT_EQ(sc_strunescape(escaped.c_str()), all);
        }
    }
    // Escaped parentheses are for other readers.
    EXPECT_EQ(raisedCode([] { sc_strunescape(sc_strescapeex("(", true, false, false, false)); }), 625);
    // The escape buffer may be handed back in.
    EXPECT_STREQ(sc_strunescape(sc_strquote("x\ty")), "x\ty");
}

TEST(ScText, StrToReal) {
    struct Case {
        const char* text;
        double value;
        int consumed;  // offset of the end position
    };
    // The table keeps only pointers into these strings, so they have to outlive it. They probe the
    // length limit: 99 digits are read, 100 are not, and blanks count as well.
    const std::string blanks120 = std::string(120, ' ') + "5";
    const std::string long99 = std::string(99, '1');
    const std::string long100 = std::string(100, '1');
    const Case cases[] = {
        {"  12.5xyz", 12.5, 6},
        {"-3", -3, 2},
        {"+.5e1", 5, 5},
        {"1E-2 ", 0.01, 4},
        {"2d3", 2000, 3},
        {"2D+2", 200, 4},
        {"7e", 7, 1},
        {"0x10", 0, 1},
        {"\t\n 4", 4, 4},
        {"abc", 0, 0},
        {"  -", 0, 0},
        {"", 0, 0},
        {blanks120.c_str(), 0, 0},
        {long99.c_str(), 1.1111111111111111e98, 99},
        {long100.c_str(), 0, 0},
    };
    for (const auto& c : cases) {
        // When no number is found, the end is the start of the text, before any blanks. An
        // exponent letter without digits is left unread: "7e" is 7 and ends after one character.
        // "d" serves as an exponent letter like "e".
        const char* end = nullptr;
        EXPECT_DOUBLE_EQ(sc_strtoreal(c.text, &end), c.value) << c.text;
        EXPECT_EQ(end, c.text + c.consumed) << c.text;
    }
    EXPECT_EQ(sc_strtoreal(nullptr, nullptr), 0);
}

// Kept outside the functions because the compare function receives nothing but the two elements.
int comparisons = 0;

std::int16_t countingCompare(const int* a, const int* b) {
    ++comparisons;
    // Subtracting the two tests gives -1, 0 or 1 and cannot overflow, as subtracting the values
    // could.
    return static_cast<std::int16_t>((*a > *b) - (*a < *b));
}

// Sorts pointers to its own copy of the values: the values stay put and the new order is read
// through the pointers. The count restarts here, so afterwards it belongs to the latest sort
// alone.
std::vector<int> sortedValues(std::vector<int> values, bool descending, int depth = 0) {
    std::vector<int*> pointers;
    for (int& v : values) pointers.push_back(&v);
    comparisons = 0;
    sc_sortptrs(pointers.data(), static_cast<int>(pointers.size()), descending, depth, countingCompare);
    std::vector<int> result;
    for (int* p : pointers) result.push_back(*p);
    return result;
}

std::vector<int> ascending(int n) {
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i;
    return v;
}

TEST(ScText, SortSelectsUpToFifteenAndPartitionsAbove) {
    EXPECT_EQ(sortedValues(ascending(15), false), ascending(15));
    // Selecting compares each pair once: 15 * 14 / 2 is 105.
    EXPECT_EQ(comparisons, 15 * 14 / 2);
    EXPECT_EQ(sortedValues(ascending(16), false), ascending(16));
    // Selecting from 16 would take 120 comparisons, so fewer than that shows the range was
    // partitioned.
    EXPECT_LT(comparisons, 16 * 15 / 2);
    // Past depth 50 every call selects.
    EXPECT_EQ(sortedValues(ascending(40), false, 50), ascending(40));
    // 40 * 39 / 2 is 780, the full count for selecting, although 40 is well above fifteen.
    EXPECT_EQ(comparisons, 40 * 39 / 2);
}

TEST(ScText, SortOrdersAnyInput) {
    // A fixed seed gives the same values on every run.
    std::mt19937 random(7);
    for (int n : {0, 1, 2, 16, 17, 100, 1000}) {
        // Values below 3 bring many duplicates, those below a million hardly any.
        for (int range : {3, 1000000}) {
            std::vector<int> values(static_cast<std::size_t>(n));
            for (int& v : values) v = static_cast<int>(random() % static_cast<unsigned>(range));
            std::vector<int> expected = values;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(sortedValues(values, false), expected) << n;
            std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(sortedValues(values, true), expected) << n;
        }
    }
    // All values equal, so no choice of a dividing value can split them by size.
    EXPECT_EQ(sortedValues(std::vector<int>(500, 4), false), std::vector<int>(500, 4));
}

TEST(ScText, SortTextsIgnoringCase) {
    const char* names[] = {"beta", "Alpha", "gamma", "ALPHA2", "Delta"};
    sc_sortptrs(names, 5, false, 0, sc_stricmp);
    const std::vector<std::string> got(names, names + 5);
    EXPECT_EQ(got, (std::vector<std::string>{"Alpha", "ALPHA2", "beta", "Delta", "gamma"}));
}

// The line is taken by value because the tokenizer works on writable text. The first call passes
// the text and later ones nil to go on from the remembered place, so one walk has to end before
// another starts.
std::vector<std::string> tokens(std::string line, const char* delimiters) {
    std::vector<std::string> result;
    for (char* t = sc_strtokquoted(line.data(), delimiters); t; t = sc_strtokquoted(nullptr, delimiters)) {
        result.emplace_back(t);
    }
    return result;
}

TEST(ScText, QuotedTokens) {
    using V = std::vector<std::string>;
    EXPECT_EQ(tokens("a \"b c\" d", " "), (V{"a", "b c", "d"}));
    // Delimiters next to each other, or at either end, produce no empty tokens.
    EXPECT_EQ(tokens("  a,,b  ", " ,"), (V{"a", "b"}));
    // An opening quote inside a word continues the token, but the closing one ends it, so "w"
    // stands alone.
    EXPECT_EQ(tokens("x\"y z\"w", " "), (V{"xy z", "w"}));
    EXPECT_EQ(tokens("\"\"\"a b", " "), (V{"\"", "a", "b"}));  // the char after an opening quote is taken as is
    EXPECT_EQ(tokens("\"open to end", " "), (V{"open to end"}));
    EXPECT_EQ(tokens("   ", " "), V{});
}

}  // namespace
}  // namespace qel
