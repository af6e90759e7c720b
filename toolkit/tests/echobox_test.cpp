#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/collection.h"
#include "runtime/eventservice.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"
#include "toolkit/echobox.h"
#include "toolkit/polyline.h"
#include "toolkit/region.h"
#include "toolkit/sensor.h"
#include "toolkit/stdcursors.h"
#include "toolkit/tests/loopfixture.h"

namespace qel {

// A work area that notes how it is scrolled.
class ScrolledArea : public EventView {
    QEL_CLASS(ScrolledArea, EventView)
public:
    View* scrollNoSnap(int dx, int dy) override {
        eventLog.push_back("scroll " + std::to_string(dx) + "," + std::to_string(dy));
        return this;
    }
    View* scrollComplete() override {
        eventLog.emplace_back("scrollComplete");
        return this;
    }
};
QEL_DEFINE_CLASS(ScrolledArea, nullptr);

namespace {

using L = std::vector<std::string>;
using M = InputMessage;

// The application's work areas: one under the pointer inside area, and the chain of
// models that hold one another.
class WorkAreaHost : public LoopHost {
public:
    View* contextContainingPtWillModify(PackedPoint p, bool) override {
        for (View* a : areas)
            if (a->entireRectContainsPt(p)) return a;
        return nullptr;
    }
    Object* contextOfModel(Object* m) override { return parents.count(m) ? parents[m] : nullptr; }
    bool isUserObject(Object* m) override { return m == userObject; }

    std::vector<View*> areas;
    std::map<Object*, Object*> parents;
    Object* userObject = nullptr;
};

// An event loop whose clock moves a tenth of a second each time it is read.
class TickingClock : public EventService {
public:
    const std::atomic<std::uint32_t>* getHeartBeatCount() override { return &beat; }
    void serviceUserNoTimeCheck() override {}
    void serviceUserWait() override {}
    double clockSeconds() override { return now += step; }
    std::atomic<std::uint32_t> beat{0};
    double now = 1000;
    double step = 0.1;
};
TickingClock* clock_ = nullptr;

class Echo : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        workArea.client = host.client;
        toolkitHost(&workArea);
        clock_ = &ticking;
        eventServiceSource([]() -> EventService* { return clock_; });
    }
    void TearDown() override {
        eventServiceSource(nullptr);
        clock_ = nullptr;
        LoopTest::TearDown();
        for (Object* o : models) o->free();
    }
    Object* model() { return models.emplace_back(Object::new_()); }
    // The boxes left on the screen: the edges drawn an odd number of times.
    static std::vector<std::string> edgesLeft(const L& log) {
        std::map<std::string, int> fills;
        for (const std::string& line : log)
            if (line.rfind("fill", 0) == 0) ++fills[line];
        std::vector<std::string> left;
        for (const auto& [line, count] : fills)
            if (count % 2) left.push_back(line);
        return left;
    }
    // A press at from, already read, then the pointer moving through the rest.
    void pressAndMove(PackedPoint from, std::vector<PackedPoint> path) {
        send(M::leftButtonDown, {.point = from});
        Sensor::readEvent();
        for (PackedPoint p : path) send(M::mouseMove, {.point = p});
    }

    WorkAreaHost workArea;
    TickingClock ticking;
    std::vector<Object*> models;
};

// Snapping rounds the offset from the reference point half away from zero.
TEST(EchoSnapping, RoundsHalfAwayFromZero) {
    const std::vector<std::tuple<int, int, int>> cases = {
        {4, 10, 0},  {5, 10, 10},  {-5, 10, -10}, {-4, 10, 0}, {15, 10, 20},
        {-15, 10, -20}, {14, 10, 10}, {3, 2, 4},    {-3, 2, -4}, {7, 1, 7}, {-7, 0, -7},
    };
    for (const auto& [v, step, snapped] : cases) EXPECT_EQ(echoSnapped(v, step), snapped) << v << " by " << step;
}

TEST_F(Echo, AGroupMovesTogetherWithoutTheMainBox) {
    pressAndMove({100, 100}, {{120, 110}});
    send(M::leftButtonUp, {.point = {120, 110}});
    Owned<EchoBox> echo(EchoBox::new_());
    echo->origin({100, 100})->extent({10, 10});
    echo->addRectSize({50, 50}, {20, 20})->addRectSize({200, 60}, {30, 10});
    driver->takeLog();
    EXPECT_TRUE(echo->moveFromUser({100, 100}));
    EXPECT_EQ(echo->origin(), PackedPoint(120, 110));
    EXPECT_EQ(echo->rectOrigin(0), PackedPoint(70, 60));
    EXPECT_EQ(echo->rectOrigin(1), PackedPoint(220, 70));
    const L drawn = driver->takeLog();
    EXPECT_TRUE(edgesLeft(drawn).empty());
    for (const std::string& line : drawn) EXPECT_EQ(line.find(" 100,100+"), std::string::npos) << line;
    echo->offsetRectsBy({20, 10});
    EXPECT_EQ(echo->rectOrigin(0), PackedPoint(50, 50));
}

