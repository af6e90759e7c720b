/*
 * Plays whole mouse gestures into views and echo boxes and checks where they end, what was drawn
 * and what was undone. Press, moves and release are queued first, because the call under test runs
 * a loop of its own that takes them from the queue until the gesture ends. Two logs are compared:
 * the fixture's takeLog holds the clipping of the pointer, the driver's holds the fills that make
 * up the outline. Taking a log also empties it, so a test does that before a gesture when earlier
 * lines would disturb the comparison.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "runtime/escapeframe.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/dispdriver.h"
#include "toolkit/echobox.h"
#include "toolkit/sensor.h"
#include "toolkit/tests/loopfixture.h"

namespace qel {

// A view that starts at a size of its own when the user draws it.
class ShapedView : public EventView {
    QEL_CLASS(ShapedView, EventView)
public:
    PackedPoint defaultExtent() override { return {30, 20}; }
};
QEL_DEFINE_CLASS(ShapedView, nullptr);

namespace {

using L = std::vector<std::string>;
using M = InputMessage;

// The user drags a view of the driver with the mouse; the whole gesture is queued first.
class Interaction : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        v = EventView::make("v", {100, 100}, {50, 40}, driver);
        // Drops what making the view logged, so that the tests compare the lines of the gesture
        // alone.
        takeLog();
    }
    void TearDown() override {
        // One test turns this on, while the others count on moves by outline.
        opaqueMove = false;
        LoopTest::TearDown();
    }
    // The path needs at least one point. Only its inner points become moves: two points send a
    // press and a release, three put one move between them.
    void drag(std::vector<PackedPoint> path) {
        send(M::leftButtonDown, {.point = path.front()});
        for (std::size_t i = 1; i + 1 < path.size(); ++i) send(M::mouseMove, {.point = path[i]});
        send(M::leftButtonUp, {.point = path.back()});
    }
    // Every outline drawn exclusive-or was drawn again, so nothing of it is left.
    static bool outlinesErased(const L& log) {
        // The whole line is the key, so an outline counts as erased only when the same rectangle
        // was filled again in the same colour. Fills A, A, B leave B at 1 and give false.
        std::map<std::string, int> fills;
        for (const std::string& line : log)
            if (line.rfind("fill", 0) == 0) ++fills[line];
        for (const auto& [line, count] : fills)
            if (count % 2) return false;
        // A log without fills gives false too; otherwise a gesture that drew no outline at all
        // would pass.
        return !fills.empty();
    }
    EventView* v = nullptr;
};

TEST_F(Interaction, AnOpaqueMoveFollowsThePointerConfinedToTheContainer) {
    opaqueMove = true;
    drag({{110, 110}, {120, 115}, {130, 130}, {131, 132}});
    EXPECT_TRUE(v->moveFromUser());
    // The press at 110,110 grips the view 10,10 from its origin, so the last pointer position
    // 131,132 puts the origin at 121,122.
    EXPECT_EQ(v->outsideOrigin(), PackedPoint(121, 122));
    const L log = takeLog();
    EXPECT_EQ(log.front(), "clip 0,0,639,479");
    EXPECT_EQ(log.back(), "unClip");
    EXPECT_EQ(DispDriver::cursorStackDepth(), 0);
}

TEST_F(Interaction, AnOutlineMoveMovesTheViewOnceAtTheEnd) {
    drag({{110, 110}, {120, 115}, {130, 130}, {131, 132}});
    v->moveFromUser();
    EXPECT_EQ(v->outsideOrigin(), PackedPoint(121, 122));
    EXPECT_TRUE(outlinesErased(driver->takeLog()));
    EXPECT_EQ(takeLog(), (L{"clip 0,0,639,479", "unClip"}));
    EXPECT_EQ(driver->getModalBehavior(), 0);
}

TEST_F(Interaction, APressOutsideTheViewOrEscCancelsTheMove) {
    drag({{10, 10}, {20, 20}});
    v->moveFromUser();
    EXPECT_EQ(v->outsideOrigin(), PackedPoint(100, 100));
    EXPECT_TRUE(takeLog().empty());
    // The press missed the view, so the pointer was not even clipped. Whatever that gesture left
    // in the queue is dropped, so that the next press is the first event read.
    Sensor::flush();
    send(M::leftButtonDown, {.point = {110, 110}});
    send(M::mouseMove, {.point = {150, 150}});
    type("\x1b");
    v->moveFromUser();
    EXPECT_EQ(v->outsideOrigin(), PackedPoint(100, 100));
    // This move had begun before Esc came, so the clip appears and has to be undone although the
    // origin stays.
    EXPECT_EQ(takeLog(), (L{"clip 0,0,639,479", "unClip"}));
}

// Inside a window the pointer keeps to the application's client area, the outline is
// drawn in the workspace colour and the status bar guides the user.
TEST_F(Interaction, AMoveInsideAWindowKeepsToTheClientAreaAndTellsTheStatusBar) {
    EventView* client = EventView::make("client", {50, 60}, {300, 200}, driver);
    EventView* window = EventView::make("window", {60, 70}, {200, 150}, client);
    EventView* inner = EventView::make("inner", {100, 100}, {50, 40}, window);
    host.client = client;
    host.workspace = 7;
    takeLog();
    driver->takeLog();
    drag({{110, 110}, {120, 115}, {130, 130}});
    inner->moveFromUser();
    EXPECT_EQ(inner->outsideOrigin(), PackedPoint(120, 120));
    // The clip corners are inclusive: 50 + 300 - 1 = 349 and 60 + 200 - 1 = 259.
    EXPECT_EQ(takeLog(), (L{"clip 50,60,349,259", "unClip"}));
    const L drawn = driver->takeLog();
    EXPECT_TRUE(outlinesErased(drawn));
    for (const std::string& line : drawn) {
        if (line.rfind("fill", 0) == 0) {
            EXPECT_EQ(line.rfind("fill c7 ", 0), 0u) << line;
        }
    }
    const std::string prompt = "Click left mouse button on the object and drag mouse (Click anywhere else to cancel)";
    EXPECT_EQ(host.statuses, (L{prompt, "ready"}));
    host.statuses.clear();
    drag({{10, 10}, {10, 10}});
    inner->moveFromUser();
    EXPECT_EQ(host.statuses, (L{prompt, "ready", "Move cancelled"}));
}

TEST_F(Interaction, SizingSetsTheCornerWhereTheButtonIsReleased) {
    drag({{149, 139}, {180, 170}, {180, 170}});
    v->sizeFromUser();
    EXPECT_EQ(v->outsideOrigin(), PackedPoint(100, 100));
    // The pixel under the released pointer belongs to the view: 180 - 100 + 1 = 81 and 170 - 100 +
    // 1 = 71.
    EXPECT_EQ(v->outsideExtent(), PackedPoint(81, 71));
    EXPECT_TRUE(outlinesErased(driver->takeLog()));
    EXPECT_EQ(DispDriver::cursorStackDepth(), 0);
}

TEST_F(Interaction, SizingByTheLeftEdgeMovesThatEdgeOnly) {
    drag({{101, 120}, {80, 130}, {80, 130}});
    // Edge sizing is entered with the press already read; only the move and the release are left
    // in the queue.
    Sensor::readEvent();
    v->modernSizeFromUser();
    EXPECT_EQ(v->outsideOrigin(), PackedPoint(80, 100));
    // The right edge stays at 150, so the width is 150 - 80 = 70; the pointer's way from 120 to
    // 130 in y changes nothing.
    EXPECT_EQ(v->outsideExtent(), PackedPoint(70, 40));
    EXPECT_EQ(takeLog(), (L{"clip 0,0,639,479", "unClip"}));
}

TEST_F(Interaction, AnInterruptBeforeTheButtonEndsEdgeSizingAndUndoesItsSetUp) {
    // No press is queued. The pump's step raises the interrupt while the call still waits for one,
    // after the pointer has been clipped.
    pump.steps.push_back([] { escSignalHandler(SIGINT); });
    EXPECT_EQ(raisedCode([&] { v->modernSizeFromUser(); }), 913);
    EXPECT_EQ(v->outsideExtent(), PackedPoint(50, 40));
    EXPECT_EQ(DispDriver::cursorStackDepth(), 0);
    EXPECT_EQ(takeLog(), (L{"clip 0,0,639,479", "unClip"}));
}

TEST_F(Interaction, ADrawnViewTakesTheInsideOfTheOutline) {
    auto* shaped = ShapedView::new_();
    shaped->attachTo(driver);
    drag({{50, 50}, {50, 50}});
    EXPECT_TRUE(shaped->fromUser());
    // Press and release share one point, so the size is the view's default extent. The outline
    // starts at 50,50 and the view lies one pixel inside it.
    EXPECT_EQ(shaped->outsideOrigin(), PackedPoint(51, 51));
    EXPECT_EQ(shaped->outsideExtent(), PackedPoint(30, 20));
    EXPECT_EQ(DispDriver::cursorStackDepth(), 0);
}

// The echo box alone: snapping rounds half away from zero; sizing up and to the left
// ends with a positive extent.
TEST_F(LoopTest, EchoSnapsItsOffsetFromTheReferencePoint) {
    for (const auto& [dx, x] : std::vector<std::pair<int, int>>{{4, 100}, {5, 110}, {-5, 90}, {-4, 100}}) {
        send(M::leftButtonDown, {.point = {100, 100}});
        Sensor::readEvent();
        send(M::mouseMove, {.point = {100 + dx, 100}});
        send(M::leftButtonUp, {.point = {100 + dx, 100}});
        auto* echo = EchoBox::new_();
        echo->origin({100, 100})->extent({10, 10});
        // On a grid of 10 about the reference 100, an offset of 5 ends at 110 and -5 at 90, while
        // 4 and -4 fall back to 100.
        EXPECT_TRUE(echo->moveFromUserSnapBy({100, 100}, 10));
        EXPECT_EQ(echo->origin(), PackedPoint(x, 100)) << dx;
        echo->free();
    }
}

TEST_F(LoopTest, EchoSizedUpAndLeftEndsNormalised) {
    send(M::leftButtonDown, {.point = {100, 100}});
    Sensor::readEvent();
    send(M::mouseMove, {.point = {90, 80}});
    send(M::leftButtonUp, {.point = {90, 80}});
    auto* echo = EchoBox::new_();
    echo->origin({100, 100});
    echo->sizeFromUser();
    // Counted inclusively from 100, the release gives 90 - 100 + 1 = -9 and 80 - 100 + 1 = -19.
    // Turned positive, the box starts at 91,81 and still ends at the point of the press.
    EXPECT_EQ(echo->origin(), PackedPoint(91, 81));
    EXPECT_EQ(echo->extent(), PackedPoint(9, 19));
    EXPECT_FALSE(echo->visible());
    echo->free();
}

}  // namespace
}  // namespace qel
