/*
 * Checks where PrintLayout puts groups, titles, lines and labels on paper, and that screenDump
 * returns a view to its place. A test fills a layout through startGroup, the add calls and
 * endGroup, or through printLine, then frees it and compares Paper::pages, by then complete with
 * the last page and the index. Each page is a list of texts in quotes and boxes with their size,
 * followed by their position on the sheet. A page is 600 wide, and y 33 is the first position
 * under the plain header.
 */
#include "toolkit/printlayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/dockedframe.h"
#include "toolkit/stringview.h"
#include "toolkit/tests/paperdriver.h"

namespace qel {

namespace {

// The header is 13 + 20 high: pages of 733 leave 700 for the layout.
class PrintLayoutTest : public PrintingTest {
protected:
    // The date is replaced by a fixed text so that the expected pages do not depend on the day.
    // The caller must free the layout, which also finishes the printing.
    PrintLayout* layout() {
        PrintLayout* l = PrintLayout::new_();
        l->dateView()->str("DATE");
        return l;
    }
    static View* box(int w, int h) {
        View* v = View::new_();
        v->outsideExtent({w, h});
        return v;
    }
    // Adds a whole group: a box 100 wide under an optional title. A title takes 23 units of height
    // and makes the group a candidate for the index.
    static void group(PrintLayout* l, int h, const char* title = nullptr) {
        l->startGroup();
        if (title) l->addTitle(title);
        l->addViewToBottom(box(100, h));
        l->endGroup();
    }
};

TEST_F(PrintLayoutTest, GroupsFollowWithAGapAndANewPageWhenTheNextNoLongerFits) {
    PrintLayout* l = layout();
    EXPECT_EQ(l->outsideOrigin().y(), 33);
    EXPECT_EQ(l->extent().y(), 700);
    group(l, 300);
    group(l, 300);
    group(l, 100);  // 700 - 640 < 100 + 40
    group(l, 700 - 100 - 40);  // fills the rest of the page to the last unit
    l->free();
    ASSERT_EQ(Paper::pages.size(), 2u);
    // The second box stands at 33 + 300 + 40 = 373. On the next page 100 + 40 + 560 comes to
    // exactly 700, which still fits.
    EXPECT_EQ(Paper::pages[0], (Page{"'1' 588,0", "'DATE' 0,0", "box 100x300 0,33", "box 100x300 0,373"}));
    EXPECT_EQ(Paper::pages[1], (Page{"'2' 588,0", "'DATE' 0,0", "box 100x100 0,33", "box 100x560 0,173"}));
}

TEST_F(PrintLayoutTest, AGroupAsHighAsThePageSitsAtTheTop) {
    PrintLayout* l = layout();
    // The first group on a page has no gap above it, or 700 would not fit.
    group(l, 700);
    l->free();
    ASSERT_EQ(Paper::pages.size(), 1u);
    EXPECT_EQ(Paper::pages[0].back(), "box 100x700 0,33");
}

// A group 1.5 pages wide and 2 high: tiles left to right, top to bottom; the
// bottom-right tile holds nothing and is not printed.
TEST_F(PrintLayoutTest, AGroupLargerThanAPagePrintsAsTilesWithoutEmptyOnes) {
    PrintLayout* l = layout();
    group(l, 50);
    l->startGroup();
    l->addViewToBottom(box(50, 50));
    l->addViewToSideWithSpacingForceIt(box(200, 50), 639, true);  // x 690
    l->addViewToBottomWithSpacing(box(50, 50), 1290);              // y 1340
    // The group is cut into tiles of 600 by 700, two across and two down. It starts a page of its
    // own although the first page has room left.
    ASSERT_EQ(l->group()->outsideExtent(), PackedPoint(890, 1390));
    l->endGroup();
    l->free();
    ASSERT_EQ(Paper::pages.size(), 4u);
    EXPECT_EQ(Paper::pages[0].back(), "box 100x50 0,33");
    EXPECT_EQ(Paper::pages[1], (Page{"'2' 588,0", "'DATE' 0,0", "box 50x50 0,33"}));
    // A tile shows its part from its own top left: x 690 becomes 690 - 600 = 90, and on the next
    // page y 1340 becomes 1340 - 700 + 33 = 673.
    EXPECT_EQ(Paper::pages[2], (Page{"'3' 588,0", "'DATE' 0,0", "box 200x50 90,33"}));
    EXPECT_EQ(Paper::pages[3], (Page{"'4' 588,0", "'DATE' 0,0", "box 50x50 0,673"}));
}

TEST_F(PrintLayoutTest, IndexTitlesAreIndentedByTheLevelsTheyShareWithThePreviousOne) {
    struct Case {
        const char* title;
        const char* previous;
        std::string listed;
    };
    // A level counts as shared only when a colon follows it in both titles, and each shared level
    // becomes six spaces. So "Main:Loop" after "Main" stays whole, while "A:B:C" after "A:B:D" is
    // indented by twelve. A space after the colon is dropped, and a title with nothing after its
    // colon stays whole.
    const Case cases[] = {
        {"Main", nullptr, "Main"},
        {"Main:Other", "Main:Loop", "      Other"},
        {"Main:Loop", "Main", "Main:Loop"},
        {"Main", "Main", "Main"},
        {"A:B:C", "A:B:D", "            C"},
        {"A:B", "A:C:D", "      B"},
        {"Main: Sub", "Main:Loop", "      Sub"},
        {"Main Loop", "Main:Loop", "Main Loop"},
        {"Main:", "Main:Loop", "Main:"},
    };
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, so the first title passes null
        // below and uses the empty text only in the message.
        const std::string previous = c.previous ? c.previous : "";
        EXPECT_EQ(PrintLayout::indentedIndexTitle(c.title, c.previous ? &previous : nullptr), c.listed)
            << c.title << " after " << previous;
    }
}

TEST_F(PrintLayoutTest, TitlesBeyondPageOneEndInAnIndexPageWithDotsAndPages) {
    PrintLayout* l = layout();
    group(l, 300, "Main");
    group(l, 500, "Main:Loop");  // with its title too high for the rest of page 1
    l->free();
    ASSERT_EQ(Paper::pages.size(), 3u);
    // Lines 525 wide (600 - 600 / 8), indented 20, dotted to that width, the page beside.
    auto dotted = [](std::string t, int dots) {
        while (dots-- > 0) t += ".  ";
        return t;
    };
    // Dots are added until the text reaches 525. At 8 a character "Main" is 32 wide and each ".  "
    // adds 24: 20 of them give 512, 21 give 536.
    EXPECT_EQ(Paper::pages[2], (Page{"'3' 588,0", "'DATE' 0,0", "'Index Page' 0,33",
                                     "'" + dotted("Main", 21) + "' 20,56", "'  1' 556,56",
                                     "'" + dotted("Main:Loop", 19) + "' 20,79", "'  2' 556,79"}));
}

TEST_F(PrintLayoutTest, NoIndexPageWhileEveryTitleIsOnPageOneOrTheHeaderIsOff) {
    PrintLayout* l = layout();
    group(l, 100, "Main");
    group(l, 100, "Main:Loop");
    l->free();
    EXPECT_EQ(Paper::pages.size(), 1u);

    // The list of pages outlives a layout, so the first half's page has to go before the second is
    // counted.
    Paper::pages.clear();
    l = layout();
    l->turnOffPageHeader();
    EXPECT_EQ(l->outsideOrigin(), PackedPoint(0, 0));
    EXPECT_EQ(l->extent(), PackedPoint(600, 733));
    // With its title the group is 723 high, which fits only because the header's 33 units are
    // free. The second title falls on page two, yet no index page follows.
    group(l, 700, "Main");
    group(l, 700, "Main:Loop");
    l->free();
    ASSERT_EQ(Paper::pages.size(), 2u);
    EXPECT_EQ(Paper::pages[1], (Page{"'Main:Loop' 0,0", "box 100x700 0,23"}));
}

TEST_F(PrintLayoutTest, AMainTitleIsCentredAboveTheDateAndThePageNumber) {
    PrintLayout* l = layout();
    l->setMainTitle("prog.qel");  // 64 + 6 wide
    // The main title moves everything down by 19: the layout from 33 to 52, the date and page
    // number from 0 to 19. Centred, the title starts at (600 - 70) / 2 = 265.
    EXPECT_EQ(l->outsideOrigin().y(), 13 + 13 + 26);
    l->printLine("hello");
    l->free();
    ASSERT_EQ(Paper::pages.size(), 1u);
    EXPECT_EQ(Paper::pages[0],
              (Page{"'1' 588,19", "'DATE' 0,19", "'hello' 0,52", "'prog.qel' 265,0"}));
}

TEST_F(PrintLayoutTest, LinesFillAPageThenStartTheNext) {
    PrintLayout* l = layout();
    // Lines follow without the gap of groups: 53 take 689 units and a 54th would need 702. The
    // last on page one is at 33 + 52 * 13 = 709.
    for (int i = 0; i < 54; ++i) l->printLine(std::to_string(i).c_str());  // 53 lines of 13 fit in 700
    l->free();
    ASSERT_EQ(Paper::pages.size(), 2u);
    EXPECT_EQ(Paper::pages[0].back(), "'52' 0,709");
    EXPECT_EQ(Paper::pages[1], (Page{"'2' 588,0", "'DATE' 0,0", "'53' 0,33"}));
}

// With letters, rows (260 - 20 + 50) / 100 = 2 and columns (250 - 0 + 50) / 100 = 3.
TEST_F(PrintLayoutTest, AMappedViewGetsLetteredRowsAndNumberedColumns) {
    PrintLayout* l = layout();
    l->startGroup();
    l->mapViewAndAddToBottomUseLettersTerminalWidthTitleBarHeight(box(250, 260), true, 0, 20);
    l->endGroup();
    l->free();
    ASSERT_EQ(Paper::pages.size(), 1u);
    // Row labels 12 wide: the view starts at 18; column i at 100 i - 6 + 18 - 50.
    const int y = 33;
    // Column numbers are printed twice, above the view and below it at 21 + 260 + 8 = 289. Row
    // letters stand once, at the left, 100 apart like the columns.
    EXPECT_EQ(Paper::pages[0],
              (Page{"'1' 588,0", "'DATE' 0,0", "'A' 0," + std::to_string(y + 83), "'B' 0," + std::to_string(y + 183),
                    "'1' 62," + std::to_string(y), "'1' 62," + std::to_string(y + 289), "'2' 162," + std::to_string(y),
                    "'2' 162," + std::to_string(y + 289), "'3' 262," + std::to_string(y),
                    "'3' 262," + std::to_string(y + 289), "box 250x260 18," + std::to_string(y + 21)}));
}

// A view printed as it stands is lent to the page and comes back to its place.
TEST_F(PrintLayoutTest, AViewPrintedAsItStandsComesBackToItsPlace) {
    Owned<View> holder(box(300, 200));
    holder->attachTo(driver);
    holder->outsideOrigin({10, 20});
    // Declared after its holder, so it is destroyed first, while the view it is attached to still
    // exists.
    Owned<View> v(box(120, 80));
    v->attachTo(holder.get());
    v->outsideOrigin({50, 60});
    v->screenDump();
    ASSERT_EQ(Paper::pages.size(), 1u);
    // The view prints at the top left under the header, whatever its place in the holder.
    EXPECT_EQ(Paper::pages[0].back(), "box 120x80 0,33");
    EXPECT_EQ(v->superView(), holder.get());
    EXPECT_EQ(v->outsideOrigin(), PackedPoint(50, 60));
    EXPECT_FALSE(v->erased());
}

// The focus taken away while the view is on the page comes back to the view that had it.
TEST_F(PrintLayoutTest, TheFocusComesBackToTheViewThatHadIt) {
    Owned<View> holder(box(300, 200));
    holder->attachTo(driver);
    Owned<View> v(box(120, 80));
    v->attachTo(holder.get());
    View* field = box(20, 10);
    field->attachTo(v.get());
    // The focus is on a view inside the printed one, so it is this inner view that must be
    // remembered.
    driver->setFocus(field);
    v->screenDump();
    EXPECT_EQ(driver->getFocus(), field);
    field->free();
}

// Without a printer the error goes on, and the view is back in its place first.
class ScreenDumpWithoutPrinter : public WidgetTest {};

TEST_F(ScreenDumpWithoutPrinter, TheViewIsBackInItsPlaceWithItsFocusAndTheErrorGoesOn) {
    Owned<View> holder(View::new_());
    holder->outsideExtent({300, 200});
    holder->attachTo(driver);
    Owned<View> v(View::new_());
    v->outsideExtent({120, 80});
    v->attachTo(holder.get());
    v->outsideOrigin({50, 60});
    driver->setFocus(v.get());
    // raisedCode runs the dump and returns the code of the error it raises; the checks after it
    // see the state left behind by the failed print.
    EXPECT_EQ(raisedCode([&] { v->screenDump(); }), 801);
    EXPECT_EQ(v->superView(), holder.get());
    EXPECT_EQ(v->outsideOrigin(), PackedPoint(50, 60));
    EXPECT_EQ(driver->getFocus(), v.get());
}

}  // namespace
}  // namespace qel