// The outline is drawn outside any repaint: a clip the last repaint left must not hide it.
TEST_F(Echo, TheOutlineIsNotHiddenByAClipLeftBehind) {
    Owned<Region> stale(Region::new_());
    stale->add({0, 0}, {3, 3});
    Owned<EchoBox> echo(EchoBox::new_());
    echo->origin({100, 100})->extent({10, 10});
    driver->setClipRegion(stale.get());
    driver->takeLog();
    echo->updateClipBy(true, nullptr);
    const L drawn = driver->takeLog();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), "clip nil");
    for (const std::string& line : drawn) EXPECT_EQ(line.rfind("clip [", 0), std::string::npos) << line;
    echo->updateClipBy(false, nullptr);
}

// Where a drop is illegal the outline hides, the cursor forbids and the status bar says
// why; releasing there beeps and the move goes on until a press where it is legal.
TEST_F(Echo, AnIllegalDropIsRefusedUntilTheOutlineReachesALegalPlace) {
    // The frame's own model holds the first work area; the second is elsewhere.
    Object *outer = model(), *inside = model();
    workArea.parents[inside] = outer;
    workArea.userObject = outer;
    workArea.areas = {EventView::make("own", {0, 0}, {200, 200}, driver),
                      EventView::make("other", {300, 300}, {200, 200}, driver)};
    workArea.areas[0]->model(inside);
    workArea.areas[1]->model(model());
    View* frame = EventView::make("frame", {10, 10}, {20, 20}, driver);
    frame->model(outer);
    Owned<Collection> frames(Collection::new_());
    frames->add(frame);

    const auto run = [&](std::vector<PackedPoint> path, Collection* exclude) {
        pressAndMove({100, 100}, path);
        send(M::leftButtonUp, {.point = path.back()});
        send(M::mouseMove, {.point = {450, 450}});
        send(M::leftButtonDown, {.point = {450, 450}});
        Owned<EchoBox> echo(EchoBox::new_());
        echo->origin({100, 100})->extent({10, 10});
        workArea.statuses.clear();
        driver->beeps = 0;
        driver->takeLog();
        const CursorHandle before = driver->currentCursor();
        EXPECT_TRUE(
            echo->moveFromUserSnapByShowXYShowUnavailableCursorExcludeConviewsValidConviewOkayMessageErrorMessage(
                {100, 100}, 1, false, true, exclude, nullptr, "Drop here", nullptr));
        EXPECT_TRUE(edgesLeft(driver->takeLog()).empty());
        EXPECT_EQ(driver->currentCursor(), before);
        return echo->origin();
    };
    EXPECT_EQ(run({{150, 150}}, frames.get()), PackedPoint(450, 450));
    EXPECT_EQ(driver->beeps, 1);
    EXPECT_EQ(workArea.statuses, (L{"A UserObject cannot be placed in its Edit window or descendent", "Drop here"}));
    // Outside every work area nothing may be dropped; without frames to keep out, the
    // first work area takes the drop at once.
    EXPECT_EQ(run({{600, 50}, {150, 150}}, nullptr), PackedPoint(150, 150));
    EXPECT_EQ(driver->beeps, 0);
    EXPECT_EQ(workArea.statuses,
              (L{"An object cannot be placed in the workspace (Press Esc to cancel)", "Drop here"}));
}

TEST_F(Echo, LegalityFollowsTheWorkAreasModelUpItsContexts) {
    View* area = EventView::make("area", {0, 0}, {100, 100}, driver);
    Object *top = model(), *middle = model(), *leaf = model(), *other = model();
    workArea.parents = {{leaf, middle}, {middle, top}};
    area->model(leaf);
    for (const auto& [frameModel, legal] : std::vector<std::pair<Object*, bool>>{
             {leaf, false}, {middle, false}, {top, false}, {other, true}}) {
        View* frame = EventView::make("frame", {0, 0}, {5, 5}, driver);
        frame->model(frameModel);
        Owned<Collection> frames(Collection::new_());
        frames->add(frame);
        EXPECT_EQ(EchoBox::isLegalExcludeConviews(area, frames.get()), legal);
    }
    EXPECT_TRUE(EchoBox::isLegalExcludeConviews(area, nullptr));
}

