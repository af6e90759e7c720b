#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/classrecord.h"
#include "toolkit/scrollbar.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {

// Content of chosen data bounds that moves them when scrolled.
class ScrolledStub : public View {
    QEL_CLASS(ScrolledStub, View)
public:
    int dataTop() override { return dataT; }
    int dataBottom() override { return dataB; }
    int dataLeft() override { return dataT; }
    int dataRight() override { return dataB; }
    int unitHeight() override { return unit; }
    int unitWidth() override { return unit; }
    View* scroll(int dx, int dy) override {
        const int d = dx ? dx : dy;
        dataT += d, dataB += d;
        calls.push_back("scroll " + std::to_string(dx) + "," + std::to_string(dy));
        changed();
        return this;
    }
    View* scrollComplete() override {
        calls.emplace_back("scrollComplete");
        return this;
    }
    int dataT = 0, dataB = 0, unit = 1;
    std::vector<std::string> calls;
};

QEL_DEFINE_CLASS(ScrolledStub, nullptr);

namespace {

using P = PackedPoint;
using Log = std::vector<std::string>;

class ScrollBarTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        content = ScrolledStub::new_();
        content->outsideOrigin({0, 0});
        content->outsideExtent({100, 100});  // visible 0 to 99
    }
    void TearDown() override {
        for (VScrollBar* b : bars) b->free();
        content->free();
        WidgetTest::TearDown();
    }
    VScrollBar* bar(VScrollBar* b, P origin, P extent) {
        bars.push_back(b);
        b->outsideOrigin(origin);
        b->model(content);
        b->outsideExtent(extent);
        return b;
    }
    ScrolledStub* content;
    std::vector<VScrollBar*> bars;
};

TEST_F(ScrollBarTest, ThumbFollowsTheVisibleShare) {
    struct Case {
        const char* name;
        int length, dataT, dataB;
        int troughLow, troughHigh, thumbLow, thumbHigh;
    };
    const std::vector<Case> cases = {
        {"all visible", 130, 0, 99, 15, 114, 15, 114},
        {"content inside the visible part", 130, 10, 50, 15, 114, 15, 114},
        {"upper half visible", 130, 0, 199, 15, 114, 15, 64},
        {"scrolled to the end", 130, -100, 99, 15, 114, 65, 114},
        {"tiny thumb grows to seven", 130, 0, 9999, 15, 114, 12, 18},
        {"short trough", 40, 0, 999, 15, 24, 12, 18},
        {"no content", 130, 0, 0, 15, 114, 15, 114},
    };
    for (const Case& c : cases) {
        content->dataT = c.dataT, content->dataB = c.dataB;
        VScrollBar* v = bar(VScrollBar::new_(), {200, 0}, {15, c.length});
        EXPECT_EQ(v->troughLow(), c.troughLow) << c.name;
        EXPECT_EQ(v->troughHigh(), c.troughHigh) << c.name;
        EXPECT_EQ(v->thumbLow(), c.thumbLow) << c.name;
        EXPECT_EQ(v->thumbHigh(), c.thumbHigh) << c.name;
        // The horizontal bar lays out the same along x.
        VScrollBar* h = bar(HScrollBar::new_(), {0, 200}, {c.length, 15});
        EXPECT_EQ(h->thumbLow(), c.thumbLow) << c.name;
        EXPECT_EQ(h->thumbHigh(), c.thumbHigh) << c.name;
    }
}

TEST_F(ScrollBarTest, NoRoomForATroughKeepsTheOldThumb) {
    content->dataT = 0, content->dataB = 199;
    VScrollBar* v = bar(VScrollBar::new_(), {200, 0}, {15, 130});
    v->outsideExtent({15, 30});
    EXPECT_EQ(v->thumbLow(), 15);
    EXPECT_EQ(v->thumbHigh(), 64);
}

TEST_F(ScrollBarTest, FollowsItsModelsChanges) {
    content->dataT = 0, content->dataB = 199;
    VScrollBar* v = bar(VScrollBar::new_(), {200, 0}, {15, 130});
    content->scroll(0, -100);
    EXPECT_EQ(v->thumbLow(), 65);
    // A new model is not a change of content.
    content->dataT = 0;
    content->changed(Change::newModel);
    EXPECT_EQ(v->thumbLow(), 65);
}

// Data 0 to 199 in a 100-pixel view; the trough runs from 15 to 114, 100 pixels, so one
// pixel of thumb is two of data.
TEST_F(ScrollBarTest, DraggingTheThumbScrollsByItsShareOfTheData) {
    content->dataT = 0, content->dataB = 199;
    content->unit = 5;
    VScrollBar* v = bar(VScrollBar::new_(), {200, 0}, {15, 130});
    v->attachTo(driver);
    pressDragRelease({207, 30}, {{207, 32}, {207, 40}, {207, 80}, {207, 81}});
    // 2 pixels is 4 of data, less than a unit; then 10 and 50 pixels from the start;
    // the last pixel is 2 of data past the content's place, again less than a unit.
    EXPECT_EQ(content->calls, (Log{"scroll 0,-20", "scroll 0,-80", "scrollComplete"}));
    EXPECT_EQ(content->dataT, -100);
}

TEST_F(ScrollBarTest, DraggingTheWholeTroughScrollsTheWholeRange) {
    content->dataT = 0, content->dataB = 199;
    VScrollBar* h = bar(HScrollBar::new_(), {0, 200}, {130, 15});
    h->attachTo(driver);
    pressDragRelease({20, 207}, {{119, 207}});
    EXPECT_EQ(content->calls, (Log{"scroll -199,0", "scrollComplete"}));
}

TEST_F(ScrollBarTest, HoldingAnArrowScrollsPausesThenRepeats) {
    content->dataT = -50, content->dataB = 149;
    VScrollBar* v = bar(VScrollBar::new_(), {200, 0}, {15, 130});
    v->attachTo(driver);
    send(InputMessage::leftButtonDown, {.point = {207, 5}});
    // Held: two moves arrive within the pause and scroll nothing; the clock passes it,
    // and each of the next two moves scrolls once more.
    send(InputMessage::mouseMove, {.point = {207, 5}});
    send(InputMessage::mouseMove, {.point = {207, 6}});
    pump.steps.push_back([this] {
        pump.now += 0.31;
        send(InputMessage::mouseMove, {.point = {207, 6}});
    });
    pump.steps.push_back([this] { send(InputMessage::mouseMove, {.point = {207, 6}}); });
    pump.steps.push_back([this] { send(InputMessage::mouseMove, {.point = {207, 6}}); });
    pump.steps.push_back([this] { send(InputMessage::leftButtonUp, {.point = {207, 6}}); });
    dispatchNext();
    EXPECT_EQ(content->calls, (Log{"scroll 0,1", "scroll 0,1", "scroll 0,1", "scrollComplete"}));
    content->calls.clear();
    pressDragRelease({207, 125}, {});
    EXPECT_EQ(content->calls, (Log{"scroll 0,-1", "scrollComplete"}));
}

TEST_F(ScrollBarTest, TroughClicksPage) {
    content->dataT = -100, content->dataB = 199;
    VScrollBar* v = bar(VScrollBar::new_(), {200, 0}, {15, 130});
    v->attachTo(driver);
    ASSERT_GT(v->thumbLow(), 20);
    pressDragRelease({207, 17}, {});
    pressDragRelease({207, 110}, {});
    // A page is the inside height less one pixel and one unit.
    EXPECT_EQ(content->calls, (Log{"scroll 0,98", "scroll 0,-98"}));
}

}  // namespace
}  // namespace qel
