/*
 * Tests View3d's border, looks, bevels and scroll bars by comparing rectangles and recorded
 * drawing. DataView3d lets a test choose the content bounds that the scroll bar layout reads, and
 * logs the scrolls the view asks for. The fixture's driver records drawing calls as text; takeLog
 * returns the lines and empties the log, so drawing tests call it just before the step under test
 * to drop earlier output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "toolkit/region.h"
#include "toolkit/scrollbar.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/view3d.h"
#include "toolkit/window.h"

namespace qel {

// A bevelled view over content with chosen bounds.
class DataView3d : public View3d {
    QEL_CLASS(DataView3d, View3d)
public:
    // These are inclusive pixel edges in the view's own coordinates: content ending at 97 still
    // fits an inside whose last row is 97.
    int dataTop() override { return dataT; }
    int dataBottom() override { return dataB; }
    int dataLeft() override { return dataL; }
    int dataRight() override { return dataR; }
    // Records the request and leaves the bounds alone, so after a scroll the content still
    // measures as scrolled off.
    View* scroll(int dx, int dy) override {
        scrolls.push_back(std::to_string(dx) + "," + std::to_string(dy));
        return this;
    }
    int dataT = 0, dataB = 0, dataL = 0, dataR = 0;
    std::vector<std::string> scrolls;
};

QEL_DEFINE_CLASS(DataView3d, nullptr);

namespace {

using P = PackedPoint;
using Log = std::vector<std::string>;

class View3dTest : public WidgetTest {
protected:
    // Takes the outside rectangle, border included. The border is 2 wide unless a test changes it,
    // and the caller frees the view.
    DataView3d* make(P origin, P extent) {
        auto* v = DataView3d::new_();
        v->outsideOrigin(origin);
        v->outsideExtent(extent);
        return v;
    }
    std::string text(P p) { return RecordingDriver::text(p); }
};

TEST_F(View3dTest, BorderAndBarsShrinkTheInside) {
    auto* v = make({10, 20}, {100, 50});
    // The inside loses the border on both sides, 100 - 4 = 96 and 50 - 4 = 46, then 15 for each
    // bar shown: 96 - 15 = 81 and 46 - 15 = 31.
    EXPECT_EQ(text(v->origin()), "12,22");
    EXPECT_EQ(text(v->extent()), "96,46");
    v->enableVScrollbar()->toggleVScrollbar();
    EXPECT_EQ(text(v->extent()), "81,46");
    EXPECT_EQ(text(v->outsideExtent()), "100,50");
    v->enableHScrollbar()->toggleHScrollbar();
    EXPECT_EQ(text(v->extent()), "81,31");

    // Setting the inside works the other way and grows the outside: 96 + 4 + 15 = 115 and 46 + 4 +
    // 15 = 65. The bars start where the inside ends, at x 12 + 96 = 108 and y 22 + 46 = 68.
    v->extent({96, 46});
    EXPECT_EQ(text(v->outsideExtent()), "115,65");
    EXPECT_EQ(text(v->vScrollbar()->outsideExtent()), "15,46");
    EXPECT_EQ(text(v->vScrollbar()->outsideOrigin()), "108,22");
    EXPECT_EQ(text(v->hScrollbar()->outsideExtent()), "96,15");
    EXPECT_EQ(text(v->hScrollbar()->outsideOrigin()), "12,68");
    // The bars move with the view.
    v->outsideOrigin({0, 0});
    EXPECT_EQ(text(v->vScrollbar()->outsideOrigin()), "98,2");
    EXPECT_EQ(text(v->hScrollbar()->outsideOrigin()), "2,48");
    v->free();
}

TEST_F(View3dTest, DefaultExtentCountsBorderAndBars) {
    auto* v = make({0, 0}, {10, 10});
    EXPECT_EQ(text(v->defaultExtent()), "4,4");
    // Enabling is enough for the bar to count, without toggling it: 3 + 3 + 15 = 21 wide, while
    // the height has the border alone, 3 + 3 = 6.
    v->enableVScrollbar();
    v->borderWidth(3);
    EXPECT_EQ(text(v->defaultExtent()), "21,6");
    v->free();
}

// Each bevel and look draws one of the driver's bevel primitives in the colours the
// look fixes; the expected drawing is the primitive called with those colours.
TEST_F(View3dTest, BorderColoursFollowBevelAndLook) {
    auto* v = make({10, 10}, {40, 20});
    v->backgroundColorIndex(color("Light Gray"));
    const ColorIndex bg = v->backgroundColorIndex(), bd = v->borderColorIndex();
    const ColorIndex hl = v->highlightColorIndex(), sh = v->shadowColorIndex(), bb = View3d::defBorderIndex();
    // With equal highlight and shadow, raised and sunken drawings would look the same and the
    // cases could not tell them apart.
    ASSERT_NE(hl, sh);
    const P o{10, 10}, e{40, 20};
    using Draw = std::function<void(DispDriver*)>;
    // The closure captures by value because the colour parameters are gone by the time the loop
    // calls it.
    auto field = [&](ColorIndex a, ColorIndex b, ColorIndex c, ColorIndex d) -> Draw {
        return [=](DispDriver* x) { x->draw3dFieldAtSizeTopBorderIndexTopIndexBottomIndexBottomBorderIndex(o, e, a, b, c, d); };
    };
    auto box = [&](int w, ColorIndex t, ColorIndex b) -> Draw {
        return [=](DispDriver* x) { x->draw3dBoxAtSizeWidthTopIndexBottomIndex(o, e, w, t, b); };
    };
    struct Case {
        const char* name;
        View3d* (View3d::*look)();
        // Null keeps the bevel that the look itself sets, which is why the loop applies the look
        // first and the bevel after it.
        View3d* (View3d::*bevel)();
        int width;
        Draw expected;
    };
    const std::vector<Case> cases = {
        {"sunken button", &View3d::makeButton, &View3d::makeConcaveNoRepaint, 2, field(bb, sh, bg, hl)},
        {"edit field", &View3d::makeEditField, nullptr, 2, field(sh, bb, bd, hl)},
        {"status field", &View3d::makeStatusField, nullptr, 2, field(sh, bg, bg, hl)},
        {"sunken window", &View3d::makeWindow, &View3d::makeConcaveNoRepaint, 3, box(3, sh, hl)},
        {"group", &View3d::makeGroup, nullptr, 2, field(sh, hl, sh, hl)},
        {"plain", &View3d::makePlain, nullptr, 3,
         [&](DispDriver* x) { x->drawBoxAtSizeWidthColorIndexRule(o, e, 3, bd, ruleCopy); }},
        {"etched", &View3d::makeWindow, &View3d::makeFlatNoRepaint, 2,
         [&](DispDriver* x) {
             // Two nested boxes with swapped colours make the groove. Each is width / 2 thick; for
             // width 2 that is 1, with the inner box inset by 1 and its extent smaller by 2.
             x->draw3dBoxAtSizeWidthTopIndexBottomIndex(o, e, 1, sh, hl);
             x->draw3dBoxAtSizeWidthTopIndexBottomIndex(o + P(1, 1), e - P(2, 2), 1, hl, sh);
         }},
        {"etched wide", &View3d::makeWindow, &View3d::makeFlatNoRepaint, 5,
         [&](DispDriver* x) {
             // For width 5 each box is 5 / 2 = 2 thick and the inner one starts 5 - 2 = 3 in,
             // which leaves a one-pixel gap between them.
             x->draw3dBoxAtSizeWidthTopIndexBottomIndex(o, e, 2, sh, hl);
             x->draw3dBoxAtSizeWidthTopIndexBottomIndex(o + P(3, 3), e - P(6, 6), 2, hl, sh);
         }},
        {"flat width 1", &View3d::makeWindow, &View3d::makeFlatNoRepaint, 1,
         [&](DispDriver* x) { x->drawBoxAtSizeWidthColorIndexRule(o, e, 1, bd, ruleCopy); }},
        {"raised button", &View3d::makeButton, nullptr, 2, field(hl, bg, sh, bb)},
        {"window", &View3d::makeWindow, nullptr, 2, field(bd, hl, sh, bb)},
        {"raised group", &View3d::makeGroup, &View3d::makeConvexNoRepaint, 2, box(2, hl, sh)},
        {"no border", &View3d::makeButton, nullptr, 0, [](DispDriver*) {}},
    };
    for (const Case& c : cases) {
        (v->*c.look)();
        if (c.bevel) (v->*c.bevel)();
        v->borderWidth(c.width);
        driver->takeLog();
        v->repaintBorderWithin(*driver, nullptr);
        Log got = driver->takeLog();
        // Where the border may draw is the next test's.
        std::erase_if(got, [](const std::string& l) { return l.starts_with("clip "); });
        // The expected calls go through the same driver, so both logs have the same text format
        // and compare line for line.
        c.expected(driver);
        EXPECT_EQ(got, driver->takeLog()) << c.name;
    }
    v->free();
}

// An edit field's inside is its text's: on a border one pixel wide the well shows its
// outer ring alone, so no row the text repaints (an edit line) breaks the border. Each
// width still draws its whole ring.
TEST_F(View3dTest, AnEditFieldsBorderDrawsOnlyInItsRing) {
    struct Case {
        const char* name;
        View3d* (View3d::*bevel)();
        int width;
    };
    const std::vector<Case> cases = {
        {"one pixel", nullptr, 1},
        {"two pixels", nullptr, 2},
        {"three pixels", nullptr, 3},
    };
    const P o{10, 10}, e{40, 20};
    Region* whole = Region::new_();
    // The corners are inclusive, so the last pixel of the view is 49 across (10 + 40 - 1) and 29
    // down (10 + 20 - 1).
    whole->add(o, o + e - P(1, 1));
    for (Region* clip : {whole, static_cast<Region*>(nullptr)})
        for (const Case& c : cases) {
            auto* v = make(o, e);
            v->makeEditField();
            if (c.bevel) (v->*c.bevel)();
            v->borderWidth(c.width);
            driver->takeLog();
            v->repaintBorderWithin(*driver, clip);
            const Log log = driver->takeLog();
            const std::string name = std::string(c.name) + (clip ? "" : ", no clip");
            EXPECT_EQ(RecordingDriver::filledInside(log, v->origin(), v->extent()), Log{}) << name;
            // The two opposite corner pixels must be filled, or a border that drew nothing would
            // pass the check above.
            for (const P corner : {o, o + e - P(1, 1)})
                EXPECT_NE(RecordingDriver::filledInside(log, corner, P(1, 1)), Log{}) << name << " " << text(corner);
            v->free();
        }
    whole->free();
}

// Repairing part of a framed view draws its frame only there: whatever lies in front of
// the view elsewhere is not repainted, so a frame drawn past the part would stay on it.
TEST_F(View3dTest, RepaintingPartOfAFramedViewDrawsItsFrameOnlyThere) {
    struct Case {
        const char* name;
        View3d* view;
    };
    const auto look = [&](View3d* (View3d::*made)(), View3d* (View3d::*bevel)(), int width) {
        View3d* v = make({10, 10}, {100, 60});
        (v->*made)();
        if (bevel) (v->*bevel)();
        v->borderWidth(width);
        return v;
    };
    Window* window = Window::new_();
    window->outsideOrigin({10, 10});
    window->outsideExtent({100, 60});
    const std::vector<Case> cases = {
        {"window", window},
        {"window look", look(&View3d::makeWindow, nullptr, 3)},
        {"raised button", look(&View3d::makeButton, nullptr, 2)},
        {"edit field", look(&View3d::makeEditField, nullptr, 2)},
        {"etched", look(&View3d::makeWindow, &View3d::makeFlatNoRepaint, 2)},
        {"plain", look(&View3d::makePlain, nullptr, 3)},
    };
    // The lower right corner, as when a window in front straddles it.
    const P o(90, 50), s(30, 30);
    // The views cover x 10 to 109 and y 10 to 69, so the part from 90,50 overlaps their last 20
    // columns and rows and reaches 10 pixels past them.
    for (const Case& c : cases) {
        c.view->attachTo(driver);
        c.view->clearErasedFlag();
        driver->takeLog();
        c.view->displayAtSize(o, s);
        const Log log = driver->takeLog();
        // An empty log would also satisfy the check that nothing lies outside the part, so at
        // least one fill is required.
        EXPECT_NE(std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("fill"); }),
                  log.end())
            << c.name;
        EXPECT_EQ(RecordingDriver::filledOutside(log, o, s), Log{}) << c.name;
        c.view->removeFromSuperView();
        c.view->free();
    }
}

TEST_F(View3dTest, BevelChangeRedrawsOnlyWhenItChanges) {
    auto* v = make({10, 10}, {40, 20});
    v->attachTo(driver);
    v->clearErasedFlag();
    // Puts the view in the flat state beforehand, so that the makeFlat below is a repeated request
    // and must draw nothing.
    v->makeFlatNoRepaint();
    driver->takeLog();
    v->makeFlat();
    EXPECT_TRUE(driver->takeLog().empty());
    v->makeConcave();
    EXPECT_FALSE(driver->takeLog().empty());
    EXPECT_TRUE(v->isConcave());
    v->free();
}

TEST_F(View3dTest, PlainLookKeepsItsBevelColours) {
    auto* v = make({0, 0}, {20, 20});
    v->backgroundColorIndex(color("Light Gray"));
    const ColorIndex hl = v->highlightColorIndex(), sh = v->shadowColorIndex();
    // In the plain look the border colour leaves the bevel pair alone; in the button look below,
    // the same call changes the highlight.
    v->makePlain()->borderColorIndex(color("Blue"));
    EXPECT_EQ(v->borderColorIndex(), color("Blue"));
    EXPECT_EQ(v->highlightColorIndex(), hl);
    EXPECT_EQ(v->shadowColorIndex(), sh);
    v->makeButton()->borderColorIndex(color("Blue"));
    EXPECT_NE(v->highlightColorIndex(), hl);
    v->free();
}

TEST_F(View3dTest, NoBackgroundPaintsNothing) {
    auto* v = make({0, 0}, {20, 20});
    driver->takeLog();
    // An index of -1 means no background: the clip is still set on the driver, but no fill
    // follows.
    v->backgroundOnlyColorIndex(-1);
    v->paintBackground(*driver, nullptr);
    EXPECT_EQ(driver->takeLog(), (Log{"clip nil"}));
    v->backgroundOnlyColorIndex(3);
    v->paintBackground(*driver, nullptr);
    // The fill covers the inside alone: 20 - 2 * 2 = 16 each way, starting at 2,2.
    EXPECT_EQ(driver->takeLog(), (Log{"clip nil", "fill c3 2,2+16,16 r3"}));
    v->free();
}

// Inside of a 100 x 100 view at the origin: 2 to 97 on both axes.
TEST_F(View3dTest, ScrollBarsShowAsTheContentNeedsThem) {
    struct Case {
        const char* name;
        int t, b, l, r;
        bool always, wantV, wantH;
    };
    // A bar takes 15 pixels, so showing one moves the last visible row or column from 97 to 82,
    // which can call for the other bar. With a bottom of 98 the vertical bar shows; a right edge
    // of 97 or 90 is then past 82 and brings the horizontal bar, while 80 does not. Vertical
    // bounds of 0 and 0 count as no content, although 0 lies above the first inside row, 2.
    const std::vector<Case> cases = {
        {"fits", 2, 97, 2, 97, false, false, false},
        {"no vertical content", 0, 0, 2, 97, false, false, false},
        {"no content, always", 0, 0, 0, 0, true, true, true},
        {"scrolled off the top", 1, 50, 2, 80, false, true, false},
        {"below the bottom", 2, 98, 2, 80, false, true, false},
        {"the vertical bar hides the right", 2, 98, 2, 97, false, true, true},
        {"wider only", 2, 80, 2, 98, false, false, true},
        {"one row in sight above the bar", 50, 50, 2, 98, false, false, true},
        {"the horizontal bar hides the one row", 90, 90, 2, 98, false, true, true},
        {"the vertical bar narrows the width", 2, 98, 2, 90, false, true, true},
    };
    for (const Case& c : cases) {
        auto* v = make({0, 0}, {100, 100});
        v->enableVScrollbar()->enableHScrollbar();
        v->dataT = c.t, v->dataB = c.b, v->dataL = c.l, v->dataR = c.r;
        v->alwaysShowScrollBars(c.always);
        v->layoutScrollbars();
        EXPECT_EQ(v->vScrollShowing(), c.wantV) << c.name;
        EXPECT_EQ(v->hScrollShowing(), c.wantH) << c.name;
        // A showing bar has the view as its model; a hidden one has none.
        EXPECT_EQ(v->vScrollbar()->model(), c.wantV ? v : nullptr) << c.name;
        // A second layout changes nothing.
        v->layoutScrollbars();
        EXPECT_EQ(v->vScrollShowing(), c.wantV) << c.name;
        v->free();
    }
}

TEST_F(View3dTest, GrowingPullsScrolledContentBack) {
    auto* v = make({0, 0}, {100, 100});
    v->enableVScrollbar()->toggleVScrollbar();
    v->dataT = -30, v->dataB = 120;  // 32 pixels scrolled off the top
    // The inside now ends at row 2 + 150 - 1 = 151, past the content's end at 120. The view asks
    // to scroll by 2 - (-30) = 32, which would put the content's top on the first inside row.
    v->extent({81, 150});
    EXPECT_EQ(v->scrolls, (Log{"0,32"}));
    v->scrolls.clear();
    v->extent({81, 100});  // shrinking scrolls nothing
    // The bounds still read -30 to 120, so this growth has the same reason to scroll and the
    // switch alone stops it.
    v->autoScrollOnNewExtent(false)->extent({81, 200});
    EXPECT_TRUE(v->scrolls.empty());
    v->free();
}

TEST_F(View3dTest, BorderRingAndBarsAreNonClient) {
    auto* v = make({0, 0}, {40, 40});
    v->enableVScrollbar()->toggleVScrollbar();
    struct Case {
        P p;
        bool want;
    };
    // The inside is 40 - 4 - 15 = 21 wide, columns 2 to 22. The bar takes 23 to 37 and the right
    // border 38 and 39; column 40 is outside the view and so not part of it at all.
    for (const Case& c : std::vector<Case>{{{0, 0}, true}, {{1, 20}, true}, {{2, 2}, false}, {{22, 20}, false},
                                           {{30, 20}, true}, {{38, 20}, true}, {{20, 39}, true}, {{40, 20}, false}})
        EXPECT_EQ(v->nonClientContainsPt(c.p), c.want) << text(c.p);
    v->free();
}

TEST_F(View3dTest, CopyHasItsOwnBars) {
    auto* v = make({0, 0}, {60, 60});
    v->enableVScrollbar()->toggleVScrollbar();
    auto* twin = static_cast<View3d*>(v->copy());
    ASSERT_NE(twin->vScrollbar(), nullptr);
    EXPECT_NE(twin->vScrollbar(), v->vScrollbar());
    // The copied bar must serve the copy; with the original as its model it would show the state
    // of the wrong view.
    EXPECT_EQ(twin->vScrollbar()->model(), twin);
    EXPECT_EQ(twin->hScrollbar(), nullptr);
    twin->free();
    v->free();
}

}  // namespace
}  // namespace qel
