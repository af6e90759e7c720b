#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "toolkit/inputevent.h"
#include "toolkit/menubar.h"
#include "toolkit/menubarview.h"
#include "toolkit/menuitem.h"
#include "toolkit/menureader.h"
#include "toolkit/menuview.h"
#include "toolkit/nativemenu.h"
#include "toolkit/popupmenu.h"
#include "toolkit/tests/loopfixture.h"
#include "toolkit/tests/menufixture.h"

namespace qel {
namespace {

using L = std::vector<std::string>;
using M = InputMessage;

class PopUpTest : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        app = FakeApp::new_();
        menu = MenuView::new_();
        menu->readFromString(
            R"(("&New" [desc "Creates a new program"] fileNew) ("&Save" [visibleWhen saveAllowed] [desc "Saves"] fileSave)
               () ("&Help" help: "key"))");
        menu->receiver(app);
    }
    void TearDown() override {
        menu->reallyFree();
        app->free();
        LoopTest::TearDown();
    }
    // Rows are 17 pixels from y 102 at the point (100, 100); the separator is 6.
    static PackedPoint row(int entry) {
        const int tops[] = {102, 119, 136, 142};
        return {110, tops[entry] + 5};
    }
    // Pops the menu up while the window system delivers the input, then runs the command
    // the choice queued, as the event loop would.
    void choose(std::function<void()> input) {
        pump.steps.push_back(std::move(input));
        menu->performMenuAt({100, 100});
        while (takeCurrentEvent())
            if (currentEvent.kind == menuCommandEvent) msgSend(commandItem, "execute");
    }
    void clickAt(PackedPoint p) {
        send(M::mouseMove, {.point = p});
        send(M::leftButtonDown, {.point = p});
        send(M::leftButtonUp, {.point = p});
    }
    // The commands run, without the menu's own question whether Save is allowed.
    L commands() const {
        L out;
        for (const std::string& call : app->calls)
            if (call != "saveAllowed") out.push_back(call);
        return out;
    }
    FakeApp* app = nullptr;
    MenuView* menu = nullptr;
};

TEST_F(PopUpTest, ChosenEntryArrivesAsItsCommand) {
    const struct {
        std::function<void()> input;
        L calls;
    } cases[] = {
        {[this] { clickAt(row(0)); }, {"fileNew"}},
        {[this] {
             clickAt(row(1));  // disabled
             clickAt(row(2));  // separator
             clickAt(row(3));
         },
         {"help: key"}},
        {[this] {
             // The release of the click that opened the menu does not cancel it.
             send(M::rightButtonUp, {.point = {100, 100}});
             send(M::rightButtonDown, {.point = row(0)});
             send(M::rightButtonUp, {.point = row(0)});
         },
         {"fileNew"}},
        {[this] { clickAt({10, 10}); }, {}},
        {[this] { type("\x1b"); }, {}},
        // The arrows pass over the disabled entry and the separator, round the list.
        {[this] {
             press(vkUp);
             type("\r");
         },
         {"help: key"}},
        {[this] {
             press(vkDown);
             press(vkDown);
             press(vkDown);
             type("\r");
         },
         {"fileNew"}},
        // Return without a highlighted entry chooses nothing.
        {[this] {
             type("\r");
             type("\x1b");
         },
         {}},
    };
    for (const auto& c : cases) {
        app->calls.clear();
        app->answers["saveAllowed"] = false;
        choose(c.input);
        EXPECT_EQ(commands(), c.calls);
        EXPECT_TRUE(!driver->subViews() || driver->subViews()->size() == 0);
    }
}

// A menu that comes up under the pointer (pushed back from the screen's edge) chooses
// nothing on the release of the press that opened it; pointing or clicking afterwards does.
TEST_F(PopUpTest, TheOpeningReleaseOverAnEntryChoosesNothing) {
    const struct {
        std::function<void()> input;
        L calls;
    } cases[] = {
        {[this] {
             send(M::leftButtonUp, {.point = row(0)});
             type("\x1b");
         },
         {}},
        {[this] {
             send(M::leftButtonUp, {.point = row(0)});
             clickAt(row(3));
         },
         {"help: key"}},
        {[this] {
             send(M::mouseMove, {.point = row(3)});
             send(M::leftButtonUp, {.point = row(3)});
         },
         {"help: key"}},
    };
    for (const auto& c : cases) {
        app->calls.clear();
        currentEvent.kind = EventKind::leftButtonDown;
        currentEvent.position = row(0);
        choose(c.input);
        EXPECT_EQ(commands(), c.calls);
    }
}

