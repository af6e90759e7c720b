/*
 * Follows a tool tip from the first pointer move until it is hidden again, on a clock that wait()
 * moves. activate() and deactivate() stand for entering and leaving the owner, and moveTo() for a
 * move inside it. By default the status text comes 50 ms and the tip 500 ms after the last move,
 * and the status bar goes back to "Ready" 600 ms after leaving. The last test goes through a real
 * button and the event loop instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/button.h"
#include "toolkit/statusbar.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/timerblocks.h"
#include "toolkit/tooltip.h"

namespace qel {
namespace {

using P = PackedPoint;

// Times are milliseconds on the pump's clock, which moves only when told.
class ToolTipTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        DispDriver::toolTipsEnabled(true);
        bar = StatusBar::new_();
        StatusBar::mainBar(bar);
        tip = makeTip("Open", "Opens a program");
    }
    void TearDown() override {
        for (ToolTip* t : tips) t->free();
        // This timer belongs to the class and not to one tip, so it is stopped separately from
        // freeing the tips and cannot run on into the next test.
        ToolTip::killBetweenTipTimer();
        bar->free();
        DispDriver::toolTipsEnabled(false);
        WidgetTest::TearDown();
    }
    ToolTip* makeTip(const char* text, const char* statusText) {
        ToolTip* t = ToolTip::new_();
        t->str(text)->statusBarStr(statusText);
        tips.push_back(t);
        return t;
    }
    // The pointer moves to p inside the owner.
    void moveTo(ToolTip* t, P p) {
        // cursorMovingInside() takes no argument: the pointer's place comes from currentEvent,
        // which has to be set first.
        currentEvent.position = p;
        t->cursorMovingInside();
    }
    // The clock is kept in whole milliseconds; a nanosecond more makes a timer that is
    // due exactly now fire despite the rounding of seconds.
    void wait(int ms) {
        elapsed += ms;
        pump.now = 1000.0 + elapsed / 1000.0 + 1e-9;
        // yield() lets the timers that have become due run.
        driver->yield();
    }
    int elapsed = 0;
    bool shown(ToolTip* t) { return t->superView() == driver && !t->erased(); }
    std::string status() { return StatusBar::currentStr() ? StatusBar::currentStr() : "nil"; }

    StatusBar* bar;
    ToolTip* tip;
    std::vector<ToolTip*> tips;
};

TEST_F(ToolTipTest, RestingPointerShowsStatusTextThenTip) {
    tip->activate();
    moveTo(tip, {100, 100});
    wait(30);
    moveTo(tip, {102, 100});  // every move starts the waits again
    wait(49);
    EXPECT_EQ(status(), "nil");
    wait(1);
    EXPECT_EQ(status(), "Opens a program");
    EXPECT_FALSE(shown(tip));
    // 50 + 449 = 499 ms since the last move, one short of the tip's delay.
    wait(449);
    EXPECT_FALSE(shown(tip));
    wait(1);
    ASSERT_TRUE(shown(tip));
    // The tip opens at the pointer's x and 20 below its y.
    EXPECT_EQ(RecordingDriver::text(tip->outsideOrigin()), "102,120");
    // Further moves inside leave a shown tip where it is.
    moveTo(tip, {110, 104});
    wait(600);
    EXPECT_EQ(RecordingDriver::text(tip->outsideOrigin()), "102,120");
    EXPECT_EQ(TimerBlocks::instance().size(), 0);
}

TEST_F(ToolTipTest, NextTipWithinTheGraceTimeShowsAtOnce) {
    ToolTip* next = makeTip("Save", "Saves the program");
    tip->activate();
    moveTo(tip, {100, 100});
    wait(500);
    ASSERT_TRUE(shown(tip));
    tip->deactivate();
    EXPECT_FALSE(shown(tip));
    // 150 ms after the first tip went away is within the grace time, so the next one shows on
    // entering, with no move.
    wait(150);
    next->activate();
    EXPECT_TRUE(shown(next));
    EXPECT_EQ(status(), "Saves the program");
    next->deactivate();
    // Past the grace time the wait applies again.
    wait(200);
    tip->activate();
    EXPECT_FALSE(shown(tip));
}

TEST_F(ToolTipTest, NoDelayShowsOnTheFirstMove) {
    tip->delay(0)->statusBarDelay(0);
    tip->activate();
    moveTo(tip, {10, 10});
    EXPECT_TRUE(shown(tip));
    EXPECT_EQ(status(), "Opens a program");
}

TEST_F(ToolTipTest, ACancelledTipStaysHiddenWhileThePointerStaysInside) {
    tip->activate();
    moveTo(tip, {100, 100});
    tip->cancelTip();
    moveTo(tip, {101, 100});
    // Twice the usual delay, so a timer that was still running would have shown the tip.
    wait(1000);
    EXPECT_FALSE(shown(tip));
    // Entering again lets it come back.
    tip->activate();
    moveTo(tip, {101, 100});
    wait(500);
    EXPECT_TRUE(shown(tip));
}

TEST_F(ToolTipTest, LeavingResetsTheStatusBarOnlyToItsOwnText) {
    tip->activate();
    moveTo(tip, {100, 100});
    // Long enough for the status text at 50 ms, too short for the tip at 500 ms.
    wait(60);
    tip->deactivate();
    wait(599);
    EXPECT_EQ(status(), "Opens a program");
    wait(1);
    EXPECT_EQ(status(), "Ready");

    tip->activate();
    moveTo(tip, {100, 100});
    wait(60);
    // Another text now stands in the bar, so the reset that follows leaving has to let it be.
    StatusBar::displayStr("Compiling");
    tip->deactivate();
    wait(1000);
    EXPECT_EQ(status(), "Compiling");
}

TEST_F(ToolTipTest, TipsStayInsideTheDrawingArea) {
    tip->delay(0);
    tip->activate();
    moveTo(tip, {630, 470});
    ASSERT_TRUE(shown(tip));
    // Opened 20 below the pointer, the tip would pass the bottom edge. It is moved back until its
    // last column and row are 639 and 479.
    EXPECT_EQ(tip->outsideRight(), 639);
    EXPECT_EQ(tip->outsideBottom(), 479);
    tip->deactivate();
}

TEST_F(ToolTipTest, NothingWhileDisabledOrWhileTipsAreOff) {
    // With no delay a working tip would show on the first move, so the checks below need no
    // waiting.
    tip->delay(0)->enabled(false);
    tip->activate();
    moveTo(tip, {10, 10});
    EXPECT_FALSE(shown(tip));
    tip->enabled(true);
    DispDriver::toolTipsEnabled(false);
    tip->activate();
    moveTo(tip, {10, 10});
    EXPECT_FALSE(shown(tip));
}

// A button with a tip drives it from the pointer moves the loop dispatches.
TEST_F(ToolTipTest, ButtonHoverShowsItsTip) {
    Button* button = Button::new_();
    button->label("Go")->outsideOrigin({50, 50});
    button->outsideExtent({60, 24});
    button->attachTo(driver);
    button->clearErasedFlag();
    ToolTip* own = button->createToolTip("Runs the program");
    send(InputMessage::mouseMove, {.point = {60, 60}});
    dispatchNext();
    EXPECT_EQ(driver->getMouseFocus(), button);
    wait(500);
    EXPECT_TRUE(shown(own));
    send(InputMessage::mouseMove, {.point = {300, 300}});
    dispatchNext();
    EXPECT_EQ(driver->getMouseFocus(), nullptr);
    EXPECT_FALSE(shown(own));
    button->free();
}

}  // namespace
}  // namespace qel
