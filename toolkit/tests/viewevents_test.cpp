/*
 * Sends pointer input to trees of logging views and checks who is asked, in what order and at what
 * position. A view whose takes list lacks an event still logs it but declines, and the search goes
 * on to the next candidate. Two further tests cover the zones of the sizing frame and scrolling by
 * pages and steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/dispdriver.h"
#include "toolkit/region.h"
#include "toolkit/tests/loopfixture.h"

namespace qel {

// Scrolls by steps of 20 pixels.
class StepScroller : public View {
    QEL_CLASS(StepScroller, View)
public:
    int unitHeight() override { return 20; }
};
QEL_DEFINE_CLASS(StepScroller, nullptr);

namespace {

using L = std::vector<std::string>;
using M = InputMessage;

class ViewEvents : public LoopTest {
protected:
    // Lets the driver handle the input sent so far and returns the lines the views logged for it.
    L route() {
        driver->serviceUserNoTimeCheck();
        return takeLog();
    }
};

TEST_F(ViewEvents, AClickReachesTheFrontViewUnderThePointerAtThatPosition) {
    // All origins are in the driver's coordinates, not relative to the holder: 35,32 lies in the
    // button, and the event carries that position unchanged. 90,90 misses both leaves and falls to
    // the panel.
    EventView* window = EventView::make("window", {10, 10}, {200, 150}, driver);
    EventView* panel = EventView::make("panel", {20, 20}, {100, 80}, window);
    EventView* button = EventView::make("button", {30, 30}, {20, 10}, panel);
    EventView::make("beside", {60, 30}, {20, 10}, panel);
    button->takes = {"leftButtonDown", "leftButtonUp"};
    panel->takes = {"leftButtonDown", "leftButtonUp"};
    click({35, 32});
    click({90, 90});
    EXPECT_EQ(route(), (L{"button leftButtonDown 35,32", "button leftButtonUp 35,32", "panel leftButtonDown 90,90",
                          "panel leftButtonUp 90,90"}));
}

TEST_F(ViewEvents, ADecliningViewLetsTheOnesBehindItTryThenItsContainer) {
    EventView* container = EventView::make("container", {0, 0}, {100, 100}, driver);
    EventView* back = EventView::make("back", {10, 10}, {50, 50}, container);
    EventView::make("front", {20, 20}, {50, 50}, container);
    // It is in front of the others and contains the point, so it would be asked first if it were
    // not erased.
    EventView* hidden = EventView::make("hidden", {0, 0}, {100, 100}, container);
    hidden->erase();
    send(M::leftButtonDown, {.point = {30, 30}});
    EXPECT_EQ(route(), (L{"front leftButtonDown 30,30", "back leftButtonDown 30,30", "container leftButtonDown 30,30"}));
    back->takes = {"leftButtonDown"};
    send(M::leftButtonDown, {.point = {30, 30}});
    // The front view is still asked first, but back accepts, so the container hears nothing.
    EXPECT_EQ(route(), (L{"front leftButtonDown 30,30", "back leftButtonDown 30,30"}));
}

TEST_F(ViewEvents, BorderPressesGoToTheNonClientHandlersExceptTheMiddleButton) {
    EventView* framed = EventView::make("framed", {0, 0}, {50, 50}, driver);
    framed->border = 2;
    // With a border of 2, pixel 1,1 is on the border and 2,2 is the first one inside. The declined
    // non-client press is offered again as an ordinary one.
    send(M::leftButtonDown, {.point = {1, 1}});
    send(M::middleButtonDown, {.point = {1, 1}});
    send(M::leftButtonDown, {.point = {2, 2}});
    EXPECT_EQ(route(), (L{"framed nonClientLeftButtonDown", "framed leftButtonDown 1,1", "framed middleButtonDown 1,1",
                          "framed leftButtonDown 2,2"}));
    // A container passing an event on while a view holds the mouse focus.
    EventView* grabber = EventView::make("grabber", {100, 100}, {5, 5}, driver);
    driver->setMouseFocus(grabber);
    currentEvent.kind = leftButtonDown;
    currentEvent.position = {1, 1};
    // The event is set up by hand and handed straight to the view. It lies on the border, yet the
    // non-client handler is passed over because another view has the mouse focus.
    framed->processEvent();
    EXPECT_EQ(takeLog(), L{"framed leftButtonDown 1,1"});
    driver->setMouseFocus(nullptr);
}

TEST_F(ViewEvents, HitTestFindsTheZoneOfTheSizingFrame) {
    View* v = EventView::make("v", {0, 0}, {100, 50}, driver);
    struct Case {
        PackedPoint p;
        int zone;
    };
    // The cases probe the limits: 11 along an edge still belongs to the corner, 12 no longer does.
    // The answer -1 stands for the middle as well as for x 100, one pixel past the right end.
    for (const Case& c : {Case{{3, 20}, zoneLeft}, Case{{11, 2}, zoneTopLeft}, Case{{12, 2}, zoneTop},
                          Case{{96, 49}, zoneBottomRight}, Case{{50, 25}, -1}, Case{{100, 0}, -1},
                          Case{{99, 3}, zoneTopRight}, Case{{2, 46}, zoneBottomLeft}, Case{{50, 47}, zoneBottom},
                          Case{{97, 25}, zoneRight}, Case{{3, 11}, zoneTopLeft}, Case{{3, 12}, zoneLeft}}) {
        // hitTest takes the view as argument but reads the point from currentEvent.
        currentEvent.position = c.p;
        EXPECT_EQ(driver->hitTest(v), c.zone) << RecordingDriver::text(c.p);
    }
}

TEST_F(ViewEvents, ScrollingMovesTheContentByAPageAndRepaintsTheInside) {
    auto* scroller = StepScroller::new_();
    scroller->outsideOrigin({0, 10});
    scroller->outsideExtent({200, 101});
    scroller->attachTo(driver);
    EventView* content = EventView::make("content", {10, 50}, {20, 20}, scroller);
    EventView* inner = EventView::make("inner", {12, 52}, {5, 5}, content);
    // Clears the damage left by attaching, so that the region checked below comes from scrolling
    // alone.
    driver->repairDamagedArea();
    scroller->scrollPageDown();
    // The page moves the content by 80, four steps of 20, while five steps fit into the height of
    // 101. Nested views move by the same amount.
    EXPECT_EQ(content->outsideOrigin(), PackedPoint(10, -30));
    EXPECT_EQ(inner->outsideOrigin(), PackedPoint(12, -28));
    EXPECT_EQ(RecordingDriver::text(driver->damageRegion()), "[0,10+200,101]");
    // Two steps of 20 move the content a further 40 up, from -30 to -70.
    scroller->scrollUp(2);
    EXPECT_EQ(content->outsideOrigin(), PackedPoint(10, -70));
}

}  // namespace
}  // namespace qel