TEST_F(PopUpTest, ASubMenuOpensBesideItsEntryAndItsChoiceArrives) {
    MenuView* nested = MenuView::new_();
    nested->readFromString(R"(("&New" fileNew) ("&More" ("&Help" help: "inner")))");
    nested->receiver(app);
    // The newest pop-up on the driver: the sub-menu once it is up.
    auto newest = [this] { return static_cast<View*>(driver->subViews()->at(driver->subViews()->size() - 1)); };
    const struct {
        std::vector<std::function<void()>> input;
        L calls;
    } cases[] = {
        {{[this] { clickAt(row(1)); }, [&] { clickAt(newest()->outsideOrigin() + PackedPoint(10, 7)); }},
         {"help: inner"}},
        // A click beside the sub-menu closes it only; the menu under it takes the choice.
        {{[this] { clickAt(row(1)); }, [this] { clickAt(row(0)); }}, {"fileNew"}},
    };
    for (const auto& c : cases) {
        app->calls.clear();
        for (const auto& step : c.input) pump.steps.push_back(step);
        nested->performMenuAt({100, 100});
        while (takeCurrentEvent())
            if (currentEvent.kind == menuCommandEvent) msgSend(commandItem, "execute");
        EXPECT_EQ(app->calls, c.calls);
        EXPECT_TRUE(!driver->subViews() || driver->subViews()->size() == 0);
    }
    nested->reallyFree();
}

// A sub-menu entry opens its menu beside it (Return, the right arrow or a click); a
// choice there is the command, and the left arrow goes back to the entry's menu.
TEST_F(PopUpTest, SubMenusOpenBesideTheirEntries) {
    menu->reallyFree();
    menu = MenuView::new_();
    menu->readFromString(R"(("&New" fileNew) ("&More" ("&Save" fileSave) ("&Help" help: "more")))");
    menu->receiver(app);
    const struct {
        const char* what;
        std::function<void()> input;
        L calls;
    } cases[] = {
        {"Return",
         [this] {
             press(vkDown);
             press(vkDown);
             type("\r");
             press(vkDown);
             press(vkDown);
             type("\r");
         },
         {"help: more"}},
        {"right arrow",
         [this] {
             press(vkUp);
             press(vkRight);
             press(vkDown);
             type("\r");
         },
         {"fileSave"}},
        {"left arrow back",
         [this] {
             press(vkUp);
             press(vkRight);
             press(vkLeft);
             press(vkUp);
             type("\r");
         },
         {"fileNew"}},
        {"click, then Escape in both",
         [this] {
             clickAt(row(1));
             type("\x1b");
             type("\x1b");
         },
         {}},
    };
    for (const auto& c : cases) {
        app->calls.clear();
        app->answers["saveAllowed"] = true;
        choose(c.input);
        EXPECT_EQ(app->calls, c.calls) << c.what;
        EXPECT_TRUE(!driver->subViews() || driver->subViews()->size() == 0) << c.what;
    }
}

// Resting the pointer on an entry opens its menu; pointing at another entry of a menu
// below closes the menus above it, and the entry that opened a menu keeps it open.
TEST_F(PopUpTest, PointingOpensAndClosesSubMenus) {
    menu->reallyFree();
    menu = MenuView::new_();
    menu->readFromString(R"(("&New" fileNew) ("&More" ("&Save" fileSave) ("&Deeper" ("&Help" help: "deep"))))");
    menu->receiver(app);
    auto shown = [this] { return driver->subViews() ? static_cast<int>(driver->subViews()->size()) : 0; };
    auto newest = [this] { return static_cast<View*>(driver->subViews()->at(driver->subViews()->size() - 1)); };
    // The centre of row k of a menu shown with its top left at o.
    auto rowOf = [](PackedPoint o, int k) { return o + PackedPoint(10, 2 + 17 * k + 7); };
    const struct {
        const char* what;
        std::vector<std::function<void(std::vector<int>&)>> input;
        std::vector<int> menusShown;
        L calls;
    } cases[] = {
        {"rest, then choose in the sub-menu",
         {[&](auto&) { send(M::mouseMove, {.point = row(1)}); },
          [&](auto& seen) {
              seen.push_back(shown());
              clickAt(rowOf(newest()->outsideOrigin(), 0));
          }},
         {2},
         {"fileSave"}},
        {"another entry below closes it",
         {[&](auto&) { send(M::mouseMove, {.point = row(1)}); },
          [&](auto& seen) {
              seen.push_back(shown());
              send(M::mouseMove, {.point = row(0)});
          },
          [&](auto& seen) {
              seen.push_back(shown());
              clickAt(row(0));
          }},
         {2, 1},
         {"fileNew"}},
        {"two deep: the opener keeps it, the first menu closes both",
         {[&](auto&) { send(M::mouseMove, {.point = row(1)}); },
          [&](auto&) { send(M::mouseMove, {.point = rowOf(newest()->outsideOrigin(), 1)}); },
          [&](auto& seen) {
              seen.push_back(shown());
              const PopUpMenu* middle = static_cast<PopUpMenu*>(driver->subViews()->at(1));
              send(M::mouseMove, {.point = rowOf(middle->outsideOrigin(), 1) + PackedPoint(0, 3)});
          },
          [&](auto& seen) {
              seen.push_back(shown());
              send(M::mouseMove, {.point = row(0)});
          },
          [&](auto& seen) {
              seen.push_back(shown());
              clickAt(row(0));
          }},
         {3, 3, 1},
         {"fileNew"}},
    };
    for (const auto& c : cases) {
        app->calls.clear();
        std::vector<int> seen;
        for (const auto& step : c.input) pump.steps.push_back([&seen, &step] { step(seen); });
        menu->performMenuAt({100, 100});
        while (takeCurrentEvent())
            if (currentEvent.kind == menuCommandEvent) msgSend(commandItem, "execute");
        EXPECT_EQ(seen, c.menusShown) << c.what;
        EXPECT_EQ(app->calls, c.calls) << c.what;
        EXPECT_EQ(shown(), 0) << c.what;
    }
}

