/*
 * Checks how lines are laid between pins at two levels: the work area's routing of whole lines,
 * and the RoutingGrid search, run on small grids whose cells are marked by hand. Whole routes are
 * compared as point lists and, for the main shapes, also as character pictures held in a golden
 * file. The grid tests fix the price of a way and the step by which its goal is entered. The last
 * test installs a host that records the status bar and turns automatic routing off, which the
 * fixture turns on again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/routinggrid.h"
#include "editor/tests/workareatesting.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "runtime/testsupport/golden.h"
#include "runtime/testsupport/testpaths.h"
#include "toolkit/toolkithost.h"

namespace qel {
namespace {

class Router : public WorkAreaTest {
protected:
    void TearDown() override {
        ContextView::autoRoute(true);
        WorkAreaTest::TearDown();
    }
    // The work area as text, a character for each 10 by 10 pixels: frames '#', their
    // pins 'o', lines '-' and '|', bends and crossings '+'.
    std::string picture(int columns, int rows) const {
        std::vector<std::string> map(rows, std::string(columns, '.'));
        // Points outside the picture are dropped, so an object may reach past its edge.
        const auto put = [&](int x, int y, char c) {
            if (x >= 0 && x < 10 * columns && y >= 0 && y < 10 * rows) map[y / 10][x / 10] = c;
        };
        for (int i = 0; i < area->numDevices(); ++i) {
            View* f = area->deviceAt(i);
            const PackedPoint o = f->visualOrigin(), e = f->visualExtent();
            // A frame 40 wide that starts at x = 50 fills columns 5 to 8.
            for (int y = o.y(); y < o.y() + e.y(); y += 10)
                for (int x = o.x(); x < o.x() + e.x(); x += 10) put(x, y, '#');
        }
        Collection* lines = area->lineList();
        for (int i = 0; lines && i < lines->size(); ++i) {
            const auto* line = static_cast<Connection*>(lines->at(i));
            const PackedPoint* p = line->pointList();
            for (int k = 0; k + 1 < line->numPoints(); ++k) {
                // The sign of the difference, -1, 0 or 1, gives the direction of the walk along
                // the stretch.
                const int dx = (p[k + 1].x() > p[k].x()) - (p[k + 1].x() < p[k].x());
                const int dy = (p[k + 1].y() > p[k].y()) - (p[k + 1].y() < p[k].y());
                // The walk ends only when it meets the next point exactly, so a stretch along one
                // axis must measure a multiple of 10.
                for (int x = p[k].x(), y = p[k].y(); x != p[k + 1].x() || y != p[k + 1].y(); x += 10 * dx, y += 10 * dy) {
                    // The map is indexed here without the check that put makes, so columns and
                    // rows must be large enough to hold the whole route.
                    char& c = map[y / 10][x / 10];
                    const char along = dy == 0 ? '-' : '|';
                    // A second line in the same direction leaves the character as it is; over a
                    // frame, a bend or a line running across, it becomes '+'.
                    c = c == '.' || c == along ? along : '+';
                }
            }
            // Within a line the bends are drawn after the stretches and the pins last, because a
            // later character replaces an earlier one.
            for (int k = 1; k + 1 < line->numPoints(); ++k) put(p[k].x(), p[k].y(), '+');
            put(line->startPt().x(), line->startPt().y(), 'o');
            put(line->endPt().x(), line->endPt().y(), 'o');
        }
        std::string out;
        for (const std::string& row : map) out += row + "\n";
        return out;
    }
    // Routes the given lines as one batch and returns a heading, the points of each line and the
    // picture. The false keeps the status bar out of it.
    std::string routed(const char* what, std::vector<Connection*> lines, int columns, int rows) {
        Owned<Collection> batch(Collection::new_());
        for (Connection* l : lines) batch->add(l);
        area->routeLinesUpdateStatusBar(batch.get(), false);
        std::string out = std::string("== ") + what + "\n";
        for (Connection* l : lines) out += pointsOf(l) + "\n";
        return out + picture(columns, rows);
    }
};

// The four shapes a line takes, each shown with its points and as a picture.
TEST_F(Router, LaysOutLinesRoundFramesAndAlongLinesOfTheSameSource) {
    // The four drawings are gathered into one text and compared in one go. The work area is
    // cleared after each, or its frames would stand in the way of the next.
    std::string text;
    {
        TestFrame* a = object({50, 40}, 0, 1);
        TestFrame* b = object({200, 40}, 1, 0);
        text += routed("pins on one row: straight", {join(a, 1, b, 1)}, 30, 10);
        area->clear();
    }
    {
        TestFrame* a = object({50, 40}, 0, 1);
        TestFrame* b = object({200, 100}, 1, 0);
        text += routed("pins on different rows: a Z", {join(a, 1, b, 1)}, 30, 15);
        area->clear();
    }
    {
        TestFrame* a = object({50, 40}, 0, 1);
        TestFrame* b = object({220, 140}, 1, 0);
        TestFrame* c = object({220, 200}, 1, 0);
        text += routed("two lines from one output share their common stretch", {join(a, 1, b, 1), join(a, 1, c, 1)},
                       30, 25);
        area->clear();
    }
    {
        TestFrame* a = object({50, 100}, 0, 1);
        TestFrame* b = object({300, 100}, 1, 0);
        TestFrame* wall = object({150, 60}, 4, 0);
        // The pins lie on y = 110 and the direct way runs from x = 90 to 300. The wall covers x
        // 150 to 190 and y 60 to 170, so that way is blocked.
        wall->outsideExtent({40, 110});
        text += routed("a frame in the way: round it", {join(a, 1, b, 1)}, 40, 20);
        area->clear();
    }
    expectGolden(std::string(testDataDir()) + "/routes.txt", text);
}

TEST_F(Router, LeavesALineStraightOrAsAZWhereItFindsNoRoute) {
    struct Case {
        const char* what;
        PackedPoint from, to;  // frame origins: an output at from + (40, 10), an input at to + (0, 10)
        const char* points;
    };
    // In the first case the output is at x = 50 + 40 = 90 and the input at 100, and the line goes
    // straight between them. In the last the pins are 19960 apart in x and 15000 in y, so the Z
    // starts along x and crosses over halfway, at (40 + 20000) / 2 = 10020.
    const std::vector<Case> cases = {
        {"pins a grid unit apart on both axes: no search", {50, 50}, {100, 60}, "90,60 100,70"},
        {"an end whose lane would leave the coordinate range", {32720, 50}, {100, 200}, "32760,60 100,210"},
        {"a grid past its bound: a Z across the larger distance", {0, 0}, {20000, 15000},
         "40,10 10020,10 10020,15010 20000,15010"},
    };
    for (const Case& c : cases) {
        TestFrame* a = object(c.from, 0, 1);
        TestFrame* b = object(c.to, 1, 0);
        Connection* line = join(a, 1, b, 1);
        area->routeLine(line);
        EXPECT_EQ(pointsOf(line), c.points) << c.what;
        area->clear();
    }
}

// The cost of one step into a cell by what stands there: from (0,0) to (2,0) through
// the cell (1,0), starting with a turn.
TEST(RoutingGrids, PriceEachStepByWhatItEntersAndNeverEnterAPin) {
    struct Case {
        const char* what;
        std::uint8_t middle;
        std::int32_t cost;  // -1: no route
    };
    // Each cost is that of the whole way. The step into (2,0) stays the same, so a difference from
    // open ground's 10 comes from the middle cell: crossing a line adds 40, running along one adds
    // 200, and sharing a stretch of the same source takes off 7.
    const std::vector<Case> cases = {
        {"open ground", 0, 10},
        {"across a vertical line", RoutingGrid::LineVertical, 50},
        {"along a horizontal line", RoutingGrid::LineHorizontal, 210},
        {"along a line of the same source", RoutingGrid::SharedHorizontal, 3},
        {"across a line of the same source", RoutingGrid::SharedVertical, 10},
        {"the ring round a frame", RoutingGrid::ObjectEdge, 18},
        {"inside a frame", RoutingGrid::ObjectInside, 50},
        {"the lane in front of a pin", RoutingGrid::EndLane, 9},
        {"a pin", RoutingGrid::PinCell, -1},
    };
    for (const Case& c : cases) {
        // A single row leaves no way round, so the search has to enter the middle cell or fail.
        RoutingGrid grid(3, 1);
        grid.setFlags({1, 0}, c.middle);
        const bool found = grid.search({0, 0}, {2, 0});
        EXPECT_EQ(found, c.cost >= 0) << c.what;
        if (found) {
            // After a search the goal's key holds the total cost, and its direction the step by
            // which it was entered.
            EXPECT_EQ(grid.key({2, 0}), c.cost) << c.what;
            EXPECT_EQ(grid.direction({2, 0}), (GridCell{1, 0})) << c.what;
        }
    }
}

TEST(RoutingGrids, TurnAsideRatherThanRunAlongALineAndGiveUpWhenWalledIn) {
    // A horizontal line on the direct row: going round it over the next row is cheaper.
    RoutingGrid grid(5, 2);
    // Cells 1 to 3 carry the line while both ends stay open, so the detour can return to the top
    // row in the last column.
    for (int x = 1; x <= 3; ++x) grid.setFlags({x, 0}, RoutingGrid::LineHorizontal);
    ASSERT_TRUE(grid.search({0, 0}, {4, 0}));
    EXPECT_EQ(grid.direction({4, 0}), (GridCell{0, -1})) << "the last step comes up from the free row";

    RoutingGrid walled(3, 3);
    // The four neighbours of the start (1,1) are pins. The goal (0,0) touches it at a corner, so a
    // search that took diagonal steps would get through.
    for (GridCell c : {GridCell{1, 0}, GridCell{0, 1}, GridCell{2, 1}, GridCell{1, 2}})
        walled.setFlags(c, RoutingGrid::PinCell);
    EXPECT_FALSE(walled.search({1, 1}, {0, 0}));
}

// The status bar as the application shows it.
class StatusHost : public DefaultToolkitHost {
public:
    void displayStatus(const char* text) override { statuses.emplace_back(text); }
    void displayStatusReady() override { statuses.emplace_back("ready"); }
    std::vector<std::string> statuses;
};

TEST_F(Router, CountsTheLinesInTheStatusBarOnlyWhenAskedAndOnlyFollowsPinsWhenOff) {
    StatusHost host;
    // The host lives on the stack, so it has to be taken out again before the test returns.
    toolkitHost(&host);
    TestFrame* a = object({50, 40}, 0, 2);
    TestFrame* b = object({200, 100}, 2, 0);
    Connection* first = join(a, 1, b, 1);
    Connection* second = join(a, 2, b, 2);
    Owned<Collection> both(Collection::new_());
    both->add(first)->add(second);
    // With false nothing is written, whereas routeLines below writes one message for each line and
    // one when done.
    area->routeLinesUpdateStatusBar(both.get(), false);
    EXPECT_TRUE(host.statuses.empty());
    area->routeLines(both.get());
    EXPECT_EQ(host.statuses, (std::vector<std::string>{"Routing line 1 of 2", "Routing line 2 of 2", "ready"}));

    ContextView::autoRoute(false);
    const int bends = first->numPoints();
    // The input moves 10 pixels down with its frame. With routing off the end has to follow while
    // the number of points stays the same.
    b->outsideOrigin({200, 110});
    area->routeLines(both.get());
    EXPECT_EQ(first->numPoints(), bends) << "no new route";
    EXPECT_EQ(first->endPt(), b->locationOfInput(1)) << "the end follows its pin";
    EXPECT_EQ(host.statuses.size(), 3u) << "nothing more is written";
    toolkitHost(nullptr);
}

}  // namespace
}  // namespace qel
