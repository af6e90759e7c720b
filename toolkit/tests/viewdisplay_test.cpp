/*
 * Displays, moves, hides and repairs small view trees, then checks which views drew, in what order
 * and under which clip. The Display fixture builds the tree on a recording driver, and its tests
 * compare either the text log or the damage region, written as x,y+width,height. takeLog hands
 * over the lines and empties the log, so each comparison covers just the calls since the last one.
 * The closing test swaps in a driver that notes requested areas instead of drawing them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "toolkit/region.h"
#include "toolkit/tests/logview.h"
#include "toolkit/tests/recordingdriver.h"
#include "toolkit/visibleregion.h"

namespace qel {
namespace {

using P = PackedPoint;
using Log = std::vector<std::string>;

// The driver (200 x 100) holds A (10,10 100x50, not opaque), which holds B (20,20
// 30x20, opaque) and C (40,25 30x20, not opaque) in that order.
class Display : public ::testing::Test {
protected:
    // Attachment order is stacking order: C comes after B and so lies in front of it. The repair
    // uses up the damage left by attaching, and takeLog drops what it drew, so a test starts with
    // an empty log.
    void SetUp() override {
        driver = RecordingDriver::open({200, 100});
        a = LogView::make("A", {10, 10}, {100, 50});
        b = LogView::make("B", {20, 20}, {30, 20}, true);
        c = LogView::make("C", {40, 25}, {30, 20});
        a->attachTo(driver);
        b->attachTo(a);
        c->attachTo(a);
        driver->repairDamagedArea();
        driver->takeLog();
    }
    // Sub-views go before their holder and the driver goes last. The disable count outlives the
    // fixture, so it is reset in case a test stopped between disabling and enabling.
    void TearDown() override {
        for (View* v : {c, b, a}) {
            v->removeFromSuperView();
            v->free();
        }
        driver->free();
        displayDisableCount = 0;
    }
    RecordingDriver* driver;
    LogView *a, *b, *c;
};

TEST_F(Display, ACoveringSubViewDrawsAloneThenWhatLiesInFrontOfIt) {
    // The area spans x 22 to 31 and y 22 to 26, wholly inside opaque B, so A is not drawn. The
    // second clip is the one for the content; without a border it equals the first.
    a->displayAtSize({22, 22}, {10, 5});
    EXPECT_EQ(driver->takeLog(), (Log{"lock 20,20+30,20", "clip [22,22+10,5]", "bg B [22,22+10,5]", "vp B [22,22+10,5]",
                                      "clip [22,22+10,5]", "view B [22,22+10,5]", "unlock"}));
    // C lies in front of B where they overlap.
    a->displayAtSize({45, 30}, {5, 5});
    EXPECT_EQ(driver->takeLog(), (Log{"lock 20,20+30,20", "clip [45,30+5,5]", "bg B [45,30+5,5]", "vp B [45,30+5,5]",
                                      "clip [45,30+5,5]", "view B [45,30+5,5]", "unlock", "lock 40,25+30,20", "clip [45,30+5,5]", "bg C [45,30+5,5]",
                                      "vp C [45,30+5,5]", "clip [45,30+5,5]", "view C [45,30+5,5]", "unlock"}));
}

TEST_F(Display, WithoutACoverTheHierarchyDrawsBackToFront) {
    // The request is cut to A's own 100 x 50. A's unlock comes last because its sub-views draw
    // while A is still locked.
    a->displayAtSize({0, 0}, {300, 300});
    EXPECT_EQ(driver->takeLog(),
              (Log{"lock 10,10+100,50", "clip [10,10+100,50]", "bg A [10,10+100,50]", "vp A [10,10+100,50]", "clip [10,10+100,50]", "view A [10,10+100,50]",
                   "lock 20,20+30,20", "clip [20,20+30,20]", "bg B [20,20+30,20]", "vp B [20,20+30,20]", "clip [20,20+30,20]", "view B [20,20+30,20]", "unlock",
                   "lock 40,25+30,20", "clip [40,25+30,20]", "bg C [40,25+30,20]", "vp C [40,25+30,20]", "clip [40,25+30,20]", "view C [40,25+30,20]", "unlock",
                   "unlock"}));
    EXPECT_EQ(a->clipRegion(), nullptr);
}

// A picture or a page is drawn on a driver of its own: every hook of the hierarchy is
// handed that driver, and the screen driver neither draws nor stops being current.
TEST_F(Display, DrawingOnAnotherDriverLeavesTheScreenDriverAlone) {
    // The tree stays attached to the screen driver; this one is merely passed to the call, and the
    // test has to free it.
    auto* other = RecordingDriver::new_();
    a->displayOnAtSize(*other, {0, 0}, {300, 300});
    EXPECT_EQ(other->takeLog(),
              (Log{"lock 10,10+100,50", "clip [10,10+100,50]", "bg A [10,10+100,50]", "vp A [10,10+100,50]", "clip [10,10+100,50]", "view A [10,10+100,50]",
                   "lock 20,20+30,20", "clip [20,20+30,20]", "bg B [20,20+30,20]", "vp B [20,20+30,20]", "clip [20,20+30,20]", "view B [20,20+30,20]", "unlock",
                   "lock 40,25+30,20", "clip [40,25+30,20]", "bg C [40,25+30,20]", "vp C [40,25+30,20]", "clip [40,25+30,20]", "view C [40,25+30,20]", "unlock",
                   "unlock"}));
    EXPECT_TRUE(driver->takeLog().empty());
    EXPECT_EQ(currentDispDriver, driver);
    other->free();
}

TEST_F(Display, TheFrontMostCoverWins) {
    c->opaque = true;
    // Both B and C now cover x 45 to 49, y 30 to 34. Drawing starts at the one nearest the front,
    // which is C.
    a->displayAtSize({45, 30}, {5, 5});
    const Log log = driver->takeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[2], "bg C [45,30+5,5]");
    // Seven lines are one view's full sequence from lock to unlock, so neither A nor B was drawn.
    EXPECT_EQ(log.size(), 7u);
    // Brought to the front, B covers the same area.
    b->toFront();
    a->displayAtSize({45, 30}, {5, 5});
    EXPECT_EQ(driver->takeLog()[2], "bg B [45,30+5,5]");
}

TEST_F(Display, TheAreaIsClippedToWhatTheAncestorsShow) {
    // C would reach 130,70 but A ends at 110,60, which leaves 10 x 10. The lock line still names
    // C's full outside.
    c->outsideOrigin({100, 50});
    driver->takeLog();
    c->display();
    EXPECT_EQ(driver->takeLog(), (Log{"lock 100,50+30,20", "clip [100,50+10,10]", "bg C [100,50+10,10]", "vp C [100,50+10,10]",
                                      "clip [100,50+10,10]", "view C [100,50+10,10]", "unlock"}));
    c->erase();
    driver->takeLog();
    // Neither call may draw: C is erased, and 200,200 lies beyond A's end at 110,60.
    c->display();
    a->displayAtSize({200, 200}, {10, 10});
    EXPECT_TRUE(driver->log.empty());
}

// What can be seen of a view: B less C, which lies in front of it; C within A, which
// holds it; A less whatever the driver holds after it.
TEST_F(Display, TheVisibleRegionLeavesOutWhatLiesInFrontAndOutside) {
    // Adds up the rectangles of the region, which gives the visible area only as long as they do
    // not overlap. Owned releases the region when the lambda returns.
    const auto seen = [](View* v) {
        Owned<Region> r(visibleRegionOf(v));
        int area = 0;
        for (int i = 0; i < r->size(); ++i) area += r->rectAt(i)->width * r->rectAt(i)->height;
        return area;
    };
    // The overlap runs from 40,25 to B's end at 50,40, so 600 - 150 = 450 remain.
    EXPECT_EQ(seen(b), 30 * 20 - 10 * 15) << "C covers B's right part from y 25 down";
    EXPECT_EQ(seen(c), 30 * 20);
    c->outsideOrigin({100, 50});
    EXPECT_EQ(seen(c), 10 * 10) << "only the corner inside A";
    EXPECT_EQ(seen(b), 30 * 20);
    LogView* front = LogView::make("D", {0, 0}, {60, 40});
    front->attachTo(driver);
    // D hangs on the driver after A and ends at 60,40, so it hides 50 x 30 of A, counted from A's
    // origin 10,10. B ends at 50,40 and disappears entirely.
    EXPECT_EQ(seen(a), 100 * 50 - 50 * 30);
    EXPECT_EQ(seen(b), 30 * 20 - 30 * 20) << "a view in front of its holder hides it";
    front->erase();
    EXPECT_EQ(seen(a), 100 * 50) << "an erased view hides nothing";
    // TearDown knows nothing of D, so it is detached and freed here.
    front->removeFromSuperView();
    front->free();
}

// A border of 5 all round: the hooks of the border see the outside, the content the
// inside, and the sub-views only the inside.
TEST_F(Display, ContentAndSubViewsGetTheInsideOnly) {
    LogView* box = LogView::make("X", {}, {});
    // With these borders the outside 120,10+40,40 has the inside 125,15+30,30.
    box->nearBorder = box->farBorder = {5, 5};
    box->outsideOrigin({120, 10});
    box->outsideExtent({40, 40});
    auto* child = LogView::make("Y", {110, 10}, {30, 30});
    box->attachTo(driver);
    child->attachTo(box);
    driver->takeLog();
    // The area ends at 130,30. Cut to the outside it is 120,10+10,20, cut to the inside
    // 125,15+5,15. Y starts left of the box, at x 110, yet gets no more than that inside part.
    box->displayAtSize({100, 0}, {30, 30});
    EXPECT_EQ(driver->takeLog(), (Log{"lock 120,10+40,40", "clip [120,10+10,20]", "bg X [120,10+10,20]", "vp X [120,10+10,20]",
                                      "clip [125,15+5,15]", "view X [125,15+5,15]", "lock 110,10+30,30", "clip [125,15+5,15]", "bg Y [125,15+5,15]",
                                      "vp Y [125,15+5,15]", "clip [125,15+5,15]", "view Y [125,15+5,15]", "unlock", "unlock"}));
    // Only the border is asked for: no content, no sub-views.
    box->displayAtSize({120, 10}, {3, 3});
    EXPECT_EQ(driver->takeLog(), (Log{"lock 120,10+40,40", "clip [120,10+3,3]", "bg X [120,10+3,3]", "vp X [120,10+3,3]", "unlock"}));
    child->removeFromSuperView();
    child->free();
    box->removeFromSuperView();
    box->free();
}

TEST_F(Display, DisabledDrawingIsRecordedAndRepairedLater) {
    a->displayDisable();
    a->displayAtSize({20, 20}, {5, 5});
    b->display();
    EXPECT_TRUE(driver->log.empty());
    // The 5 x 5 area lies within B's, so the two requests merge into one rectangle.
    EXPECT_EQ(RecordingDriver::text(driver->damageRegion()), "[20,20+30,20]");
    // Enabling draws the recorded damage by itself; no repair call is needed. C gets just its
    // overlap with B, 40,25+10,15.
    a->displayEnable();
    const Log log = driver->takeLog();
    for (const char* line : {"bg A [20,20+30,20]", "bg B [20,20+30,20]", "bg C [40,25+10,15]"})
        EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << line;
    EXPECT_EQ(driver->damageRegion()->size(), 0);
}

// Before the event loop shows the driver, a repair draws nothing and keeps the damage.
TEST_F(Display, DamageWaitsUntilTheDriverIsShown) {
    driver->setErased(true);
    driver->recordDamagedOriginSize({20, 20}, {5, 5});
    driver->repairDamagedArea();
    EXPECT_TRUE(driver->takeLog().empty());
    EXPECT_EQ(RecordingDriver::text(driver->damageRegion()), "[20,20+5,5]");
    driver->setErased(false);
    driver->repairDamagedArea();
    const Log log = driver->takeLog();
    // The damage lies inside opaque B, so drawing starts there.
    EXPECT_EQ(std::count(log.begin(), log.end(), "bg B [20,20+5,5]"), 1);
    EXPECT_EQ(driver->damageRegion()->size(), 0);
}

// Where a native window system would repaint by itself, the area becomes damage.
TEST_F(Display, TreeChangesOfShownViewsBecomeDamage) {
    c->erase();
    EXPECT_EQ(RecordingDriver::text(driver->damageRegion()), "[40,25+30,20]");
    // C's old area reaches past B's end at 50,40, so B does not cover it and A has to be drawn.
    driver->repairDamagedArea();
    const Log log = driver->takeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "bg A [40,25+30,20]"), 1);
    // Log lines carry the view's name between blanks, so this finds any hook of C.
    for (const std::string& line : log) EXPECT_EQ(line.find(" C "), std::string::npos);
    // The old and the new place are both recorded. The new one reaches down to y 70 although A
    // ends at 60: damage is not cut to the holder.
    b->moveBy({0, 30});
    EXPECT_EQ(RecordingDriver::text(driver->damageRegion()), "[20,20+30,20 20,50+30,20]");
    driver->repairDamagedArea();
    driver->takeLog();
    b->removeFromSuperView();
    EXPECT_EQ(RecordingDriver::text(driver->damageRegion()), "[20,50+30,20]");
    driver->damageRegion()->clear();
    // Views moving with their parent add nothing of their own.
    b->attachTo(a);
    driver->damageRegion()->clear();
    // A's old and new places join into one rectangle 101 wide. B sticks out below A, so damage of
    // its own would show up here.
    a->moveBy({1, 0});
    EXPECT_EQ(RecordingDriver::text(driver->damageRegion()), "[10,10+101,50]");
}

TEST_F(Display, RepaintWithoutAClipListDrawsTheWholeView) {
    // C is not opaque but lies in front, so the part of it over B, 40,25+10,15, has to be drawn
    // again after B.
    b->repaint();
    EXPECT_EQ(driver->takeLog(), (Log{"lock 20,20+30,20", "clip [20,20+30,20]", "bg B [20,20+30,20]", "vp B [20,20+30,20]",
                                      "clip [20,20+30,20]", "view B [20,20+30,20]", "unlock", "lock 40,25+30,20", "clip [40,25+10,15]", "bg C [40,25+10,15]",
                                      "vp C [40,25+10,15]", "clip [40,25+10,15]", "view C [40,25+10,15]", "unlock"}));
    driver->repaint();
    const Log log = driver->takeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "bg A [10,10+100,50]"), 1);
}

// A driver that notes each area it is asked to display.
class DisplayNoting : public RecordingDriver {
    QEL_CLASS(DisplayNoting, RecordingDriver)
public:
    // Notes the request in place of drawing, so the log holds just the areas asked for.
    DispObject* displayAtSize(P o, P s) override {
        log.push_back("display " + text(o) + "+" + text(s));
        return this;
    }
};
QEL_DEFINE_CLASS(DisplayNoting, nullptr);

TEST(DisplayThenRepair, TheBareStripsOfTheOldPlaceAreDrawn) {
    DispDriver* driver = DisplayNoting::new_();
    // The previous driver is put back before this one is freed, so currentDispDriver is not left
    // pointing at a freed object.
    DispDriver* saved = currentDispDriver;
    currentDispDriver = driver;
    LogView* v = LogView::make("V", {15, 12}, {20, 20});
    // V moved from 10,10 to 15,12, baring 5 columns at the left and 2 rows at the top. The strips
    // are asked for one pixel larger, 6 and 3, and so overlap V's new place.
    v->displayThenRepairSize({10, 10}, {20, 20});
    EXPECT_EQ(static_cast<DisplayNoting*>(driver)->takeLog(),
              (Log{"display 15,12+20,20", "display 10,10+6,20", "display 15,10+20,3"}));
    v->outsideOrigin({5, 8});
    // Now the right and bottom are bare. V ends at 25,28, and the strips start one pixel inside
    // it, at x 24 and y 27.
    v->displayThenRepairSize({10, 10}, {20, 20});
    EXPECT_EQ(static_cast<DisplayNoting*>(driver)->takeLog(),
              (Log{"display 5,8+20,20", "display 24,10+6,20", "display 5,27+20,3"}));
    v->free();
    currentDispDriver = saved;
    driver->free();
}

}  // namespace
}  // namespace qel
