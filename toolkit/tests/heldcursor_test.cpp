#include <gtest/gtest.h>

#include <string>

#include "toolkit/dispdriver.h"
#include "toolkit/heldcursor.h"
#include "toolkit/tests/loopfixture.h"

namespace qel {

// A cursor held across a nested service loop comes off however the loop ended: also when
// an error in it (a handler that had pushed a cursor of its own) emptied the cursor stack
// and put the held cursor back up.
TEST_F(LoopTest, AHeldCursorComesOffHoweverTheServiceLoopEnded) {
    const struct {
        int raiseCode;  // 0: the loop is ended from outside, as a finished call ends it
        bool aborted;
    } cases[] = {{0, false}, {700, true}, {951, true}};
    static int arrow, wait;
    for (const auto& c : cases) {
        EventView* button = EventView::make("button", {0, 0}, {50, 50}, driver);
        button->raiseIn = c.raiseCode ? "leftButtonUp" : "";
        button->raiseCode = c.raiseCode;
        driver->setCursor(&arrow);
        HeldCursor held;
        held.show(driver, &wait);
        EXPECT_EQ(driver->currentCursor(), &wait);
        pump.steps.push_back([&] { click({5, 5}); });
        if (!c.aborted) stopAfterScript();
        EXPECT_EQ(driver->serviceControlStart(), c.aborted) << c.raiseCode;
        held.takeBack();
        EXPECT_EQ(driver->currentCursor(), &arrow) << c.raiseCode;
        EXPECT_EQ(DispDriver::cursorStackDepth(), 0) << c.raiseCode;
        freeTree(button);
    }
}

}  // namespace qel
