/*
 * Checks how menu text is cut into tokens and how label text is turned into what a menu shows. The
 * token tests open a reader on a string, draw tokens until null and free the reader again. Pushing
 * a token back names no reader, while skipping a line does. The label tests need no reader and
 * compare the returned text alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/scmemory.h"
#include "toolkit/menureader.h"

namespace qel {
namespace {

// Each token is copied into a string before the next one is asked for, so the list does not depend
// on how long the reader keeps a token's text. A null token ends the loop.
std::vector<std::string> tokens(const char* text) {
    MenuReader* r = menuReaderOnText(text);
    std::vector<std::string> out;
    while (const char* t = menuNextToken(r)) out.emplace_back(t);
    menuFreeReader(r);
    return out;
}

using T = std::vector<std::string>;

TEST(MenuReader, CutsTextIntoTokens) {
    const std::string longWord(150, 'w');
    const struct {
        std::string text;
        T want;
    } cases[] = {
        {"(&File (\"&New\" fileNew))", {"(", "&File", "(", "&New", "fileNew", ")", ")"}},
        {"[visibleWhen notRunningOrUpdating]", {"[visibleWhen", "notRunningOrUpdating]"}},
        {"[desc \"Opens it\"]", {"[desc", "Opens it", "]"}},
        {"a,b\\c\tx", {"a,b\\c", "x"}},
        {", ;comment ( )\n# another\nword", {",", "word"}},
        {"\"say \\\"hi\\\" (x)\" next", {"say \\\"hi\\\" (x)", "next"}},
        {"\"unterminated", {"unterminated"}},
        {"`(component 0 \"If\" ; gone (\n (name \"a)\") # also\n)x", {"`(component 0 \"If\" \n (name \"a)\") \n)", "x"}},
        {"`word", {"`", "word"}},
        {"`(open (never closed", {"`(open (never closed"}},
        {"# only a comment", {}},
        {longWord.c_str(), {longWord}},
        {"a\rb", {"a\rb"}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens(c.text.c_str()), c.want) << c.text;
}

TEST(MenuReader, PushedBackTokenComesOnceMore) {
    MenuReader* r = menuReaderOnText("one two");
    EXPECT_STREQ(menuNextToken(r), "one");
    menuPushBackToken();
    EXPECT_STREQ(menuNextToken(r), "one");
    EXPECT_STREQ(menuNextToken(r), "two");
    EXPECT_EQ(menuNextToken(r), nullptr);
    // The end can be pushed back like a token: the next call gives null again, not "two".
    menuPushBackToken();
    EXPECT_EQ(menuNextToken(r), nullptr);
    menuFreeReader(r);
}

// The line feed is consumed along with the rest of the line, so reading resumes at "next".
TEST(MenuReader, SkipLineStopsAfterLineFeed) {
    MenuReader* r = menuReaderOnText("rest of line\nnext");
    menuSkipLine(r);
    EXPECT_STREQ(menuNextToken(r), "next");
    menuFreeReader(r);
}

TEST(MenuReader, LabelTextAsMenusShowIt) {
    const struct {
        const char* label;
        const char* shown;
    } cases[] = {
        {"&Open...\\aCtrl+O", "&Open...\bCtrl+O"},
        {"a\\tb", "a\tb"},
        {"back\\\\slash", "back\\slash"},
        {"bell\aX", "bell\bX"},
        {"\\n stays", "\\n stays"},
        {"Sample && &Hold", "Sample && &Hold"},
    };
    for (const auto& c : cases) EXPECT_STREQ(menuLabelText(c.label), c.shown) << c.label;
    EXPECT_EQ(menuLabelText(nullptr), nullptr);
}

// The label is 126 + 2 + 2 = 130 bytes. The 300 byte label shows that 127 bytes are kept, and a
// cut there would split the first two-byte character, so that character goes as a whole and 126
// remain.
TEST(MenuReader, LongLabelIsCutWholeCharacters) {
    std::string label(126, 'x');
    label += "\xC3\xA9\xC3\xA9";
    const std::string shown = menuLabelText(label.c_str());
    EXPECT_EQ(shown, std::string(126, 'x'));
    EXPECT_EQ(std::string(menuLabelText(std::string(300, 'y').c_str())).size(), 127u);
}

}  // namespace
}  // namespace qel
