/*
 * Feeds small menu files to menuLoadCustomMenus and checks where the entries land on a bar built
 * from defaultMenuText, and what is reported on the standard error stream. The fixture starts a
 * test with a new bar; load writes the text, runs the loader on that bar and hands back the
 * captured messages. The last test looks instead at which names customMenuFiles picks from a
 * folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/custommenus.h"
#include "toolkit/defaultmenutext.h"
#include "toolkit/menubar.h"
#include "toolkit/menuitem.h"
#include "toolkit/nativemenu.h"
#include "toolkit/tests/menufixture.h"

namespace qel {
namespace {

using L = std::vector<std::string>;

class CustomMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        freshBar();
    }
    // Swaps in an unmodified default menu, so that a table of cases can count from eleven
    // pull-downs again. The older bar stays listed in menus.
    void freshBar() {
        bar = MenuBar::new_();
        menus.push_back(bar);
        bar->readFromString(defaultMenuText);
        bar->receiver(commandTargetReceiver());
    }
    // Loads a file of the given text and answers what went to the standard error stream.
    std::string load(const std::string& text) {
        const std::string path = dir.file("custom.mnu");
        dir.write("custom.mnu", text);
        ::testing::internal::CaptureStderr();
        menuLoadCustomMenus(path.c_str(), bar);
        return ::testing::internal::GetCapturedStderr();
    }
    TempFolder dir;
    MenuBar* bar = nullptr;
};

TEST_F(CustomMenuTest, EntriesGoBeforeTheNamedItemsOrAtTheEnd) {
    const std::string err = load(
        "# site additions\r\n"
        "MENU->File->Save (\"Save &Backup\" [visibleWhen saveAllowed] fileSave)\n"
        "MENU->Edit->Find (\"Find &Again\" findAgain)\n"
        "MENU->Window->END (\"&Last\" last)\n"
        "\"MENU->Help\" (\"&Tools\" (\"&One\" one) (\"&Two\" two))\n"
        "MENU->END (\"&Extras\" (\"&Run\" run))\n");
    EXPECT_EQ(err, "");
    // The path says Save while the label reads &Save\aCtrl+S, so names match without the ampersand
    // and the shortcut. The new entry takes index 5 and pushes Save to 6.
    const L file = labels(bar->subMenuViewAt(0));
    EXPECT_EQ(L(file.begin() + 4, file.begin() + 7), (L{"-", "Save &Backup", "&Save\\aCtrl+S"}));
    const L edit = labels(bar->subMenuViewAt(1));
    EXPECT_EQ(edit[8], "Find &Again");
    EXPECT_EQ(edit[9], "&Find...\\aCtrl+F");
    EXPECT_EQ(labels(bar->subMenuViewAt(9)).back(), "&Last");
    const L tops = labels(bar);
    // Help names a pull-down itself, so Tools goes before it on the bar and takes index 10, which
    // moves Help to 11.
    EXPECT_EQ(L(tops.end() - 3, tops.end()), (L{"&Tools", "&Help", "&Extras"}));
    EXPECT_EQ(labels(bar->subMenuViewAt(10)), (L{"&One", "&Two"}));
    // The inserted item is enabled and chosen like its neighbours.
    MenuItem* backup = bar->subMenuViewAt(0)->itemAt(5);
    app->answers["saveAllowed"] = true;
    EXPECT_TRUE(backup->isVisible());
    backup->execute();
    EXPECT_EQ(app->calls.back(), "fileSave");
    const auto& entries = driver->nativeMenu(bar->subMenuViewAt(0)->menuNumber())->entries;
    EXPECT_EQ(entries[5].label, "Save &Backup");
    EXPECT_EQ(entries[6].id, entries[5].id + 1);
}

TEST_F(CustomMenuTest, BadEntriesAreReported) {
    const struct {
        std::string text;
        std::string err;
        // Tells whether loading went on: 12 in the first case means the entry after the bad one
        // was still added, 11 in the last that a path without MENU-> ended the load.
        int topItems;
    } cases[] = {
        {"MENU->Tools->Run (\"&Go\" go)\nMENU->END (\"&Next\" n)\n",
         "Qel could not find correct position for this menu item:\n  'Tools->Run' (in 'MENU->Tools->Run').\n", 12},
        {"MENU->File->Nothing (\"&Go\" go)\n",
         "Qel could not find correct position for this menu item:\n  'Nothing' (from 'MENU->File->Nothing')\n", 11},
        {"FILE->Open (\"&Go\" go)\nMENU->END (\"&Never\" n)\n",
         "Invalid custom menu format: 'FILE->Open'\n  Hint: It must start with the characters: 'MENU->'\n", 11},
    };
    for (const auto& c : cases) {
        freshBar();
        EXPECT_EQ(load(c.text), c.err) << c.text;
        EXPECT_EQ(bar->size(), c.topItems) << c.text;
    }
}

TEST_F(CustomMenuTest, ItemParseErrorEndsLoading) {
    dir.write("bad.mnu", "MENU->END (\"&X\" s 1 2 3 4 5)\n");
    // Called directly and not through load, whose capture of the error stream would stay open when
    // the loader raises.
    EXPECT_EQ(raisedCode([&] { menuLoadCustomMenus(dir.file("bad.mnu").c_str(), bar); }), 610);
    EXPECT_EQ(bar->size(), 11);
    // A missing file raises nothing and leaves the bar as it was.
    menuLoadCustomMenus(dir.file("missing.mnu").c_str(), bar);
    EXPECT_EQ(bar->size(), 11);
}

TEST(CustomMenuFiles, SortedWithoutTheMenuFileItself) {
    TempFolder dir;
    // Case is ignored both for the extension, as in a.MNU, and for the menu file that is left out,
    // as in QEL.MNU. The listed named.mnu is answered although it was not written.
    for (const char* name : {"b.mnu", "a.MNU", "QEL.MNU", "qel.mnu.txt", "c.txt"}) dir.write(name, "");
    EXPECT_EQ(customMenuFiles(dir.path(), {dir.path() + "/named.mnu"}),
              (L{dir.path() + "/a.MNU", dir.path() + "/b.mnu", dir.path() + "/named.mnu"}));
}

}  // namespace
}  // namespace qel
