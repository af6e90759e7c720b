/*
 * Checks what the screen driver does to title bars, MDI windows and focus as dialogs open and
 * close and as the main window gains or loses activation. The fixture builds dialogs whose title
 * bars write their colours to the driver's log. The tests add or remove views, then compare the
 * log taken since the last look. Taking the log empties it, so a test that skips a step's output
 * must still take it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/dispdriver.h"
#include "toolkit/tests/loopfixture.h"

namespace qel {
namespace {

using L = std::vector<std::string>;

// Dialogs with title bars; the title bars show the inactive colours while another
// window has the user's attention.
class Modal : public LoopTest {
protected:
    // The driver needs its colour tables before the inactive colours can be looked up by name. The
    // window starts out activated, and taking the log drops what the setup wrote, so a test sees
    // its own lines only.
    void SetUp() override {
        LoopTest::SetUp();
        driver->initializeScreenDriver();
        inactiveBackground = driver->allocColorByName("Dialog Box Inactive Title Bar");
        inactiveText = driver->allocColorByName("Dialog Box Inactive Title Bar Text");
        driver->windowActivated();
        takeLog();
    }
    void TearDown() override {
        for (TitleBarStub* b : bars) b->free();
        LoopTest::TearDown();
    }
    // The bar gets colours of its own, so a log line tells which dialog was redrawn and whether it
    // went back to its active colours. The bars are remembered here because TearDown frees them.
    EventView* dialog(const char* name, ColorIndex background, ColorIndex foreground) {
        EventView* d = EventView::make(name, {0, 0}, {100, 100}, driver);
        auto* bar = TitleBarStub::new_();
        bar->label = std::string(name) + "-bar";
        bar->background = background;
        bar->foreground = foreground;
        d->bar = bar;
        bars.push_back(bar);
        return d;
    }
    // The inactive colours as a title bar logs them, background/foreground, in the same form as
    // "10/11" for an active one.
    std::string inactive() const { return std::to_string(inactiveBackground) + "/" + std::to_string(inactiveText); }
    ColorIndex inactiveBackground = -1, inactiveText = -1;
    std::vector<TitleBarStub*> bars;
};

TEST_F(Modal, NestedDialogsLeaveTheOuterTitleBarInactiveUntilTheInnerOneGoes) {
    EventView* outer = dialog("outer", 10, 11);
    EventView* inner = dialog("inner", 20, 21);
    // The first modal view has no dialog beneath it to dim, so the owner's MDI windows are
    // deactivated instead. The second one dims the outer bar and leaves the owner alone.
    driver->addingModalView(outer);
    EXPECT_EQ(takeLog(), L{"owner deactivateMDIWindows"});
    driver->addingModalView(inner);
    EXPECT_EQ(takeLog(), L{"outer-bar " + inactive()});
    EXPECT_EQ(driver->getModalBehavior(), 2);
    EXPECT_EQ(DispDriver::topModalView(), inner);
    driver->removingModalView(inner);
    EXPECT_EQ(takeLog(), L{"outer-bar 10/11"});
    driver->removingModalView(outer);
    EXPECT_EQ(takeLog(), L{"owner activateMDIWindows"});
    EXPECT_EQ(driver->getModalBehavior(), 0);
    EXPECT_EQ(DispDriver::topModalView(), nullptr);
}

TEST_F(Modal, LeavingTheMainWindowDimsTheTopDialogOrElseTheModelessOnes) {
    EventView* top = dialog("top", 10, 11);
    driver->addingModalView(top);
    takeLog();
    driver->windowDeactivated();
    // The repeated deactivation must add nothing: the log below holds one "unClip" and one bar
    // line for the two calls.
    driver->windowDeactivated();
    EXPECT_EQ(takeLog(), (L{"unClip", "top-bar " + inactive()}));
    driver->windowActivated();
    EXPECT_EQ(takeLog(), L{"top-bar 10/11"});
    driver->removingModalView(top);
    EventView* first = dialog("first", 30, 31);
    EventView* second = dialog("second", 40, 41);
    EventView* mdi = dialog("mdi", 50, 51);
    // Listed as an MDI window, this view gets no bar line of its own below, although it is added
    // as modeless like the others. The owner's activate and deactivate calls stand for it.
    host.mdiWindows.insert(mdi);
    for (EventView* v : {first, second, mdi}) driver->addingModelessView(v);
    takeLog();
    driver->windowDeactivated();
    EXPECT_EQ(takeLog(), (L{"unClip", "owner deactivateMDIWindows", "first-bar " + inactive(),
                            "second-bar " + inactive()}));
    // Bars are dimmed in the order the views were added and lit again in reverse, so "first" is
    // restored last.
    driver->windowActivated();
    EXPECT_EQ(takeLog(), (L{"owner activateMDIWindows", "second-bar 40/41", "first-bar 30/31"}));
    driver->removingModelessView(first);
    driver->removingModelessView(second);
}

TEST_F(Modal, ClosingAModelessViewHandsTheFocusToTheLastViewThatCanTakeIt) {
    EventView* panel = dialog("panel", 1, 2);
    EventView* field = EventView::make("field", {0, 0}, {10, 10}, panel);
    EventView* editor = EventView::make("editor", {0, 0}, {10, 10}, driver);
    // The label is attached after the editor but cannot take the focus, so the search has to pass
    // over it.
    EventView* label = EventView::make("label", {0, 0}, {10, 10}, driver);
    editor->focusable = true;
    panel->focusable = true;
    driver->addingModelessView(panel);
    EXPECT_EQ(driver->getFocus(), panel);
    driver->setFocus(field);
    takeLog();
    // The focus is on a field inside the panel, not on the panel itself, and must still move when
    // the panel goes.
    driver->removingModelessView(panel);
    EXPECT_EQ(driver->getFocus(), editor);
    EXPECT_EQ(takeLog(), (L{"field killFocus", "editor setFocus"}));
    (void)label;
}

}  // namespace
}  // namespace qel
