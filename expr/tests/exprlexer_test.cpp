/*
 * Checks how ExprLexer cuts a formula text into tokens, and the keyword tables and name test that
 * go with it. The token cases run through lexAll, which sets the mode and two lexer flags, reads
 * up to T_END and joins the tokens into one string for comparison. Only the lexer runs there, so a
 * text need not be a formula. The name test uses the shared lexer behind exprLexer() instead of a
 * local one, so it has to put back the flag it changes.
 */
#include "expr/exprlexer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "expr/keywordtable.h"
#include "expr/tests/parsecase.h"
#include "runtime/testsupport/raised.h"
#include "values/cstring.h"

namespace qel {
namespace {

// The tokens of a text up to the final line feed: code, then the value that matters
// for it (text, number or keyword value).
std::string lexAll(std::int16_t mode, bool transaction, bool assignment, const char* text) {
    // The mode decides how the same text is read: 5 comes out as I(5=5) in COMPAT_50 and as R(5=5)
    // in COMPAT_4X.
    ModeScope scope(mode);
    ExprLexer lexer;
    lexer.transactionMode = transaction;
    lexer.assignmentAllowed = assignment;
    lexer.setInput(text);
    std::string out;
    // T_END is not written. The closing 295 in each expected string is the line feed token, which
    // the lexer gives at the end even though the text has no line feed there.
    for (int token = lexer.lex(); token != T_END; token = lexer.lex()) {
        const TokenValue& v = lexer.value();
        // snprintf cuts a piece off at 299 characters. That is ample for the short texts here;
        // TextLimits looks at value() directly.
        char piece[300];
        // Seventeen digits tell any two doubles apart, so a value wrong in its last bit fails the
        // comparison. This is why 3m is expected as 0.0030000000000000001.
        if (token == T_INTNUM || token == T_REALNUM)
            std::snprintf(piece, sizeof piece, "%s(%s=%.17g) ", token == T_INTNUM ? "I" : "R", v.text.c_str(), v.number);
        else if (token == T_NAME || token == T_STRING || token == T_PI)
            std::snprintf(piece, sizeof piece, "%d<%s> ", token, v.text.c_str());
        else if (token == T_CAST || (token > T_FIRST_IO && v.keyword >= 0))
            std::snprintf(piece, sizeof piece, "%d:%d ", token, v.keyword);
        else
            std::snprintf(piece, sizeof piece, "%d ", token);
        out += piece;
    }
    return out;
}

// The rows pin down the borders between tokens. A decimal integer ends at 2147483646, and
// 2147483647 is already a real, while #HFFFFFFFF and #H1FFFFFFFF both give -1. A scale letter
// joins the number before it, so 2kHz is 2k and then the name Hz, but q is no scale letter and 2q
// gives 2 and the name q. The sign = is 272 where assignment is allowed and 61 where it is not.
TEST(ExprLexer, Tokens) {
    const struct {
        std::int16_t mode;
        bool transaction, assignment;
        const char* text;
        const char* tokens;
    } cases[] = {
        {COMPAT_50, false, false, "a// note\r+b", "257<a> 273 257<b> 295 "},
        {COMPAT_50, false, false, "x = 1", "257<x> 61 I(1=1) 295 "},
        {COMPAT_50, false, true, "x = 1", "257<x> 272 I(1=1) 295 "},
        {COMPAT_50, false, false, "<> != ** ^ && || & | ~ ~=", "287 287 270 270 266 267 38 124 126 281 295 "},
        {COMPAT_50, false, false, "5 #B101 0x1F #h1f #q17 #HFFFFFFFF #H1FFFFFFFF",
         "I(5=5) I(#B101=5) I(0x1F=31) I(#h1f=31) I(#q17=15) I(#HFFFFFFFF=-1) I(#H1FFFFFFFF=-1) 295 "},
        {COMPAT_50, false, false, "5.0 5e0 5d0 5k 2147483646 2147483647",
         "R(5.0=5) R(5e0=5) R(5d0=5) R(5k=5000) I(2147483646=2147483646) R(2147483647=2147483647) 295 "},
        {COMPAT_4X, false, false, "5 #B101 0x1F", "R(5=5) R(#B101=5) R(0x1F=31) 295 "},
        {COMPAT_3X, false, false, "2147483646", "R(2147483646=2147483646) 295 "},
        {COMPAT_50, false, false, "3m 2y 2q 2kHz", "R(3m=0.0030000000000000001) R(2y=1.9999999999999998e-24) I(2=2) 257<q> "
                                                   "R(2k=2000) 257<Hz> 295 "},
        {COMPAT_50, false, false, ".5 a.5 a.b 5e 1.e2",
         "R(.5=0.5) 257<a> R(.5=0.5) 257<a> 277 257<b> I(5=5) 257<e> R(1.e2=100) 295 "},
        {COMPAT_50, false, false, "Pi pi PI", "258<Pi> 258<pi> 258<PI> 295 "},
        {COMPAT_50, false, false, "\"a\"\"b\" \"\"\"c\"\"\" \"x\\ty\"", "260<a\"b> 260<c> 260<x\ty> 295 "},
        {COMPAT_50, false, false, "READ x", "257<READ> 257<x> 295 "},
        {COMPAT_50, false, false, "set byref", "261 262 295 "},
        {COMPAT_4X, false, false, "set byref", "257<set> 257<byref> 295 "},
        {COMPAT_50, false, false, "asLong(x) asfs", "263:15 288 257<x> 289 263:51 295 "},
        {COMPAT_50, false, false, "{ } a\nb", "293 294 257<a> 295 257<b> 295 "},
        {COMPAT_50, false, false, "_a 1_", "95 257<a> I(1=1) 95 295 "},
        {COMPAT_50, false, false, "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xff", "257<\xc3\xa9t\xc3\xa9> 257<\xe2\x82\xac> 255 295 "},
    };
    for (const auto& c : cases) EXPECT_EQ(lexAll(c.mode, c.transaction, c.assignment, c.text), c.tokens) << c.text;
    // Transaction words; in 5.0 mode SET is then the command word, not the argument word.
    const std::string words = std::to_string(T_READ) + " 257<x> " + std::to_string(T_DATEFORMAT) + ":3 " +
                              std::to_string(T_TIMEFORMAT) + ":14 " + std::to_string(T_COMMAND) + ":4 " +
                              std::to_string(T_NOEND) + " 295 ";
    EXPECT_EQ(lexAll(COMPAT_50, true, false, "READ x DMY hm set noend"), words);
}

TEST(ExprLexer, TextLimits) {
    const std::string name256(256, 'n'), name257(257, 'n');
    const std::string string256 = "\"" + std::string(256, 's') + "\"", string257 = "\"" + std::string(257, 's') + "\"";
    ExprLexer lexer;
    // The quotes do not count towards the limit: string256 is 258 bytes long and gives a text of
    // 256.
    for (const std::string* ok : {&name256, &string256}) {
        lexer.setInput(ok->c_str());
        EXPECT_EQ(raisedCode([&] { lexer.lex(); }), 0);
        EXPECT_EQ(lexer.value().text.size(), 256u);
    }
    for (const std::string* tooLong : {&name257, &string257}) {
        lexer.setInput(tooLong->c_str());
        const Raised r = raised([&] { lexer.lex(); });
        EXPECT_EQ(r.message, "Name or string constant is too long (>256 chars)");
        errClear();
    }
    // Escapes count as the bytes they stand for: 256 tabs print back as 512 bytes and
    // still read back.
    const std::string tabs(256, '\t');
    lexer.setInput(CString::convertToQStr(tabs.c_str()));
    EXPECT_EQ(raisedCode([&] { lexer.lex(); }), 0);
    EXPECT_EQ(lexer.value().text, tabs);
    // The backslash is the last byte, so the text ends inside an escape. The lexer must raise 623
    // there and not take the terminating null as the escaped character.
    lexer.setInput("\"abc\\");
    EXPECT_EQ(raisedCode([&] { lexer.lex(); }), 623);
    errClear();
}

// Words with one meaning share a value: ASINT32 has 15 here, as asLong has in the Tokens cases. A
// word is looked up in the given set alone, so asint32 is not found among the Io words.
TEST(ExprLexer, KeywordTables) {
    EXPECT_EQ(findKeyword(KeywordSet::Expr, "ASINT32")->value, 15);
    EXPECT_EQ(findKeyword(KeywordSet::Expr, "MININT")->value, kwMinInt32);
    EXPECT_EQ(findKeyword(KeywordSet::Io, "CLOSEWRITE")->value, 7);
    EXPECT_EQ(findKeyword(KeywordSet::Io, "COORD")->token, T_COORD);
    EXPECT_EQ(findKeyword(KeywordSet::Io, "asint32"), nullptr);
    // Every row is found under its own text, in the table that holds it.
    for (KeywordSet set : {KeywordSet::Expr, KeywordSet::Io, KeywordSet::Arg})
        for (const KeywordRow* row = keywordRows(set); row->text; ++row) EXPECT_EQ(findKeyword(set, row->text), row);
}

// A name is valid only if the whole text is one name token. So "pi", which has a token of its own,
// and "1a", which starts with a number, are refused, and "count" is a name only outside
// transaction mode.
TEST(ExprLexer, ValidNames) {
    const struct {
        const char* text;
        bool transaction;
        bool valid;
    } cases[] = {{"abc_1", false, true}, {"a b", false, false}, {"a.b", false, false}, {"pi", false, false},
                 {"count", false, true}, {"count", true, false}, {"1a", false, false}, {"\xc3\xa9t\xc3\xa9", false, true},
                 {"", false, false}};
    for (const auto& c : cases) {
        exprLexer().transactionMode = c.transaction;
        EXPECT_EQ(parserIsValidName(c.text), c.valid) << c.text;
    }
    // The shared lexer outlives this test, and a flag left on would change how later tests read
    // their words.
    exprLexer().transactionMode = false;
}

}  // namespace
}  // namespace qel
