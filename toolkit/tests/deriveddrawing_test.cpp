/*
 * Checks the shapes that a display driver builds from simpler operations: marquees, boxes, bevels,
 * check boxes, arrows, title-bar buttons, polygons and arcs. The fixture makes a recording driver
 * current, a test draws a shape, and the log is compared as text. A fill is logged as colour,
 * origin+size and rule, a line as its two points, colour, line type and rule. Taking the log
 * empties it, so a check sees what was drawn since the last one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "toolkit/region.h"
#include "toolkit/tests/recordingdriver.h"

namespace qel {

// Logs filled polygons whole, and answers a chosen font extent.
class PolygonDriver : public RecordingDriver {
    QEL_CLASS(PolygonDriver, RecordingDriver)
public:
    void fillTraceCountColorIndexRule(const PackedPoint* points, int count, ColorIndex c, std::uint8_t rule) override {
        std::string s = "polygon c" + std::to_string(c) + " r" + std::to_string(rule);
        for (int i = 0; i < count; ++i) s += " " + text(points[i]);
        log.push_back(s);
    }
    // A negative ascent answers false and leaves e unwritten. The check box test uses this to
    // reach the case where the font height of 13 decides the size instead.
    bool fontExtentOfPFONTEXTENT(FontIndex, FontExtent* e) override {
        if (ascent < 0) return false;
        *e = {static_cast<std::int16_t>(ascent), 3, static_cast<std::int16_t>(leading)};
        return true;
    }
    int ascent = -1;
    int leading = 0;
};

QEL_DEFINE_CLASS(PolygonDriver, nullptr);

namespace {

using P = PackedPoint;
using Log = std::vector<std::string>;

class DerivedDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        driver = PolygonDriver::new_();
        previous = currentDispDriver;
        currentDispDriver = driver;
    }
    void TearDown() override {
        // Freed before the restore, because freeing the current driver sets the global to null;
        // the other way round is not equivalent.
        driver->free();
        currentDispDriver = previous;
    }
    // The parts drawn, without the clips set on the way.
    Log shapes() {
        Log parts;
        for (std::string& entry : driver->takeLog())
            if (entry.rfind("clip ", 0) != 0) parts.push_back(std::move(entry));
        return parts;
    }
    PolygonDriver* driver;
    DispDriver* previous;
};

// A marquee without a clip draws on the whole device; a frame draws through the clip in
// force, as the primitives it is built from do, unless it is handed one.
TEST_F(DerivedDrawing, OnlyTheMarqueesDropTheClipInForce) {
    Region* paint = Region::new_();
    paint->add({0, 0}, {3, 135});
    Region* own = Region::new_();
    // Both corners belong to the region, so 10,10 to 19,19 is logged as 10,10+10,10.
    own->add({10, 10}, {19, 19});
    struct Case {
        const char* shape;
        std::function<void(Region*)> draw;
        // The expectation for a null clip argument: true when the shape must log exactly one "clip
        // nil", false when it must not touch the clip.
        bool dropsClip;
    };
    const std::vector<Case> cases = {
        {"marquee", [&](Region* c) { driver->drawMarqueeAtCornerColorClipBy({1, 1}, {20, 20}, 5, c); }, true},
        {"box", [&](Region* c) { driver->drawBoxAtSizeWidthColorIndexRule({5, 6}, {20, 10}, 1, 4, ruleCopy, c); }, false},
        {"bevel", [&](Region* c) { driver->draw3dBoxAtSizeWidthTopIndexBottomIndex({0, 0}, {10, 10}, 2, 1, 2, c); }, false},
        {"field", [&](Region* c) {
             driver->draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex({1, 2}, {10, 8}, 1, 2, 3, 4, c);
         }, false},
        {"check box", [&](Region* c) {
             driver->drawCheckBoxAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexInsideColorTextColorActive(
                 {0, 0}, {13, 13}, 1, 2, 3, 4, 5, 6, true, c);
         }, false},
        {"arrow", [&](Region* c) { driver->drawArrowAtSizeColorIndexVerticalUpLeftPushed({0, 0}, {12, 12}, 1, true, true, false, c); }, false},
        {"title-bar button", [&](Region* c) {
             driver->drawTitleBarButtonAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexForegroundIndexTypePushedEnabled(
                 {0, 0}, {16, 16}, 1, 2, 3, 4, 5, DispDriver::titleBarMinimize, false, true, c);
         }, false},
    };
    const auto clips = [](const Log& log) {
        Log set;
        for (const std::string& entry : log)
            if (entry.rfind("clip ", 0) == 0) set.push_back(entry);
        return set;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        // Set again for every shape, as the one before left own in force. Setting it is logged
        // too, hence the emptied log before drawing.
        driver->setClipRegion(paint);
        driver->takeLog();
        c.draw(nullptr);
        EXPECT_EQ(clips(driver->takeLog()), c.dropsClip ? Log{"clip nil"} : Log{});
        c.draw(own);
        const Log taken = clips(driver->takeLog());
        ASSERT_FALSE(taken.empty());
        // A shape may set its clip again for further parts, so the first entry is compared and the
        // number left open.
        EXPECT_EQ(taken.front(), "clip [10,10+10,10]");
    }
    own->free();
    paint->free();
}

TEST_F(DerivedDrawing, MarqueeLeavesTheCornersOut) {
    driver->drawMarqueeAtCornerColorClipBy({10, 10}, {20, 20}, 5, nullptr);
    // With corners at 10 and 20 the lines run from 11 to 19, which leaves the four corner pixels
    // undrawn.
    EXPECT_EQ(shapes(), (Log{"line 11,10 19,10 c5 t9 r3", "line 11,20 19,20 c5 t9 r3",
                                      "line 10,11 10,19 c5 t9 r3", "line 20,11 20,19 c5 t9 r3"}));
}

TEST_F(DerivedDrawing, TextOutlineSurroundsTheText) {
    // The recording driver's text is 8 pixels a byte and 13 high.
    driver->textOutlineAtColorFontClipBy("abc", {30, 40}, 2, 0, nullptr);
    const Log log = shapes();
    ASSERT_EQ(log.size(), 4u);
    // Three bytes are 24 pixels wide, so the lines span 30 to 30 + 24 - 1 = 53. They lie just
    // outside the text: one row above at 40 - 1 = 39 and one below at 40 + 13 = 53.
    EXPECT_EQ(log[0], "line 30,39 53,39 c2 t9 r3");
    EXPECT_EQ(log[1], "line 30,53 53,53 c2 t9 r3");
}

TEST_F(DerivedDrawing, BoxIsFourFills) {
    driver->drawBoxAtSizeWidthColorIndexRule({5, 6}, {20, 10}, 2, 4, ruleXor);
    // The fills must not overlap, since an exclusive-or pixel filled twice would be restored. Top
    // and bottom take the full width, the latter at 6 + 10 - 2 = 14; the sides fit between them,
    // starting at 6 + 2 = 8 with height 10 - 2 * 2 = 6.
    EXPECT_EQ(shapes(), (Log{"fill c4 5,6+20,2 r6", "fill c4 5,14+20,2 r6", "fill c4 5,8+2,6 r6",
                                      "fill c4 23,8+2,6 r6"}));
}

TEST_F(DerivedDrawing, BevelRowsShortenTowardsTheMitredCorners) {
    ASSERT_TRUE(driver->draw3dBoxAtSizeWidthTopIndexBottomIndex({0, 0}, {10, 10}, 2, 1, 2));
    // The side bars come first at full height, then the rows cut into them. The top rows start at
    // 2 and end at 9, then at 8; the bottom rows end at 7 and start at 0, then at 1. One pixel
    // less per row makes the slanted corners, so drawing the bars last would cover them.
    EXPECT_EQ(shapes(), (Log{"fill c1 0,0+2,10 r3", "fill c2 8,0+2,10 r3", "fill c1 2,0+8,1 r3",
                                      "fill c2 0,9+8,1 r3", "fill c1 2,1+7,1 r3", "fill c2 1,8+7,1 r3"}));
    // A width of 0 and an extent that is zero or negative are refused before anything is logged.
    // The comparison above has emptied the log, so the check after the loop sees these calls
    // alone.
    for (auto [n, size] : {std::pair{0, P{10, 10}}, {2, P{0, 10}}, {2, P{10, -1}}})
        EXPECT_FALSE(driver->draw3dBoxAtSizeWidthTopIndexBottomIndex({0, 0}, size, n, 1, 2));
    EXPECT_TRUE(driver->log.empty());
}

TEST_F(DerivedDrawing, FieldFrameIsTwoPixelsInThisOrder) {
    ASSERT_TRUE(driver->draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex({1, 2}, {10, 8}, 1, 2, 3,
                                                                                           4, nullptr));
    // The order settles the corners, where fills overlap. Pixel 9,9 first gets colour 3 from the
    // inner right bar, which covers rows 3 to 9, and then colour 4 from the bottom row, which
    // covers columns 1 to 10.
    EXPECT_EQ(shapes(),
              (Log{"fill c1 1,2+1,7 r3", "fill c2 2,3+1,6 r3", "fill c4 10,2+1,8 r3", "fill c3 9,3+1,7 r3",
                   "fill c1 1,2+9,1 r3", "fill c2 2,3+7,1 r3", "fill c4 1,9+10,1 r3", "fill c3 2,8+7,1 r3"}));
    EXPECT_FALSE(driver->draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex({0, 0}, {0, 5}, 1, 2, 3,
                                                                                            4, nullptr));
}

TEST_F(DerivedDrawing, CheckedBoxGetsTheSevenPointMark) {
    driver->drawCheckBoxAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexInsideColorTextColorActive(
        {0, 0}, {13, 13}, 1, 2, 3, 4, 5, 6, true);
    const Log log = shapes();
    // Eight fills for the frame, one for the inside and one polygon for the mark. The polygon
    // repeats its first point at the end, so its seven points are six corners.
    ASSERT_EQ(log.size(), 10u);
    // The frame takes two pixels on either side, which leaves 13 - 2 * 2 = 9.
    EXPECT_EQ(log[8], "fill c5 2,2+9,9 r3");
    // s = 9: margin 1, stroke 3, top 3, right 9, left 3, a 5, bottom 9.
    EXPECT_EQ(log[9], "polygon c6 r3 9,3 9,5 5,9 3,7 3,5 5,7 9,3");
    driver->drawCheckBoxAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexInsideColorTextColorActive(
        {0, 0}, {13, 13}, 1, 2, 3, 4, 5, 6, false);
    EXPECT_EQ(shapes().size(), 9u);
}

TEST_F(DerivedDrawing, CheckBoxSquareHasAnOddSide) {
    struct Case {
        // The side comes out odd: an ascent of 12 gives 15, and 13 gives 17 and not 16.
        int ascent, leading;
        P origin, extent;
    };
    // Height 40 and the recording driver's font height 13.
    for (const Case& c : {Case{12, 2, {12, 34}, {15, 15}}, Case{13, 2, {12, 33}, {17, 17}},
                          Case{-1, 0, {12, 35}, {13, 13}}}) {
        driver->ascent = c.ascent;
        driver->leading = c.leading;
        P o, e;
        // The square sits 2 pixels in from the left and about the middle of the height. The
        // expected rows fit 20 + 2 + (40 - side) / 2 rounded down: 34 for 15, 33 for 17 and 35 for
        // 13.
        driver->checkBoxOriginExtentForExtStretchYFont({10, 20}, {100, 40}, false, 0, &o, &e);
        EXPECT_EQ(RecordingDriver::text(o), RecordingDriver::text(c.origin)) << c.ascent;
        EXPECT_EQ(RecordingDriver::text(e), RecordingDriver::text(c.extent)) << c.ascent;
    }
    P o, e;
    driver->checkBoxOriginExtentForExtStretchYFont({10, 20}, {100, 40}, true, 0, &o, &e);
    // Stretched, the square ignores the font and takes the height less 2 pixels on either side, 40
    // - 4 = 36.
    EXPECT_EQ(RecordingDriver::text(o) + " " + RecordingDriver::text(e), "12,22 36,36");
}

// One arrow and the fills expected for it, listed from the tip to the base.
struct ArrowCase {
    P origin, size;
    // upLeft means up for a vertical arrow and left for a horizontal one; false means down or
    // right.
    bool vertical, upLeft, pushed;
    Log fills;
};

TEST_F(DerivedDrawing, ArrowsAreStackedRowsAroundTheCentre) {
    // The tip is centred on half the size, 16 / 2 = 8, and the widths 1, 3, 5 and 7 keep it
    // centred. Horizontal arrows are made of columns instead of rows. Pushing moves the whole
    // arrow one pixel right and down, so 8,6 becomes 9,7.
    const ArrowCase cases[] = {
        ArrowCase{{0, 0}, {16, 16}, true, true, false,
                  {"fill c1 8,6+1,1 r3", "fill c1 7,7+3,1 r3", "fill c1 6,8+5,1 r3", "fill c1 5,9+7,1 r3"}},
        ArrowCase{{0, 0}, {16, 16}, true, true, true,
                  {"fill c1 9,7+1,1 r3", "fill c1 8,8+3,1 r3", "fill c1 7,9+5,1 r3", "fill c1 6,10+7,1 r3"}},
        ArrowCase{{0, 0}, {16, 16}, true, false, false,
                  {"fill c1 8,9+1,1 r3", "fill c1 7,8+3,1 r3", "fill c1 6,7+5,1 r3", "fill c1 5,6+7,1 r3"}},
        ArrowCase{{0, 0}, {10, 6}, true, true, false, {"fill c1 5,2+1,1 r3", "fill c1 4,3+3,1 r3"}},
        ArrowCase{{0, 0}, {9, 9}, false, true, false,
                  {"fill c1 2,4+1,1 r3", "fill c1 3,3+1,3 r3", "fill c1 4,2+1,5 r3"}},
        ArrowCase{{0, 0}, {6, 6}, false, false, false, {"fill c1 3,3+1,1 r3", "fill c1 2,2+1,3 r3"}}};
    for (const ArrowCase& c : cases) {
        driver->drawArrowAtSizeColorIndexVerticalUpLeftPushed(c.origin, c.size, 1, c.vertical, c.upLeft, c.pushed);
        EXPECT_EQ(shapes(), c.fills) << RecordingDriver::text(c.size) << " vertical " << c.vertical
                                              << " up/left " << c.upLeft << " pushed " << c.pushed;
    }
}

TEST_F(DerivedDrawing, CloseButtonIsATwoPixelCross) {
    driver->drawTitleBarButtonAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexForegroundIndexTypePushedEnabled(
        {0, 0}, {16, 16}, 1, 2, 3, 4, 9, DispDriver::titleBarClose, false, true);
    Log log = shapes();
    // Eight fills for the frame, one for the face and four lines for the cross.
    ASSERT_EQ(log.size(), 13u);
    EXPECT_EQ(log[0], "fill c1 0,0+1,15 r3");  // raised
    EXPECT_EQ(log[8], "fill c2 2,2+12,12 r3");
    // The strokes are one pixel wide, so either diagonal is drawn twice, the second time one
    // column further: 4,3 to 10,9 and then 5,3 to 11,9.
    EXPECT_EQ(Log(log.begin() + 9, log.end()),
              (Log{"line 4,3 10,9 c9 t1 r3", "line 5,3 11,9 c9 t1 r3", "line 11,3 5,9 c9 t1 r3",
                   "line 10,3 4,9 c9 t1 r3"}));
    driver->drawTitleBarButtonAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexForegroundIndexTypePushedEnabled(
        {0, 0}, {16, 16}, 1, 2, 3, 4, 9, DispDriver::titleBarMinimize, true, true);
    log = shapes();
    EXPECT_EQ(log[0], "fill c4 0,0+1,15 r3");  // sunken: the colours exchanged
    // The face keeps colour 2 while pushed; the exchange concerns the frame.
    EXPECT_EQ(log[8], "fill c2 2,2+12,12 r3");
    EXPECT_EQ(Log(log.begin() + 9, log.end()), (Log{"line 5,11 10,11 c9 t1 r3", "line 5,10 10,10 c9 t1 r3"}));
}

TEST_F(DerivedDrawing, DisabledGlyphIsEtched) {
    driver->drawTitleBarButtonAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndexForegroundIndexTypePushedEnabled(
        {0, 0}, {16, 16}, 1, 2, 3, 4, 9, DispDriver::titleBarMaximize, true, false);
    const Log log = shapes();
    EXPECT_EQ(log[0], "fill c1 0,0+1,15 r3");  // a disabled button never looks pushed
    // The glyph is drawn twice, first in colour 2 and then in colour 3 one pixel up and to the
    // left. The order matters, as the second must lie on top where they cross. The foreground
    // colour 9 does not appear.
    EXPECT_EQ(Log(log.begin() + 9, log.end()),
              (Log{"fill c2 4,3+9,1 r3", "fill c2 4,11+9,1 r3", "fill c2 4,4+1,7 r3", "fill c2 12,4+1,7 r3",
                   "line 5,4 11,4 c2 t1 r3", "fill c3 3,2+9,1 r3", "fill c3 3,10+9,1 r3", "fill c3 3,3+1,7 r3",
                   "fill c3 11,3+1,7 r3", "line 4,3 10,3 c3 t1 r3"}));
}

TEST_F(DerivedDrawing, PolyIsAClosedOutlineFromTheLastPoint) {
    // The first two numbers are fractions of the size. The third picks the colour of the line that
    // ends at the point: 1 takes the first colour passed, 7, and 0 the second, 8.
    const DispDriver::PolyPoint points[] = {{0, 0, 1}, {1, 0, 0}, {0.5, 0.99, 1}};
    driver->drawPolyNumPointsAtSizeColorsClipBy(points, 3, {10, 20}, {40, 30}, 7, 8, nullptr);
    // Fractions are scaled and cut off: 0.99 * 30 = 29.7 puts the last point at 20 + 29 = 49. A
    // fraction of 1 lands on origin plus size, here 10 + 40 = 50.
    EXPECT_EQ(shapes(),
              (Log{"line 30,49 10,20 c7 t1 r3", "line 10,20 50,20 c8 t1 r3", "line 50,20 30,49 c7 t1 r3"}));
}

TEST_F(DerivedDrawing, ArcIsChordsEndingAtTheExactEnd) {
    // A quarter circle above and right of the centre: six chords of 15 degrees and the last one.
    driver->drawArcRadiusStartSweepColorIndexLineTypeRuleWidth({100, 100}, 50, 0, std::numbers::pi / 2, 3, lineSolid,
                                                               ruleCopy, 1);
    Log log = shapes();
    ASSERT_EQ(log.size(), 7u);
    // Angle 0 points right and a quarter turn points up, so the chords run from the larger angle,
    // at 100,50, back to angle 0.
    EXPECT_EQ(log.front().substr(0, 13), "line 100,50 1");
    // The word "line " fills the first five characters, so the space found from index 5 ends the
    // first point and the second follows it.
    EXPECT_EQ(log.back().substr(log.back().find(' ', 5) + 1, 7), "150,100");
    // A negative sweep draws the same arc; a large radius takes chords of 5 degrees.
    driver->drawArcRadiusStartSweepColorIndexLineTypeRuleWidth({100, 100}, 50, std::numbers::pi / 2,
                                                               -std::numbers::pi / 2, 3, lineSolid, ruleCopy, 1);
    EXPECT_EQ(shapes(), log);
    driver->drawArcRadiusStartSweepColorIndexLineTypeRuleWidth({300, 300}, 200, 0, std::numbers::pi / 2, 3, lineSolid,
                                                               ruleCopy, 1);
    // 90 / 5 = 18 chords and the closing one.
    EXPECT_EQ(shapes().size(), 19u);
}

TEST_F(DerivedDrawing, WideArcChordsAreRepeatedRightAndDown) {
    driver->drawArcRadiusStartSweepColorIndexLineTypeRuleWidth({0, 0}, 10, 0, 0.1, 3, lineSolid, ruleCopy, 3);
    const Log log = shapes();
    // 0.1 radians is under one step of 15 degrees, which leaves the closing chord alone. A width
    // of 3 draws it once in place, then shifted twice to the right and twice down: 1 + 2 + 2 = 5.
    ASSERT_EQ(log.size(), 5u);
    // The point at 0.1 radians is 10 * cos 0.1 = 9.95 to the right, cut off to 9.
    EXPECT_EQ(log[0], "line 9,0 10,0 c3 t1 r3");
    EXPECT_EQ(log[1], "line 10,0 11,0 c3 t1 r3");
    EXPECT_EQ(log[2], "line 9,1 10,1 c3 t1 r3");
    driver->drawArcRadiusStartSweepColorIndexLineTypeRuleWidth({7, 8}, 0, 0, 1, 3, lineSolid, ruleCopy, 1);
    // A radius of 0 still draws, as a line from the centre to itself.
    EXPECT_EQ(shapes(), (Log{"line 7,8 7,8 c3 t1 r3"}));
}

}  // namespace
}  // namespace qel