// With a pull-down up, pointing at another title of the menu bar pulls that one down.
TEST_F(PopUpTest, PointingAtAnotherTitlePullsItDown) {
    MenuBar* bar = MenuBar::new_();
    bar->readFromString(R"((One ("&New" fileNew) ("&More" ("&Save" fileSave))) (Two ("&Help" help: "two")))");
    bar->receiver(app);
    auto* strip = MenuBarView::new_();
    strip->menuBar(bar);
    strip->outsideOrigin({0, 0});
    strip->outsideExtent({400, 20});
    strip->attachTo(driver);
    const std::vector<int> edges = strip->titleEdges();
    auto title = [&](int i) { return PackedPoint(edges[i] + 4, 10); };
    auto newest = [this] { return static_cast<View*>(driver->subViews()->at(driver->subViews()->size() - 1)); };
    const struct {
        const char* what;
        std::vector<std::function<void()>> input;
        L calls;
    } cases[] = {
        {"to the next title, then choose",
         {[&] { send(M::mouseMove, {.point = title(1)}); },
          [&] { clickAt(newest()->outsideOrigin() + PackedPoint(10, 9)); }},
         {"help: two"}},
        {"from a sub-menu to the next title and back",
         {[&] { send(M::mouseMove, {.point = newest()->outsideOrigin() + PackedPoint(10, 26)}); },
          [&] { send(M::mouseMove, {.point = title(1)}); },
          [&] { send(M::mouseMove, {.point = title(0)}); },
          [&] { clickAt(newest()->outsideOrigin() + PackedPoint(10, 9)); }},
         {"fileNew"}},
        {"the same title keeps it; Escape closes it",
         {[&] { send(M::mouseMove, {.point = title(0) + PackedPoint(2, 0)}); }, [&] { type("\x1b"); }},
         {}},
    };
    for (const auto& c : cases) {
        app->calls.clear();
        for (const auto& step : c.input) pump.steps.push_back(step);
        strip->pullDown(0);
        while (takeCurrentEvent())
            if (currentEvent.kind == menuCommandEvent) msgSend(commandItem, "execute");
        EXPECT_EQ(app->calls, c.calls) << c.what;
        EXPECT_EQ(driver->subViews()->size(), 1u) << c.what;  // the bar alone
        EXPECT_EQ(strip->highlighted(), -1) << c.what;
    }
    strip->attachTo(nullptr);
    strip->free();
    bar->reallyFree();
}

TEST_F(PopUpTest, StatusBarDescribesTheHighlightedItem) {
    app->answers["saveAllowed"] = false;
    choose([this] {
        send(M::mouseMove, {.point = row(0)});
        send(M::mouseMove, {.point = row(1)});
        send(M::mouseMove, {.point = row(3)});
        type("\x1b");
    });
    EXPECT_EQ(host.statuses, (L{"Creates a new program", "", "", "ready"}));
}

// The title is shown as written, an '&' in it too.
TEST_F(PopUpTest, TitleComesFirstWhileTheMenuIsUp) {
    menu->title("Plug&play");
    menu->enableTitleBar();
    std::vector<NativeMenuEntry> shown;
    choose([&] {
        shown = driver->nativeMenu(menu->menuNumber())->entries;
        clickAt(row(0));                      // the title
        clickAt({110, 102 + 17 + 6 + 5});     // "&New", below title and separator
    });
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(menuShownLabel(shown[0].label).text, "*** Plug&play ***");
    EXPECT_FALSE(shown[0].enabled);
    EXPECT_EQ(shown[1].type, NativeMenuEntry::separator);
    EXPECT_FALSE(shown[3].enabled);
    EXPECT_EQ(app->calls.back(), "fileNew");
    EXPECT_EQ(driver->nativeMenu(menu->menuNumber())->entries.size(), 4u);
}

}  // namespace
}  // namespace qel
