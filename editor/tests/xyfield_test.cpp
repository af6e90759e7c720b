// A driver panel's plot redrawn from the Panel Driver object's state: one curve per row
// of a matrix trace, a vector trace's elements against their numbers, a marker line at
// its component's value, the trace numbers it answers for, and a trace over a
// component that is no array refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "editor/tests/panelviewfixture.h"
#include "editor/xyfield.h"
#include "editor/xygraticule.h"
#include "editor/xytrace.h"
#include "instio/cidimage.h"
#include "instio/driver.h"
#include "kinds/statevec.h"
#include "kinds/tracecurve.h"
#include "runtime/owned.h"
#include "toolkit/dispdriver.h"

namespace qel {
namespace {

const char* const plotSource = R"(REVISION 2.0;
EOL 10;
COMPONENT W; TYPE RTRACE 8; END COMPONENT;
COMPONENT M; TYPE IARRAY 3 4; END COMPONENT;
COMPONENT CUR; TYPE CONTINUOUS; INITIAL 3; END COMPONENT;
COMPONENT RESETTING NOTSAVED; TYPE INTEGER; INITIAL 0; SET ACTIONS; POKEINITIAL; END ACTIONS; END COMPONENT;
INITIALIZE COMPONENT RESETTING;
PANEL MAIN;
  SIZE 300 200;
  XY;
    POSITION 10 10;
    SIZE 200 150;
    GRATICULE GRID 1 1;
    SCALE 0 10 -5 5;
    TRACE W[1:8];
      CONNECT ON;
      MARKER CUR;
        TYPE VERTICAL;
      END MARKER;
    END TRACE;
    TRACE M[-1, *];
      FOREGROUND RED;
    END TRACE;
  END XY;
END PANEL;
)";

std::vector<double> valuesOf(const TraceCurve* c) {
    std::vector<double> out;
    for (int k = 0; k < c->size(); ++k) out.push_back(c->at(k));
    return out;
}

// A plot in the middle of a new view's main panel, and the view's object.
class XYPlotTest : public PanelViewTest {
protected:
    XYField* plot(StateVec** object = nullptr) {
        IdStateVw* v = view();
        if (!v) return nullptr;
        if (object) *object = v->object();
        return dynamic_cast<XYField*>(v->mainPanel()->findWidgetAt({150, 100}));
    }
};

// The plot of a driver made from one of the sources here.
template <const char* const* source>
class XYPlotOf : public XYPlotTest {
protected:
    const char* driverText() const override { return *source; }
};

using XYFieldTest = XYPlotOf<&plotSource>;

TEST_F(XYFieldTest, TheCurvesFollowTheObjectsArraysOnEveryRedraw) {
    StateVec* o = nullptr;
    XYField* xy = plot(&o);
    ASSERT_NE(xy, nullptr);
    o->rarrayValueAtOrd({1, 2, 3, 4, 5, 6, 7, 8}, ordOf(o, "W"));
    o->iarrayValueAtOrd({1, 2, 3, 4, 10, 20, 30, 40, 100, 200, 300, 400}, ordOf(o, "M"));
    xy->displayIdWidget();
    // Trace 0 is W, 1 the marker, 2 the matrix.
    ASSERT_EQ(xy->ymodelForTrace(0).size(), 1U);
    EXPECT_EQ(valuesOf(xy->ymodelForTrace(0)[0]), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(valuesOf(xy->xmodelForTrace(0)[0]), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(xy->traceNumber(0)->lineType(), 1);
    ASSERT_EQ(xy->ymodelForTrace(2).size(), 3U);
    EXPECT_EQ(valuesOf(xy->ymodelForTrace(2)[1]), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(valuesOf(xy->ymodelForTrace(2)[2]), (std::vector<double>{100, 200, 300, 400}));
    // The vertical marker stands at CUR across the whole Y range.
    EXPECT_EQ(valuesOf(xy->xmodelForTrace(1)[0]), (std::vector<double>{3, 3}));
    EXPECT_EQ(xy->ymodelForTrace(1)[0]->size(), 2);

    o->rarrayValueAtOrd({8, 7, 6, 5, 4, 3, 2, 1}, ordOf(o, "W"));
    o->realValueAtOrd(5, ordOf(o, "CUR"));
    xy->displayIdWidget();
    EXPECT_EQ(valuesOf(xy->ymodelForTrace(0)[0]), (std::vector<double>{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(valuesOf(xy->xmodelForTrace(1)[0]), (std::vector<double>{5, 5}));

    const Raised r = raised([&] { xy->xmodelForTrace(3); });
    errClear();
    EXPECT_EQ(r.code, 401);
    EXPECT_NE(r.message.find("Trace Number"), std::string::npos) << r.message;
}

// A copy of the plot (a panel copied) plots copies of the curves through scales of its
// own: changing its curves or a trace's scale leaves the original's, and the original
// goes on after the copy is gone.
TEST_F(XYFieldTest, ACopyPlotsCurvesAndScalesOfItsOwn) {
    StateVec* o = nullptr;
    XYField* xy = plot(&o);
    ASSERT_NE(xy, nullptr);
    o->rarrayValueAtOrd({1, 2, 3, 4, 5, 6, 7, 8}, ordOf(o, "W"));
    xy->displayIdWidget();
    Owned<XYField> twin(static_cast<XYField*>(xy->copy()));
    ASSERT_EQ(twin->numTraces(), xy->numTraces());
    for (int t = 0; t < xy->numTraces(); ++t) {
        EXPECT_EQ(twin->traceNumber(t)->model(), twin.get()) << t;
        EXPECT_EQ(twin->traceNumber(t)->scale(), twin->scaleNumber(t + 1)) << t;
        EXPECT_EQ(twin->ymodelForTrace(t).size(), xy->ymodelForTrace(t).size()) << t;
    }
    EXPECT_EQ(twin->traceOrds(), xy->traceOrds());
    EXPECT_EQ(valuesOf(twin->ymodelForTrace(0)[0]), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    twin->ymodelForTrace(0)[0]->setAt(0, 99);
    twin->scaleNumber(1)->mapRange(-50, 50);
    EXPECT_EQ(valuesOf(xy->ymodelForTrace(0)[0]), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(xy->scaleNumber(1)->rangeMax(), 5);
    twin.reset();
    o->rarrayValueAtOrd({8, 7, 6, 5, 4, 3, 2, 1}, ordOf(o, "W"));
    xy->displayIdWidget();
    EXPECT_EQ(valuesOf(xy->ymodelForTrace(0)[0]), (std::vector<double>{8, 7, 6, 5, 4, 3, 2, 1}));
}

// The driver's MARKER records are traces of the plot; the plot area's own markers, which
// a user would drag, the plot has none of, nor has its copy: copying, drawing, the marker
// operations, taking a trace away and freeing find none to reach for.
TEST_F(XYFieldTest, HoldsNoMarkersOfThePlotAreasOwn) {
    StateVec* o = nullptr;
    XYField* xy = plot(&o);
    ASSERT_NE(xy, nullptr);
    EXPECT_EQ(xy->numMarkers(), 0);
    EXPECT_EQ(xy->markerNumber(0), nullptr);
    o->rarrayValueAtOrd({1, 2, 3, 4, 5, 6, 7, 8}, ordOf(o, "W"));
    xy->displayIdWidget();
    Owned<XYField> twin(static_cast<XYField*>(xy->copy()));
    EXPECT_EQ(twin->numMarkers(), 0);
    for (XYField* f : {xy, twin.get()}) {
        f->enableMarker(0)->homeMarkers()->changeMarkerColors(3)->updateMarkerLabels();
        f->updateMarkerXFormatters(f->scaleNumber(0)->domainFormatter());
        EXPECT_EQ(f->closestMarkerTo(f->center()), nullptr);
        f->displayView(*driver, nullptr);
    }
    twin->deleteTrace(0);
    twin.reset();
    o->rarrayValueAtOrd({8, 7, 6, 5, 4, 3, 2, 1}, ordOf(o, "W"));
    xy->displayIdWidget();
    EXPECT_EQ(valuesOf(xy->ymodelForTrace(0)[0]), (std::vector<double>{8, 7, 6, 5, 4, 3, 2, 1}));
}

// A trace plotted against a row of another array that R chooses: row 0 is no row of it,
// and the trace shows no points rather than elements from outside the array.
const char* const versusSource = R"(REVISION 2.0;
EOL 10;
COMPONENT X; TYPE RARRAY 2 4; END COMPONENT;
COMPONENT Y; TYPE IARRAY 2 4; END COMPONENT;
COMPONENT R; TYPE INTEGER; INITIAL 2; END COMPONENT;
PANEL MAIN;
  SIZE 300 200;
  XY;
    POSITION 10 10;
    SIZE 200 150;
    GRATICULE GRID 1 1;
    SCALE 0 10 -5 5;
    TRACE X[R, *] Y[-1, *]; END TRACE;
  END XY;
END PANEL;
)";

using XYVersusTest = XYPlotOf<&versusSource>;

TEST_F(XYVersusTest, TheXRowChosenAndARowOutsideShowsNothing) {
    StateVec* o = nullptr;
    XYField* xy = plot(&o);
    ASSERT_NE(xy, nullptr);
    o->rarrayValueAtOrd({1, 2, 3, 4, 5, 6, 7, 8}, ordOf(o, "X"));
    o->iarrayValueAtOrd({10, 20, 30, 40, 50, 60, 70, 80}, ordOf(o, "Y"));
    const struct {
        std::int16_t row;
        std::vector<double> xs;
    } cases[] = {{2, {5, 6, 7, 8}}, {1, {1, 2, 3, 4}}, {-1, {1, 2, 3, 4}}, {9, {5, 6, 7, 8}}, {0, {}}, {-2, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        o->shortValueAtOrd(c.row, ordOf(o, "R"));
        xy->displayIdWidget();
        ASSERT_EQ(xy->ymodelForTrace(0).size(), 2U);
        EXPECT_EQ(valuesOf(xy->xmodelForTrace(0)[1]), c.xs);
        EXPECT_EQ(valuesOf(xy->ymodelForTrace(0)[1]),
                  c.xs.empty() ? std::vector<double>{} : (std::vector<double>{50, 60, 70, 80}));
    }
}

TEST_F(XYFieldTest, TracesTakeTheirRecordsColours) {
    XYField* xy = plot();
    ASSERT_NE(xy, nullptr);
    // The first trace of a plot is yellow unless its record says otherwise.
    EXPECT_EQ(xy->traceNumber(0)->colorIndex(), currentDispDriver->allocColorByName("Instrument Panel Yellow"));
    EXPECT_EQ(xy->traceNumber(2)->colorIndex(), currentDispDriver->allocColorByName("Instrument Panel Red"));
}

// A plot whose graticule is G's value: 1 AXES, 6 POLAR; its six values the x minor
// division (the polar radius), the y one, the axes' origin and the minor divisions a
// major one holds.
const char* const graticuleSource = R"(REVISION 2.0;
EOL 10;
COMPONENT G; TYPE INTEGER; INITIAL 1; END COMPONENT;
COMPONENT W; TYPE RTRACE 8; END COMPONENT;
PANEL MAIN;
  SIZE 300 200;
  XY;
    POSITION 10 10;
    SIZE 200 150;
    GRATICULE G 5 1 2 3 4 2;
    SCALE 0 10 -5 5;
    TRACE W[1:8]; END TRACE;
  END XY;
END PANEL;
)";

using XYGraticuleTest = XYPlotOf<&graticuleSource>;

TEST_F(XYGraticuleTest, TheGridTakesTheDriversDivisionsAndOriginAndAPolarGridRingsAtItsRadius) {
    StateVec* o = nullptr;
    XYField* xy = plot(&o);
    ASSERT_NE(xy, nullptr);
    xy->displayIdWidget();
    XYGraticule* own = xy->scaleNumber(0);
    EXPECT_EQ(own->xLocYaxis(), 2);
    EXPECT_EQ(own->yLocXaxis(), 3);
    // Not the automatic 1-2-5 spacing of 0 to 10 and -5 to 5: x 4 minors of 5, y 2 of 1,
    // also once the pixel mapping is made for drawing.
    own->scale();
    EXPECT_EQ(own->domain().major, 20);
    EXPECT_EQ(own->domain().minor, 5);
    EXPECT_EQ(own->range().major, 2);
    EXPECT_EQ(own->range().minor, 1);
    o->shortValueAtOrd(6, ordOf(o, "G"));
    xy->displayIdWidget();
    EXPECT_TRUE(own->isPolar());
    EXPECT_EQ(own->polarRadius(), 5);
    EXPECT_EQ(own->domain().minor, 1);  // a fifth of the radius
}

// A trace and a marker with scales of their own beside a trace on the plot's: each record
// keeps the number of the scale it is drawn on, and every redraw maps that scale to the
// record's range.
const char* const ownScalesSource = R"(REVISION 2.0;
EOL 10;
COMPONENT W; TYPE RTRACE 8; END COMPONENT;
COMPONENT V; TYPE RTRACE 8; END COMPONENT;
COMPONENT CUR; TYPE CONTINUOUS; INITIAL 3; END COMPONENT;
COMPONENT TOP; TYPE CONTINUOUS; INITIAL 100; END COMPONENT;
PANEL MAIN;
  SIZE 300 200;
  XY;
    POSITION 10 10;
    SIZE 200 150;
    GRATICULE GRID 1 1;
    SCALE 0 10 -5 5;
    TRACE W[1:8];
      SCALE 0 TOP LOG 1 1000;
      MARKER CUR;
        TYPE HORIZONTAL;
        SCALE 2 4 0 50;
      END MARKER;
    END TRACE;
    TRACE V[1:8]; END TRACE;
  END XY;
END PANEL;
)";

using XYOwnScalesTest = XYPlotOf<&ownScalesSource>;

TEST_F(XYOwnScalesTest, EachRecordIsDrawnOnTheScaleItsNumberNames) {
    StateVec* o = nullptr;
    XYField* xy = plot(&o);
    ASSERT_NE(xy, nullptr);
    xy->displayIdWidget();
    const CidImage& image = o->driver()->image();
    const struct {
        double xMin, xMax;
        std::int16_t xMap;
        double yMin, yMax;
        std::int16_t yMap;
    } expected[] = {{0, 100, linearMap, 1, 1000, logMap}, {2, 4, linearMap, 0, 50, linearMap}, {0, 10, linearMap, -5, 5, linearMap}};
    ASSERT_EQ(xy->traceOrds().size(), std::size(expected));
    for (std::size_t t = 0; t < std::size(expected); ++t) {
        SCOPED_TRACE(t);
        const int number = cidU16(image.record(xy->traceOrds()[t]).data() + cid::control::kScaleNumber);
        EXPECT_EQ(number, static_cast<int>(t) + 1);  // scale 0 is the plot's own
        const XYGraticule* scale = xy->scaleNumber(number);
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(xy->traceNumber(static_cast<int>(t))->scale(), scale);
        EXPECT_EQ(scale->domain().min, expected[t].xMin);
        EXPECT_EQ(scale->domain().max, expected[t].xMax);
        EXPECT_EQ(scale->domain().map, expected[t].xMap);
        EXPECT_EQ(scale->range().min, expected[t].yMin);
        EXPECT_EQ(scale->range().max, expected[t].yMax);
        EXPECT_EQ(scale->range().map, expected[t].yMap);
    }
    // A range from a component follows it on the next redraw.
    o->realValueAtOrd(20, ordOf(o, "TOP"));
    xy->displayIdWidget();
    EXPECT_EQ(xy->scaleNumber(1)->domain().max, 20);
    EXPECT_EQ(xy->scaleNumber(0)->domain().max, 10);
}

// A TRACE plotting a component that is not an array, as y or as x: the driver compiler
// takes it, the plot refuses it when the view is built.
struct ScalarTrace {
    const char* axis;
    const char* trace;
};

class XYScalarTraceTest : public XYPlotTest, public ::testing::WithParamInterface<ScalarTrace> {
protected:
    const char* driverText() const override {
        text_ = std::string("REVISION 2.0;\nEOL 10;\n"
                            "COMPONENT W; TYPE RTRACE 8; END COMPONENT;\n"
                            "COMPONENT CUR; TYPE CONTINUOUS; INITIAL 3; END COMPONENT;\n"
                            "PANEL MAIN; SIZE 300 200; XY; POSITION 10 10; SIZE 200 150; SCALE 0 10 -5 5;\n") +
                GetParam().trace + " END TRACE; END XY; END PANEL;\n";
        return text_.c_str();
    }
    mutable std::string text_;
};

TEST_P(XYScalarTraceTest, IsADriverErrorNamingTheComponent) {
    StateVec* o = object();
    ASSERT_NE(o, nullptr);
    IdStateVw* v = IdStateVw::new_();
    views_.push_back(v);
    std::vector<std::string> info;
    const Raised r = raised([&] {
        escGuard([&] { v->model(o); },
                 [&](int code) {
                     info = errorInfoLines();
                     escRaise(code);
                 });
    });
    errClear();
    EXPECT_EQ(r.code, 810) << r.message;
    EXPECT_EQ(r.message, "Instrument driver error in Instrument Driver: CUR");
    EXPECT_EQ(info, std::vector<std::string>{"TRACE requires an ARRAY component"});
}

INSTANTIATE_TEST_SUITE_P(YOrX, XYScalarTraceTest,
                         ::testing::Values(ScalarTrace{"Y", "TRACE CUR;"}, ScalarTrace{"X", "TRACE CUR W[1:8];"}),
                         [](const ::testing::TestParamInfo<ScalarTrace>& p) { return std::string(p.param.axis); });

}  // namespace
}  // namespace qel
