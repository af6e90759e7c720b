/*
 * Prints lines into a scrolling text view and checks which ones its queue keeps and where they end
 * up. The vertical offset is 0 while all lines fit and falls by one line height for each line
 * pushed out at the top. Tests set the height with linesHigh before printing, then compare
 * offsets, line positions or recorded text calls.
 */
#include "toolkit/strfifoview.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/strfifo.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

// The recording driver's text is 13 pixels high; the view adds no line spacing.
constexpr int lh = 13;

class StrFifoViewTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        view = StrFifoView::new_();
        // Without a border, n * lh pixels hold exactly n lines.
        view->borderWidth(0);
        view->attachTo(driver);
    }
    void TearDown() override {
        view->free();
        WidgetTest::TearDown();
    }
    // A view n lines high with room for its scroll bar.
    void linesHigh(int n) {
        view->outsideOrigin({10, 20});
        view->outsideExtent({200, n * lh});
    }
    // The length is fixed, so each text must have at least five bytes; the dots pad the short
    // words.
    void print(const char* text) { view->printLength(text, 5); }
    StrFifoView* view = nullptr;
};

TEST_F(StrFifoViewTest, AFullQueueDropsTheOldestLineAndShowsTheNewestAtTheBottom) {
    linesHigh(3);
    view->maxElements(3);
    for (const char* text : {"one..", "two..", "three", "four."}) print(text);
    auto* queue = static_cast<StrFifo*>(view->model());
    ASSERT_EQ(queue->size(), 3);
    EXPECT_STREQ(queue->strAt(0), "two..");
    EXPECT_STREQ(queue->strAt(2), "four.");
    // The lines moved up by one: the newest ends at the view's bottom.
    EXPECT_EQ(view->yOffset(), 0);
    EXPECT_EQ(view->positionOf(*driver, 2).y() + lh, view->origin().y() + view->extent().y());
}

TEST_F(StrFifoViewTest, ANewLineInATallViewGoesBelowTheOthersWithoutScrolling) {
    linesHigh(10);
    print("one..");
    driver->takeLog();
    print("two..");
    EXPECT_EQ(view->yOffset(), 0);
    bool drawn = false;
    for (const std::string& line : driver->takeLog())
        drawn = drawn || line.rfind("text 'two..' 10," + std::to_string(20 + lh), 0) == 0;
    EXPECT_TRUE(drawn) << "the second line is written one line below the first";
}

TEST_F(StrFifoViewTest, ManyLinesKeepTheNewestInSightAndOnlyVerticalScrollingMoves) {
    linesHigh(4);
    for (int i = 0; i < 12; ++i) print("line.");
    // Twelve lines in a view of four leave eight above it, an offset of -104.
    EXPECT_EQ(view->yOffset(), -8 * lh);
    EXPECT_EQ(view->positionOf(*driver, 11).y() + lh, view->origin().y() + view->extent().y());
    const int x = view->xOffset();
    // Scrolling down by 13 brings one older line back, -104 to -91; the -30 across is ignored.
    view->scroll(-30, lh);
    EXPECT_EQ(view->xOffset(), x);
    EXPECT_EQ(view->yOffset(), -7 * lh);
}

}  // namespace
}  // namespace qel
