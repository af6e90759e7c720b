/*
 * Pins down the integer arithmetic of points, rectangles and bordered views with small worked
 * cases. Corners are inclusive throughout, so a far edge is origin + extent - 1, and most expected
 * values follow from that and from halves being cut toward zero. Several tests carry one object
 * through a chain of setters, so an expectation there depends on the steps before it. Objects come
 * from new_ or a helper, and each test frees its own.
 */
#include <gtest/gtest.h>

#include "runtime/classrecord.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/rectangle.h"
#include "toolkit/tests/logview.h"
#include "toolkit/viewgraphics.h"

namespace qel {
namespace {

using P = PackedPoint;

// The caller owns the result and must free it.
Rectangle* rect(P o, P e) {
    auto* r = Rectangle::new_();
    r->origin(o)->extent(e);
    return r;
}

TEST(PackedPoint, PacksAndSignExtendsEachHalf) {
    // x sits in the low 16 bits and y in the high ones: -1 becomes FFFF below and 2 becomes 0002
    // above.
    EXPECT_EQ(P(-1, 2).word, 0x0002FFFFu);
    EXPECT_EQ(P::fromWord(0xFFFF8000u), P(-32768, -1));
    EXPECT_EQ(P::fromWord(0xFFFF8000u).x(), -32768);
    EXPECT_EQ(P::fromWord(0xFFFF8000u).y(), -1);
}

TEST(PackedPoint, ArithmeticWrapsPerHalfWithoutCarry) {
    EXPECT_EQ(P(32767, 0) + P(1, 0), P(-32768, 0));
    EXPECT_EQ(P(-1, 5) + P(1, 0), P(0, 5));  // no carry into y
    EXPECT_EQ(P(0, -32768) - P(0, 1), P(0, 32767));
    // Halving cuts toward zero, so -5 gives -2; an arithmetic shift would give -3.
    EXPECT_EQ(P(5, -5).half(), P(2, -2));
    // The smaller or larger value is picked for x and y separately, so the result need not be
    // either argument.
    EXPECT_EQ(P::min(P(3, -4), P(-2, 7)), P(-2, -4));
    EXPECT_EQ(P::max(P(3, -4), P(-2, 7)), P(3, 7));
}

TEST(Rectangle, Getters) {
    Rectangle* r = rect({10, 20}, {5, 1});
    // The corner is the last pixel inside: 10 + 5 - 1 = 14 and 20 + 1 - 1 = 20. The adjacent
    // getters give the first pixel outside, hence 9 and 15.
    EXPECT_EQ(r->corner(), P(14, 20));
    EXPECT_EQ(r->right(), 14);
    EXPECT_EQ(r->bottom(), 20);
    EXPECT_EQ(r->topRight(), P(14, 20));
    // The centre is origin plus half the extent: 10 + 5 / 2 = 12, 20 + 1 / 2 = 20.
    EXPECT_EQ(r->center(), P(12, 20));
    EXPECT_EQ(r->centerRight(), P(14, 20));
    EXPECT_EQ(r->bottomCenter(), P(12, 20));
    EXPECT_EQ(r->adjacentLeft(), 9);
    EXPECT_EQ(r->adjacentTop(), 19);
    EXPECT_EQ(r->adjacentRight(), 15);
    EXPECT_EQ(r->adjacentBottom(), 21);
    // With no extent the corner falls one before the origin, and neither of those points, nor the
    // one after, is contained.
    r->extent({0, 0});
    EXPECT_EQ(r->corner(), P(9, 19));
    for (P p : {P(9, 19), P(10, 20), P(11, 21)}) EXPECT_FALSE(r->containsPt(p));
    r->origin({0, 0})->extent({5, -5});
    EXPECT_EQ(r->center(), P(2, -2));
    r->free();
}

// Each setter puts the named point on the argument, keeping the extent (10 x 6).
TEST(Rectangle, PointSettersMoveTheOrigin) {
    // The member types pick the overload: the same name is a setter when it takes a point and a
    // getter when it is const without arguments.
    struct Case {
        Rectangle* (Rectangle::*set)(P);
        P (Rectangle::*get)() const;
        P origin;
    };
    // Far edges use the inclusive corner: right gives 100 - 10 + 1 = 91 and bottom 50 - 6 + 1 =
    // 45. Centres subtract half the extent: 100 - 5 = 95 and 50 - 3 = 47.
    const Case cases[] = {
        {&Rectangle::topLeft, &Rectangle::topLeft, {100, 50}},
        {&Rectangle::topRight, &Rectangle::topRight, {91, 50}},
        {&Rectangle::bottomLeft, &Rectangle::bottomLeft, {100, 45}},
        {&Rectangle::bottomRight, &Rectangle::bottomRight, {91, 45}},
        {&Rectangle::center, &Rectangle::center, {95, 47}},
        {&Rectangle::centerLeft, &Rectangle::centerLeft, {100, 47}},
        {&Rectangle::centerRight, &Rectangle::centerRight, {91, 47}},
        {&Rectangle::topCenter, &Rectangle::topCenter, {95, 50}},
        {&Rectangle::bottomCenter, &Rectangle::bottomCenter, {95, 45}},
    };
    for (const Case& c : cases) {
        Rectangle* r = rect({0, 0}, {10, 6});
        (r->*c.set)({100, 50});
        EXPECT_EQ(r->origin(), c.origin);
        EXPECT_EQ(r->extent(), P(10, 6));
        // Reading the point back checks that getter and setter agree on the rounding.
        EXPECT_EQ((r->*c.get)(), P(100, 50));
        r->free();
    }
}

TEST(Rectangle, CoordinateSettersAndExtentSetters) {
    Rectangle* r = rect({1, 2}, {10, 6});
    // The edge setters move the origin and keep the size: 20 - 10 + 1 = 11 here, and 20 - 6 + 1 =
    // 15 for bottom.
    r->right(20);
    EXPECT_EQ(r->origin(), P(11, 2));
    r->bottom(20);
    EXPECT_EQ(r->origin(), P(11, 15));
    r->centerX(0)->centerY(0);
    EXPECT_EQ(r->origin(), P(-5, -3));
    r->left(7)->top(8);
    EXPECT_EQ(r->origin(), P(7, 8));
    // Unlike right and bottom, corner keeps the origin and changes the extent; a corner on the
    // origin leaves a single pixel.
    r->corner({7, 8});
    EXPECT_EQ(r->extent(), P(1, 1));
    r->width(30)->height(40);
    EXPECT_EQ(r->extent(), P(30, 40));
    r->free();
}

TEST(Rectangle, ContainsPointsInclusivelyAndRectangles) {
    Rectangle* r = rect({0, 0}, {10, 10});
    EXPECT_TRUE(r->containsPt({0, 0}));
    EXPECT_TRUE(r->containsPt({9, 9}));
    EXPECT_FALSE(r->containsPt({10, 9}));
    EXPECT_FALSE(r->containsPt({-1, 0}));
    Rectangle* same = rect({0, 0}, {10, 10});
    Rectangle* inner = rect({9, 9}, {1, 1});
    // Starting at 9 and 2 wide, it covers column 10, one past the last column of r.
    Rectangle* over = rect({9, 9}, {2, 1});
    EXPECT_TRUE(r->containsRect(same));
    EXPECT_TRUE(same->containsRect(r));
    EXPECT_TRUE(r->containsRect(inner));
    EXPECT_FALSE(r->containsRect(over));
    for (Rectangle* x : {r, same, inner, over}) x->free();
}

TEST(Rectangle, TranslatedOriginKeepsTheRectangleInside) {
    Rectangle* area = rect({0, 0}, {100, 100});
    // A far overhang is pulled back, 100 - 20 = 80, and a negative start is raised to 0.
    EXPECT_EQ(area->translatedOriginWithinNewOriginNewExtent(area, {90, -5}, {20, 20}), P(80, 0));
    // A width of 200 cannot fit in 100; the left edge wins and the rest hangs over on the right.
    EXPECT_EQ(area->translatedOriginWithinNewOriginNewExtent(area, {90, -5}, {200, 20}), P(0, 0));
    EXPECT_EQ(area->translatedOriginWithinNewOriginNewExtent(area, {30, 40}, {20, 20}), P(30, 40));
    area->free();
}

// A rectangle that records whether it was moved.
class MoveCounter : public Rectangle {
    QEL_CLASS(MoveCounter, Rectangle)
public:
    // Counts the call and then really moves, so position and count can be checked together. It
    // sees translateWithin's move because that goes through the virtual moveBy.
    Rectangle* moveBy(P d) override {
        ++moves;
        return Rectangle::moveBy(d);
    }
    int moves = 0;
};
QEL_DEFINE_CLASS(MoveCounter, nullptr);

TEST(Rectangle, TranslateWithinMovesOnlyWhenNeeded) {
    Rectangle* area = rect({0, 0}, {100, 100});
    auto* r = MoveCounter::new_();
    r->origin({10, 10})->extent({20, 20});
    EXPECT_EQ(r->translateWithin(area), P(0, 0));
    EXPECT_EQ(r->moves, 0);
    r->origin({95, -3});
    // The return value is the distance moved: from 95 to 80 is -15, from -3 to 0 is 3. The count
    // of 1 below also shows that the origin setter does not pass through moveBy.
    EXPECT_EQ(r->translateWithin(area), P(-15, 3));
    EXPECT_EQ(r->origin(), P(80, 0));
    EXPECT_EQ(r->moves, 1);
    r->moveBy({0, 0});
    EXPECT_EQ(r->origin(), P(80, 0));
    r->free();
    area->free();
}

TEST(Rectangle, RectsIntersectCountsSharedEdgePixels) {
    // Both hold pixel (9, 9). In the next two cases the second rectangle starts at 10, next to the
    // first, and touching is not enough.
    EXPECT_TRUE(rectsIntersect({0, 0}, {10, 10}, {9, 9}, {5, 5}));
    EXPECT_FALSE(rectsIntersect({0, 0}, {10, 10}, {10, 0}, {5, 5}));
    EXPECT_FALSE(rectsIntersect({0, 0}, {10, 10}, {0, 10}, {5, 5}));
    EXPECT_TRUE(rectsIntersect({5, 5}, {1, 1}, {0, 0}, {10, 10}));
}

// A border of 2 left and top, 3 right and bottom.
TEST(ViewGraphics, OutsideAndInsideRectangles) {
    LogView* v = LogView::make("v", {}, {});
    v->nearBorder = {2, 2};
    v->farBorder = {3, 3};
    v->outsideOrigin({10, 10});
    v->outsideExtent({50, 30});
    EXPECT_EQ(v->outsideOrigin(), P(10, 10));
    EXPECT_EQ(v->outsideExtent(), P(50, 30));
    // The inside starts after the near border, 10 + 2 = 12, and ends before the far one: 10 + 50 -
    // 1 - 3 = 56 and 10 + 30 - 1 - 3 = 36.
    EXPECT_EQ(v->origin(), P(12, 12));
    EXPECT_EQ(v->corner(), P(56, 36));
    EXPECT_EQ(v->outsideCorner(), P(59, 39));
    EXPECT_EQ(v->leftBorderWidth(), 2);
    EXPECT_EQ(v->topBorderHeight(), 2);
    EXPECT_EQ(v->rightBorderWidth(), 3);
    EXPECT_EQ(v->bottomBorderHeight(), 3);
    // Rectangle setters place the inside, outside setters the outside.
    v->center({100, 100});
    EXPECT_EQ(v->center(), P(100, 100));
    v->outsideBottomRight({99, 99});
    EXPECT_EQ(v->outsideCorner(), P(99, 99));
    EXPECT_EQ(v->outsideExtent(), P(50, 30));
    v->outsideCenter({0, 0});
    EXPECT_EQ(v->outsideCenter(), P(0, 0));
    // Centring on 0 put the outside origin at (-25, -15), so this corner gives 9 + 25 + 1 = 35 by
    // 4 + 15 + 1 = 20.
    v->outsideCorner({9, 4});
    EXPECT_EQ(v->outsideExtent(), P(35, 20));
    v->outsideWidth(12)->outsideHeight(8);
    EXPECT_EQ(v->outsideExtent(), P(12, 8));
    v->free();
}

TEST(ViewGraphics, CenterWithinShrinksToTheArea) {
    auto* v = ViewGraphics::new_();
    v->outsideExtent({50, 30});
    // The width is cut from 50 to 40 and fills the area, while the height of 30 fits and is
    // centred: 100 + (40 - 30) / 2 = 105.
    v->centerWithinSize({100, 100}, {40, 40});
    EXPECT_EQ(v->outsideOrigin(), P(100, 105));
    EXPECT_EQ(v->outsideExtent(), P(40, 30));
    auto* area = ViewGraphics::new_();
    area->outsideOrigin({0, 0});
    area->outsideExtent({100, 50});
    v->centerWithin(area);
    // The view keeps the 40 by 30 it was cut to above: (100 - 40) / 2 = 30 and (50 - 30) / 2 = 10.
    EXPECT_EQ(v->outsideOrigin(), P(30, 10));
    v->free();
    area->free();
}

TEST(DispObject, DrawingIsTheSubclassesJob) {
    auto* r = ViewGraphics::new_();
    // A plain ViewGraphics raises 991 when asked to display itself, so a subclass has to override
    // this method in order to draw.
    EXPECT_EQ(raisedCode([&] { r->displayAtSizeRuleClipByOnOffsetBy({}, {}, 3, nullptr, nullptr, {}); }), 991);
    r->free();
}

}  // namespace
}  // namespace qel
