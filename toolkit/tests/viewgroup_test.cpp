/*
 * Checks how view groups place and size their sub-views, and how they scroll, find views, list
 * focusable ones, pass on colours and wrap text. Box is a leaf whose size, stretch and focus
 * answers a test can choose. Setting a group's extent runs the layout, so tests set options and
 * box flags first and read the resulting origins and extents afterwards. The expected numbers rest
 * on an edge of 5 pixels round the group and 5 between neighbours.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/stringview.h"
#include "toolkit/tabvg.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {

// A leaf of chosen default size, stretch and focus answers.
class Box : public View {
    QEL_CLASS(Box, View)
public:
    // Attaches the box at the end of the group, so the order of the calls gives the index used to
    // find it again.
    static Box* make(const char* name, PackedPoint size, ViewGroup* group) {
        auto* b = Box::new_();
        b->label = name;
        b->size = size;
        b->attachTo(group);
        return b;
    }
    PackedPoint defaultExtent() override { return size; }
    bool canStretchX() override { return stretchX; }
    bool canStretchY() override { return stretchY; }
    bool couldTakeFocus() override { return could; }
    bool canTakeFocus() override { return can; }
    void killFocus() override {
        if (refuse) currentDispDriver->setFocus(this);
    }
    // Sets both focus answers; a box that never gets this call stays out of the field list.
    Box* focusable() {
        could = can = true;
        return this;
    }
    std::string label;
    PackedPoint size;
    bool stretchX = false, stretchY = false, could = false, can = false, refuse = false;
};

QEL_DEFINE_CLASS(Box, nullptr);

namespace {

using P = PackedPoint;

class ViewGroupTest : public WidgetTest {
protected:
    // The groups are freed while what the base fixture set up is still there.
    void TearDown() override {
        for (View* g : groups) g->free();
        WidgetTest::TearDown();
    }
    // Registers a view for TearDown to free and returns it with its own type, so the call can wrap
    // a creation.
    template <class G>
    G* keep(G* g) {
        groups.push_back(g);
        return g;
    }
    // The group at (100, 50) holding boxes of the given widths, all 20 high.
    ViewGroup* row(const std::vector<int>& widths) {
        // The origin is off zero on purpose of the checks: sub-views are placed in absolute
        // coordinates, so expected values include 100 and 50.
        ViewGroup* g = keep(ViewGroup::horizontal());
        g->outsideOrigin({100, 50});
        for (std::size_t i = 0; i < widths.size(); ++i) Box::make(std::to_string(i).c_str(), {widths[i], 20}, g);
        return g;
    }
    // The cast is unchecked, so the index must belong to a Box.
    Box* at(ViewGroup* g, int i) { return static_cast<Box*>(g->subViews()->at(i)); }
    std::vector<View*> groups;
};

TEST_F(ViewGroupTest, SpareRoomIsSpreadAsEqualGaps) {
    ViewGroup* g = row({40, 40, 40});
    // The 60 is 200 less two edges of 5, less 120 for the boxes and 10 for the two spaces.
    g->extent({200, 30});
    // Free room 60; step (60 + 10) / 3; half a step before the first.
    EXPECT_EQ(RecordingDriver::text(at(g, 0)->outsideOrigin()), "116,55");
    // Counted from 105, the offsets are 11.67, 75 and 138.33. The fraction has to be carried along
    // and dropped only in the final position: a step cut to 23 would put this box at 179.
    EXPECT_EQ(RecordingDriver::text(at(g, 1)->outsideOrigin()), "180,55");
    EXPECT_EQ(RecordingDriver::text(at(g, 2)->outsideOrigin()), "243,55");
    EXPECT_EQ(RecordingDriver::text(at(g, 2)->outsideExtent()), "40,20");
}

TEST_F(ViewGroupTest, OneStretchableViewTakesAllTheRoom) {
    ViewGroup* g = row({40, 40, 40});
    g->bottomJustify();  // ignored while stretching: all are centred
    at(g, 1)->stretchX = true;
    // The edges leave 190, the spaces 180 and the two fixed boxes 100 for the middle one. Next to
    // each other they start at 105, 105 + 40 + 5 = 150 and 150 + 100 + 5 = 255.
    g->extent({200, 30});
    EXPECT_EQ(RecordingDriver::text(at(g, 0)->outsideOrigin()), "105,55");
    EXPECT_EQ(RecordingDriver::text(at(g, 1)->outsideOrigin()), "150,55");
    EXPECT_EQ(RecordingDriver::text(at(g, 1)->outsideExtent()), "100,20");
    EXPECT_EQ(RecordingDriver::text(at(g, 2)->outsideOrigin()), "255,55");
}

TEST_F(ViewGroupTest, JustificationAcrossTheRow) {
    struct Case {
        ViewGroup* (ViewGroup::*justify)();
        const char* origin;
    };
    for (const Case& c : std::vector<Case>{{&ViewGroup::topJustify, "105,50"},
                                           {&ViewGroup::vcenterJustify, "105,60"},
                                           {&ViewGroup::bottomJustify, "105,71"}}) {
        ViewGroup* g = row({40});
        // Without equal spacing the row starts right at the edge, x 105, whatever room is left.
        g->spaceViewsEqually(false);
        (g->*c.justify)();
        // Across a row the edge does not count: the top is 50 itself, and the centre is 50 + (40 -
        // 20) / 2 = 60.
        g->extent({200, 40});
        EXPECT_EQ(RecordingDriver::text(at(g, 0)->outsideOrigin()), c.origin);
    }
}

TEST_F(ViewGroupTest, ColumnPlacesByHorizontalJustification) {
    struct Case {
        ViewGroup* (ViewGroup::*justify)();
        const char* first;
        const char* second;
    };
    for (const Case& c : std::vector<Case>{{&ViewGroup::leftJustify, "105,55", "105,80"},
                                           {&ViewGroup::rightJustify, "355,55", "385,80"},
                                           {&ViewGroup::centerJustify, "230,55", "245,80"}}) {
        ViewGroup* g = keep(ViewGroup::vertical());
        g->outsideOrigin({100, 50});
        Box::make("a", {40, 20}, g);
        Box::make("b", {10, 20}, g);
        g->spaceViewsEqually(false);
        (g->*c.justify)();
        // Unlike across a row, the edge counts here: left is 100 + 5, right is 400 - 5 - 40 = 355
        // for the wide box and 385 for the narrow one. Downwards, 55 + 20 + 5 gives 80.
        g->extent({300, 100});
        EXPECT_EQ(RecordingDriver::text(at(g, 0)->outsideOrigin()), c.first);
        EXPECT_EQ(RecordingDriver::text(at(g, 1)->outsideOrigin()), c.second);
    }
}

TEST_F(ViewGroupTest, StretchAcrossGivesTheFullInsideHeight) {
    ViewGroup* g = row({40, 40});
    at(g, 0)->stretchY = true;
    // The inside is 60 less two edges, 50 high. The box that does not stretch keeps its 20.
    g->extent({200, 60});
    EXPECT_EQ(RecordingDriver::text(at(g, 0)->outsideExtent()), "40,50");
    EXPECT_EQ(RecordingDriver::text(at(g, 1)->outsideExtent()), "40,20");
}

TEST_F(ViewGroupTest, DefaultExtentAddsSizesSpacesAndEdges) {
    struct Case {
        const char* name;
        bool horizontal, sameSize, layout;
        const char* want;
    };
    const std::vector<Case> cases = {
        {"row", true, false, true, "140,30"},           // 30 + 40 + 50 + 2 x 5 + edges
        {"row, same size", true, true, true, "170,30"},  // 3 x 50
        {"column", false, false, true, "60,80"},        // 3 x 20 + 2 x 5 + edges
        {"column, same size", false, true, true, "60,80"},
        {"no layout", true, false, false, "0,0"},
    };
    for (const Case& c : cases) {
        ViewGroup* g = row({30, 40, 50});
        // The same three boxes then stand in a column: the widest gives 50 + 10 and the heights
        // add up. They are all 20 high, so same size changes nothing there.
        if (!c.horizontal) g->makeVertical();
        g->viewsSameSize(c.sameSize)->doLayout(c.layout);
        EXPECT_EQ(RecordingDriver::text(g->defaultExtent()), c.want) << c.name;
    }
    // An empty group still needs its edges, 5 on either side.
    EXPECT_EQ(RecordingDriver::text(keep(ViewGroup::vertical())->defaultExtent()), "10,10");
    // 30000 plus edges exceeds the limit, so the width is answered as 20000; the height stays 10 +
    // 10.
    Box* huge = Box::make("huge", {30000, 10}, row({}));
    EXPECT_EQ(RecordingDriver::text(static_cast<ViewGroup*>(huge->superView())->defaultExtent()), "20000,20");
}

TEST_F(ViewGroupTest, SameSizeGivesEveryViewTheLargest) {
    ViewGroup* g = row({30, 40, 50});
    // The default extent already counts three boxes of 50, so the layout has exactly the room it
    // needs.
    g->viewsSameSize(true)->extent(g->defaultExtent());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(RecordingDriver::text(at(g, i)->outsideExtent()), "50,20");
}

TEST_F(ViewGroupTest, WithoutLayoutOnlyTheGroupResizes) {
    ViewGroup* g = row({40});
    at(g, 0)->outsideOrigin({7, 7});
    // With layout off the new extent applies to the group alone, and the box stays where it was
    // put.
    g->doLayout(false)->extent({200, 30});
    EXPECT_EQ(RecordingDriver::text(at(g, 0)->outsideOrigin()), "7,7");
    EXPECT_EQ(RecordingDriver::text(g->extent()), "200,30");
}

TEST_F(ViewGroupTest, FixedViewsNeverStretch) {
    ViewGroup* g = row({40});
    at(g, 0)->stretchX = true;
    auto* fixed = FixedView::new_()->minimumExtent({100, 30});
    fixed->attachTo(g);
    // The stretching box gets what the fixed view leaves: 400 - 10 for the edges - 5 for the space
    // - 100 = 285.
    g->extent({400, 40});
    EXPECT_EQ(RecordingDriver::text(fixed->outsideExtent()), "100,30");
    EXPECT_EQ(RecordingDriver::text(at(g, 0)->outsideExtent()), "285,20");
    // Same size would otherwise override each view's own size; the fixed view has to keep its
    // minimum even then.
    g->viewsSameSize(true)->reLayout();
    EXPECT_EQ(RecordingDriver::text(fixed->outsideExtent()), "100,30");
    // With no minimum set, a fixed view answers 20 x 20.
    EXPECT_EQ(RecordingDriver::text(keep(FixedView::new_())->defaultExtent()), "20,20");
}

TEST_F(ViewGroupTest, ScrollOffsetsStayBetweenGroupMinusContentAndZero) {
    ViewGroup* g = keep(ViewGroup::vertical());
    g->outsideOrigin({0, 0});
    Box* content = Box::make("content", {100, 500}, g);
    g->doLayout(false)->extent({300, 200});
    g->scroll(-50, 0);  // content narrower than the group: no x scrolling
    EXPECT_EQ(g->xScrollOffset(), 0);
    // The lowest offset is group less content, 200 - 500 = -300, where the content's last row is
    // -300 + 500 - 1 = 199, the last row of the group.
    g->scroll(0, -1000);
    EXPECT_EQ(g->yScrollOffset(), -300);
    EXPECT_EQ(g->dataTop(), -300);
    EXPECT_EQ(g->dataBottom(), 199);
    // The arguments are relative to the current offset, so 50 leads from -300 to -250.
    g->scroll(0, 50);
    EXPECT_EQ(g->yScrollOffset(), -250);
    g->scroll(0, 1000);
    EXPECT_EQ(g->yScrollOffset(), 0);
    EXPECT_EQ(RecordingDriver::text(content->outsideOrigin()), "0,0");
}

TEST_F(ViewGroupTest, HitTestAnswersTheTopmostLeaf) {
    ViewGroup* outer = keep(ViewGroup::horizontal());
    Box* under = Box::make("under", {50, 50}, outer);
    ViewGroup* inner = ViewGroup::vertical();
    inner->attachTo(outer);
    Box* over = Box::make("over", {50, 50}, inner);
    for (View* v : std::vector<View*>{outer, under, inner, over}) {
        v->outsideOrigin({0, 0});
        v->outsideExtent({50, 50});
    }
    outer->clearErasedFlag();
    // All four views cover the point. The inner group was attached last and is searched first,
    // down to its leaf.
    EXPECT_EQ(outer->subViewContaining({10, 10}), over);
    over->outsideOrigin({100, 100});
    // The inner group still contains the point but has no leaf there. It is not the answer itself;
    // the search goes on to the view behind it.
    EXPECT_EQ(outer->subViewContaining({10, 10}), under);
    EXPECT_EQ(outer->subViewContaining({300, 300}), nullptr);
}

TEST_F(ViewGroupTest, FieldListIsDepthFirst) {
    ViewGroup* outer = keep(ViewGroup::vertical());
    Box::make("a", {1, 1}, outer)->focusable();
    ViewGroup* inner = ViewGroup::horizontal();
    inner->attachTo(outer);
    Box::make("b", {1, 1}, inner)->focusable();
    Box::make("label", {1, 1}, inner);
    Box::make("c", {1, 1}, inner)->focusable();
    Box::make("d", {1, 1}, outer)->focusable();
    // The inner group is walked at its own place in the order, which puts b and c before d. The
    // plain label box is skipped, and the list is the caller's to free.
    Collection* list = outer->fieldList();
    std::string order;
    for (int i = 0; i < list->size(); ++i) order += static_cast<Box*>(list->at(i))->label;
    EXPECT_EQ(order, "abcd");
    list->free();
}

TEST_F(ViewGroupTest, ColoursReachSubViewsOnlyWhenAsked) {
    ViewGroup* g = row({10});
    auto* label = StringView::new_();
    label->attachTo(g);
    // The label is attached already, so the group has to hand the value down at once. The form
    // without an argument reads it back.
    g->foregroundColorIndex(7);
    EXPECT_EQ(label->foregroundColorIndex(), 7);
    g->font(3);
    EXPECT_EQ(label->font(), 3);
}

// The recording driver's text is 8 pixels a byte.
TEST_F(ViewGroupTest, TextGroupsWrapAtTheMaximumWidth) {
    struct Case {
        const char* name;
        const char* text;
        int maxWidth;
        std::vector<std::string> lines;
    };
    // At 8 pixels a byte, "one two " is exactly 64 wide, so its blank stays at 64 and goes at 60,
    // where just the 56 of "one two" fit. A width of 32 cuts words after four letters. At width 0
    // a line still takes one letter, without which the wrapping could not advance.
    const std::vector<Case> cases = {
        {"fits", "one two", 100, {"one two"}},
        {"a blank that fits stays", "one two three", 64, {"one two ", "three"}},
        {"a blank at the break goes", "one two three", 60, {"one two", "three"}},
        {"backslash n", "a\\nb", 100, {"a", "b"}},
        {"newlines alone", "\n\n", 100, {" ", " "}},
        {"a long word is cut", "abcdefghij", 32, {"abcd", "efgh", "ij"}},
        {"cut word then text", "abcdefgh ij", 32, {"abcd", "efgh", "ij"}},
        {"zero width still ends", "ab", 0, {"a", "b"}},
    };
    for (const Case& c : cases) {
        // The leading 0 is the font; 2 and 4 are the background and foreground checked below.
        ViewGroup* g =
            keep(ViewGroup::createTextVGStrMaxWidthBackgroundIndexForegroundIndex(0, c.text, c.maxWidth, 2, 4));
        std::vector<std::string> lines;
        for (int i = 0; i < g->subViews()->size(); ++i) {
            // Each wrapped line is a StringView of its own, in reading order.
            auto* label = static_cast<StringView*>(g->subViews()->at(i));
            lines.emplace_back(label->str());
            EXPECT_EQ(label->foregroundColorIndex(), 4);
        }
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_TRUE(g->isVertical());
        EXPECT_EQ(g->backgroundColorIndex(), 2);
    }
    // Measuring stops at the first blank, 3 x 8 = 24. A leading blank counts as a word of one
    // byte, and a leading backslash n has no width.
    EXPECT_EQ(ViewGroup::widthOfWordInFont("abc def", 0), 24);
    EXPECT_EQ(ViewGroup::widthOfWordInFont(" abc", 0), 8);
    EXPECT_EQ(ViewGroup::widthOfWordInFont("\\nabc", 0), 0);
}

}  // namespace
}  // namespace qel
