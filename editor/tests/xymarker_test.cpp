#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/genfield.h"
#include "editor/tests/graphviewtesting.h"
#include "editor/tracefield.h"
#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "editor/xygraticule.h"
#include "editor/xymarker.h"
#include "editor/xytrace.h"
#include "toolkit/inputevent.h"
#include "toolkit/stringview.h"
#include "values/formatter.h"

namespace qel {
namespace {

// Graph views on the screen with two traces of four points each, and their markers.
class MarkerReadout : public GraphViewTest {
protected:
    static Formatter* notation(std::int16_t n) { return Formatter::new_()->realNotation(n); }
};

TEST_F(MarkerReadout, ANewPlotAreaHasThreeMarkersOffAndTheDeltaShowsNoSample) {
    XYDisplay* d = view()->xyDisplay();
    ASSERT_EQ(d->numMarkers(), 3);
    for (int i = 0; i < 3; ++i) {
        XYMarker* m = d->markerNumber(i);
        SCOPED_TRACE(i);
        EXPECT_FALSE(m->markerEnabled());
        EXPECT_EQ(m->bitmapNumber(), i);
        EXPECT_EQ(m->readout(), "x: 0   y: 0");
        EXPECT_EQ(m->domainField()->superView(), m);
        EXPECT_FALSE(m->domainField()->editEnabled()) << "the values are read, not typed";
        EXPECT_EQ(m->traceField()->superView() == m, i < 2);
        EXPECT_EQ(m->ownsFormatters(), i == 2);
    }
}

// The labels follow the graph and grid types; the marker's point stays.
TEST_F(MarkerReadout, TheLabelsNameThePolarAndSmithQuantities) {
    struct Case {
        std::int16_t graph, grid;
        const char *first, *second;
    };
    const Case cases[] = {
        {polarGraph, gridSmith, "r:", "x:"},     {polarGraph, gridInvSmith, "r:", "a:"},
        {polarGraph, gridLines, "r:", "a:"},     {cartesianGraph, gridLines, "x:", "y:"},
    };
    XYGraphView* v = shownViewWithData();
    v->showMarkers(3);
    XYDisplay* d = v->xyDisplay();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + c.second + std::to_string(c.grid));
        d->graphType(c.graph);
        d->gridType(c.grid);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(d->markerNumber(i)->domainLabel(), c.first);
            EXPECT_EQ(d->markerNumber(i)->rangeLabel(), c.second);
        }
    }
}

// Left to right: the trace sample, a label and its value, the other label and value; the
// two values share the room, and nothing leaves the readout line.
TEST_F(MarkerReadout, TheReadoutLineLaysItsPartsOutInARow) {
    XYGraphView* v = shownViewWithData();
    v->showMarkers(1);
    XYMarker* m = v->xyDisplay()->markerNumber(0);
    ASSERT_EQ(m->superView(), v);
    View* parts[] = {m->traceField(), nullptr, m->domainField(), nullptr, m->rangeField()};
    for (int i = 0; i < m->subViews()->size(); ++i) {
        auto* s = dynamic_cast<StringView*>(static_cast<View*>(m->subViews()->at(i)));
        if (s && std::string(s->str()) == "x:") parts[1] = s;
        if (s && std::string(s->str()) == "y:") parts[3] = s;
    }
    ASSERT_NE(parts[1], nullptr);
    ASSERT_NE(parts[3], nullptr);
    int left = m->outsideLeft();
    for (View* p : parts) {
        EXPECT_GE(p->outsideLeft(), left);
        EXPECT_GT(p->outsideWidth(), 0);
        EXPECT_LE(p->outsideTop() + p->outsideHeight(), m->outsideTop() + m->outsideHeight());
        EXPECT_GE(p->outsideTop(), m->outsideTop());
        left = p->outsideRight();
    }
    EXPECT_LE(left, m->outsideRight());
    EXPECT_EQ(m->domainField()->outsideWidth(), m->rangeField()->outsideWidth());
}

// The two values take all the room right of the first label but the gaps and the second
// label, up to 2g (8 pixels at magnification 1) before the line's right end.
TEST_F(MarkerReadout, TheValuesFillTheLineUpToItsRightMargin) {
    XYGraphView* v = shownViewWithData();
    v->showMarkers(1);
    XYMarker* m = v->xyDisplay()->markerNumber(0);
    for (int width : {300, 420, 301}) {
        SCOPED_TRACE(width);
        m->extent({width, m->extent().y()});
        // Its last pixel 2g + 2 short of the line's end, one more when the room halves
        // unevenly.
        EXPECT_NEAR(m->rangeField()->outsideRight(), m->right() - 8 - 2, 1);
    }
}

// The first label stands 2g right of the trace sample, closer by the sample's border; when
// the number of traces takes the border away or gives it back, the label follows at once.
TEST_F(MarkerReadout, TheFirstLabelFollowsTheSamplesBorder) {
    XYGraphView* v = shownViewWithData();
    v->showMarkers(1);
    XYMarker* m = v->xyDisplay()->markerNumber(0);
    StringView* first = nullptr;
    for (int i = 0; i < m->subViews()->size(); ++i) {
        auto* s = dynamic_cast<StringView*>(static_cast<View*>(m->subViews()->at(i)));
        if (s && std::string(s->str()) == "x:") first = s;
    }
    ASSERT_NE(first, nullptr);
    TraceField* f = m->traceField();
    const auto expectBeside = [&](int border) {
        ASSERT_EQ(f->borderWidth(), border);
        EXPECT_EQ(first->outsideLeft(), f->outsideRight() + 8 - 2 * border + 2);
    };
    v->display();
    expectBeside(1);
    v->deleteTrace(1);
    v->display();
    expectBeside(0);
    v->addTrace();
    v->display();
    expectBeside(1);
}

