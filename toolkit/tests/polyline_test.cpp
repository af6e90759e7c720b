/*
 * Checks how PolyLine stores, measures, orders and draws its points, and how RubberLine follows
 * changes. Each test starts with a new recording driver and an empty line of colour 5; make()
 * refills that line and drawn() returns what drawing it sends to the driver. Results are compared
 * as text: a point as "x,y", a drawn line as its two ends, then c with the colour index, t, and r
 * with the rule, where ruleCopy shows as r3 and ruleXor2 as r6. Taking the log empties it, so
 * tests take it once beforehand to drop earlier entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/polyline.h"
#include "toolkit/region.h"
#include "toolkit/rubberline.h"
#include "toolkit/tests/recordingdriver.h"

namespace qel {
namespace {

using P = PackedPoint;
using Log = std::vector<std::string>;

class PolyLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver = RecordingDriver::open({640, 480});
        line = PolyLine::new_();
        line->colorIndex(5);
    }
    void TearDown() override {
        line->free();
        driver->free();
    }
    // Refills the one line of the fixture, so the result of an earlier make() is the same object
    // and changes too. Returning it allows chaining, as in make(...)->thickLine(true).
    PolyLine* make(const std::vector<P>& points) {
        line->reset();
        for (P p : points) line->addPoint(p);
        return line;
    }
    std::vector<std::string> points() const {
        std::vector<std::string> s;
        for (int i = 0; i < line->numPoints(); ++i) s.push_back(RecordingDriver::text(line->pointList()[i]));
        return s;
    }
    Log drawn(P offset = {}) {
        driver->takeLog();
        line->displayOffsetColorIndexRuleOn(offset, 5, ruleCopy, driver);
        return driver->takeLog();
    }
    RecordingDriver* driver;
    PolyLine* line;
};

TEST_F(PolyLineTest, AddingPointsMergesStraightRunsAndRepeats) {
    struct Case {
        const char* name;
        std::vector<P> added;
        std::vector<std::string> kept;
    };
    // Only the ends of a run along one axis are kept, even when it turns back: 0,0 then 0,5 then
    // 0,-5 drops the middle point.
    const std::vector<Case> cases = {
        {"straight along x", {{10, 0}, {20, 0}, {30, 0}}, {"10,0", "30,0"}},
        {"straight along y", {{0, 0}, {0, 5}, {0, -5}}, {"0,0", "0,-5"}},
        {"a repeat", {{1, 1}, {1, 1}}, {"1,1"}},
        {"a corner", {{0, 0}, {10, 0}, {10, 10}}, {"0,0", "10,0", "10,10"}},
    };
    for (const Case& c : cases) {
        make(c.added);
        EXPECT_EQ(points(), c.kept) << c.name;
    }
}

TEST_F(PolyLineTest, ArrayGrowsAndInsertsKeepOrder) {
    // The points lie on a diagonal, which is not merged; a run along x or y would leave two points
    // and never make the array grow.
    for (int i = 0; i < 25; ++i) line->addPoint({i, i});
    EXPECT_EQ(line->numPoints(), 25);
    EXPECT_GE(line->capacity(), 25);
    line->atInsertPoint(1, {100, 0});
    EXPECT_EQ(RecordingDriver::text(line->pointList()[1]), "100,0");
    EXPECT_EQ(RecordingDriver::text(line->pointList()[2]), "1,1");
    EXPECT_EQ(line->numPoints(), 26);
    EXPECT_EQ(RecordingDriver::text(line->endPt()), "24,24");
}

TEST_F(PolyLineTest, EndPointOnShortLines) {
    // Setting the end of an empty line supplies the missing start as 0,0. The extent is one more
    // than the largest coordinate, 5 + 1, and thickness adds another unit.
    line->endPt({5, 5});
    EXPECT_EQ(points(), (std::vector<std::string>{"0,0", "5,5"}));
    EXPECT_EQ(RecordingDriver::text(line->extent()), "6,6");
    line->thickLine(true);
    EXPECT_EQ(RecordingDriver::text(line->extent()), "7,7");
    line->reset();
    EXPECT_EQ(RecordingDriver::text(line->startPt()), "0,0");
}

TEST_F(PolyLineTest, CornersBetweenLongSegmentsAreCut) {
    struct Case {
        const char* name;
        std::vector<P> points;
        Log lines;
    };
    // Where two long axis-parallel segments meet, each gives up 3 units to a diagonal: the corner
    // at 20,0 becomes 17,0 to 20,3. A segment only 3 long or an oblique one leaves the corner
    // whole, and a single point draws nothing.
    const std::vector<Case> cases = {
        {"horizontal then vertical",
         {{0, 0}, {20, 0}, {20, 20}},
         {"line 0,0 17,0 c5 t1 r3", "line 17,0 20,3 c5 t1 r3", "line 20,3 20,20 c5 t1 r3"}},
        {"vertical then horizontal, leftward",
         {{10, 20}, {10, 0}, {0, 0}},
         {"line 10,20 10,3 c5 t1 r3", "line 10,3 7,0 c5 t1 r3", "line 7,0 0,0 c5 t1 r3"}},
        {"first segment too short", {{0, 0}, {3, 0}, {3, 20}}, {"line 0,0 3,0 c5 t1 r3", "line 3,0 3,20 c5 t1 r3"}},
        {"oblique", {{0, 0}, {10, 10}, {10, 30}}, {"line 0,0 10,10 c5 t1 r3", "line 10,10 10,30 c5 t1 r3"}},
        {"one point", {{4, 4}}, {}},
    };
    for (const Case& c : cases) {
        make(c.points);
        EXPECT_EQ(drawn(), c.lines) << c.name;
    }
}

TEST_F(PolyLineTest, ThickLinesDoubleTheStraightParts) {
    make({{0, 0}, {20, 0}, {20, 20}})->thickLine(true);
    // Thickness is a second copy, one unit below a horizontal part and one to the right of a
    // vertical part, while t stays 1. The diagonal of the cut corner is drawn once.
    EXPECT_EQ(drawn({1, 1}), (Log{"line 1,1 18,1 c5 t1 r3", "line 1,2 18,2 c5 t1 r3", "line 18,1 21,4 c5 t1 r3",
                                  "line 21,4 21,21 c5 t1 r3", "line 22,4 22,21 c5 t1 r3"}));
}

TEST_F(PolyLineTest, ExclusiveOrDrawsInTheBackgroundAndClipsOut) {
    make({{0, 0}, {20, 0}})->backgroundColorIndex(9);
    Region* far = Region::new_();
    far->add({100, 100}, {120, 120});
    driver->takeLog();
    // The region lies wholly outside the line, so not even a clip reaches the driver.
    line->displayAtSizeRuleClipByOn(line->origin(), line->extent(), ruleXor2, far, driver);
    EXPECT_TRUE(driver->takeLog().empty());
    Region* near = Region::new_();
    near->add({0, 0}, {10, 10});
    // Colour 9 replaces the line's own 5 under ruleXor2. The line is sent whole, to 25,5, with the
    // clip set before it; the region from 0,0 to 10,10 gives a clip 11 wide and high.
    line->displayAtSizeRuleClipByOn({5, 5}, line->extent(), ruleXor2, near, driver);
    EXPECT_EQ(driver->takeLog(), (Log{"clip [0,0+11,11]", "line 5,5 25,5 c9 t1 r6"}));
    far->free();
    near->free();
}

TEST_F(PolyLineTest, DistancesToSegmentsAndLines) {
    struct Case {
        P a, b, p;
        int want;
    };
    // Beyond an end the distance is taken to that end point: -6,8 is 10 from 0,0. A segment of no
    // length counts as a point, and a fraction is dropped, as 7.07 gives 7.
    for (const Case& c : std::vector<Case>{{{0, 0}, {20, 0}, {25, 0}, 5},
                                           {{0, 0}, {0, 0}, {3, 4}, 5},
                                           {{0, 0}, {20, 0}, {10, 5}, 5},
                                           {{0, 0}, {20, 0}, {-6, 8}, 10},
                                           {{0, 0}, {10, 10}, {0, 10}, 7}})
        EXPECT_EQ(pointToSegmentDist(c.a, c.b, c.p), c.want)
            << RecordingDriver::text(c.a) << " " << RecordingDriver::text(c.b) << " " << RecordingDriver::text(c.p);
    // The x difference is 40000 but counts as 32767 before it is squared.
    EXPECT_EQ(pointDistSquared({32767, 0}, {-7233, 0}), 32767 * 32767);
    make({{0, 0}, {20, 0}, {20, 20}});
    EXPECT_EQ(line->distanceFrom({10, 5}), 5);
    // The nearest segment decides: 3 from the vertical one, though over 15 from the horizontal
    // one.
    EXPECT_EQ(line->distanceFrom({23, 15}), 3);
    // One point makes no segment, so the result is the largest int and not the distance to that
    // point.
    make({{4, 4}});
    EXPECT_EQ(line->distanceFrom({10, 5}), 2147483647);
}

TEST_F(PolyLineTest, OrderingByLengthAndPosition) {
    PolyLine* other = PolyLine::new_();
    other->addPoint({0, 5});
    other->addPoint({0, 15});
    make({{0, 0}, {0, 20}});
    EXPECT_EQ(line->compareLength(other), 1);
    EXPECT_EQ(other->compare(line), -1);
    // Both lines have their middle at y 10, so the -1 comes from the upper ends, 0 against 5.
    EXPECT_EQ(line->compareYPosition(other), -1);
    make({{0, 5}, {0, 15}});
    EXPECT_EQ(line->compareYPosition(other), 0);
    EXPECT_EQ(line->compareLength(other), 0);
    other->free();
}

TEST_F(PolyLineTest, TorpedoRateStaysInItsRange) {
    for (auto [given, kept] : std::vector<std::pair<int, int>>{{0, 1}, {-3, 1}, {25, 10}, {7, 7}}) {
        PolyLine::torpedoRate(given);
        EXPECT_EQ(PolyLine::torpedoRate(), kept) << given;
    }
    // The rate belongs to the class and outlives the fixture; without this line later tests would
    // run with the 7 of the last case.
    PolyLine::torpedoRate(6);
}

TEST_F(PolyLineTest, CopyOwnsItsPoints) {
    make({{0, 0}, {10, 0}, {10, 10}});
    auto* twin = static_cast<PolyLine*>(line->copy());
    line->moveBy({1, 1});
    EXPECT_EQ(RecordingDriver::text(twin->endPt()), "10,10");
    EXPECT_EQ(twin->numPoints(), 3);
    twin->free();
}

TEST_F(PolyLineTest, OneHighlightedLineAtATime) {
    make({{10, 10}, {40, 10}})->backgroundColorIndex(7);
    PolyLine* other = PolyLine::new_();
    other->addPoint({0, 50});
    other->addPoint({30, 50});
    driver->takeLog();
    line->highlight(nullptr);
    EXPECT_TRUE(PolyLine::anyHighlighted());
    Log drawn;
    // Keeps only lines in background colour 7 that start at 11,11, one unit right of and below the
    // line's first point; whatever else highlighting draws is ignored.
    for (const std::string& l : driver->takeLog())
        if (l.find(" c7 t1 r6") != std::string::npos && l.rfind("line 11,11", 0) == 0) drawn.push_back(l);
    EXPECT_EQ(drawn, (Log{"line 11,11 41,11 c7 t1 r6"}));
    other->highlight(nullptr);  // ignored while the first is highlighted
    EXPECT_TRUE(driver->takeLog().empty());
    // Drawing the same line again by exclusive-or removes it, so the log must hold that very entry
    // once more.
    line->unHighlight(nullptr);
    bool redrawn = false;
    for (const std::string& l : driver->takeLog()) redrawn |= l == "line 11,11 41,11 c7 t1 r6";
    EXPECT_TRUE(redrawn);
    EXPECT_FALSE(PolyLine::anyHighlighted());
    other->highlight(nullptr);
    EXPECT_TRUE(PolyLine::anyHighlighted());
    // The highlighted state is shared by the class, so it has to be cleared before this line is
    // freed.
    other->unHighlight(nullptr);
    other->free();
}

// Drawn by exclusive-or: every change while shown is an erase and a redraw.
TEST_F(PolyLineTest, RubberLineRedrawsOnlyWhileShown) {
    RubberLine* rubber = RubberLine::new_();
    rubber->colorIndex(4)->startPt({1, 1});
    rubber->endPt({5, 5});
    driver->takeLog();
    rubber->show()->show();
    rubber->endPt({9, 9})->endPt({9, 9});
    rubber->moveBy({1, 0});
    rubber->erase()->erase();
    rubber->startPt({0, 0});
    std::vector<std::string> lines;
    for (const std::string& l : driver->takeLog())
        if (l.rfind("line", 0) == 0) lines.push_back(l);
    // Six entries: one for show, two for the new end, two for the move and one for erase. The
    // repeated show, end point and erase add nothing, nor does the start set after erasing.
    EXPECT_EQ(lines, (Log{"line 1,1 5,5 c4 t1 r6", "line 1,1 5,5 c4 t1 r6", "line 1,1 9,9 c4 t1 r6",
                          "line 1,1 9,9 c4 t1 r6", "line 2,1 10,9 c4 t1 r6", "line 2,1 10,9 c4 t1 r6"}));
    EXPECT_FALSE(rubber->shown());
    rubber->free();
}

}  // namespace
}  // namespace qel
