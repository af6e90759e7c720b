/*
 * These tests work on menus after they have been read: changing, searching, updating, choosing,
 * copying, popping up and attaching them. Command numbers tie the parts together: the driver turns
 * a number into a menu and a position, posts an event and sets commandItem, and executing that
 * item sends its selector to the receiver. The fake application logs what arrives, so the tests
 * can compare exact calls. Several tests read the driver's native entries to see that they follow
 * the item list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/msgruntime.h"
#include "toolkit/dispdriver.h"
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

// Collects the command numbers of the native entries in display order, so a test can compare them
// with the positions.
std::vector<int> ids(DispDriver* d, const MenuView* m) {
    std::vector<int> out;
    for (const auto& e : d->nativeMenu(m->menuNumber())->entries) out.push_back(e.id);
    return out;
}

TEST(MenuMap, GrowsByDoublingAndReusesFreedSlots) {
    MenuMap* map = MenuMap::new_();
    // The elements only supply distinct addresses, used both as handles and, after a cast, as menu
    // identities; no real menus are needed.
    int tag[12];
    for (int i = 0; i < 10; ++i) EXPECT_EQ(map->addHandle(reinterpret_cast<MenuView*>(&tag[i]), &tag[i]), i + 1);
    EXPECT_EQ(map->capacity(), 10);
    // The first ten entries fill the initial capacity, so the eleventh makes the table grow to 20.
    EXPECT_EQ(map->addHandle(reinterpret_cast<MenuView*>(&tag[10]), &tag[10]), 11);
    EXPECT_EQ(map->capacity(), 20);
    EXPECT_EQ(map->delete_(3), &tag[2]);
    // A slot already emptied answers null, and so do 0 and 21, which lie just outside the valid
    // range of 1 to 20.
    EXPECT_EQ(map->delete_(3), nullptr);
    EXPECT_EQ(map->delete_(0), nullptr);
    EXPECT_EQ(map->delete_(21), nullptr);
    // Slots 3 and 12 to 20 are free at this point; the lowest one is taken.
    EXPECT_EQ(map->addHandle(reinterpret_cast<MenuView*>(&tag[11]), &tag[11]), 3);
    EXPECT_EQ(map->numberFromHandle(&tag[11]), 3);
    EXPECT_EQ(map->idFromNumber(3), reinterpret_cast<MenuView*>(&tag[11]));
    EXPECT_EQ(map->handleFromId(reinterpret_cast<MenuView*>(&tag[0])), &tag[0]);
    EXPECT_EQ(map->idFromNumber(21), nullptr);
    // A null identity answers 0 and does not match one of the empty slots.
    EXPECT_EQ(map->numberFromId(nullptr), 0);
    map->free();
}

TEST_F(MenuTest, CommandNumbersFollowPositions) {
    // Fill slots so that the menu under test gets number 5.
    for (int i = 0; i < 4; ++i) read("");
    MenuView* m = read("(a x) (b y) (c z) (d w) (e v)");
    ASSERT_EQ(m->menuNumber(), 5);
    // A command number is the menu number times 64 plus the position: 5 * 64 = 320 for the first
    // item.
    EXPECT_EQ(ids(driver, m), (std::vector<int>{320, 321, 322, 323, 324}));
    m->insertItemAtIndex(MenuItem::new_()->str("new"), 2);
    // The numbers belong to positions, not to items. Inserting at 2 moves c from 322 to 323, and
    // deleting the first item brings it back to 322.
    EXPECT_EQ(ids(driver, m), (std::vector<int>{320, 321, 322, 323, 324, 325}));
    m->deleteItemAtIndex(0);
    EXPECT_EQ(ids(driver, m), (std::vector<int>{320, 321, 322, 323, 324}));
    EXPECT_EQ(driver->nativeMenu(5)->entries[1].label, "new");
    // A chosen command finds its item through the number.
    ASSERT_TRUE(driver->menuCommand(322));
    // The choice arrives as a queued event, which has to be taken before currentEvent can be
    // examined.
    ASSERT_TRUE(takeCurrentEvent());
    EXPECT_EQ(currentEvent.kind, menuCommandEvent);
    EXPECT_EQ(commandItem, m->itemAt(2));
    // Position 40 is past the five items of menu 5, and no menu has number 63, so neither number
    // is accepted.
    EXPECT_FALSE(driver->menuCommand(5 * 64 + 40));
    EXPECT_FALSE(driver->menuCommand(63 * 64));
}

TEST_F(MenuTest, InsertAndRemoveOnlyInRange) {
    MenuView* m = read("(a x) (b y)");
    MenuItem* item = MenuItem::new_()->str("c");
    // With two items the valid insert positions are 0 to 2, the last of which appends. A refused
    // item is left untouched with the caller, which is why the same one can be offered three
    // times.
    m->insertItemAtIndex(item, 3);
    EXPECT_EQ(m->size(), 2);
    m->insertItemAtIndex(item, -1);
    EXPECT_EQ(m->size(), 2);
    m->insertItemAtIndex(item, 2);
    EXPECT_EQ(m->itemAt(2), item);
    EXPECT_EQ(item->parentMenu(), m);
    EXPECT_EQ(m->removeItemAtIndex(3), nullptr);
    EXPECT_EQ(m->removeItemAtIndex(-1), nullptr);
    MenuItem* removed = m->removeItemAtIndex(0);
    EXPECT_STREQ(removed->str(), "a");
    // Removing hands the item back to the caller, who must free it.
    removed->free();
    m->insertSeparatorAt(0);
    EXPECT_EQ(driver->nativeMenu(m->menuNumber())->entries.size(), 3u);
    EXPECT_EQ(m->itemAt(0)->str(), nullptr);
    // This menu is not in the fixture's list, so the test frees it itself.
    MenuView* empty = MenuView::new_();
    EXPECT_EQ(empty->removeItemAtIndex(0), nullptr);
    EXPECT_EQ(empty->size(), 0);
    empty->free();
}

TEST_F(MenuTest, FindsItemsByLabelWithoutMarks) {
    MenuView* m = read(R"(("&Open...\aCtrl+O" x) ("&Open" y) ("Sample && &Hold" z) ("&Find...\aCtrl+F" f))");
    const struct {
        const char* name;
        int n;
        int at;
    } cases[] = {
        {"Open", 4, 0}, {"Open", 10, 1}, {"Sample & Hold", 13, 2}, {"Find", 4, 3}, {"Fin", 4, -1}, {"Close", 5, -1},
    };
    // The count works as a limit on the comparison. Four characters of "Open" match the start of
    // "Open...", while ten require the whole label and so find the second item. "Fin" with 4 fails
    // because its end is compared with the d of "Find". A doubled ampersand counts as one literal
    // character.
    for (const auto& c : cases)
        EXPECT_EQ(m->offsetOfMenuItemNamedNumCharsToMatch(c.name, static_cast<std::int16_t>(c.n)), c.at)
            << c.name << " " << c.n;
    EXPECT_EQ(m->findMenuItemNamedNumCharsToMatch("Close", 5), nullptr);
}

TEST_F(MenuTest, EnablingAndCheckMarksAskTheCommandTarget) {
    MenuBar* bar = MenuBar::new_();
    menus.push_back(bar);
    bar->readFromString(R"((&View ("&Status Bar" [checkWhen statusBarVisible] toggleStatusBar)
        ("Marked only" [checkWhen statusBarVisible]) ("Cu&t" [visibleWhen cutAllowed] fileSave) ("Plain" fileNew))
        (Sub ("Inner" ("x" [visibleWhen neverVisible] x) ("y" [visibleWhen neverVisible] y))))");
    bar->receiver(commandTargetReceiver());
    MenuView* view = bar->subMenuViewAt(0);
    for (bool on : {false, true}) {
        app->answers["statusBarVisible"] = on;
        app->answers["cutAllowed"] = on;
        // The log is emptied each round, so the comparison below shows the questions of a single
        // update.
        app->calls.clear();
        driver->updateMenuStates(view->menuNumber());
        const auto& e = driver->nativeMenu(view->menuNumber())->entries;
        EXPECT_EQ(e[0].checked, on);
        EXPECT_FALSE(e[1].checked);  // no selector: never checked
        EXPECT_EQ(e[2].enabled, on);
        EXPECT_TRUE(e[3].enabled);
        // The item without a selector never asks its check mark test, or statusBarVisible would
        // appear twice. The plain item has no test to ask.
        EXPECT_EQ(app->calls, (L{"statusBarVisible", "cutAllowed"}));
    }
    // A sub-menu whose items are all disabled greys its own entry.
    driver->updateMenuStates(bar->subMenuViewAt(1)->menuNumber());
    EXPECT_FALSE(driver->nativeMenu(bar->subMenuViewAt(1)->menuNumber())->entries[0].enabled);
    // Nobody answers: the item is disabled.
    EXPECT_FALSE(read("(a [visibleWhen pauseEnabled] b)")->itemAt(0)->isVisible());
}

// A command or a test that no target answers is not built yet: the item is greyed, and
// asking raises nothing and reports nothing.
TEST_F(MenuTest, UnbuiltCommandsAndTestsGreyTheirItems) {
    MenuBar* bar = MenuBar::new_();
    menus.push_back(bar);
    bar->readFromString(R"((&File ("&New" fileNew) ("&Later" notBuiltYet) ("&Tested" [visibleWhen notBuiltTest] fileNew)
        ("Both" [visibleWhen saveAllowed] notBuiltYet)))");
    bar->receiver(commandTargetReceiver());
    // With its test answering yes, the fourth item can only be greyed by its missing command.
    app->answers["saveAllowed"] = true;
    MenuView* file = bar->subMenuViewAt(0);
    // A raise would leave its message here.
    std::strcpy(errorState.errorMessageBuffer, "untouched");
    driver->updateMenuStates(file->menuNumber());
    std::vector<bool> enabled;
    for (const NativeMenuEntry& e : driver->nativeMenu(file->menuNumber())->entries) enabled.push_back(e.enabled);
    // An item is enabled only if its command and its test, where it has one, are both answered.
    // The third item shows the other half: fileNew exists, but its test does not.
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, false}));
    EXPECT_STREQ(errorState.errorMessageBuffer, "untouched");
}

TEST_F(MenuTest, ChoosingSendsSelectorWithItsArguments) {
    MenuView* m = read(R"(("&New" fileNew) ("&Help" help: "qel-contents" extra) ("Obj" createObject: `(component 0 "If")) ("Unknown" noSuchSelectorAnywhere) ("Sep"))");
    m->receiver(commandTargetReceiver());
    for (int i = 0; i < m->size(); ++i) m->itemAt(i)->execute();
    // The word extra is dropped because help: takes one argument. The unknown selector and the
    // item without one send nothing and raise nothing.
    EXPECT_EQ(app->calls, (L{"fileNew", "help: qel-contents", "createObject: (component 0 \"If\")"}));
    // By now the name has been turned into a selector id, and the item no longer keeps the text.
    EXPECT_EQ(m->itemAt(0)->selectorName(), nullptr);
    EXPECT_EQ(m->itemAt(0)->selector(), msgSelectorIdForName("fileNew"));
}

TEST_F(MenuTest, CopiesKeepTheReceiverOfTheirMenu) {
    FakeApp* frame = FakeApp::new_();
    MenuView* source = read("(\"&New\" fileNew) (Sub (\"Inner\" fileSave))");
    source->receiver(frame);
    MenuView* target = read("");
    target->receiver(app);
    // Appending copies the items, nested menus included. The copies still send to frame although
    // the target menu has a receiver of its own, and the copied sub-menu is a new view with its
    // own number.
    target->appendMenu(source);
    ASSERT_EQ(target->size(), 2);
    target->itemAt(0)->execute();
    target->subMenuViewAt(1)->itemAt(0)->execute();
    EXPECT_EQ(frame->calls, (L{"fileNew", "fileSave"}));
    EXPECT_TRUE(app->calls.empty());
    EXPECT_NE(target->subMenuViewAt(1), source->subMenuViewAt(1));
    EXPECT_NE(target->subMenuViewAt(1)->menuNumber(), source->subMenuViewAt(1)->menuNumber());
    // The fixture knows only its own application, so this second one is freed here.
    frame->free();
}

TEST_F(MenuTest, PoppedUpMenuLivesUntilTheNextOneIsFreed) {
    // Not put in the fixture's list, because a popped-up menu is freed through the pending slot
    // and would otherwise be freed twice.
    MenuView* first = MenuView::new_();
    first->readFromString("(\"&New\" fileNew)");
    first->receiver(app);
    first->performMenuAt({10, 10});
    const int number = first->menuNumber();
    // The choice may arrive only after the caller has let go of the menu, so free() parks it as
    // pending and its number stays valid for the command below.
    EXPECT_EQ(first->free(), nullptr);
    EXPECT_EQ(MenuView::pendingPopUp(), first);
    EXPECT_NE(driver->nativeMenu(number), nullptr);
    ASSERT_TRUE(driver->menuCommand(menuCommandNumber(number, 0)));
    ASSERT_TRUE(takeCurrentEvent());
    msgSend(commandItem, "execute");
    EXPECT_EQ(app->calls, L{"fileNew"});
    MenuView* second = MenuView::new_();
    second->readFromString("(x y)");
    second->performMenuAt({0, 0});
    second->free();
    EXPECT_EQ(MenuView::pendingPopUp(), second);
    // Parking the second menu has released the first, together with its native menu.
    EXPECT_EQ(driver->nativeMenu(number), nullptr);
    // Frees the menu for good and empties the pending slot, so nothing is left over when TearDown
    // frees the driver.
    second->reallyFree();
    EXPECT_EQ(MenuView::pendingPopUp(), nullptr);
}

TEST_F(MenuTest, BarBecomesTheMainMenu) {
    MenuBar* bar = MenuBar::new_();
    menus.push_back(bar);
    bar->readFromString("(File (a b))");
    bar->attachTo(driver);
    EXPECT_EQ(driver->mainMenu(), bar->menuNumber());
    EXPECT_EQ(bar->superView(), driver);
    bar->removeFromSuperView();
    // Menu numbers start at 1, so 0 stands for no main menu.
    EXPECT_EQ(driver->mainMenu(), 0);
}

}  // namespace
}  // namespace qel
