// A graph printed on paper that keeps what lies on each page: the view at the page's
// scale under its title, the title left off a graph shown alone, and the screen's parts
// left off the page but back on the screen afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "editor/xygraphview.h"
#include "kinds/xymondev.h"
#include "toolkit/tests/paperdriver.h"
#include "toolkit/button.h"
#include "toolkit/scrollbar.h"

namespace qel {
namespace {

class GraphPrint : public PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        graph = static_cast<XYMonDev*>(XYMonDev::new_());
        graph->changeGraphModeTo(rectangularMode, "Graph");
        graph->name("Sweep");
        view = static_cast<XYGraphView*>(XYGraphView::new_());
        view->model(graph);
        view->outsideOrigin({0, 0});
        view->outsideExtent({320, 240});
        view->attachTo(driver);
    }
    void TearDown() override {
        view->removeFromSuperView();
        view->free();
        graph->free();
        PrintingTest::TearDown();
    }
    XYMonDev* graph = nullptr;
    XYGraphView* view = nullptr;
};

// The 600 x 733 paper takes the 320 x 240 view 1.875 times: a logical page 320 wide, the
// view centred down it below the title, or alone.
TEST_F(GraphPrint, TheTitleStandsOverTheViewUnlessItShowsTheGraphAlone) {
    const struct {
        std::int32_t mode;
        bool titled;
    } cases[] = {{63, true}, {7, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        view->displayMode(c.mode);
        Paper::pages.clear();
        view->plotObject();
        ASSERT_EQ(Paper::pages.size(), 1U);
        const Page& page = Paper::pages[0];
        if (!c.titled) {
            EXPECT_EQ(page, (Page{"box 320x240 0,75"}));
            continue;
        }
        ASSERT_EQ(page.size(), 2U) << ::testing::PrintToString(page);
        int w = 0, h = 0, x = 0, y = 0, tw = 0, th = 0, tx = 0, ty = 0;
        ASSERT_EQ(std::sscanf(page[0].c_str(), "box %dx%d %d,%d", &w, &h, &x, &y), 4) << page[0];
        ASSERT_EQ(std::sscanf(page[1].c_str(), "box %dx%d %d,%d", &tw, &th, &tx, &ty), 4) << page[1];
        EXPECT_EQ(PackedPoint(w, h), PackedPoint(320, 240));
        EXPECT_GT(th, 0);
        // Centred down the 390 high page together, the title right above the view.
        EXPECT_EQ(PackedPoint(x, y), PackedPoint(0, (390 - th - 240) / 2 + th));
        EXPECT_EQ(PackedPoint(tw, tx), PackedPoint(320, 0));
        EXPECT_EQ(ty + th, y);
    }
}

// Scroll bars and the Auto Scale button are not printed; the screen gets them back.
TEST_F(GraphPrint, ScrollBarsAndAutoScaleComeBackAfterPrinting) {
    view->displayMode(63);
    view->plotObject();
    EXPECT_EQ(view->displayMode(), 63);
    EXPECT_EQ(view->superView(), driver);
    EXPECT_EQ(view->hScrollBar()->superView(), view);
    EXPECT_EQ(view->vScrollBar()->superView(), view);
    EXPECT_EQ(view->autoScaleButton()->superView(), view);
}

}  // namespace
}  // namespace qel