// The pointer resting in the top band scrolls the work area down only after the delay;
// leaving the band completes the scroll and the status bar is ready again.
TEST_F(Echo, AutoScrollWaitsThenSpeedsUpAndStopsOutsideTheBands) {
    auto* area = ScrolledArea::new_();
    area->outsideOrigin({100, 100});
    area->outsideExtent({200, 200});
    area->attachTo(driver);
    Owned<EchoBox> echo(EchoBox::new_());
    echo->origin({150, 150})->extent({10, 10})->setScrollContext(area);
    bool scrolling = false;
    ticking.step = 0.25;
    currentEvent.position = {150, 104};
    std::vector<PackedPoint> steps;
    for (int i = 0; i < 6; ++i) steps.push_back(echo->checkForAutoScrollTurningOff(scrolling, nullptr));
    EXPECT_TRUE(scrolling);
    EXPECT_EQ(steps, (std::vector<PackedPoint>{{}, {}, {}, {}, {0, 3}, {0, 5}}));
    EXPECT_EQ(workArea.statuses.front(), "Inside An Auto-Scroll Area");
    EXPECT_EQ(workArea.statuses.back(), "Scrolling...");
    currentEvent.position = {150, 150};
    EXPECT_EQ(echo->checkForAutoScrollTurningOff(scrolling, nullptr), PackedPoint());
    EXPECT_FALSE(scrolling);
    EXPECT_EQ(workArea.statuses.back(), "ready");
    const L log = takeLog();
    EXPECT_EQ(log, (L{"scroll 0,3", "scroll 0,5", "scrollComplete"}));
    // The left and bottom bands meet at the corner: both steps add up.
    currentEvent.position = {102, 297};
    for (int i = 0; i < 4; ++i) echo->checkForAutoScrollTurningOff(scrolling, nullptr);
    EXPECT_EQ(echo->checkForAutoScrollTurningOff(scrolling, nullptr), PackedPoint(3, -3));
    EXPECT_TRUE(echo->scrollEnabled(false)->checkForAutoScrollTurningOff(scrolling, nullptr).isZero());
}

TEST_F(Echo, AnAnimationEndsErasedOnItsTargetAndDrawsNothingWhenItStays) {
    Owned<EchoBox> echo(EchoBox::new_());
    echo->origin({10, 10})->extent({50, 40});
    driver->takeLog();
    echo->smoothMoveToSize({10, 10}, {50, 40});
    EXPECT_TRUE(driver->takeLog().empty());
    ticking.step = 0.02;
    echo->smoothMoveToSize({200, 150}, {100, 60});
    const L drawn = driver->takeLog();
    EXPECT_GT(drawn.size(), 8u);
    EXPECT_TRUE(edgesLeft(drawn).empty());
    EXPECT_FALSE(echo->visible());
    EXPECT_EQ(echo->origin(), PackedPoint(200, 150));
    EXPECT_EQ(echo->extent(), PackedPoint(100, 60));
}

// The box of the data-flow display starts near the line's first point, runs along each
// segment in turn without leaving the line, ends near the last point and leaves
// nothing drawn.
TEST_F(Echo, ALinesBoxTravelsAlongEverySegmentToItsEnd) {
    Owned<PolyLine> line(PolyLine::new_());
    line->addPoint({20, 20})->addPoint({120, 20})->addPoint({120, 80});
    line->backgroundColorIndex(7);
    ticking.step = 0.02;
    driver->takeLog();
    line->animateClipBy(nullptr);
    const L drawn = driver->takeLog();
    EXPECT_TRUE(edgesLeft(drawn).empty());
    std::vector<PackedPoint> tops;
    for (const std::string& fill : drawn) {
        int x = 0, y = 0, w = 0, h = 0, c = 0;
        if (std::sscanf(fill.c_str(), "fill c%d %d,%d+%d,%d", &c, &x, &y, &w, &h) != 5 || w != 11 || h != 2) continue;
        EXPECT_EQ(c, 7) << fill;
        // A top or a bottom edge, two pixels thick; the box's centre is 5 in from its
        // top-left corner.
        const bool onFirst = (y == 15 || y == 24) && x >= 15 && x <= 115;
        const bool onSecond = x == 115 && y >= 15 && y <= 84;
        EXPECT_TRUE(onFirst || onSecond) << fill;
        tops.push_back({x, y});
    }
    ASSERT_GT(tops.size(), 8u);
    EXPECT_TRUE(tops.front().y() == 15 && tops.front().x() < 40) << RecordingDriver::text(tops.front());
    EXPECT_TRUE(tops.back().x() == 115 && tops.back().y() > 60) << RecordingDriver::text(tops.back());
}

}  // namespace
}  // namespace qel
