/*
 * Tests how source text is cut into tokens and how errors and warnings are reported. tokens()
 * writes a whole text as one line, so that a table of inputs can be compared with plain strings.
 * The diagnostics tests use the reader and the message functions directly and compare the exact
 * text shown to the user.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/xoidc/sourcereader.h"

namespace qel::xoidc {
namespace {

// Every token of a text as "kind:text" (numbers by value), or the error that stopped it.
std::string tokens(const std::string& text) {
    std::ostringstream err;
    Diagnostics diagnostics(err, "t.id");
    SourceReader reader(text, diagnostics);
    std::string out;
    try {
        // Reading stops at the end token, or through the CompileError that next() throws. Tokens
        // read before an error stay in the result.
        for (Token t = reader.next(); t.kind != Tok::End; t = reader.next()) {
            if (!out.empty()) out += ' ';
            switch (t.kind) {
            case Tok::Ident: out += "id:" + t.text; break;
            case Tok::Keyword: out += "kw:" + t.text; break;
            case Tok::String: out += "str:" + t.text; break;
            case Tok::Number: {
                std::ostringstream n;
                // A stream prints a whole double without decimals, so .5e1 appears as 5.
                n << t.number;
                out += "num:" + n.str();
                break;
            }
            default: out += "p" + std::to_string(static_cast<int>(t.kind)); break;
            }
        }
    } catch (const CompileError& e) {
        // The leading blank is added even when no token came first, which is why some expected
        // texts begin with one. Lines and columns count from 1 here: in " 1-2" the number starts
        // at 1:2.
        out += " error " + std::to_string(e.diagnostic().number) + " at " + std::to_string(e.diagnostic().line) + ":" +
               std::to_string(e.diagnostic().column);
    }
    return out;
}

std::string punct(Tok t) { return "p" + std::to_string(static_cast<int>(t)); }

TEST(XoidcTokens, CutsTheSourceAsTheLanguageReadsIt) {
    // These are the two sides of the length limit: 25 characters are still a name, 26 raise error
    // 17.
    const std::string id25(25, 'a'), id26(26, 'a');
    // Some rules behind the cases: a comma separates like a blank; a sign belongs to a number only
    // when the number follows directly; a ! starts a comment, but after digits at the start of a
    // line it ends a line number. Once the first line is numbered the next must be too, hence
    // error 2 at 2:1.
    struct Case {
        std::string text;
        std::string want;
    } cases[] = {
        {"count,limit", "id:COUNT id:LIMIT"},
        {"'it''s'", "str:it str:s"},
        {"\"Mixed Case\" 'x'", "str:Mixed Case str:x"},
        {"-5", "num:-5"},
        {"- 5", punct(Tok::Minus) + " num:5"},
        {"+ .5e1", punct(Tok::Plus) + " num:5"},
        {" 1-2", " error 14 at 1:2"},
        {" 1e999", " error 13 at 1:2"},
        {"enum Real Discrete", "kw:ENUM kw:REAL kw:DISCRETE"},
        {"time step_2", "kw:TIME id:STEP_2"},
        {id25, "id:" + std::string(25, 'A')},
        {id26, " error 17 at 1:1"},
        {"a ! comment ; b\nc", "id:A id:C"},
        {"< <= <> > >= = ( ) ; * : [ ] / @",
         punct(Tok::Lt) + " " + punct(Tok::Le) + " " + punct(Tok::Ne) + " " + punct(Tok::Gt) + " " + punct(Tok::Ge) + " " +
             punct(Tok::Eq) + " " + punct(Tok::LParen) + " " + punct(Tok::RParen) + " " + punct(Tok::Semi) + " " +
             punct(Tok::Star) + " " + punct(Tok::Colon) + " " + punct(Tok::LBracket) + " " + punct(Tok::RBracket) + " " +
             punct(Tok::Slash) + " " + punct(Tok::At)},
        {"a\n  \"open", "id:A error 15 at 2:3"},
        {"a $", "id:A error 18 at 1:3"},
        {"100!REVISION 2.0;\n110! a\n", "kw:REVISION num:2 " + punct(Tok::Semi) + " id:A"},
        {"100!a\nb\n", "id:A error 2 at 2:1"},
        {"last", "id:LAST"},
    };
    for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.want) << c.text;
}

TEST(XoidcTokens, LinesUpTo256CharactersAreRead) {
    // 255 blanks and one letter make 256 characters, the longest line allowed. The second text has
    // 257 in its second line, and the error points to the start of that line.
    EXPECT_EQ(tokens(std::string(255, ' ') + "a"), "id:A");
    EXPECT_EQ(tokens("x\n" + std::string(256, ' ') + "a"), "id:X error 1 at 2:1");
}

TEST(XoidcDiagnostics, ShowTheLineWithACaretUnderTheToken) {
    std::ostringstream err;
    Diagnostics diagnostics(err, "t.id");
    SourceReader reader("first\n  bad\t\"word\" $\n", diagnostics);
    // These three calls read first, bad and the string, so the fourth is the one that meets the $.
    reader.next();
    reader.next();
    reader.next();
    EXPECT_THROW(reader.next(), CompileError);
    // The tab is shown as one blank, which keeps the caret in step. The $ has 13 characters before
    // it in the line and the heading takes 12, so 25 blanks precede the caret.
    EXPECT_EQ(err.str(),
              "\nLine     2:   bad \"word\" $\n"
              "                         ^\n"
              "Unrecognized character (decimal value = 36).\n");
}

TEST(XoidcDiagnostics, WarningsAreSilentAtLevelZero) {
    // Only level 0 is silent; -1 still warns. At level 0 the warning is not kept in warnings()
    // either.
    for (const int level : {0, 1, -1}) {
        std::ostringstream err;
        Diagnostics diagnostics(err, "t.id");
        diagnostics.setWarningLevel(level);
        diagnostics.warning(74);
        EXPECT_EQ(err.str().empty(), level == 0) << level;
        EXPECT_EQ(diagnostics.warnings().size(), level == 0 ? 0u : 1u);
    }
}

TEST(XoidcDiagnostics, MessagesAreFilledAndCapitalised) {
    EXPECT_EQ(messageText(10, {"VOLTS", "12"}), "Component 'VOLTS' referenced at line 12 but not defined");
    EXPECT_EQ(messageText(6, {}), "Component already defined");
    EXPECT_EQ(messageText(21, {}), "Internal error, undefined error message");
}

}  // namespace
}  // namespace qel::xoidc
