#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/collection.h"
#include "runtime/msgruntime.h"
#include "toolkit/inputevent.h"
#include "toolkit/menuitem.h"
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
        L commands;
        for (const std::string& call : app->calls)
            if (call != "saveAllowed") commands.push_back(call);
        EXPECT_EQ(commands, c.calls);
        EXPECT_TRUE(!driver->subViews() || driver->subViews()->size() == 0);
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

TEST_F(PopUpTest, TitleComesFirstWhileTheMenuIsUp) {
    menu->title("Actions");
    menu->enableTitleBar();
    std::vector<NativeMenuEntry> shown;
    choose([&] {
        shown = driver->nativeMenu(menu->menuNumber())->entries;
        clickAt(row(0));                      // the title
        clickAt({110, 102 + 17 + 6 + 5});     // "&New", below title and separator
    });
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].label, "*** Actions ***");
    EXPECT_FALSE(shown[0].enabled);
    EXPECT_EQ(shown[1].type, NativeMenuEntry::separator);
    EXPECT_FALSE(shown[3].enabled);
    EXPECT_EQ(app->calls.back(), "fileNew");
    EXPECT_EQ(driver->nativeMenu(menu->menuNumber())->entries.size(), 4u);
}

}  // namespace
}  // namespace qel
