/*
 * Checks defaultMenuText by parsing it into a MenuBar and reading the resulting tree back. count
 * walks the tree for totals and collects the items that create objects, balanced examines the
 * argument text of these, and item finds one entry by its labels. The tests then compare
 * selectors, visibility and check mark tests, pieces of the preset texts, and the states that the
 * native menus show once the application's answers change.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/msgruntime.h"
#include "toolkit/defaultmenutext.h"
#include "toolkit/menubar.h"
#include "toolkit/menuitem.h"
#include "toolkit/nativemenu.h"
#include "toolkit/tests/menufixture.h"

namespace qel {
namespace {

using L = std::vector<std::string>;

struct Totals {
    // items includes the entries that open a submenu, so the eleven pull-downs are part of it.
    // presets equals the length of the list that count fills alongside.
    int items = 0, separators = 0, presets = 0;
};

// Goes depth first, so the presets are collected in menu order. The totals are added to and not
// reset, which lets the recursion share them; the caller starts from zero.
void count(const MenuView* m, Totals& t, std::vector<const MenuItem*>& presets) {
    for (int i = 0; i < m->size(); ++i) {
        const MenuItem* item = m->itemAt(i);
        // A null label marks a separator.
        if (!item->str()) {
            ++t.separators;
            continue;
        }
        ++t.items;
        const char* sel = item->selectorName();
        if (sel && (!std::strcmp(sel, "createObject:") || !std::strcmp(sel, "createUserFunction:"))) {
            ++t.presets;
            presets.push_back(item);
        }
        if (item->subMenu()) count(item->subMenu(), t, presets);
    }
}

// Parentheses balance outside quoted texts, and never close below the first level.
bool balanced(const char* block) {
    // The result is true when the parenthesis that closes the first level is also the last
    // character. (a)(b) fails at its third character, where the depth is back to 0 but more text
    // follows. Text before the first parenthesis is passed over, so the caller compares the
    // opening words itself.
    int depth = 0;
    bool quoted = false;
    for (const char* p = block; *p; ++p) {
        if (quoted) {
            // Steps over the character after a backslash, so that an escaped quotation mark does
            // not end the text. The test of p[1] keeps a trailing backslash from carrying p past
            // the terminator.
            if (*p == '\\' && p[1]) ++p;
            else if (*p == '"') quoted = false;
            continue;
        }
        if (*p == '"') quoted = true;
        if (*p == '(') ++depth;
        if (*p == ')' && --depth == 0) return p[1] == '\0';
        // A leading closing parenthesis takes the depth to -1, which the comparison with 0 above
        // lets through.
        if (depth < 0) return false;
    }
    // Reached by an empty block, an open parenthesis or an unfinished quoted text.
    return false;
}

class DefaultMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        bar = MenuBar::new_();
        menus.push_back(bar);
        bar->readFromString(defaultMenuText);
        bar->receiver(commandTargetReceiver());
    }
    // The item at a path of labels as written.
    MenuItem* item(const L& path) {
        MenuView* m = bar;
        MenuItem* found = nullptr;
        // Labels must match in full, ampersand and shortcut included. The search has no break, so
        // of two equal labels in one menu the later is found.
        for (const std::string& label : path) {
            found = nullptr;
            for (int i = 0; m && i < m->size(); ++i)
                if (m->itemAt(i)->str() && label == m->itemAt(i)->str()) found = m->itemAt(i);
            if (!found) return nullptr;
            // Null for an item without a submenu. A path that goes on from there skips the search
            // and answers null.
            m = found->subMenu();
        }
        return found;
    }
    MenuBar* bar = nullptr;
};

TEST_F(DefaultMenuTest, ElevenPullDownsWithTheirItemsSeparatorsAndPresets) {
    L tops;
    for (int i = 0; i < bar->size(); ++i) tops.emplace_back(bar->itemAt(i)->str());
    EXPECT_EQ(tops, (L{"&File", "&Edit", "&View", "De&bug", "F&low", "&Device", "&I/O", "Da&ta", "Di&splay", "&Window",
                       "&Help"}));
    Totals t;
    std::vector<const MenuItem*> presets;
    count(bar, t, presets);
    EXPECT_EQ(t.items, 264);
    EXPECT_EQ(t.separators, 55);
    EXPECT_EQ(t.presets, 153);
    for (const MenuItem* p : presets) {
        // The 14 characters run up to and including the quotation mark that opens the name.
        EXPECT_EQ(std::strncmp(p->arg(1), "(component 0 \"", 14), 0) << p->str();
        EXPECT_TRUE(balanced(p->arg(1))) << p->str();
        EXPECT_NE(p->visibilitySelector(), 0u) << p->str();
        EXPECT_NE(p->descriptionStr(), nullptr) << p->str();
    }
    // The native label holds a backspace character before the shortcut, where labels in the menu
    // text have a backslash and the letter a, as in &Open...\aCtrl+O.
    EXPECT_EQ(driver->nativeMenu(bar->subMenuViewAt(0)->menuNumber())->entries[0].label, "&New\bCtrl+N");
}

TEST_F(DefaultMenuTest, ItemsCarryTheirCommandsAndTests) {
    const struct {
        L path;
        const char* selector;
        const char* visible;
        const char* check;
        const char* arg;
    } cases[] = {
        {{"&File", "&Open...\\aCtrl+O"}, "fileOpen", "notRunningOrUpdating", nullptr, nullptr},
        {{"De&bug", "&Pause\\aCtrl+P"}, "pauseProgram", "pauseEnabled", nullptr, nullptr},
        {{"&View", "&Status Bar"}, "toggleStatusBar", nullptr, "statusBarVisible", nullptr},
        {{"&Edit", "Ali&gn", "&Space Equally"}, "toggleAlignmentSpacing", "spaceEquallyAllowed",
         "alignmentSpacingWanted", nullptr},
        {{"&Help", "&Contents and Index"}, "help:", nullptr, nullptr, "qel-contents"},
        {{"&Device", "Activ&eX Controls", "None"}, nullptr, "neverVisible", nullptr, nullptr},
        {{"&Device", "&UserFunction"}, "createUserFunction:", "isLoadable", nullptr, nullptr},
        {{"&I/O", "&Bus I/O Monitor"}, "createObject:", "notRunningAndIOAvailable", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        MenuItem* i = item(c.path);
        ASSERT_NE(i, nullptr) << c.path.back();
        // EXPECT_STREQ takes two null pointers as equal, so a row without a selector demands an
        // item without one. A null test likewise demands the id 0, while a null arg is simply not
        // compared.
        EXPECT_STREQ(i->selectorName(), c.selector) << c.path.back();
        EXPECT_EQ(i->visibilitySelector(), c.visible ? msgSelectorIdForName(c.visible) : 0u) << c.path.back();
        EXPECT_EQ(i->checkMarkSelector(), c.check ? msgSelectorIdForName(c.check) : 0u) << c.path.back();
        if (c.arg) {
            EXPECT_STREQ(i->arg(1), c.arg) << c.path.back();
        }
    }
}

TEST_F(DefaultMenuTest, PresetsDescribeTheirObjects) {
    // The parts are looked up as plain substrings: their order does not matter, and some stop
    // before the closing parenthesis. The raw string of the To File row searches for the
    // backslashes themselves, since the argument keeps its escapes as written.
    const struct {
        L path;
        std::vector<const char*> parts;
    } cases[] = {
        {{"F&low", "&Conditional", "&If A == B"},
         {"\"IfThenElse\"", "(name \"If A == B\")", "(input 2 (name \"B\") (optional yes)", "(output 2 (name \"Else\")",
          "(expr \"A == B\")", "(terminals on)", "(active icon)"}},
        {{"F&low", "&Repeat", "&For Count"},
         {"\"ForCount\"", "(output 1 (name \"Count\")", "(count 10)", "loop.icn", "(active detail)"}},
        {{"Da&ta", "Dialog Bo&x", "&Integer Input"},
         {"\"InputDlg\"", "(inputType integer)", "\"Enter Integer Value:\"", "(initialValue \"5\")",
          "\"You must enter an integer between 0 and 10.\""}},
        {{"&I/O", "&To", "&File"}, {"\"ToFile\"", R"((fs "\r\n") (eol "\015\012"))", "(procedure WRITE TEXT a EOL)"}},
        {{"Di&splay", "&Strip Chart"}, {"\"YPlot\"", "(graphMode strip)", "(bufferSize 10000)"}},
    };
    for (const auto& c : cases) {
        MenuItem* i = item(c.path);
        ASSERT_NE(i, nullptr) << c.path.back();
        const std::string block = i->arg(1);
        for (const char* part : c.parts) EXPECT_NE(block.find(part), std::string::npos) << c.path.back() << ": " << part;
    }
    // This path is the last row above, where ASSERT_NE has already ruled out a null item.
    EXPECT_EQ(std::string(item({"Di&splay", "&Strip Chart"})->arg(1)).find("autoAuto"), std::string::npos);
}

TEST_F(DefaultMenuTest, EnablingFollowsTheApplicationAndChoosingCreatesTheObject) {
    const int file = bar->subMenuViewAt(0)->menuNumber();
    const int debug = bar->subMenuViewAt(3)->menuNumber();
    const int view = bar->subMenuViewAt(2)->menuNumber();
    for (bool on : {false, true}) {
        // pauseEnabled runs opposite to the other two answers and both rounds are checked, so an
        // entry stuck in one state fails in one of them.
        app->answers = {{"notRunningOrUpdating", on}, {"pauseEnabled", !on}, {"statusBarVisible", on}};
        for (int n : {file, debug, view}) driver->updateMenuStates(n);
        EXPECT_EQ(driver->nativeMenu(file)->entries[0].enabled, on);
        EXPECT_EQ(driver->nativeMenu(debug)->entries[1].enabled, !on);
        EXPECT_EQ(driver->nativeMenu(view)->entries[11].checked, on);
        EXPECT_EQ(driver->nativeMenu(view)->entries[11].label, "&Status Bar");
    }
    MenuView* device = bar->subMenuViewAt(5);
    driver->updateMenuStates(device->menuNumber());
    const auto& entries = driver->nativeMenu(device->menuNumber())->entries;
    EXPECT_EQ(entries.back().label, "Activ&eX Controls");
    // The None item below this entry carries the neverVisible test.
    EXPECT_FALSE(entries.back().enabled);
    app->calls.clear();
    item({"F&low", "&Conditional", "&If A == B"})->execute();
    ASSERT_EQ(app->calls.size(), 1u);
    // rfind from position 0 can match at the start alone, so the logged call must begin with the
    // selector, a space and the block.
    EXPECT_EQ(app->calls[0].rfind("createObject: (component 0 \"IfThenElse\"\n", 0), 0u);
    EXPECT_NE(app->calls[0].find("(name \"If A == B\")"), std::string::npos);
}

}  // namespace
}  // namespace qel
