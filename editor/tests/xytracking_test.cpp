#include <gtest/gtest.h>

#include "editor/tests/graphviewtesting.h"
#include "editor/xydisplay.h"
#include "editor/xygraticule.h"
#include "kinds/xymondev.h"
#include "model/inputterm.h"
#include "runtime/owned.h"
#include "values/real.h"

namespace qel {
namespace {

// How far a tracking plot scrolls: the overshoot, and a lead of the points expected
// during five scrolls, never more than a fifth of the width.
TEST(GraphTracking, ScrollsByTheOvershootAndALeadOfAtMostAFifth) {
    struct Case {
        int over;
        double rate, scrollSeconds, pixelsPerX;
        int width, shift;
    };
    const Case cases[] = {
        {20, 100, 0.01, 2, 300, 30},   // lead trunc(100 * 0.01 * 5) = 5 units of 2 pixels
        {20, 1000, 0.01, 2, 100, 40},  // lead 100 pixels, cut to 20
        {20, 100, 0, 2, 300, 20},      // no scroll timed yet: the overshoot alone
        {7, 30, 0.01, 3.5, 300, 10},   // lead trunc(1.5) = 1 unit, trunc(3.5) = 3 pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        EXPECT_EQ(XYDisplay::trackingShift(c.over, c.rate, c.scrollSeconds, c.pixelsPerX, c.width), c.shift);
    }
}

class GraphTrackingRun : public GraphViewTest {};

// A strip chart's plot follows its newest point as the points arrive, and starts again
// at 0 when the chart is cleared.
TEST_F(GraphTrackingRun, TheNewestPointStaysInView) {
    XYGraphView* v = view(stripMode);
    auto* g = static_cast<XYMonDev*>(v->graph());
    g->bufferSize(1000);
    v->trackingEnabled(true);
    XYDisplay* plot = v->xyDisplay();
    plot->mapDomain(0, 20);
    Owned<Real> value(static_cast<Real*>(Real::new_()));
    g->inputAt(1)->signal(value.get());
    g->inputAt(2)->signal(value.get());
    for (int k = 0; k < 60; ++k) {
        value->realValue(k % 7);
        g->execute();
        EXPECT_LE(plot->dataRight(), plot->right()) << k;
    }
    EXPECT_GT(plot->scaleNumber(0)->domainMin(), 30);
    g->inputAt(1)->signal(nullptr);
    g->inputAt(2)->signal(nullptr);
    g->clear();
    EXPECT_EQ(plot->scaleNumber(0)->domainMin(), 0);
}

}  // namespace
}  // namespace qel
