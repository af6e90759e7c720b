/*
 * Builds tool bars and checks their layout, what their buttons send and how menu-bound buttons
 * follow their menu items. ToolBar asks a ToolBarMenus for the item behind a button; FakeMenus
 * answers from a list of FakeMenuItem objects, whose selectors are then used for running, state
 * and text. What runs is written to eventLog for the test to compare. A change in an item reaches
 * its button when updateStateOfControls() is called, not before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/bitmapbutton.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/toolbar.h"
#include "toolkit/tooltip.h"

namespace qel {

// A menu item as the tool bar asks it: runs, says whether it is enabled and checked.
class FakeMenuItem : public Object {
    QEL_CLASS(FakeMenuItem, Object)
public:
    void execute() { eventLog.push_back("execute " + label); }
    bool isVisible() { return visible; }
    bool isChecked() { return checked; }
    const char* descriptionStr() { return description.c_str(); }
    std::string label, description = "Does it";
    // hasCheck and hasVisibility say which selectors the item offers; checked and visible are the
    // answers those selectors give.
    bool visible = true, checked = false, hasCheck = false, hasVisibility = false;
};

// The command target the bar reaches for menu-bound buttons.
class FakeMenus : public ToolBarMenus {
public:
    Object* findItem(const char* menu, const char* item) override {
        // A label holds both names, so menu "View" and item "Grid" match "View/Grid". A null name
        // matches nothing.
        for (FakeMenuItem* i : items)
            if (menu && item && std::string(menu) + "/" + item == i->label) return i;
        return nullptr;
    }
    bool hasVisibilitySelector(Object* item) override { return static_cast<FakeMenuItem*>(item)->hasVisibility; }
    bool hasCheckMarkSelector(Object* item) override { return static_cast<FakeMenuItem*>(item)->hasCheck; }
    std::vector<FakeMenuItem*> items;
};

// The receiver of plain tool buttons.
class ToolTarget : public Object {
    QEL_CLASS(ToolTarget, Object)
public:
    void go() { eventLog.emplace_back("go"); }
};

// These methods are reached through the selector strings, so the names here must match the ones
// the tool bar and its buttons send.
QEL_DEFINE_CLASS(FakeMenuItem, nullptr, QEL_METHOD("execute", &FakeMenuItem::execute),
                 QEL_METHOD("isVisible", &FakeMenuItem::isVisible), QEL_METHOD("isChecked", &FakeMenuItem::isChecked),
                 QEL_METHOD("descriptionStr", &FakeMenuItem::descriptionStr));
QEL_DEFINE_CLASS(ToolTarget, nullptr, QEL_METHOD("go", &ToolTarget::go));

namespace {

using P = PackedPoint;
using Log = std::vector<std::string>;

class ToolBarTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The provider is set on the class, not on one bar. It points into this fixture, which is
        // why TearDown sets it back to null.
        ToolBar::menus(&menus);
        target = ToolTarget::new_();
        bar = ToolBar::new_();
        bar->outsideOrigin({0, 0});
        bar->attachTo(driver);
        bar->clearErasedFlag();
    }
    void TearDown() override {
        // The bar goes first, while the items and the target its buttons refer to are still alive.
        bar->free();
        for (FakeMenuItem* i : menus.items) i->free();
        target->free();
        ToolBar::menus(nullptr);
        // One test raises on purpose, and its error must not be left over for the next.
        errClear();
        WidgetTest::TearDown();
    }
    FakeMenuItem* item(const char* label, bool check, bool visibility) {
        auto* i = FakeMenuItem::new_();
        i->label = label;
        i->hasCheck = check;
        i->hasVisibility = visibility;
        menus.items.push_back(i);
        return i;
    }
    FakeMenus menus;
    ToolTarget* target;
    ToolBar* bar;
};

TEST_F(ToolBarTest, FixturesSitSideBySideAndCentred) {
    bar->addPushButton("New", "new_intBmp", "New program", target, "go");
    bar->addPushButton("Open", "open_intBmp", "Open program", target, "go");
    bar->addSeparator();
    bar->addPushButton("Save", "save_intBmp", "Save program", target, "go");
    // Buttons start 24 apart and the separator takes 6, from 48 to 54. A last button of 24 ends at
    // 78, within the default width of 80.
    EXPECT_EQ(RecordingDriver::text(bar->defaultExtent()), "80,24");
    // The bar is made higher than its default 24 so that the centring shows: separator and buttons
    // alike start at 5.
    bar->outsideExtent({300, 30});
    const std::vector<int> xs = {0, 24, 48, 54};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar->fixtureAt(i)->outsideLeft(), xs[std::size_t(i)]) << i;
        EXPECT_EQ(bar->fixtureAt(i)->outsideTop(), 5) << i;
    }
}

TEST_F(ToolBarTest, PushButtonsSendTheirSelector) {
    Button* b = bar->addPushButton("Go", "run_intBmp", "Run it", target, "go");
    // Setting the extent lays out the fixtures, which puts the button under the point (10, 10)
    // pressed below.
    bar->outsideExtent({300, 30});
    EXPECT_TRUE(b->flatButton());
    EXPECT_FALSE(b->keyboardEnabled());
    EXPECT_STREQ(b->toolTip()->str(), "Run it");
    pressDragRelease({10, 10}, {});
    EXPECT_EQ(eventLog, (Log{"go"}));
    EXPECT_EQ(driver->getFocus(), nullptr);
}

TEST_F(ToolBarTest, MenuBoundButtonsFollowTheirItems) {
    FakeMenuItem* grid = item("View/Grid", true, true);
    Button* b = bar->addButtonMenuBarStrMenuItemStr("Grid", "View", "Grid", "watch_intBmp", nullptr, nullptr, nullptr,
                                                    "Show the grid");
    EXPECT_EQ(b->buttonBehaviour(), behaviourToggle);
    EXPECT_STREQ(b->toolTip()->statusBarStr(), "Does it");
    struct Step {
        bool checked, visible;
    };
    // The last step has checked and visible differ, so a button that mixed up the two would be
    // noticed.
    for (const Step& s : std::vector<Step>{{true, true}, {false, false}, {true, false}}) {
        grid->checked = s.checked;
        grid->visible = s.visible;
        bar->updateStateOfControls();
        EXPECT_EQ(b->isActive(), s.checked);
        EXPECT_EQ(b->editEnabled(), s.visible);
    }
    b->onAction(nullptr);
    // The item is made visible again so that the button is enabled; otherwise the empty log would
    // not show that onAction(nullptr) took the action away.
    grid->visible = true;
    bar->updateStateOfControls();
    b->selectEdit();
    EXPECT_TRUE(eventLog.empty());
}

TEST_F(ToolBarTest, PlainItemsGivePushButtonsThatRunThem) {
    item("File/Open", false, false);
    Button* b = bar->addButtonMenuBarStrMenuItemStr("Open", "File", "Open", "open_intBmp", nullptr, nullptr, nullptr,
                                                    "Open");
    EXPECT_EQ(b->buttonBehaviour(), behaviourPush);
    b->selectEdit();
    EXPECT_EQ(eventLog, (Log{"execute File/Open"}));
}

TEST_F(ToolBarTest, AMissingMenuItemRaisesAndAddsNothing) {
    int code = 0;
    // escGuard() hands the code of a raised error to the second function; a code still at 0 would
    // mean nothing was raised.
    escGuard([&] { bar->addButtonMenuBarStrMenuItemStr("X", "Edit", "Nothing", "run_intBmp", nullptr, nullptr, nullptr, "x"); },
             [&](int c) { code = c; });
    EXPECT_EQ(code, 999);
    EXPECT_EQ(bar->numberOfFixtures(), 0);
}

TEST_F(ToolBarTest, ButtonsAreFoundByLabelOnlyAmongPictureButtons) {
    Button* text = bar->addButtonOfTypeOfSize("Plain", toolPush, {40, 22}, nullptr, nullptr, nullptr, nullptr, false,
                                              "plain", nullptr, nullptr);
    Button* picture = bar->addPushButton("Run", "run_intBmp", "run", target, "go");
    // The first button was made without a picture, so the lookup by label passes it over and it
    // stays enabled.
    bar->disableButton("Plain");
    EXPECT_TRUE(text->editEnabled());
    bar->disableButton("Run");
    EXPECT_FALSE(picture->editEnabled());
    bar->enableButton("Run");
    EXPECT_TRUE(picture->editEnabled());
    bar->removeButton("Run");
    EXPECT_EQ(bar->numberOfFixtures(), 1);
}

TEST_F(ToolBarTest, RemovedFixturesStayAlive) {
    View3d* gap = bar->addSpace(10);
    View3d* line = bar->addSeparator();
    bar->removeAllFixtures();
    EXPECT_EQ(bar->numberOfFixtures(), 0);
    EXPECT_EQ(gap->superView(), nullptr);
    EXPECT_EQ(line->superView(), nullptr);
    // Removal unlinks a fixture from the bar and no more; freeing it is then up to the caller.
    gap->free();
    line->free();
}

TEST_F(ToolBarTest, DisabledFixturesKeepTheirPlace) {
    bar->addPushButton("A", "new_intBmp", "a", target, "go");
    Button* b = bar->addPushButton("B", "open_intBmp", "b", target, "go");
    bar->addPushButton("C", "save_intBmp", "c", target, "go");
    bar->disableFixture(b);
    bar->outsideExtent({300, 24});
    // A disabled fixture is taken out of the bar's views but keeps its index and its 24 pixels, so
    // C still starts at 48.
    EXPECT_EQ(b->superView(), nullptr);
    EXPECT_EQ(bar->fixtureAt(2)->outsideLeft(), 48);
    bar->enableFixture(b);
    EXPECT_EQ(b->superView(), bar);
}

TEST_F(ToolBarTest, CopiesHaveTheirOwnFixturesAndBindings) {
    FakeMenuItem* grid = item("View/Grid", true, false);
    bar->addButtonMenuBarStrMenuItemStr("Grid", "View", "Grid", "watch_intBmp", nullptr, nullptr, nullptr, "Grid");
    auto* twin = static_cast<ToolBar*>(bar->copy());
    ASSERT_EQ(twin->numberOfFixtures(), 1);
    EXPECT_NE(twin->fixtureAt(0), bar->fixtureAt(0));
    twin->attachTo(driver);
    twin->clearErasedFlag();
    grid->checked = true;
    // Both buttons are bound to the same item, but the twin alone is updated, so the bar's own
    // button keeps its old state.
    twin->updateStateOfControls();
    EXPECT_TRUE(static_cast<Button*>(twin->fixtureAt(0))->isActive());
    EXPECT_FALSE(static_cast<Button*>(bar->fixtureAt(0))->isActive());
    twin->free();
}

}  // namespace
}  // namespace qel
