/*
 * Drives the lines that join frames on a work area: how they follow moved ends, take their look
 * from the pins, join and leave the device model, and go through a stream. The fixture builds a
 * line from bare points and a test then sets its ends; updatePosition and updateLineColor pull the
 * state of those ends into the line and tell whether anything changed. The join in the model is a
 * separate step, made by connectDevices and undone by disconnectDevices.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/connection.h"
#include "editor/tests/workareatesting.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "runtime/sctext.h"
#include "values/inferredtype.h"

namespace qel {
namespace {

// Points become texts such as "40,10", so a failed comparison of two lists prints readable
// coordinates.
std::vector<std::string> points(const Connection* line) {
    std::vector<std::string> out;
    for (int i = 0; i < line->numPoints(); ++i)
        out.push_back(std::to_string(line->pointList()[i].x()) + "," + std::to_string(line->pointList()[i].y()));
    return out;
}

class Lines : public WorkAreaTest {
protected:
    // A point goes in at the current count, which appends it and keeps the given order. The bounds
    // are reset after the last point, so they take in the whole line.
    Connection* line(std::vector<PackedPoint> pts) {
        auto* l = Connection::new_();
        made.push_back(l);
        for (PackedPoint p : pts) l->atInsertPoint(l->numPoints(), p);
        l->resetBounds();
        return l;
    }
    Connection* readLine(const std::string& block) {
        Connection* l = line({});
        Owned<MemStream> in(MemStream::new_());
        // sc_strdup gives the stream a text of its own, apart from the caller's string.
        in->readFromMemory(sc_strdup(block.c_str()));
        l->getFromStream(in.get());
        return l;
    }
};

TEST_F(Lines, FollowTheirEndsKeepingTheSegmentIntoAMovedEndStraight) {
    struct Case {
        const char* what;
        PackedPoint sourceMove, destinationMove;
        std::vector<std::string> straight, bent;
    };
    // Frames: source at (0,0) output 1 at (40,10); destination at (200,0) input 1 at (200,10).
    const std::vector<Case> cases = {
        {"both ends moved alike: the whole line moves", {10, 20}, {10, 20}, {"50,30", "210,30"},
         {"50,30", "130,30", "130,50", "210,50"}},
        {"destination up: a bend appears at the middle", {0, 0}, {0, -30}, {"40,10", "120,10", "120,-20", "200,-20"},
         {"40,10", "120,10", "120,0", "200,0"}},
        {"moves of equal size: the destination's move wins, the start goes to its pin", {0, 10}, {0, -10},
         {"40,20", "120,20", "120,0", "200,0"}, {"40,20", "120,20", "120,20", "200,20"}},
    };
    // In the second case the straight line gets two new points at x 120, halfway between 40 and
    // 200. The bent line's destination pin goes from y 30 to 0, and its last two points follow
    // while the first two stay. In the third case the bent line's pins meet at y 20, so its two
    // middle points coincide, but both are kept.
    for (const Case& c : cases) {
        for (bool bent : {false, true}) {
            TestFrame* from = object({0, 0}, 0, 1);
            TestFrame* to = object({200, 0}, 1, 0);
            Connection* l = bent ? line({{40, 10}, {120, 10}, {120, 30}, {200, 30}}) : line({{40, 10}, {200, 10}});
            // Puts the destination's input 1 at (200,30), where the bent line ends, so that line
            // and pins agree before the moves.
            if (bent) to->outsideOrigin({200, 20});
            l->sourceDeviceAndPin(from, 1)->destDeviceAndPin(to, 1);
            from->outsideOrigin(from->outsideOrigin() + c.sourceMove);
            to->outsideOrigin(to->outsideOrigin() + c.destinationMove);
            EXPECT_TRUE(l->updatePosition()) << c.what;
            EXPECT_EQ(points(l), bent ? c.bent : c.straight) << c.what << (bent ? " (bent line)" : "");
            EXPECT_FALSE(l->updatePosition()) << c.what << ": nothing moved since";
        }
    }
}

TEST_F(Lines, TakeColourAndThicknessFromTheTypeOutOfTheSourcePin) {
    struct Case {
        InferredType* type;
        Connection::Hue hue;
        bool thick;
    };
    // A real array of one dimension is numeric, yet the same element type with SHAPE_ARRAY stays
    // plain, so the hue depends on more than the element type; both are thick. Nil gives
    // sequenceOut even with SHAPE_ANY.
    const std::vector<Case> cases = {
        {InferredType::newRealArray1D(), Connection::Hue::numeric, true},
        {InferredType::newAnyAny(), Connection::Hue::plain, false},
        {InferredType::newNilNil(), Connection::Hue::sequenceOut, false},
        {InferredType::newTypeShape(InferredType::nilType, SHAPE_ANY), Connection::Hue::sequenceOut, false},
        {InferredType::newComplexScalar(), Connection::Hue::complex, false},
        {InferredType::newCStringScalar(), Connection::Hue::string, false},
        {InferredType::newTypeShape(EVAL_REAL, SHAPE_ARRAY), Connection::Hue::plain, true},
    };
    // If these two colours were equal, a mix-up of numeric and plain would pass the checks below
    // unseen.
    EXPECT_NE(Connection::colorOf(Connection::Hue::numeric), Connection::colorOf(Connection::Hue::plain));
    for (const Case& c : cases) {
        TestFrame* from = object({0, 0}, 0, 1);
        from->device()->setOutputInferredTypeAtTo(1, c.type);
        Connection* l = line({{40, 10}, {100, 10}});
        l->sourceDeviceAndPin(from, 1);
        l->updateLineColor();
        EXPECT_EQ(l->colorIndex(), Connection::colorOf(c.hue));
        EXPECT_EQ(l->thickLine(), c.thick);
        EXPECT_FALSE(l->updateLineColor()) << "a second update changes nothing";
    }
}

TEST_F(Lines, IntoAControlPinAreDashed) {
    TestFrame* to = object({200, 0}, 2, 0);
    to->device()->inputAt(2)->pinType(PIN_CONTROL);
    Connection* l = line({});
    EXPECT_EQ(l->destDeviceAndPin(to, 2)->lineType(), lineDashed);
    // The same line, given an ordinary input, goes back to solid: the style is set anew with the
    // destination.
    EXPECT_EQ(l->destDeviceAndPin(to, 1)->lineType(), lineSolid);
}

TEST_F(Lines, JoinThePinsInTheModelOrAreRefused) {
    TestFrame* from = object({0, 0}, 0, 1);
    TestFrame* to = object({200, 0}, 1, 0);
    Connection* l = join(from, 1, to, 1);
    EXPECT_EQ(to->device()->inputAt(1)->sourceDevice(), from->device());
    EXPECT_EQ(to->inputConnectionAt(1), l);
    EXPECT_EQ(linesAt(from, false, 1), 1);
    // A second line into the same input is refused by the model, which says why, and is
    // recorded nowhere.
    TestFrame* other = object({0, 100}, 0, 1);
    Connection* second = line({});
    second->sourceDeviceAndPin(other, 1)->destDeviceAndPin(to, 1);
    EXPECT_EQ(raisedCode([&] { second->connectDevices(); }), 304);
    EXPECT_EQ(linesAt(other, false, 1), 0);
    l->disconnectDevices();
    EXPECT_EQ(linesAt(to, true, 1), 0);
    EXPECT_EQ(linesAt(from, false, 1), 0);
    EXPECT_EQ(to->device()->inputAt(1)->sourceDevice(), nullptr) << "the source end unjoins the model";
}

TEST_F(Lines, HighlightWithNubsAtBothEndsAndRestoreTheirLook) {
    TestFrame* from = object({0, 0}, 0, 1);
    TestFrame* to = object({200, 0}, 1, 0);
    // Input 0 is met from above at the middle of the top edge, x 200 + 20 = 220, so its nub is
    // vertical. Output 1 is on the right edge and its nub horizontal.
    Connection* l = join(from, 1, to, 0);
    const ColorIndex before = l->colorIndex();
    l->highlightWithNubs();
    EXPECT_TRUE(l->thickLine());
    const std::string nub = std::to_string(Connection::colorOf(Connection::Hue::highlight));
    EXPECT_EQ(from->nubs, std::vector<std::string>{nub + " at 40,10 horizontal source"});
    EXPECT_EQ(to->nubs, std::vector<std::string>{nub + " at 220,0 vertical destination"});
    l->unHighlightWithNubs();
    EXPECT_FALSE(l->thickLine());
    EXPECT_EQ(l->colorIndex(), before);
    // The destination's nub is drawn again in the colour the frame gives for that input, not in
    // the line's.
    EXPECT_EQ(to->nubs.back(), std::to_string(to->colorIndexForInput(0)) + " at 220,0 vertical destination");
}

TEST_F(Lines, PlaceABoxBesideTheirLongestSegment) {
    EXPECT_EQ(line({{5, 5}})->positionRectangle({20, 10}), PackedPoint());
    // The vertical segment is longest: the box stands 4 right of it, centred on it.
    EXPECT_EQ(line({{0, 0}, {50, 0}, {50, 100}, {60, 100}})->positionRectangle({20, 10}), PackedPoint(54, 45));
    // A horizontal segment shorter than the box: the box sits just above it.
    EXPECT_EQ(line({{0, 0}, {10, 0}})->positionRectangle({20, 10}), PackedPoint(-5, -12));
    // This segment is longer than the box, which is centred at x 50 - 10 = 40 with a gap of 12
    // above the line: y = -10 - 12 = -22. The shorter segment before it leaves a gap of 2, so y is
    // -12.
    EXPECT_EQ(line({{0, 0}, {100, 0}})->positionRectangle({20, 10}), PackedPoint(40, -22));
}

TEST_F(Lines, WriteAndReadTheirPoints) {
    Connection* l = line({{1, 2}, {30, 2}, {30, -40}});
    Owned<MemStream> out(MemStream::new_());
    // The base point (1,2) is taken off the points, so (30,-40) is written as 29 -42. Reading
    // doesn't add it back.
    l->saveToLevelRelativeTo(out.get(), 0, {1, 2});
    const std::string text = out->readBuffer();
    EXPECT_EQ(text, "(points 3 0 0 29 0 29 -42)\n");
    EXPECT_EQ(points(readLine(text)), (std::vector<std::string>{"0,0", "29,0", "29,-42"}));
    EXPECT_EQ(points(readLine("(points 0)")), std::vector<std::string>{});
    // This form has one block per point and no count. It reads without a caution, as does a count
    // of zero.
    EXPECT_EQ(points(readLine("(Point 3 4)(Point 3 9)")), (std::vector<std::string>{"3,4", "3,9"}));
    EXPECT_TRUE(cautions.cautions.empty());
}

TEST_F(Lines, RefuseBadCountsAndClampCoordinatesOutOfRange) {
    struct Case {
        const char* block;
        std::vector<std::string> points;
        const char* caution;
    };
    // A bad count drops the points altogether, while a bad coordinate is pulled to the nearest
    // 16-bit limit and its neighbours stay: 70000 becomes 32767. The last case has two such
    // coordinates but gives one caution.
    const std::vector<Case> cases = {
        {"(points -1 5 5)", {}, "line 1: ignoring a line of -1 points"},
        {"(points 40000 5 5)", {}, "line 1: ignoring a line of 40000 points"},
        {"(points 2 70000 -5 -99999999999 3)", {"32767,-5", "-32768,3"},
         "line 1: a coordinate out of range was clamped"},
    };
    for (const Case& c : cases) {
        // Cautions pile up across reads, so the list is emptied before each case to keep the exact
        // comparison valid.
        cautions.cautions.clear();
        EXPECT_EQ(points(readLine(c.block)), c.points) << c.block;
        EXPECT_EQ(cautions.cautions, std::vector<std::string>{c.caution}) << c.block;
    }
}

}  // namespace
}  // namespace qel
