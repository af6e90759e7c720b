/*
 * Checks the size, pin positions, wiring, view switching and painting of the frame around an
 * object. Most tests build an object with chosen pin counts, put a frame of a given origin and
 * extent around it and read back its geometry or the lines attached to it. Numbered pins start at
 * 1 on the left and right edges, while pin 0 is the sequence pin in the middle of the top or
 * bottom edge. The outside extent includes the 6-pixel selection shadow, the visual extent does
 * not. Painting tests compare the fills logged by the recording driver, whose log must be emptied
 * after attaching the frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/devcarrier.h"
#include "editor/framecolors.h"
#include "editor/iconview.h"
#include "editor/ptabvg.h"
#include "editor/tests/frametesting.h"
#include "runtime/collection.h"
#include "toolkit/polyline.h"
#include "toolkit/tests/recordingdriver.h"

namespace qel {
namespace {

// The side with more pins decides the height: ten for each pin and ten more, plus one when the
// count is even. So 2 pins give 31, 3 give 40 and 6 give 71, while no pins fall back to 20.
// Selecting adds 6 both ways, 30x20 becoming 36x26.
TEST_F(FrameTest, MinimumSizeLeavesAGridUnitPerPinAndGrowsByTheShadow) {
    struct Case {
        int inputs, outputs;
        bool selected;
        PackedPoint size;
    } cases[] = {
        {0, 0, false, {30, 20}}, {0, 0, true, {36, 26}}, {2, 0, false, {30, 31}},
        {3, 1, false, {30, 40}}, {1, 6, false, {30, 71}},
    };
    for (const Case& c : cases) {
        DevCarrier* f = frame(object(c.inputs, c.outputs), {0, 0}, {100, 100});
        if (c.selected) f->showSelectHighlight();
        EXPECT_EQ(f->minimumSize(), c.size) << c.inputs << " in, " << c.outputs << " out";
    }
}

TEST_F(FrameTest, SelectingAddsTheShadowOutsideAndKeepsTheInside) {
    DevCarrier* f = frame(object(1, 1), {20, 30}, {80, 50});
    const PackedPoint inside = f->extent();
    f->showSelectHighlight();
    EXPECT_EQ(f->outsideExtent(), PackedPoint(86, 56));
    EXPECT_EQ(f->extent(), inside);
    EXPECT_EQ(f->visualExtent(), PackedPoint(80, 50));
    // The shadow leaves two corners of the outside box uncovered, so what lies behind the frame
    // still shows there.
    EXPECT_FALSE(f->isOpaque());
    f->hideSelectHighlight();
    EXPECT_EQ(f->outsideExtent(), PackedPoint(80, 50));
}

TEST_F(FrameTest, AnOutsideExtentBelowTheMinimumIsRaised) {
    DevCarrier* f = frame(object(3, 1), {0, 0}, {10, 10});
    EXPECT_EQ(f->outsideExtent(), PackedPoint(30, 40));
}

// Bodies at y = 100, no title bar; four pins 10 apart, an odd number of grid units,
// move up by half a unit.
TEST_F(FrameTest, PinsSpreadOverTheBodyOnTheGrid) {
    // Two pins lie 20 apart about the body's centre: 110 and 130 around 120 for a height of 40,
    // 105 and 125 around 115 for 31. Four pins in a height of 51 would lie at 110 to 140 around
    // 125 and move up by 5, to 105 to 135.
    struct Case {
        int inputs, height;
        std::vector<int> ys;
    } cases[] = {
        {1, 40, {120}},
        {2, 40, {110, 130}},
        {2, 31, {105, 125}},
        {4, 51, {105, 115, 125, 135}},
    };
    for (const Case& c : cases) {
        DevCarrier* f = frame(object(c.inputs, c.inputs), {50, 100}, {60, c.height});
        for (int i = 1; i <= c.inputs; ++i) {
            EXPECT_EQ(f->locationOfInput(i), PackedPoint(50, c.ys[i - 1])) << c.inputs << " pins, pin " << i;
            // Outputs sit on the last column of the body, 50 + 60 - 1 = 109.
            EXPECT_EQ(f->locationOfOutput(i), PackedPoint(109, c.ys[i - 1])) << c.inputs << " pins, pin " << i;
        }
        EXPECT_EQ(f->locationOfInput(0), PackedPoint(80, 100));
        EXPECT_EQ(f->locationOfOutput(0), PackedPoint(80, 100 + c.height - 1));
        // A pin number outside the range gives the default point instead of an error.
        EXPECT_EQ(f->locationOfInput(c.inputs + 1), PackedPoint());
        EXPECT_EQ(f->locationOfOutput(-1), PackedPoint());
    }
}

// The centre is the origin plus 20 here. From x = 5 it is 25, a half, and goes to 30, so the delta
// is 5; from -25 it is -5 and goes to -10, so the delta is -5; from y = -3 it is 17 and goes to
// 20.
TEST_F(FrameTest, SnappingPutsTheBodyCentreOnTheGridHalvesAwayFromZero) {
    DevCarrier* f = frame(object(1, 1), {0, 0}, {40, 40});
    host.anchor = {0, 0};
    EXPECT_EQ(f->snapDeltaForSize({0, 0}, {40, 40}), PackedPoint(0, 0));
    EXPECT_EQ(f->snapDeltaForSize({5, 0}, {40, 40}), PackedPoint(5, 0));
    EXPECT_EQ(f->snapDeltaForSize({-25, -3}, {40, 40}), PackedPoint(-5, 3));
    // The grid now runs through 3, 13, 23 and 33. A centre at 20 moves to 23; the move below has
    // its centre at 25, which goes back to 23 and puts the origin at 3.
    host.anchor = {3, 0};
    EXPECT_EQ(f->snapDeltaForSize({0, 0}, {40, 40}), PackedPoint(3, 0));
    f->moveToSize({5, 0}, {40, 40});
    EXPECT_EQ(f->outsideOrigin(), PackedPoint(3, 0));
}

TEST_F(FrameTest, AnInputTakesOneLineAndAnOutputMany) {
    NPortDevice* m = object(2, 1);
    DevCarrier* f = frame(m, {0, 0}, {60, 40});
    PolyLine* lines[3];
    for (PolyLine*& l : lines) made.push_back(l = PolyLine::new_());
    EXPECT_EQ(f->atInputAttach(1, lines[0]), f);
    // A wired input refuses a second line and keeps the first; likewise a line that is not on the
    // pin cannot be removed from it.
    EXPECT_EQ(f->atInputAttach(1, lines[1]), nullptr);
    EXPECT_EQ(f->inputConnectionAt(1), lines[0]);
    EXPECT_EQ(f->atInputRemove(1, lines[1]), nullptr);
    EXPECT_EQ(f->atInputRemove(1, lines[0]), f);
    EXPECT_EQ(f->inputConnectionAt(1), nullptr);
    EXPECT_EQ(f->atInputAttach(5, lines[0]), nullptr);

    f->atOutputAttach(1, lines[1]);
    f->atOutputAttach(1, lines[2]);
    ASSERT_NE(f->outputConnectionsAt(1), nullptr);
    EXPECT_EQ(f->outputConnectionsAt(1)->size(), 2);
    EXPECT_EQ(f->atOutputRemove(1, lines[0], nullptr, 0), nullptr);
    EXPECT_EQ(f->atOutputRemove(1, lines[1], nullptr, 0), f);
    EXPECT_EQ(f->outputConnectionsAt(1)->size(), 1);
}

TEST_F(FrameTest, TheNearestFreeInputSkipsWiredOnesTheActualNearestDoesNot) {
    DevCarrier* f = frame(object(2, 2), {0, 0}, {60, 40});
    const PackedPoint onPin1 = f->locationOfInput(1);
    EXPECT_EQ(f->inputNear(onPin1), 1);
    PolyLine* a = PolyLine::new_();
    PolyLine* b = PolyLine::new_();
    PolyLine* c = PolyLine::new_();
    made.insert(made.end(), {a, b, c});
    // The sequence input is wired too, as it would otherwise count as a free input for the
    // searches below.
    f->atInputAttach(0, a);
    f->atInputAttach(1, b);
    f->atInputAttach(2, c);
    EXPECT_EQ(f->inputNear(onPin1), -1);
    EXPECT_EQ(f->findInputNearest(onPin1).end, nullptr);
    // Asked right at the sequence input, this search still answers pin 1: it passes over pin 0 but
    // not over wired pins.
    EXPECT_EQ(f->actualInputNear(f->locationOfInput(0)), 1);
    const PinHit hit = f->findInputNearestAllInputs(onPin1, true);
    EXPECT_EQ(hit.end, f);
    EXPECT_EQ(hit.pin, 1);
    EXPECT_EQ(hit.location, onPin1);
    // Output 2 and the sequence output lie equally far from the body's lower right.
    EXPECT_EQ(f->outputNear({59, 39}), 2);
}

// An open view never sized takes its default size; the body centre stays.
TEST_F(FrameTest, SwitchingViewsKeepsTheBodyCentre) {
    DevCarrier* f = frame(object(2, 1), {100, 100}, {60, 40});
    f->iconView(IconView::new_());
    f->openView(PTabVGnf::new_());
    f->setClientView(clientIcon);
    // Gives the icon its size while it is the current view; the last check finds the same size
    // after opening and closing.
    f->clientViewExtent({40, 30});
    const PackedPoint centre = f->pinCenter();
    f->open();
    EXPECT_EQ(f->clientType(), clientOpen);
    const PackedPoint open = f->openViewIfExists()->outsideExtent();
    EXPECT_TRUE(open.x() >= 10 && open.y() >= 10) << open.x() << "x" << open.y();
    EXPECT_EQ(f->pinCenter(), centre);
    f->close();
    EXPECT_EQ(f->clientType(), clientIcon);
    EXPECT_EQ(f->iconViewIfExists()->outsideExtent(), PackedPoint(40, 30));
}

// Repairing a corner of a frame draws its border and highlights only there: objects in
// front of the frame elsewhere are not repainted, so a box drawn past the corner would
// stay on them.
TEST_F(FrameTest, RepairingACornerOfAFrameDrawsItsBoxesOnlyThere) {
    NPortDevice* m = object(0, 0);
    DevCarrier* f = frame(m, {0, 0}, {40, 30});
    f->showSelectHighlight();
    m->breakpoint(true);
    f->attachTo(driver);
    const PackedPoint o(30, 20), s(20, 20);
    // Drops what attaching the frame has drawn, so that the log holds the repair alone.
    driver->takeLog();
    f->displayAtSize(o, s);
    const std::vector<std::string> log = driver->takeLog();
    // Guards the next check, which an empty log would pass as well.
    EXPECT_NE(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("fill"); }), 0);
    EXPECT_EQ(RecordingDriver::filledOutside(log, o, s), std::vector<std::string>{});
}

// The shadow lies right and below, the work area shows in its two free corners; the
// breakpoint's 1-pixel box is drawn over its border so that it stays visible under
// another highlight; the sequence nubs come last.
TEST_F(FrameTest, ASelectedFrameWithABreakpointPaintsShadowBorderThenTheThinBox) {
    NPortDevice* m = object(0, 0);
    DevCarrier* f = frame(m, {0, 0}, {40, 30});
    f->showSelectHighlight();
    m->breakpoint(true);
    f->attachTo(driver);
    driver->takeLog();
    f->repaintBorder();
    std::vector<std::string> fills;
    for (const std::string& line : driver->takeLog())
        if (line.rfind("fill", 0) == 0) fills.push_back(line);
    const FrameColors& fc = frameColors();
    const std::string shadow = "fill c" + std::to_string(fc.shadow), work = "fill c" + std::to_string(fc.detailView),
                      bp = "fill c" + std::to_string(fc.breakpoint), pin = "fill c" + std::to_string(fc.pin);
    // Each fill reads x,y+width,height. The breakpoint's border is 3 thick on a 40x30 body, and
    // its side strips are 30 - 2*3 = 24 high because the top and bottom strips already cover the
    // corners; for the 1-pixel box that is 28. The nubs are 7 wide from x = 17, centred on x = 20.
    const std::vector<std::string> expected = {
        shadow + " 40,6+6,30 r3", shadow + " 6,30+40,6 r3", work + " 40,0+6,6 r3",  work + " 0,30+6,6 r3",
        bp + " 0,0+40,3 r3",      bp + " 0,27+40,3 r3",     bp + " 0,3+3,24 r3",    bp + " 37,3+3,24 r3",
        bp + " 0,0+40,1 r3",      bp + " 0,29+40,1 r3",     bp + " 0,1+1,28 r3",    bp + " 39,1+1,28 r3",
        pin + " 17,0+7,3 r3",     pin + " 17,27+7,3 r3",
    };
    EXPECT_EQ(fills, expected);
    f->removeFromSuperView();
}

}  // namespace
}  // namespace qel
