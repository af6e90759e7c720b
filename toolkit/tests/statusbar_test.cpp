/*
 * Drives the main status bar mostly through the static StatusBar calls and checks the outcome in
 * the current message, the pane positions and the recorded drawing calls. Time is simulated: wait
 * moves the pump's clock and yields, which lets locks, delayed messages and tool tips run out
 * without real waiting. The state shown in the panes comes from an Indicators object that the
 * tests change directly. Taking the driver's log also empties it, so each look at it covers just
 * the calls made since the last one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "toolkit/statusbar.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/timerblocks.h"
#include "toolkit/tooltip.h"

namespace qel {
namespace {

using Log = std::vector<std::string>;

// Stands in for the program's state. The tests expect mode 3 to be named Standard and mode 2 QEL
// 4, while 7 is a mode the bar does not accept.
class Indicators : public StatusIndicators {
public:
    int compatMode() override { return compat; }
    bool programModified() override { return modified; }
    int compat = 3;
    bool modified = false;
};

class StatusBarTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        bar = attachMainStatusBar();
        // The bar is given a pointer to a member of this fixture, so TearDown has to reset it
        // before the fixture goes away.
        StatusBar::indicators(&indicators);
        driver->takeLog();
    }
    void TearDown() override {
        StatusBar::indicators(nullptr);
        bar->free();
        WidgetTest::TearDown();
    }
    void wait(int ms) {
        elapsed += ms;
        // The time is worked out anew from the whole milliseconds waited, so rounding errors do
        // not add up over several waits. The extra 1e-9 carries it just past a deadline that falls
        // exactly on this moment, as after wait(499) and wait(1) for one of 500 ms.
        pump.now = 1000.0 + elapsed / 1000.0 + 1e-9;
        driver->yield();
    }
    std::string status() { return StatusBar::currentStr() ? StatusBar::currentStr() : "nil"; }
    // The drawing calls of the last action that wrote or filled.
    Log drawing() {
        Log out;
        for (const std::string& l : driver->takeLog())
            if (l.rfind("text", 0) == 0 || l.rfind("fill", 0) == 0) out.push_back(l);
        return out;
    }
    StatusBar* bar;
    Indicators indicators;
    int elapsed = 0;
};

TEST_F(StatusBarTest, ALockedMessageDropsOthersUntilItsTimeIsUp) {
    StatusBar::displayStrOfTypeRemainFor("Saved", statusImportant, 2000);
    wait(1000);
    StatusBar::displayReady();
    EXPECT_EQ(status(), "Saved");
    // At 2000 ms the lock ends, but the text stays until another message comes; the Ready dropped
    // at 1000 ms is not shown afterwards.
    wait(1000);
    EXPECT_FALSE(bar->remainLock());
    EXPECT_EQ(status(), "Saved");
    StatusBar::displayReady();
    EXPECT_EQ(status(), "Ready");
    EXPECT_EQ(TimerBlocks::instance().size(), 0);
}

TEST_F(StatusBarTest, ANewMessageCancelsADelayedOne) {
    StatusBar::displayStrOfTypeDelay("Later", statusPlain, 300);
    wait(100);
    StatusBar::displayStr("Now");
    // 600 ms have now passed, well beyond the 300 at which the delayed message was due.
    wait(500);
    EXPECT_EQ(status(), "Now");
    StatusBar::displayStrOfTypeDelay("Later", statusPlain, 300);
    wait(300);
    EXPECT_EQ(status(), "Later");
    EXPECT_EQ(TimerBlocks::instance().size(), 0);
}

TEST_F(StatusBarTest, TheSameMessageTwiceDrawsOnce) {
    bar->display();
    driver->takeLog();
    StatusBar::displayStr("Running");
    EXPECT_FALSE(drawing().empty());
    StatusBar::displayStr("Running");
    EXPECT_TRUE(drawing().empty());
    // The same text as an error is drawn again, in white, so an equal text alone is not enough to
    // skip the drawing.
    StatusBar::displayErrorStr("Running");
    const Log log = drawing();
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [&](const std::string& l) { return l.find("text 'Running'") == 0 &&
                                                              l.find(" c" + std::to_string(color("White"))) != std::string::npos; }),
              log.end());
}

TEST_F(StatusBarTest, ProgressRedrawsInStepsOfTwo) {
    StatusBar::progressBarEnabled(true);
    struct Step {
        int percent;
        int stored;
        bool draws;
    };
    // 41 is less than two away from 40, so 40 stays stored and 42 is again measured from it. 150
    // is limited to 100.
    for (const Step& s : std::vector<Step>{{40, 40, true}, {41, 40, false}, {42, 42, true}, {150, 100, true}}) {
        StatusBar::percentComplete(s.percent);
        EXPECT_EQ(bar->percent(), s.stored) << s.percent;
        EXPECT_EQ(!drawing().empty(), s.draws) << s.percent;
    }
    // The bar is 148 pixels from x 5; 100 % fills it all.
    StatusBar::progressBarEnabled(true);
    StatusBar::percentComplete(50);
    // 148 * 50 / 100 is 74 pixels. Enabling the bar again made it start afresh, so the earlier 100
    // % leaves nothing to paint over here.
    EXPECT_EQ(drawing(), (Log{"fill c" + std::to_string(color("Progress Bar")) + " 5,465+74,12 r3"}));
    StatusBar::percentComplete(20);
    // 148 * 20 / 100 is 29.6, cut to 29. The bar shrinks, so the background is also painted from
    // 35 for 44 pixels, up to 78, where the 74 pixels from 5 ended.
    EXPECT_EQ(drawing(), (Log{"fill c" + std::to_string(color("Progress Bar")) + " 5,465+29,12 r3",
                              "fill c" + std::to_string(bar->backgroundColorIndex()) + " 35,465+44,12 r3"}));
}

TEST_F(StatusBarTest, GripAndMessageArea) {
    bar->display();
    EXPECT_EQ(bar->messageArea().x(), bar->compatPaneOrigin().x() - 4);
    bool grip = false;
    // This diagonal in the bottom right corner of the screen is taken as the sign of the grip,
    // which a maximized window does not show.
    for (const std::string& l : driver->takeLog()) grip |= l.rfind("line 628,479 639,468", 0) == 0;
    EXPECT_TRUE(grip);
    bar->windowMaximized(true)->display();
    grip = false;
    for (const std::string& l : driver->takeLog()) grip |= l.rfind("line 628,479 639,468", 0) == 0;
    EXPECT_FALSE(grip);
    EXPECT_EQ(bar->messageArea().x(), bar->compatPaneOrigin().x() - 4);
}

TEST_F(StatusBarTest, PositionPanesNarrowTheMessage) {
    StatusBar::displayXY(12, 34);
    bar->display();
    EXPECT_TRUE(bar->xyShown());
    const Log shown = driver->takeLog();
    const std::string xyImage = "image 13x13 at " + RecordingDriver::text(bar->xyPaneOrigin() + PackedPoint(3, 2)) + "+13,13";
    const std::string whImage = "image 13x13 at " + RecordingDriver::text(bar->whPaneOrigin() + PackedPoint(3, 2)) + "+13,13";
    EXPECT_NE(std::find(shown.begin(), shown.end(), xyImage), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), whImage), shown.end());
    EXPECT_EQ(bar->messageArea().x(), bar->xyPaneOrigin().x() - 4);
    driver->takeLog();
    StatusBar::displayXY(56, 78);
    const Log log = drawing();
    ASSERT_EQ(log.size(), 2u);
    // The first twelve characters end with the closing quote, so the position and colours that
    // follow are not compared.
    EXPECT_EQ(log[1].substr(0, 12), "text '56,78'");
    StatusBar::displayXYClear();
    bar->display();
    EXPECT_EQ(bar->messageArea().x(), bar->compatPaneOrigin().x() - 4);
}

TEST_F(StatusBarTest, PositionBeforeTheBarIsShownIsIgnored) {
    // TearDown only frees the bar, so a test may leave it detached.
    bar->removeFromSuperView();
    StatusBar::displayXY(1, 2);
    EXPECT_FALSE(bar->xyShown());
}

TEST_F(StatusBarTest, CompatibilityPaneAndIndicators) {
    indicators.compat = 2;
    bar->updateState();
    bar->display();
    bool qel4 = false;
    for (const std::string& l : driver->takeLog()) qel4 |= l.rfind("text 'QEL 4'", 0) == 0;
    EXPECT_TRUE(qel4);
    // Unchanged states draw nothing; a changed one only its pane.
    bar->updateState();
    EXPECT_TRUE(drawing().empty());
    indicators.modified = true;
    bar->updateState();
    EXPECT_FALSE(drawing().empty());
    indicators.compat = 7;
    int code = 0;
    // The unknown mode escapes from updateState; the second function receives the code.
    escGuard([&] { bar->updateState(); }, [&](int c) { code = c; });
    EXPECT_EQ(code, 999);
    errClear();
}

TEST_F(StatusBarTest, IndicatorPanesExplainThemselves) {
    // The setting is static and outlasts the bar, so it is switched off again at the end.
    DispDriver::toolTipsEnabled(true);
    auto moveTo = [&](PackedPoint p) {
        send(InputMessage::mouseMove, {.point = p});
        dispatchNext();
    };
    // Entering a pane names it; the wait starts with the moves inside it.
    moveTo(bar->compatPaneOrigin() + PackedPoint(3, 3));
    EXPECT_EQ(driver->getMouseFocus(), bar);
    moveTo(bar->compatPaneOrigin() + PackedPoint(4, 3));
    wait(500);
    EXPECT_STREQ(bar->tip()->str(), "Compatibility mode is Standard");
    EXPECT_EQ(bar->tip()->superView(), driver);
    // Off the panes the tip goes; back on one soon after, it shows at once; later, it
    // waits again.
    moveTo({10, 470});
    EXPECT_EQ(bar->tip()->superView(), nullptr);
    moveTo(bar->compatPaneOrigin() + PackedPoint(3, 3));
    EXPECT_EQ(bar->tip()->superView(), driver);
    moveTo({10, 470});
    wait(200);
    // The tip must name the new mode although the test does not call updateState.
    indicators.compat = 2;
    moveTo(bar->compatPaneOrigin() + PackedPoint(3, 3));
    moveTo(bar->compatPaneOrigin() + PackedPoint(4, 3));
    // The wait counts from the second move inside the pane: nothing at 499 ms, the tip at 500.
    wait(499);
    EXPECT_EQ(bar->tip()->superView(), nullptr);
    wait(1);
    EXPECT_STREQ(bar->tip()->str(), "Compatibility mode is QEL 4");
    // Leaving the bar gives the mouse back.
    moveTo({100, 100});
    EXPECT_EQ(driver->getMouseFocus(), nullptr);
    EXPECT_EQ(bar->tip()->superView(), nullptr);
    DispDriver::toolTipsEnabled(false);
}

TEST_F(StatusBarTest, PaneLayoutFromTheRight) {
    // Text is 8 pixels a byte: compatibility 50, PROF 42, MOD 34, WEB 34, X/Y 107.
    EXPECT_EQ(bar->compatPaneOrigin().x(), 639 - (34 + 42 + 34 + 50) - 21);
    // With the compatibility pane at 639 - 160 - 21 = 458, the X/Y pane starts at 458 - 218 = 240
    // and the next one at 349.
    EXPECT_EQ(bar->xyPaneOrigin().x(), bar->compatPaneOrigin().x() - (2 * 107 + 4));
    EXPECT_EQ(bar->whPaneOrigin().x(), bar->xyPaneOrigin().x() + 109);
    EXPECT_EQ(bar->outsideHeight(), 20);
}

}  // namespace
}  // namespace qel
