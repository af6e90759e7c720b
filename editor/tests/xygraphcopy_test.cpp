// Copies of a graph view, of its plot area and of a marker alone share nothing that a
// change to the copy could reach: scales, traces, markers and number formats are the
// copy's own, linked to each other as the original's are, and either outlives the other.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/genfield.h"
#include "editor/tracefield.h"
#include "editor/tests/graphviewtesting.h"
#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "editor/xygraticule.h"
#include "editor/xymarker.h"
#include "editor/xytrace.h"
#include "runtime/owned.h"
#include "values/formatter.h"
#include "values/real.h"

namespace qel {
namespace {

class GraphCopy : public GraphViewTest {
protected:
    // Two traces with data, trace 1 on a right-hand scale, all three markers on, each
    // scale with number formats of its own.
    XYGraphView* graph() {
        XYGraphView* v = shownViewWithData();
        v->addScale();
        v->xyDisplay()->forTraceUseScaleNumber(1, 1);
        v->formatterFor(Formatter::new_()->realNotation(Formatter::fixed), 0);
        v->formatterFor(Formatter::new_()->realNotation(Formatter::fixed), 1);
        v->autoScale()->showMarkers(3);
        v->xyDisplay()->forMarkerUseTraceNumber(1, 1);
        return v;
    }
};

struct PartChange {
    const char* part;
    std::function<void(XYDisplay*)> change;
    // What the change alters, as text.
    std::function<std::string(XYDisplay*)> look;
};

std::string numbers(double a, double b) { return std::to_string(a) + " " + std::to_string(b); }

const PartChange partChanges[] = {
    {"scale 0's range", [](XYDisplay* d) { d->scaleNumber(0)->mapRange(-100, 100); },
     [](XYDisplay* d) { return numbers(d->scaleNumber(0)->rangeMin(), d->scaleNumber(0)->rangeMax()); }},
    {"the right-hand scale's name", [](XYDisplay* d) { d->scaleNumber(1)->scaleName("Amps"); },
     [](XYDisplay* d) { return d->scaleNumber(1)->scaleName(); }},
    {"the right-hand scale's number format",
     [](XYDisplay* d) { d->scaleNumber(1)->rangeFormatter()->realNotation(Formatter::engineering); },
     [](XYDisplay* d) { return std::to_string(d->scaleNumber(1)->rangeFormatter()->realNotation()); }},
    {"trace 1's pen and line", [](XYDisplay* d) { d->traceNumber(1)->penNumber(7)->lineType(3); },
     [](XYDisplay* d) { return numbers(d->traceNumber(1)->penNumber(), d->traceNumber(1)->lineType()); }},
    {"trace 0's name", [](XYDisplay* d) { d->traceNumber(0)->traceName("Renamed"); },
     [](XYDisplay* d) { return d->traceNumber(0)->traceName(); }},
    {"trace 0's scale", [](XYDisplay* d) { d->forTraceUseScaleNumber(0, 1); },
     [](XYDisplay* d) { return std::to_string(d->scaleNumberOf(d->traceNumber(0)->scale())); }},
    {"marker 0's point and readout", [](XYDisplay* d) { d->markerNumber(0)->moveToValues(3, 1); },
     [](XYDisplay* d) { return d->markerNumber(0)->readout(); }},
    {"marker 1's readout format", [](XYDisplay* d) { d->markerNumber(1)->rangeField()->formatter()->realSigDigits(2); },
     [](XYDisplay* d) { return std::to_string(d->markerNumber(1)->rangeField()->formatter()->realSigDigits()); }},
    {"the delta marker's own format",
     [](XYDisplay* d) { d->markerNumber(2)->changeXFormatterTo(Formatter::scientific); },
     [](XYDisplay* d) { return std::to_string(d->markerNumber(2)->domainField()->formatter()->realNotation()); }},
    {"the delta, through marker 1", [](XYDisplay* d) { d->markerNumber(1)->moveToValues(4, 1); },
     [](XYDisplay* d) { return d->markerNumber(2)->readout(); }},
};

// Whichever way the plot area is copied, a change to the copy's part shows in the copy
// and leaves the original's as it was; the copy then goes and the original goes on.
TEST_F(GraphCopy, AChangeToACopysPartLeavesTheOriginalAsItWas) {
    const std::function<Object*(XYGraphView*, XYDisplay**)> copies[] = {
        [](XYGraphView* v, XYDisplay** d) {
            auto* twin = static_cast<XYGraphView*>(v->copy());
            *d = twin->xyDisplay();
            return twin;
        },
        [](XYGraphView* v, XYDisplay** d) {
            *d = static_cast<XYDisplay*>(v->xyDisplay()->copy());
            return *d;
        },
    };
    for (const char* how : {"the view's copy", "the plot area's copy"}) {
        const auto& copy = copies[std::string(how) == "the view's copy" ? 0 : 1];
        for (const PartChange& c : partChanges) {
            XYGraphView* v = graph();
            XYDisplay* d = v->xyDisplay();
            const std::string before = c.look(d);
            XYDisplay* twinDisplay = nullptr;
            Owned<Object> twin(copy(v, &twinDisplay));
            ASSERT_EQ(c.look(twinDisplay), before) << how << ", " << c.part;
            c.change(twinDisplay);
            EXPECT_NE(c.look(twinDisplay), before) << how << ", " << c.part << ": the change took";
            EXPECT_EQ(c.look(d), before) << how << ", " << c.part;
            twin.reset();
            // The original still draws, follows new data and moves its markers.
            d->markerNumber(1)->moveToValues(2, 4);
            EXPECT_EQ(d->markerNumber(2)->domainValue(), d->markerNumber(0)->domainValue() - 2) << how << ", " << c.part;
            v->display();
        }
    }
}

// The copied plot area is linked within itself: each trace on the copied scale at its
// original's place, markers on the copied traces and showing the copied scales' formats,
// the delta following the copied markers.
TEST_F(GraphCopy, ACopiedPlotAreaIsLinkedWithinItself) {
    XYDisplay* d = graph()->xyDisplay();
    Owned<XYDisplay> twin(static_cast<XYDisplay*>(d->copy()));
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(twin->traceNumber(t)->scale(), twin->scaleNumber(d->scaleNumberOf(d->traceNumber(t)->scale()))) << t;
        EXPECT_EQ(twin->traceNumber(t)->model(), d->traceNumber(t)->model()) << t;
    }
    for (int m = 0; m < 3; ++m) {
        const XYMarker* from = d->markerNumber(m);
        const XYMarker* to = twin->markerNumber(m);
        EXPECT_EQ(to->xyDisplay(), twin.get()) << m;
        EXPECT_EQ(to->readout(), from->readout()) << m;
        EXPECT_EQ(to->traceField()->model(), to) << m;
        EXPECT_EQ(to->domainField()->superView(), to) << m;
    }
    EXPECT_EQ(twin->markerNumber(0)->trace(), twin->traceNumber(0));
    EXPECT_EQ(twin->markerNumber(1)->trace(), twin->traceNumber(1));
    EXPECT_EQ(twin->markerNumber(1)->rangeField()->formatter(), twin->scaleNumber(1)->rangeFormatter());
    twin->markerNumber(0)->moveToValues(4, 1);
    EXPECT_EQ(twin->markerNumber(2)->domainValue(), 4 - twin->markerNumber(1)->domainValue());
}

// A marker copied alone has readout parts of its own and keeps following what the
// original follows; either may go first.
TEST_F(GraphCopy, AMarkerCopiedAloneHasItsOwnReadout) {
    XYDisplay* d = graph()->xyDisplay();
    for (int m : {0, 2}) {
        XYMarker* from = d->markerNumber(m);
        const std::string readout = from->readout();
        auto* twin = static_cast<XYMarker*>(from->copy());
        EXPECT_EQ(twin->readout(), readout) << m;
        EXPECT_NE(twin->domainField(), from->domainField()) << m;
        EXPECT_NE(twin->domainField()->container(), from->domainField()->container()) << m;
        twin->changeXFormatterTo(Formatter::scientific);
        static_cast<Real*>(twin->rangeField()->container())->realValue(-1);
        EXPECT_EQ(from->readout(), readout) << m;
        // The delta's copy follows the original's markers too.
        d->markerNumber(0)->moveToValues(1, 2);
        if (m == 2) {
            EXPECT_EQ(twin->domainValue(), from->domainValue());
        }
        twin->free();
        d->markerNumber(0)->moveToValues(2, 7.5);
    }
}

}  // namespace
}  // namespace qel