// With two traces the sample takes clicks: each moves the marker to the next trace, the
// last on to the first. A press that leaves the sample before its release does nothing.
TEST_F(MarkerReadout, ClickingTheSampleMovesTheMarkerToTheNextTrace) {
    XYGraphView* v = shownViewWithData();
    v->showMarkers(1);
    v->display();
    XYDisplay* d = v->xyDisplay();
    XYMarker* m = d->markerNumber(0);
    TraceField* f = m->traceField();
    ASSERT_TRUE(f->editEnabled());
    EXPECT_EQ(f->borderWidth(), 1);
    const PackedPoint c = f->center();
    ASSERT_EQ(m->trace(), d->traceNumber(0));
    pressDragRelease(c, {c});
    EXPECT_EQ(m->trace(), d->traceNumber(1));
    pressDragRelease(c, {c});
    EXPECT_EQ(m->trace(), d->traceNumber(0)) << "after the last trace, the first";
    pressDragRelease(c, {{c.x(), c.y() + 200}});
    EXPECT_EQ(m->trace(), d->traceNumber(0));
    EXPECT_FALSE(f->isConcave()) << "not left highlighted";
    currentEvent.keyCode = TraceField::selectKey;
    EXPECT_TRUE(f->keyboardEvent());
    EXPECT_EQ(m->trace(), d->traceNumber(1));
}

// With one trace there is nowhere to move: the sample has no border and leaves clicks and
// the selection key to others.
TEST_F(MarkerReadout, WithOneTraceTheSampleIgnoresClicksAndKeys) {
    XYGraphView* v = shownViewWithData();
    v->deleteTrace(1);
    v->showMarkers(1);
    v->display();
    XYMarker* m = v->xyDisplay()->markerNumber(0);
    TraceField* f = m->traceField();
    EXPECT_FALSE(f->editEnabled());
    EXPECT_EQ(f->borderWidth(), 0);
    currentEvent.position = f->center();
    EXPECT_FALSE(f->leftButtonDown());
    currentEvent.keyCode = TraceField::selectKey;
    EXPECT_FALSE(f->keyboardEvent());
    EXPECT_EQ(m->trace(), v->xyDisplay()->traceNumber(0));
}

// Markers 0 and 1 show their values in their scale's formats, shared and renewed when the
// view's format changes; the delta marker keeps formats of its own in the standard notation.
TEST_F(MarkerReadout, TheValuesShowInTheirScalesFormats) {
    XYGraphView* v = shownViewWithData();
    v->showMarkers(3);
    XYDisplay* d = v->xyDisplay();
    XYMarker* m0 = d->markerNumber(0);
    XYMarker* delta = d->markerNumber(2);
    XYTrace* t = d->traceNumber(0);
    m0->moveToNearest({t->scaleXValue(1, true), t->scaleYValue(7.5, true)}, false);
    v->formatter(notation(Formatter::scientific));
    v->formatter(notation(Formatter::fixed));
    EXPECT_EQ(m0->domainField()->formatter(), d->scaleNumber(0)->domainFormatter());
    EXPECT_EQ(m0->domainField()->formatter()->realNotation(), Formatter::fixed);
    v->formatterFor(notation(Formatter::engineering), 0);
    EXPECT_EQ(m0->rangeField()->formatter(), d->scaleNumber(0)->rangeFormatter());
    EXPECT_EQ(delta->domainField()->formatter()->realNotation(), Formatter::standard);
    EXPECT_EQ(delta->rangeField()->formatter()->realNotation(), Formatter::standard);
    EXPECT_NE(delta->domainField()->formatter(), GenField::defaultFormatter());
}

// Marker 1 on the second trace, whose scale has a format of its own, shows that format.
TEST_F(MarkerReadout, AMarkerMovedToATraceOnAnotherScaleTakesThatScalesFormat) {
    XYGraphView* v = shownViewWithData();
    v->addScale();
    XYDisplay* d = v->xyDisplay();
    d->forTraceUseScaleNumber(1, 1);
    v->formatterFor(notation(Formatter::scientific), 1);
    v->showMarkers(2);
    XYMarker* m1 = d->markerNumber(1);
    EXPECT_EQ(m1->rangeField()->formatter(), d->scaleNumber(0)->rangeFormatter());
    currentEvent.keyCode = TraceField::selectKey;
    v->display();
    ASSERT_TRUE(m1->traceField()->keyboardEvent());
    ASSERT_EQ(m1->trace(), d->traceNumber(1));
    EXPECT_EQ(m1->rangeField()->formatter(), d->scaleNumber(1)->rangeFormatter());
}

// The delta marker's formats are its own: a difference of two time stamps reads as a
// delta time, any other difference in the standard notation, whatever the scales show.
TEST_F(MarkerReadout, TheDeltaShowsTimeStampsAsADeltaTimeAndOtherValuesInStandardNotation) {
    XYGraphView* v = shownViewWithData();
    v->showMarkers(3);
    XYMarker* delta = v->xyDisplay()->markerNumber(2);
    Formatter* x = delta->domainField()->formatter();
    v->formatter(notation(Formatter::timeStamp));
    EXPECT_EQ(x->realNotation(), Formatter::timeStamp);
    EXPECT_EQ(x->tsFormat(), Formatter::deltaTime);
    EXPECT_EQ(delta->rangeField()->formatter()->realNotation(), Formatter::standard);
    v->formatter(notation(Formatter::scientific));
    EXPECT_EQ(x->realNotation(), Formatter::standard);
    EXPECT_EQ(delta->domainField()->formatter(), x) << "the delta marker keeps its own";
}

}  // namespace
}  // namespace qel
