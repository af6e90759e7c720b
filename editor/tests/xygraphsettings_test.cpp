/*
 * Sets, writes, reads and copies the settings of XY graph views and checks that they come through
 * intact. One table of setters drives both the round trip and the copy test: each row is applied
 * to a new view, and the text saved from it must come back the same from a second view or from a
 * copy. Other tables feed hand-written blocks to the reader and check the values it sets or the
 * error it raises. The last tests work the Markers submenu and the Auto Scale button and check a
 * scale's own text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "editor/tests/graphviewtesting.h"
#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "editor/xygraticule.h"
#include "editor/xymarker.h"
#include "editor/xytrace.h"
#include "kinds/xymondev.h"
#include "model/inputterm.h"
#include "runtime/memstream.h"
#include "runtime/qdc.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/menuitem.h"
#include "toolkit/menuview.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"
#include "toolkit/tests/tablewatcher.h"

namespace qel {
namespace {

class GraphViewSettings : public GraphViewTest {
protected:
    // Finds part anywhere in text, so an expected piece fixes the order of keys only when it spans
    // the neighbouring lines too.
    static bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
};

// One row of the settings table: set is run on a view made with mode, and what labels a failure.
struct Setting {
    const char* what;
    GraphMode mode;
    std::function<void(XYGraphView*)> set;
};

// The table is built once, on the first call, and shared by two tests. Its setters look up
// displays, colors and fonts when they run, not when the table is built, so no row holds on to
// anything of one test's view or driver.
const std::vector<Setting>& settings() {
    static const std::vector<Setting> cases = {
        {"a new view", rectangularMode, [](XYGraphView*) {}},
        {"named scales and a log range",
         rectangularMode,
         [](XYGraphView* v) {
             XYGraticule* s = v->xyDisplay()->scaleNumber(0);
             s->scaleName("Volts")->domainName("Time")->penNumber(3)->rangeLabelSpacing(2);
             s->mapRange(0.5, 2000, 5, logMap);
             // The range is set on one scale but the domain through the display, which matches the
             // text: a range stands inside its scale, the domain on a line of its own.
             v->xyDisplay()->mapDomain(1, 1e6, 6, logMap);
         }},
        {"right-hand scales, a trace on one, its pen and types",
         rectangularMode,
         [](XYGraphView* v) {
             // A new view has scale 0 alone, so two more are needed before the lines below can use
             // number 2.
             v->addScale()->addScale();
             v->xyDisplay()->scaleNumber(2)->showScale(false)->mapRange(-3, 7);
             v->xyDisplay()->forTraceUseScaleNumber(1, 2);
             v->xyDisplay()->traceNumber(1)->penNumber(5)->lineType(3)->pointType(7);
         }},
        {"markers on traces, the delta and interpolation",
         rectangularMode,
         [](XYGraphView* v) {
             v->showMarkers(3);
             v->xyDisplay()->forMarkerUseTraceNumber(1, 1);
             v->xyDisplay()->markerInterpolate(true);
         }},
        {"tracking with its step", rectangularMode,
         [](XYGraphView* v) {
             v->xyDisplay()->mapDomain(5, 15);
             // The step is kept by the graph, not the view, yet the view's block carries it as
             // stepSize when tracking is on.
             v->graph()->impliedXStep(0.25);
             v->trackingEnabled(true);
         }},
        {"another display mode and grid", rectangularMode,
         [](XYGraphView* v) { v->displayMode(7)->xyDisplay()->gridType(gridLines); }},
        {"a plot background and a tic-label font of their own", rectangularMode,
         [](XYGraphView* v) {
             v->xyDisplay()->backgroundColorIndex(currentDispDriver->allocColorByName("Yellow"));
             v->ticLabelFont(currentDispDriver->allocFontByNamePointSizeBoldItalic("DejaVu Sans", 14, true, false));
         }},
        {"a polar graph with its span, corner and reference", polarMode,
         [](XYGraphView* v) {
             v->xyDisplay()->gridType(gridSmith);
             v->xyDisplay()->scaleNumber(0)->polarVertSpan(4.5)->polarRefValueCorner(2, 0.5, 7);
         }},
    };
    return cases;
}

// What a view writes reads back into a new view that writes the same text again.
TEST_F(GraphViewSettings, EverySettingReadsBackAsWritten) {
    for (const Setting& c : settings()) {
        XYGraphView* from = view(c.mode);
        c.set(from);
        const std::string text = saved(from);
        // The second view gets no setter call, so any setting it writes beyond the defaults can
        // only have come from the text.
        XYGraphView* to = view(c.mode);
        const Raised r = read(to, text);
        EXPECT_EQ(r.code, 0) << c.what << ": " << r.message << "\n" << text;
        EXPECT_EQ(saved(to), text) << c.what;
    }
    // An unknown keyword leaves a caution rather than an error, so an empty list shows that the
    // reader knows each key the writer used in these cases.
    EXPECT_TRUE(recording->cautions.empty());
}

// A copy (a panel takes one of the graph's view) is a view of its own over the same
// graph: it writes what the original writes, and outlives it.
TEST_F(GraphViewSettings, ACopyIsAViewOfItsOwnWithTheSameSettings) {
    for (const Setting& c : settings()) {
        XYGraphView* from = view(c.mode);
        c.set(from);
        // Taken before the copy is made, because the original is gone by the time the twin is
        // compared with it.
        const std::string text = saved(from);
        auto* twin = static_cast<XYGraphView*>(from->copy());
        EXPECT_EQ(twin->model(), from->model()) << c.what;
        EXPECT_NE(twin->xyDisplay(), from->xyDisplay()) << c.what;
        EXPECT_EQ(twin->superView(), nullptr) << c.what;
        // The fixture's list must let go of the view before it is freed here, or it would keep a
        // dangling pointer.
        made.erase(std::find(made.begin(), made.end(), from));
        from->free();
        // Saving after the original is freed makes the twin prove that it needs nothing the
        // original owned.
        EXPECT_EQ(saved(twin), text) << c.what;
        // The twin came from copy(), not from the fixture's view(), so the test frees it itself.
        twin->free();
    }
}

// The copy's markers stand where the original's do, between points too.
TEST_F(GraphViewSettings, ACopysMarkersKeepTheirPoints) {
    XYGraphView* v = shownViewWithData();
    v->autoScale()->showMarkers(3);
    XYDisplay* d = v->xyDisplay();
    d->forMarkerUseTraceNumber(1, 1);
    XYTrace* t = d->traceNumber(0);
    // Marker 0 is sent to x 1.5, between two points, and marker 1 to x 3. The scale calls turn
    // these data values into the plot coordinates that moveToNearest takes.
    d->markerNumber(0)->moveToNearest({t->scaleXValue(1.5, true), t->scaleYValue(5.75, true)}, true);
    d->markerNumber(1)->moveToNearest({t->scaleXValue(3, true), t->scaleYValue(1, true)}, false);
    Owned<XYGraphView> twin(static_cast<XYGraphView*>(v->copy()));
    for (int i = 0; i < 3; ++i) {
        const XYMarker* from = d->markerNumber(i);
        const XYMarker* to = twin->xyDisplay()->markerNumber(i);
        // Each marker must point to a trace of the twin's own display: marker 1 to trace 1, the
        // others to trace 0. A pointer still leading to the original's trace would fail here.
        EXPECT_EQ(to->trace(), twin->xyDisplay()->traceNumber(i == 1 ? 1 : 0)) << i;
        EXPECT_EQ(to->domainValue(), from->domainValue()) << i;
        EXPECT_EQ(to->rangeValue(), from->rangeValue()) << i;
        EXPECT_EQ(to->readout(), from->readout()) << i;
    }
    // Guards the test itself: had marker 0 snapped to a point with a whole x, the comparisons
    // above would say nothing about places between points.
    EXPECT_NE(d->markerNumber(0)->domainValue(), std::round(d->markerNumber(0)->domainValue()))
        << "marker 0 stands between two points";
}

// The parts of the text that depend on the settings, and the values the reader sets.
TEST_F(GraphViewSettings, WritesOnlyWhatIsSetAndReadsItIntoTheDisplay) {
    XYGraphView* v = view();
    // With 0 as the second argument the keys come without indentation, which the expected pieces
    // spanning several lines rely on.
    const std::string plain = saved(v, 0);
    EXPECT_TRUE(has(plain, "(displayMode 63)\n(graphType cartesian)\n(gridType axis)\n(scale 0\n")) << plain;
    EXPECT_TRUE(has(plain, "(domain 0 1 4 linear)\n(trace 0 onScale 0\n")) << plain;
    // These keys belong to features that are off or unchanged in a new view, so none of them may
    // be written.
    for (const char* absent : {"(marker", "stepSize", "trackingEnabled", "markerInterpolate", "displayBg", "ticfont"})
        EXPECT_FALSE(has(plain, absent)) << absent << "\n" << plain;

    v->showMarkers(3);
    v->xyDisplay()->forMarkerUseTraceNumber(0, 1);
    v->xyDisplay()->mapDomain(5, 15);
    v->trackingEnabled(true);
    const std::string marked = saved(v, 0);
    EXPECT_TRUE(has(marked, "(marker 0 onTrace 1)\n(marker 1 onTrace 0)\n(marker 2")) << marked;
    // With tracking on, the domain 5..15 is written as 0..10: its width stays and its start moves
    // to 0.
    EXPECT_TRUE(has(marked, "(domain 0 10 ")) << marked;
    // No step was set here, so the 1 is the graph's default; the plain text above has no stepSize
    // at all.
    EXPECT_TRUE(has(marked, "(stepSize 1)\n(trackingEnabled 1)\n")) << marked;

    XYGraphView* to = view();
    ASSERT_EQ(read(to, marked).code, 0);
    XYDisplay* d = to->xyDisplay();
    EXPECT_TRUE(d->trackingEnabled());
    EXPECT_EQ(d->markerNumber(0)->trace(), d->traceNumber(1));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(d->markerNumber(i)->markerEnabled()) << i;
    // Being enabled is not enough for a marker to show: its readout must also have become a
    // subview of the view that was read into.
    EXPECT_EQ(d->markerNumber(2)->superView(), to);

    EXPECT_FALSE(has(saved(view(polarMode)), "(domain")) << saved(view(polarMode));
}

// The graph items of the Display menu ask for automatic scaling in the view's block.
TEST_F(GraphViewSettings, TheMenusAutomaticScalingIsReadFromTheViewsBlock) {
    XYGraphView* v = view();
    // Both flags must be off beforehand, or finding them on after the read would prove nothing.
    ASSERT_FALSE(v->graph()->autoAutoScaleX() || v->graph()->autoAutoScaleY());
    ASSERT_EQ(read(v, "(autoAutoX)\n(autoAutoY)\n").code, 0);
    EXPECT_TRUE(v->graph()->autoAutoScaleX());
    EXPECT_TRUE(v->graph()->autoAutoScaleY());
}

struct BlockCase {
    const char* text;
    std::function<void(XYGraphView*)> check;
};

// Blocks as older files or people write them: absent keys keep the defaults, words are
// read as the reader always read them.
TEST_F(GraphViewSettings, ReadsBlocksThatItWouldNotWriteSo) {
    const BlockCase cases[] = {
        {"",
         [](XYGraphView* v) {
             EXPECT_EQ(v->displayMode(), 63);
             EXPECT_EQ(v->xyDisplay()->graphType(), cartesianGraph);
             EXPECT_EQ(v->xyDisplay()->gridType(), gridAxis);
             EXPECT_EQ(v->xyDisplay()->numScales(), 1);
             EXPECT_FALSE(v->xyDisplay()->markerNumber(0)->markerEnabled());
         }},
        {"(displayMode scrollGraph)", [](XYGraphView* v) { EXPECT_EQ(v->displayMode(), 63); }},
        {"(displayMode ANNOTgraph)", [](XYGraphView* v) { EXPECT_EQ(v->displayMode(), 7); }},
        {"(displayMode 12)", [](XYGraphView* v) { EXPECT_EQ(v->displayMode(), 12); }},
        {"(graphType Polar)(gridType Grid)",
         [](XYGraphView* v) {
             // Words count by their case: "Polar" is not taken for "polar" and leaves the graph
             // cartesian. A grid word that is not recognised gives gridOff, not the default
             // gridAxis.
             EXPECT_EQ(v->xyDisplay()->graphType(), cartesianGraph);
             EXPECT_EQ(v->xyDisplay()->gridType(), gridOff);
         }},
        {"(scale 1\n)(trace 3 onScale 1\n(name \"Out\")(lineType 2))",
         [](XYGraphView* v) {
             XYDisplay* d = v->xyDisplay();
             // Naming trace 3 creates the traces up to it, so there are four, numbered 0 to 3.
             // Trace 2, which the block doesn't mention, lies on scale 0.
             ASSERT_EQ(d->numTraces(), 4);
             EXPECT_EQ(d->traceNumber(3)->scale(), d->scaleNumber(1));
             EXPECT_EQ(d->traceNumber(2)->scale(), d->scaleNumber(0));
             EXPECT_EQ(d->traceNumber(3)->traceName(), "Out");
             EXPECT_EQ(d->traceNumber(3)->lineType(), 2);
         }},
        {"(domain 1 1000 3 log)",
         [](XYGraphView* v) { EXPECT_EQ(v->xyDisplay()->scaleNumber(0)->domain().map, logMap); }},
        {"(domain 1 1000 3 LOG)",
         [](XYGraphView* v) { EXPECT_EQ(v->xyDisplay()->scaleNumber(0)->domain().map, linearMap); }},
        {"(scale 0 (range 1 100 2 lin))",
         [](XYGraphView* v) {
             const XYGraticule* s = v->xyDisplay()->scaleNumber(0);
             // "lin" gives a linear map just as "LOG" does above; of the words tried here, "log"
             // alone makes it logarithmic.
             EXPECT_EQ(s->range().map, linearMap);
             EXPECT_EQ(s->rangeMax(), 100);
         }},
        {"(scale 0 (color fe0000))(trace 0 (color 00ee44))",
         [](XYGraphView* v) {
             // The color key ends up as a pen number, fe0000 as pen 2 and 00ee44 as pen 3, while
             // the writer stores the number itself under pen.
             EXPECT_EQ(v->xyDisplay()->scaleNumber(0)->penNumber(), 2);
             EXPECT_EQ(v->xyDisplay()->traceNumber(0)->penNumber(), 3);
         }},
        {"(marker 1)(markerInterpolate 1)",
         [](XYGraphView* v) {
             EXPECT_TRUE(v->xyDisplay()->markerNumber(1)->markerEnabled());
             EXPECT_FALSE(v->xyDisplay()->markerNumber(0)->markerEnabled());
             EXPECT_TRUE(v->xyDisplay()->markerInterpolate());
         }},
    };
    for (const BlockCase& c : cases) {
        XYGraphView* v = view();
        const Raised r = read(v, c.text);
        ASSERT_EQ(r.code, 0) << c.text << ": " << r.message;
        SCOPED_TRACE(c.text);
        // A failed ASSERT inside check leaves that function alone and the loop goes on, whereas
        // the one on the read result above ends the whole test.
        c.check(v);
    }
    EXPECT_TRUE(recording->cautions.empty());
}

// One refused block: code is the error number expected, and message need only be part of the
// raised text.
struct Bad {
    const char* text;
    int code;
    const char* message;
};

// A bad value stops the reading with its error; what was read before it stays.
TEST_F(GraphViewSettings, RefusesBadValuesWithTheirErrors) {
    // Scale 2 passes the round trip while scale 3 is refused, so three scales are the limit. The
    // log range fails in the polar row for being logarithmic at all, but in the cartesian row for
    // its limits 0 and -1.
    const Bad cases[] = {
        {"(scale 3\n)", 999, "Too many scales"},
        {"(trace 12 onScale 0\n)", 999, "Too many traces"},
        {"(graphType polar)(scale 0 (vspan 0))", 402, "Span"},
        {"(graphType polar)(scale 0 (polarRefCorner Center))", 999, "invalid polar corner: "},
        {"(scale 0 (range 0 -1 4 log))", 520, ""},
        {"(graphType polar)(scale 0 (range 1 10 4 log))", 999, "log scaling in polar mode not supported"},
        {"(domain 0 10)", 405, ""},
    };
    for (const Bad& c : cases) {
        XYGraphView* v = view();
        // Mode 7 differs from the default 63, so finding it after the error shows that values read
        // earlier are not rolled back.
        const Raised r = read(v, std::string("(displayMode 7)") + c.text);
        EXPECT_EQ(r.code, c.code) << c.text << ": " << r.message;
        EXPECT_TRUE(has(r.message, c.message)) << c.text << ": " << r.message;
        EXPECT_EQ(v->displayMode(), 7) << c.text;
    }
    // An unknown key, unlike a bad value, costs only a caution: reading goes on and the
    // displayMode behind it still takes effect.
    XYGraphView* v = view();
    ASSERT_EQ(read(v, "(noSuchKey 1)(displayMode 7)").code, 0);
    ASSERT_EQ(recording->cautions.size(), 1u);
    EXPECT_TRUE(has(recording->cautions[0], "ignoring unknown keyword 'noSuchKey'")) << recording->cautions[0];
    EXPECT_EQ(v->displayMode(), 7);
}

// One click in the submenu and its outcome. For items 0 to 3 the item number is also the number of
// markers left on.
struct MarkerChoice {
    int item;     // in the Markers submenu
    int shown;    // markers on afterwards
};

// The Markers submenu switches the markers on and off, checks the entry that holds,
// grows the view by the readout lines it shows, and the choice is saved with the view.
TEST_F(GraphViewSettings, TheMenuSwitchesTheMarkersOnAndOff) {
    XYGraphView* v = view();
    v->attachTo(driver);
    const PackedPoint start = v->outsideExtent(), plot = v->xyDisplay()->outsideExtent();
    Owned<MenuView> menu(v->defaultMenu());
    MenuView* markers = menu->subMenuViewAt(4);
    ASSERT_NE(markers, nullptr);
    EXPECT_TRUE(markers->itemAt(0)->isChecked());
    // The order covers growing and shrinking: from none to three, down to one, up to two, off, and
    // on again from nothing.
    const MarkerChoice cases[] = {{3, 3}, {1, 1}, {2, 2}, {0, 0}, {2, 2}};
    for (const MarkerChoice& c : cases) {
        markers->itemAt(c.item)->execute();
        XYDisplay* d = v->xyDisplay();
        int readouts = 0;
        for (int i = 0; i < d->numMarkers(); ++i) {
            EXPECT_EQ(d->markerNumber(i)->markerEnabled(), i < c.shown) << c.item << " marker " << i;
            // Markers switch on from number 0 upward, and one that is off must also have left the
            // view, not merely be disabled.
            EXPECT_EQ(d->markerNumber(i)->superView() == v, i < c.shown) << c.item << " marker " << i;
            if (i < c.shown) readouts += d->markerNumber(i)->outsideExtent().y();
        }
        for (int k = 0; k < 4; ++k) EXPECT_EQ(markers->itemAt(k)->isChecked(), k == c.item) << c.item << " " << k;
        // A lower bound, since the view may add space around the readout lines. The next check
        // shows that the room comes from a taller view, not from a smaller plot.
        EXPECT_GE(v->outsideExtent().y(), start.y() + readouts) << c.item;
        EXPECT_EQ(d->outsideExtent(), plot) << c.item;
    }
    // Item 4 switches interpolation by itself and is no part of the 0 to 3 choice, so the clicks
    // above must not have checked it.
    EXPECT_FALSE(markers->itemAt(4)->isChecked());
    markers->itemAt(4)->execute();
    EXPECT_TRUE(markers->itemAt(4)->isChecked());
    EXPECT_TRUE(v->xyDisplay()->markerInterpolate());

    XYGraphView* to = view();
    ASSERT_EQ(read(to, saved(v)).code, 0);
    // The last row of the table left two markers on, which is the state the second view must
    // report.
    EXPECT_TRUE(to->marker2());
    EXPECT_TRUE(to->markerInterpolate());
    markers->itemAt(0)->execute();
    EXPECT_EQ(v->outsideExtent(), start);
}

// The Auto Scale button shows in the modes that have it and fits the scale to the data.
TEST_F(GraphViewSettings, TheAutoScaleButtonFitsTheScaleToTheData) {
    XYGraphView* v = view();
    v->attachTo(driver);
    const double ys[] = {2, 7.5, 4};
    Owned<Container> data(Container::makeContainerWrapperFor(qdcCreateDouble1DArray(3, ys)));
    for (int pin : {1, 2}) v->graph()->inputAt(pin)->signal(data.get());
    ASSERT_EQ(raisedCode([&] { v->graph()->execute(); }), 0);
    // The pins were given a plain pointer to data, which is freed when this test ends, so they are
    // cleared first.
    for (int pin : {1, 2}) v->graph()->inputAt(pin)->signal(nullptr);
    XYGraticule* s = v->xyDisplay()->scaleNumber(0);
    // A range far wider than the data 2 to 7.5 gives the button something to change.
    s->mapRange(-100, 100);
    ASSERT_EQ(v->autoScaleButton()->superView(), v);
    v->autoScaleButton()->activate();
    // The four checks set a band, not exact limits: the minimum must lie above 0 and at most at 2,
    // the maximum from 7.5 to just under 10.
    EXPECT_LE(s->rangeMin(), 2);
    EXPECT_GE(s->rangeMax(), 7.5);
    EXPECT_GT(s->rangeMin(), 0);
    EXPECT_LT(s->rangeMax(), 10);
    v->displayMode(7);
    EXPECT_EQ(v->autoScaleButton()->superView(), nullptr);
    // "scrollGraph" stands for mode 63, which has the button, so it must return to the view that
    // mode 7 took it from.
    v->displayModeStr("scrollGraph");
    EXPECT_EQ(v->autoScaleButton()->superView(), v);
}

// A scale on its own: the keys a default cartesian scale writes, and a polar one's.
TEST_F(GraphViewSettings, AScaleWritesItsKeysInOrder) {
    Owned<XYGraticule> s(XYGraticule::new_());
    EXPECT_EQ(saved(s.get(), 0), "(Yspacing 10000)\n(Xspacing 10000)\n(pen 9)\n(show 1)\n(range 0 1 4 linear)\n");
    // Turning polar replaces the range line by the span and leaves the other keys as they were.
    s->graphType(polarGraph);
    EXPECT_EQ(saved(s.get(), 0), "(Yspacing 10000)\n(Xspacing 10000)\n(pen 9)\n(show 1)\n(vspan 2)\n");
}

}  // namespace
}  // namespace qel
