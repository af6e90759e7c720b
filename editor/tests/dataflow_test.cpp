#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "editor/tests/workareatesting.h"
#include "model/modelsession.h"
#include "toolkit/polyline.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

// Values seen travelling along lines: a source of two outputs joined to a sink of two
// inputs, output k to input k, on a work area in a shown window.
class DataFlow : public WorkAreaInput {
protected:
    void SetUp() override {
        WorkAreaInput::SetUp();
        source = object({50, 50}, 0, 2);
        sink = object({300, 150}, 2, 0);
        first = join(source, 1, sink, 1);
        second = join(source, 2, sink, 2);
        modelSession().dataFlowEnabled = true;
        // The fastest boxes: the test watches where they go, not how fast.
        PolyLine::torpedoRate(10);
    }
    void TearDown() override {
        PolyLine::torpedoRate(6);
        modelSession().dataFlowEnabled = false;
        WorkAreaInput::TearDown();
    }
    // The lines a travelling box was drawn on, found by the boxes whose centre lies
    // inside a horizontal segment (the vertical ones of both lines share their x). A
    // box's edges are 11 wide and 2 high; its top edge is 5 above its centre, its bottom
    // edge 4 below.
    std::set<std::string> travelledOn(const std::function<void()>& fire) {
        driver->log.clear();
        fire();
        std::set<std::string> on;
        for (const std::string& fill : driver->log) {
            int c = 0, x = 0, y = 0, w = 0, h = 0;
            if (std::sscanf(fill.c_str(), "fill c%d %d,%d+%d,%d", &c, &x, &y, &w, &h) != 5 || w != 11 || h != 2) continue;
            for (const PackedPoint centre : {PackedPoint(x + 5, y + 5), PackedPoint(x + 5, y - 4)}) {
                if (onHorizontal(first, centre)) on.insert("first");
                if (onHorizontal(second, centre)) on.insert("second");
            }
        }
        return on;
    }

    static bool onHorizontal(const PolyLine* line, PackedPoint p) {
        for (int i = 0; i + 1 < line->numPoints(); ++i) {
            const PackedPoint a = line->pointList()[i], b = line->pointList()[i + 1];
            if (a.y() == b.y() && p.y() == a.y() && p.x() > std::min(a.x(), b.x()) && p.x() < std::max(a.x(), b.x()))
                return true;
        }
        return false;
    }

    TestFrame* source = nullptr;
    TestFrame* sink = nullptr;
    Connection* first = nullptr;
    Connection* second = nullptr;
};

using S = std::set<std::string>;

TEST_F(DataFlow, TheLinesOfTheOutputsThatSentTravelAndNoOthers) {
    ASSERT_NE(first->startPt().y(), second->startPt().y());
    const std::uint8_t onlySecond[] = {0, 1};
    const struct {
        const char* what;
        std::function<void()> fire;
        S lines;
    } cases[] = {
        {"every output", [&] { source->fireAllTorpedoes(); }, {"first", "second"}},
        {"the second output's flag", [&] { source->fireSomeTorpedoes(onlySecond, 2); }, {"second"}},
        {"no error output", [&] { source->fireErrorTorpedoes(); }, {}},
        {"data arriving at the first input", [&] { sink->device()->changedAt(Change::dataArrived, 1); }, {"first"}},
        {"data at an input without a line", [&] { sink->device()->changedAt(Change::dataArrived, 0); }, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(travelledOn(c.fire), c.lines) << c.what;
    modelSession().dataFlowEnabled = false;
    EXPECT_EQ(travelledOn([&] { sink->device()->changedAt(Change::dataArrived, 1); }), S{})
        << "the display switched off";
    modelSession().dataFlowEnabled = true;
    window->removeFromSuperView();
    EXPECT_EQ(travelledOn([&] { source->fireAllTorpedoes(); }), S{}) << "a frame not on the screen";
    window->attachTo(client);
}

}  // namespace
}  // namespace qel
