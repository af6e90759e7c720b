/*
 * Menu descriptions written as text are turned into menus here, and both sides of the result are
 * checked: the items a menu holds and the entries the driver keeps for the native menu with the
 * same number. Most texts go through the fixture's read(), which also registers the menu for
 * freeing at the end of the test. The later tests push the parser and the number tables to their
 * limits, then check that a raised error leaves the earlier items, the table and the next read
 * intact.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/inputevent.h"
#include "toolkit/menubar.h"
#include "toolkit/menuitem.h"
#include "toolkit/menumap.h"
#include "toolkit/menuview.h"
#include "toolkit/nativemenu.h"
#include "toolkit/tests/menufixture.h"

namespace qel {
namespace {

using L = std::vector<std::string>;

TEST_F(MenuTest, BuiltInStyleItemKeepsLabelAndReadsAttributes) {
    MenuView* m = read(R"(("&Open...\aCtrl+O" [visibleWhen notRunningOrUpdating] [desc "Opens an existing program"] fileOpen))");
    ASSERT_EQ(m->size(), 1);
    MenuItem* item = m->itemAt(0);
    // The text is a raw string, so the item holds a backslash and the letter a as two characters.
    // The native label below has a single backspace character in their place.
    EXPECT_STREQ(item->str(), "&Open...\\aCtrl+O");
    EXPECT_STREQ(item->descriptionStr(), "Opens an existing program");
    EXPECT_EQ(item->visibilitySelector(), msgSelectorIdForName("notRunningOrUpdating"));
    EXPECT_STREQ(item->selectorName(), "fileOpen");
    EXPECT_EQ(item->arg(1), nullptr);
    EXPECT_EQ(driver->nativeMenu(m->menuNumber())->entries[0].label, "&Open...\bCtrl+O");
}

TEST_F(MenuTest, AttributeSpacingAndBracketInDescription) {
    MenuView* m = read(R"((a [visibleWhen cutAllowed ] [ desc "ends in ]"] [radioWhen saveAllowed] [other x] sel))");
    MenuItem* item = m->itemAt(0);
    EXPECT_EQ(item->visibilitySelector(), msgSelectorIdForName("cutAllowed"));
    EXPECT_EQ(item->checkMarkSelector(), msgSelectorIdForName("saveAllowed"));
    // The description ends at the first closing bracket, even inside quotes, so the bracket itself
    // is not part of it.
    EXPECT_STREQ(item->descriptionStr(), "ends in ");
    // The value of an unknown attribute is read as an ordinary part.
    EXPECT_STREQ(item->selectorName(), "x]");
    // Because x] has taken the place of the selector, the word sel moves on to become the first
    // argument.
    EXPECT_STREQ(item->arg(1), "sel");
}

TEST_F(MenuTest, SubMenuBalancesParentheses) {
    MenuView* m = read("(Top (One one) (Two two)) (After after)");
    EXPECT_EQ(labels(m), (L{"Top", "After"}));
    MenuView* sub = m->subMenuViewAt(0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(labels(sub), (L{"One", "Two"}));
    EXPECT_EQ(sub->parentItem(), m->itemAt(0));
    EXPECT_TRUE(sub->itemAt(1)->isPartOf(m));
    EXPECT_EQ(driver->nativeMenu(m->menuNumber())->entries[0].type, NativeMenuEntry::subMenu);
    // A quoted label that begins with '(' opens a sub-menu instead.
    MenuView* q = read(R"(("(x" y))");
    // The item gets no label of its own: the parenthesis inside the quotes has already started the
    // sub-menu.
    EXPECT_EQ(q->itemAt(0)->str(), nullptr);
    ASSERT_NE(q->subMenuViewAt(0), nullptr);
}

TEST_F(MenuTest, BackquotedArgumentKeepsListWithoutComments) {
    // The backquote takes the whole balanced list as one argument, outer parentheses included. The
    // comment is cut from # up to the line end, while the space before it and the newline stay;
    // the last parenthesis closes the item.
    MenuView* m = read("(\"&If\" createObject: `(component 0 \"If\" # note\n (name \"If A == B\")))");
    MenuItem* item = m->itemAt(0);
    EXPECT_STREQ(item->selectorName(), "createObject:");
    EXPECT_STREQ(item->arg(1), "(component 0 \"If\" \n (name \"If A == B\"))");
}

TEST_F(MenuTest, SeparatorsAndIgnoredWords) {
    MenuView* m = read("(a x) () [separator] [ separator] [separatorish] [other] (b y) ] # (c z)\n");
    // Four of the five groups between a and b give an entry without a label. The stray bracket
    // after b adds nothing, and the # hides (c z) up to the line end.
    EXPECT_EQ(labels(m), (L{"a", "-", "-", "-", "-", "b"}));
    const auto& entries = driver->nativeMenu(m->menuNumber())->entries;
    EXPECT_EQ(entries[1].type, NativeMenuEntry::separator);
    EXPECT_EQ(entries[5].id, menuCommandNumber(m->menuNumber(), 5));
}

TEST_F(MenuTest, AMenuRefusesAnItemBeyondItsCommandNumbers) {
    MenuView* m = read("");
    for (int i = 0; i < menuItemsPerMenu; ++i) m->addSeparator();
    // Appending and inserting at the front are both tried, since either would push the last item
    // past the command numbers of this menu. The item list and the native entries must both stay
    // at the limit.
    EXPECT_EQ(raised([&] { m->addSeparator(); }).message, "Internal Error:  Too many items in a menu");
    EXPECT_EQ(raised([&] { m->insertSeparatorAt(0); }).message, "Internal Error:  Too many items in a menu");
    EXPECT_EQ(m->size(), menuItemsPerMenu);
    EXPECT_EQ(driver->nativeMenu(m->menuNumber())->entries.size(), static_cast<std::size_t>(menuItemsPerMenu));
}

TEST_F(MenuTest, TheMenuTableRefusesANumberBeyondTheLast) {
    MenuMap* map = MenuMap::new_();
    MenuView* m = read("");
    int handle = 0;
    // The same view and handle go in again and again, as the table accepts duplicates; numbers are
    // handed out upwards from 1. This map is separate from the driver's, so filling it takes no
    // numbers from other menus.
    for (int i = 1; i <= maxMenus; ++i) ASSERT_EQ(map->addHandle(m, &handle), i);
    EXPECT_EQ(raised([&] { map->addHandle(m, &handle); }).message, "Internal Error:  Too many menus");
    EXPECT_EQ(map->capacity(), maxMenus);
    map->free();
}

// A copy that needs more menu numbers than are left raises and takes none of them; the
// menu copied stays whole, and copies once numbers are free again.
TEST_F(MenuTest, ACopyBeyondTheMenuNumbersLeavesNothingBehind) {
    // Each level of nesting is a menu with its own number, so the text needs depth + 1 of them.
    // That is just over half the table: one such menu fits, but a copy beside it cannot.
    const int depth = maxMenus / 2 + 10;
    std::string text;
    // With a depth of 2 the text would be "(s0 (s1 (leaf x)))", which makes three menus: the outer
    // one, the one under s0 and the one under s1.
    for (int i = 0; i < depth; ++i) text += "(s" + std::to_string(i) + " ";
    text += "(leaf x)" + std::string(depth, ')');
    MenuView* m = read(text.c_str());
    // Counts the occupied slots of the driver's table. Number 0 is skipped because menu numbers
    // start at 1.
    auto used = [&] {
        int n = 0;
        for (int i = 1; i <= driver->menuMap()->capacity(); ++i) n += driver->menuMap()->idFromNumber(i) != nullptr;
        return n;
    };
    const int before = used();
    EXPECT_EQ(raised([&] { m->copy(); }).message, "Internal Error:  Too many menus");
    EXPECT_EQ(used(), before);
    int levels = 0;
    // Walks down the first items until a menu has no sub-menu, checking that each level is still
    // registered under its own number and still holds its single item.
    for (MenuView* v = m; v; v = v->subMenuViewAt(0), ++levels) {
        ASSERT_EQ(driver->menuMap()->idFromNumber(v->menuNumber()), v);
        ASSERT_EQ(v->size(), 1);
    }
    EXPECT_EQ(levels, depth + 1);

    MenuView* half = read("(a (b (c x)))");
    auto* twin = static_cast<MenuView*>(half->copy());
    menus.push_back(twin);
    EXPECT_EQ(labels(twin->subMenuViewAt(0)->subMenuViewAt(0)), L{"c"});
    // The text makes three menus, holding a, b and c, and the copy makes three more, hence six new
    // numbers.
    EXPECT_EQ(used(), before + 6);
}

TEST_F(MenuTest, ParseErrorsKeepWhatWasRead) {
    // A code of 0 means nothing was raised. An item may carry a label, a selector and four
    // arguments; a fifth argument raises 610 and that item is dropped. A surplus closing
    // parenthesis quietly ends the reading, and an item still open at the end of the text stays as
    // one without a label.
    const struct {
        const char* text;
        int code;
        L kept;
    } cases[] = {
        {"(a s 1 2 3 4)", 0, {"a"}},
        {"(ok x) (a s 1 2 3 4 5)", 610, {"ok"}},
        {"(ok x) bare (b y)", 999, {"ok"}},
        {"(ok x)) (never read)", 0, {"ok"}},
        {"(ok x) (open never closed", 0, {"ok", "-"}},
    };
    for (const auto& c : cases) {
        MenuView* m = MenuView::new_();
        // Registered before the reading, so that TearDown frees the menu even when the text
        // raises.
        menus.push_back(m);
        EXPECT_EQ(raisedCode([&] { m->readFromString(c.text); }), c.code) << c.text;
        EXPECT_EQ(labels(m), c.kept) << c.text;
        // No token is left pushed back for the next text.
        EXPECT_EQ(labels(read("(next n)")), L{"next"}) << c.text;
    }
    MenuView* bare = MenuView::new_();
    menus.push_back(bare);
    EXPECT_NE(raised([&] { bare->readFromString("bare"); }).message.find("menu parse error"), std::string::npos);
}

// A menu made from a text that is refused is freed with its items: it keeps none of the
// driver's menu numbers.
TEST_F(MenuTest, AMenuMadeFromARefusedTextIsFreed) {
    auto used = [&] {
        int n = 0;
        for (int i = 1; i <= driver->menuMap()->capacity(); ++i) n += driver->menuMap()->idFromNumber(i) != nullptr;
        return n;
    };
    const int before = used();
    // The first item and its sub-menu are already built when the bare word raises, so two menus
    // have to give their numbers back, not just the outer one.
    EXPECT_EQ(raisedCode([&] { MenuView::newOn(nullptr, "(ok (sub x)) bare"); }), 999);
    EXPECT_EQ(used(), before);
    MenuView* made = MenuView::newOn(nullptr, "(ok (sub x))");
    menus.push_back(made);
    EXPECT_EQ(labels(made), L{"ok"});
}

TEST_F(MenuTest, FileWithCrLfReadsAndMissingFileAnswersNil) {
    TempFolder dir;
    const std::string path = dir.path() + "/m.mnu";
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before readFrom opens the file.
    std::ofstream(path) << "(File\r\n (\"&New\" [visibleWhen notRunningOrUpdating] fileNew)\r\n)\r\n";
    MenuBar* bar = MenuBar::new_();
    menus.push_back(bar);
    EXPECT_EQ(bar->readFrom(path.c_str()), bar);
    EXPECT_EQ(labels(bar), L{"File"});
    EXPECT_EQ(labels(bar->subMenuViewAt(0)), L{"&New"});
    // On a bar, at() answers the sub-menu at that position rather than the item.
    EXPECT_EQ(bar->at(0), bar->subMenuViewAt(0));
    EXPECT_FALSE(driver->nativeMenu(bar->menuNumber())->popup);
    MenuView* none = MenuView::new_();
    menus.push_back(none);
    EXPECT_EQ(none->readFrom((dir.path() + "/none.mnu").c_str()), nullptr);
    // The failed read took no menu number; 0 means the menu has none.
    EXPECT_EQ(none->menuNumber(), 0);
}

}  // namespace
}  // namespace qel
