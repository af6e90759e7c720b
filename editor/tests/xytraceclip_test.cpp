#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/tests/fieldfixture.h"
#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "editor/xytrace.h"
#include "kinds/xymondev.h"
#include "model/inputterm.h"
#include "runtime/owned.h"
#include "toolkit/tests/recordingdriver.h"
#include "values/real.h"

namespace qel {
namespace {

// The view goes before the graph it shows.
class TraceClipTest : public FieldTest {
protected:
    void TearDown() override {
        FieldTest::TearDown();
        g.reset();
    }
    Owned<XYMonDev> g{static_cast<XYMonDev*>(XYMonDev::new_())};
};

// Points that arrive while a program runs are drawn outside a repaint; values far above
// the scale must still stay inside the plot, not run up over the windows and menus.
TEST_F(TraceClipTest, PointsAboveTheScaleStayInsideThePlot) {
    g->changeGraphModeTo(stripMode, "Graph");
    g->addDataInputAt(g->nextInputName(), 1);
    g->addDataInputAt(g->nextInputName(), 2);
    auto* v = static_cast<XYGraphView*>(XYGraphView::new_());
    v->model(g.get());
    place(v, {100, 100}, {320, 240});
    XYDisplay* plot = v->xyDisplay();
    const PackedPoint o = plot->origin(), c = plot->corner();
    Owned<Real> value(static_cast<Real*>(Real::new_()));
    g->inputAt(1)->signal(value.get());
    g->inputAt(2)->signal(value.get());
    driver->takeLog();
    for (int k = 0; k < 10; ++k) {
        value->realValue(1000.0 * k);
        g->execute();
    }
    const std::vector<std::string> log = driver->takeLog();
    // Each stretch of the trace is drawn through the clip set last.
    const std::string ink = " c" + std::to_string(plot->traceNumber(0)->colorIndex()) + " ";
    std::string clip = "clip nil";
    int stretches = 0;
    for (const std::string& entry : log) {
        if (entry.rfind("clip ", 0) == 0) clip = entry;
        if (entry.rfind("line ", 0) != 0 || entry.find(ink) == std::string::npos) continue;
        ++stretches;
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_EQ(std::sscanf(clip.c_str(), "clip [%d,%d+%d,%d", &x, &y, &w, &h), 4) << clip;
        EXPECT_TRUE(x >= o.x() && y >= o.y() && x + w - 1 <= c.x() && y + h - 1 <= c.y())
            << clip << " plot " << RecordingDriver::text(o) << " to " << RecordingDriver::text(c);
    }
    EXPECT_GT(stretches, 0);
    g->inputAt(1)->signal(nullptr);
    g->inputAt(2)->signal(nullptr);
}

}  // namespace
}  // namespace qel
