#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "kinds/tracecurve.h"
#include "kinds/xygraphdev.h"
#include "kinds/xymondev.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "model/rootcontext.h"
#include "runtime/classrecord.h"
#include "runtime/depobject.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/real.h"
#include "values/runsession.h"
#include "values/tests/valuetesting.h"

namespace qel {

// Hears what a graph tells its views.
class GraphViews : public DepObject {
    QEL_CLASS(GraphViews, DepObject)
public:
    void updateBecauseChangedAt(Object*, Change change, int index) override {
        heard.push_back({static_cast<int>(change), index});
    }
    std::vector<std::pair<int, int>> heard;
};
QEL_DEFINE_CLASS(GraphViews, nullptr);

namespace {

using Values = std::vector<double>;
using Heard = std::vector<std::pair<int, int>>;

Container* real(double v) { return wrap(qdcCreateDoubleScalar(v)); }
Container* reals(const Values& v) { return wrap(qdcCreateDouble1DArray(static_cast<std::int32_t>(v.size()), v.data())); }
Container* mapped(const Values& v, double lower, double upper, std::int16_t mapping) {
    Container* c = reals(v);
    c->atDimPutMapping(1, mapping);
    c->atDimPutRange(1, lower, upper);
    return c;
}

Values valuesOf(const TraceCurve* c) {
    Values v;
    for (std::int32_t k = 0; k < c->size(); ++k) v.push_back(c->at(k));
    return v;
}

std::vector<Values> curves(const std::vector<TraceCurve*>& list) {
    std::vector<Values> all;
    for (const TraceCurve* c : list) all.push_back(valuesOf(c));
    return all;
}

struct RingStep {
    int append;
    int drop;
    int reserve;
};

// The ring against a plain queue, checked after each step.
void expectRingKeepsArrivalOrder(const std::vector<RingStep>& steps) {
    TraceCurve curve;
    std::deque<double> expected;
    double next = 0;
    for (const RingStep& s : steps) {
        for (int k = 0; k < s.append; ++k, next += 1) {
            curve.append(next);
            expected.push_back(next);
        }
        curve.dropFirst(s.drop);
        for (int k = 0; k < s.drop && !expected.empty(); ++k) expected.pop_front();
        curve.reserve(s.reserve);
        ASSERT_EQ(valuesOf(&curve), Values(expected.begin(), expected.end()))
            << "after +" << s.append << " -" << s.drop << " room " << s.reserve;
    }
    Owned<Real> copy(curve.toReal());
    ASSERT_EQ(copy->curNumElements(), curve.size());
    for (std::int32_t k = 0; k < curve.size(); ++k) EXPECT_EQ(copy->realValueAt(k), curve.at(k));
}

// Appends that wrap, drops, growth while wrapped.
TEST(TraceCurves, KeepValuesInArrivalOrderAcrossWrapsAndGrowth) {
    // The exact rooms 17 and 60 come while wrapped: the first moves the piece from the
    // head to the new end, the second the piece before the head behind the old end.
    expectRingKeepsArrivalOrder({{16, 10, 0}, {4, 0, 17}, {7, 3, 0}, {0, 0, 60}, {10, 0, 0}, {6, 12, 0}, {14, 0, 0},
                                 {1, 5, 0}, {40, 0, 0}, {0, 30, 0}, {100, 90, 0}, {3, 100, 0}, {20, 0, 0}});
}

// Rooms of 2 MB and more are mapped by themselves: growth while wrapped from the heap into
// the first of them (131,072 to 262,144 values), from one to the next, and into and out of
// an exact room that is no whole number of pages.
TEST(TraceCurves, KeepValuesInArrivalOrderInLargeRooms) {
    expectRingKeepsArrivalOrder({{100000, 90000, 0}, {130000, 0, 0}, {0, 100000, 0}, {300000, 0, 0},
                                 {0, 200000, 600001}, {500000, 0, 0}, {10, 400000, 0}});
}

class Graphs : public KindTest {
protected:
    void TearDown() override {
        errorState.errorSource = nullptr;
        for (NPortDevice* d : made_) d->free();
        made_.clear();
        KindTest::TearDown();
    }

    template <class K>
    K* make(const char* keyword, GraphMode mode, int dataInputs) {
        auto* d = static_cast<K*>(IPFiler::newDeviceOfKind(IPFiler::indexOfDeviceName(keyword)));
        made_.push_back(d);
        // Named once, as the menu's saved-object text names a new graph.
        d->name("Graph");
        d->changeGraphModeTo(mode, "Graph");
        for (int k = 1; k <= dataInputs; ++k) d->addDataInputAt(d->nextInputName(), static_cast<std::int16_t>(k));
        return d;
    }
    XYMonDev* yplot(GraphMode mode, int traces = 1) { return make<XYMonDev>("YPLOT", mode, traces); }

    // Hands input n the value (the test keeps it) and runs the graph as the engine would.
    void feed(NPortDevice* d, std::int16_t n, Container* v) {
        held_.emplace_back(v);
        d->inputAt(n)->signal(v);
    }
    Raised run(NPortDevice* d) {
        return raised([&] { d->execute(); });
    }

    std::vector<NPortDevice*> made_;
    std::vector<Owned<Container>> held_;
};

// What arrives on a data input is checked against the mode when it arrives.
TEST_F(Graphs, EachModeAcceptsItsShapesAndRefusesOthers) {
    const double pairs[] = {1, 0.5, 2, 1.0};
    const double coord[] = {1, 2, 3, 4};
    const double grid[] = {1, 2, 3, 4};
    std::int32_t two[] = {2, 2};
    struct Sample {
        const char* name;
        Container* value;
    };
    Container* matrix = reals(Values(grid, grid + 4));
    matrix->numDims(2);
    matrix->dimSizes(two);
    const Sample samples[] = {
        {"real", real(2)},
        {"reals", reals({1, 2, 3})},
        {"complex", wrap(qdcCreateComplexScalar(3, 4))},
        {"pcomplex", wrap(qdcCreatePComplexScalar(2, 1))},
        {"waveform", wrap(qdcCreateWaveform(2, 0, 1, 1, grid))},
        {"spectrum", wrap(qdcCreateSpectrum(2, 0, 100, 1, pairs))},
        {"coord", wrap(qdcCreate2DCoord1DArray(2, coord))},
        {"mapped", mapped({1, 2}, 0, 8, 1)},
        {"text", wrap(qdcCreateStringScalar("volts"))},
        {"matrix", matrix},
    };
    for (const Sample& s : samples) held_.emplace_back(s.value);
    // Per mode, what each sample gives, in the order above: "" accepted, else the code
    // and the end of the message.
    struct Row {
        GraphMode mode;
        std::vector<std::string> outcomes;
    };
    const std::string matrixRefused = "303 Scalar or Array 1D";
    const std::string wave = "303 waveform or coord", spectral = "303 spectrum, coord or mapped real array",
                      specOrCoord = "303 spectrum or coord", bad = "999 bad display mode";
    // Reals are not waveforms, and waveforms not complex, in the value library's
    // conversions; spectra are polar complex.
    const Row rows[] = {
        {rectangularMode, {"", "", "304 complex", "304 complex", "", "304 complex", "", "", "", matrixRefused}},
        {timeMode, {wave, wave, wave, wave, "", "", "", wave, wave, matrixRefused}},
        {freqMagMode, {spectral, spectral, spectral, spectral, "", "", "", "", spectral, matrixRefused}},
        {phaseMagMode,
         {specOrCoord, specOrCoord, specOrCoord, specOrCoord, "", "", "", specOrCoord, specOrCoord, matrixRefused}},
        {complexMode, {"", "", "", "", "303 complex or coord", "", "", "", "", matrixRefused}},
        {stripMode, {"", "", "304 complex", "304 complex", "", "304 complex", "303 numeric", "", "", matrixRefused}},
        {polarMode, {bad, bad, bad, bad, bad, bad, bad, bad, bad, matrixRefused}},
    };
    for (const Row& row : rows) {
        XYMonDev* g = yplot(row.mode);
        for (std::size_t k = 0; k < std::size(samples); ++k) {
            InputTerm* pin = g->inputAt(1);
            pin->signal(samples[k].value);
            const Raised r = raised([&] { g->verifyInputTerminal(pin); });
            std::string got;
            if (r.code) {
                got = std::to_string(r.code) + " " + r.message;
                const std::string& want = row.outcomes[k];
                EXPECT_TRUE(!want.empty() && got.starts_with(want.substr(0, 3)) && got.ends_with(want.substr(4)))
                    << "mode " << row.mode << ", " << samples[k].name << ": " << got;
            } else {
                EXPECT_EQ(row.outcomes[k], "") << "mode " << row.mode << ", " << samples[k].name << " was accepted";
            }
            pin->signal(nullptr);
        }
    }
}

// One value on a fresh graph: the points of its one curve, by mode and value shape.
TEST_F(Graphs, ValuesBecomePointsAsTheirModeReadsThem) {
    const double coord[] = {1, 10, 2, 20};
    const double halfTurn[] = {2, M_PI / 2};
    const double spectrum[] = {1, 0.5, 2, -1.0, 3, 3.0};
    struct Case {
        const char* what;
        GraphMode mode;
        Container* value;
        Values x, y;
    };
    const Case cases[] = {
        {"coord pairs", rectangularMode, wrap(qdcCreate2DCoord1DArray(2, coord)), {1, 2}, {10, 20}},
        {"linear mapping", rectangularMode, mapped({5, 6, 7, 8}, 0, 8, 1), {0, 2, 4, 6}, {5, 6, 7, 8}},
        {"log mapping", rectangularMode, mapped({5, 6, 7, 8}, 1, 10000, 2), {1, 10, 100, 1000}, {5, 6, 7, 8}},
        {"one mapped element", freqMagMode, mapped({5}, 100, 1000, 2), {100}, {5}},
        {"unmapped array", rectangularMode, reals({4, 5, 6}), {0, 1, 2}, {4, 5, 6}},
        {"complex plane", complexMode, wrap(qdcCreateComplexScalar(3, 4)), {3}, {4}},
        {"magnitude vs phase", phaseMagMode, wrap(qdcCreateSpectrum(1, 0, 10, 1, halfTurn)), {0}, {2}},
        {"magnitude spectrum", freqMagMode, wrap(qdcCreateSpectrum(3, 0, 300, 1, spectrum)), {0, 100, 200}, {1, 2, 3}},
        {"waveform", timeMode, wrap(qdcCreateWaveform(4, 0, 0.02, 1, coord)), {0, 0.005, 0.01, 0.015}, {1, 10, 2, 20}},
    };
    for (const Case& c : cases) {
        XYMonDev* g = yplot(c.mode);
        feed(g, 1, c.value);
        const Raised r = run(g);
        ASSERT_EQ(r.code, 0) << c.what << ": " << r.message;
        ASSERT_EQ(g->ymodelForTrace(0).size(), 1u) << c.what;
        EXPECT_EQ(valuesOf(g->ymodelForTrace(0)[0]), c.y) << c.what;
        EXPECT_EQ(valuesOf(g->xmodelForTrace(0)[0]), c.x) << c.what;
    }
}

// Phases follow the angle unit: stored in the unit in force, turned when it changes.
TEST_F(Graphs, PhaseSpectrumFollowsTheAngleUnit) {
    const double quarter[] = {1, M_PI / 2};
    runSession().angleUnit = 2;
    XYMonDev* g = yplot(freqPhaseMode);
    feed(g, 1, wrap(qdcCreateSpectrum(1, 0, 10, 1, quarter)));
    ASSERT_EQ(run(g).code, 0);
    EXPECT_DOUBLE_EQ(g->ymodelForTrace(0)[0]->at(0), 90);
    runSession().angleUnit = 1;
    Owned<GraphViews> views(static_cast<GraphViews*>(GraphViews::new_()));
    g->addDependent(views.get());
    g->updateAngularUnits();
    g->removeDependent(views.get());
    EXPECT_DOUBLE_EQ(g->ymodelForTrace(0)[0]->at(0), M_PI / 2);
    EXPECT_EQ(views->heard, (Heard{{12, 1}}));
}

// Scalars accumulate on implied X; an array replaces the trace, unless a new curve was
// asked for, when it starts one beside the old.
TEST_F(Graphs, ScalarsAccumulateArraysReplaceAndFamiliesGrow) {
    XYMonDev* g = yplot(rectangularMode);
    Owned<GraphViews> views(static_cast<GraphViews*>(GraphViews::new_()));
    g->addDependent(views.get());
    for (double v : {5.0, 6.0, 7.0, 8.0, 9.0}) {
        feed(g, 1, real(v));
        ASSERT_EQ(run(g).code, 0);
    }
    EXPECT_EQ(curves(g->ymodelForTrace(0)), (std::vector<Values>{{5, 6, 7, 8, 9}}));
    EXPECT_EQ(curves(g->xmodelForTrace(0)), (std::vector<Values>{{0, 1, 2, 3, 4}}));
    feed(g, 1, reals({1, 2}));
    ASSERT_EQ(run(g).code, 0);
    feed(g, 1, reals({3, 4, 5}));
    ASSERT_EQ(run(g).code, 0);
    EXPECT_EQ(curves(g->ymodelForTrace(0)), (std::vector<Values>{{3, 4, 5}}));
    g->familyCurves();
    feed(g, 1, reals({6, 7}));
    ASSERT_EQ(run(g).code, 0);
    EXPECT_FALSE(g->familyCurvesRequested());
    EXPECT_EQ(curves(g->ymodelForTrace(0)), (std::vector<Values>{{3, 4, 5}, {6, 7}}));
    EXPECT_EQ(g->xmodelForTrace(0)[1], &g->impliedX()) << "both curves share the implied X values";
    g->removeDependent(views.get());
    const Heard last(views->heard.end() - 4, views->heard.end());
    EXPECT_EQ(last, (Heard{{12, 0}, {12, 1}, {12, 1}, {12, 0}}));
}

// A strip chart holds between its buffer size and a fifth more: full at 10, trimmed
// back to 10 by the 13th value, the implied X values trimmed with trace 0.
TEST_F(Graphs, StripChartKeepsItsHistoryBound) {
    XYMonDev* g = yplot(stripMode);
    g->bufferSize(10);
    Owned<GraphViews> views(static_cast<GraphViews*>(GraphViews::new_()));
    g->addDependent(views.get());
    for (int k = 0; k < 13; ++k) {
        feed(g, 1, real(k));
        ASSERT_EQ(run(g).code, 0);
    }
    g->removeDependent(views.get());
    EXPECT_EQ(valuesOf(g->ymodelForTrace(0)[0]), (Values{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(valuesOf(&g->impliedX()), (Values{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    const Heard tail(views->heard.end() - 4, views->heard.end());
    EXPECT_EQ(tail, (Heard{{9, 0}, {12, 0}, {12, 0}, {12, -1}}));
    // A clear keeps the implied values, spaced afresh from 0; new points follow them.
    g->clear();
    EXPECT_TRUE(g->ymodelForTrace(0).empty());
    feed(g, 1, real(99));
    ASSERT_EQ(run(g).code, 0);
    EXPECT_EQ(curves(g->ymodelForTrace(0)), (std::vector<Values>{{99}})) << "the wrapped ring comes back empty";
    EXPECT_EQ(g->impliedX().size(), 11);
    EXPECT_EQ(g->impliedX().last(), 10);
}

// The run's start makes the history's room without showing a curve; the values then
// fill, wrap and trim as without it.
TEST_F(Graphs, StripChartReservesItsHistoryAtTheRunsStart) {
    XYMonDev* g = yplot(stripMode, 2);
    g->bufferSize(4);
    ASSERT_EQ(raised([&] { g->preRun(); }).code, 0);
    EXPECT_TRUE(g->ymodelForTrace(0).empty());
    EXPECT_TRUE(g->ymodelForTrace(1).empty());
    for (int k = 0; k < 7; ++k) {
        feed(g, 1, real(k));
        feed(g, 2, real(-k));
        ASSERT_EQ(run(g).code, 0);
    }
    EXPECT_EQ(curves(g->ymodelForTrace(0)), (std::vector<Values>{{3, 4, 5, 6}}));
    EXPECT_EQ(curves(g->ymodelForTrace(1)), (std::vector<Values>{{-3, -4, -5, -6}}));
    EXPECT_EQ(valuesOf(&g->impliedX()), (Values{3, 4, 5, 6}));
    // The next run's start clears (the kind's default) into the kept room.
    ASSERT_EQ(raised([&] { g->preRun(); }).code, 0);
    EXPECT_TRUE(g->ymodelForTrace(0).empty());
    feed(g, 1, real(7));
    feed(g, 2, real(-7));
    ASSERT_EQ(run(g).code, 0);
    EXPECT_EQ(curves(g->ymodelForTrace(0)), (std::vector<Values>{{7}}));
}

// Refusals at run time, with the Part's information where it adds some.
TEST_F(Graphs, RunsRefuseWhatTheModeCannotShow) {
    XYMonDev* wave = yplot(timeMode);
    feed(wave, 1, wrap(qdcCreateStringScalar("volts")));
    std::vector<std::string> info;
    std::string message;
    escGuard([&] { wave->execute(); },
             [&](int code) {
                 EXPECT_EQ(code, 303);
                 message = errorState.errorMessageBuffer;
                 info = errorInfoLines();
             });
    EXPECT_NE(message.find("waveform or coord"), std::string::npos) << message;
    EXPECT_EQ(info, (std::vector<std::string>{
                        "Use the XY Trace Display object to display array data, not the Waveform Display.",
                        "The Waveform Display requires a Qel Waveform or Coordinate Type.", ""}));

    XYMonDev* bad = yplot(polarMode);
    feed(bad, 1, real(1));
    EXPECT_EQ(run(bad).code, 999);

    XYMonDev* log = yplot(rectangularMode);
    feed(log, 1, mapped({1, 2}, 0, 10, 2));
    EXPECT_EQ(run(log).code, 520);

    XYMonDev* empty = yplot(rectangularMode);
    EXPECT_EQ(run(empty).code, 400);
}

// X vs Y: arrays of one size replace the curves, all traces on trace 0's X; polar
// pairs (angle, radius) become points in the angle unit in force.
TEST_F(Graphs, XvsYAndPolarPairTheirInputs) {
    auto* xy = make<XYGraphDev>("XYPLOT", rectangularMode, 3);
    EXPECT_EQ(xy->numTraces(), 2);
    feed(xy, 1, reals({0, 1, 2}));
    feed(xy, 2, reals({5, 6, 7}));
    feed(xy, 3, reals({8, 9, 10}));
    ASSERT_EQ(run(xy).code, 0);
    EXPECT_EQ(curves(xy->xmodelForTrace(1)), (std::vector<Values>{{0, 1, 2}}));
    EXPECT_EQ(curves(xy->ymodelForTrace(1)), (std::vector<Values>{{8, 9, 10}}));
    feed(xy, 3, reals({1, 2}));
    const Raised r = run(xy);
    EXPECT_EQ(r.code, 303);
    EXPECT_NE(r.message.find("same size"), std::string::npos);
    EXPECT_TRUE(xy->ymodelForTrace(0).empty()) << "a size mismatch clears the graph first";
    // The cleared curves' rooms come back holding only the new values.
    feed(xy, 3, reals({3, 4, 5}));
    ASSERT_EQ(run(xy).code, 0);
    EXPECT_EQ(curves(xy->xmodelForTrace(1)), (std::vector<Values>{{0, 1, 2}}));
    EXPECT_EQ(curves(xy->ymodelForTrace(0)), (std::vector<Values>{{5, 6, 7}}));
    EXPECT_EQ(curves(xy->ymodelForTrace(1)), (std::vector<Values>{{3, 4, 5}}));

    runSession().angleUnit = 2;
    auto* polar = make<XYGraphDev>("POLARPLOT", polarMode, 2);
    EXPECT_STREQ(polar->nextInputName(), "RData3");
    feed(polar, 1, real(90));
    feed(polar, 2, real(1));
    ASSERT_EQ(run(polar).code, 0);
    EXPECT_EQ(valuesOf(polar->xmodelForTrace(0)[0]), (Values{0}));
    EXPECT_EQ(valuesOf(polar->ymodelForTrace(0)[0]), (Values{1}));
}

// Traces follow the data pins: control pins between them are skipped, a removed pin
// takes its trace with it and the views hear which.
TEST_F(Graphs, TracesFollowTheirDataPins) {
    XYMonDev* g = yplot(rectangularMode, 2);
    g->addControlInputNamedAt("Clear", 2);
    g->addDataInputAt(g->nextInputName(), 4);
    EXPECT_STREQ(g->inputAt(4)->name(), "Trace3");
    EXPECT_EQ(g->pinNumberForTrace(1), 3);
    EXPECT_EQ(g->traceNumberForPin(2), -1);
    for (std::int16_t n : {1, 3, 4}) feed(g, n, real(n));
    ASSERT_EQ(run(g).code, 0);
    Owned<GraphViews> views(static_cast<GraphViews*>(GraphViews::new_()));
    g->addDependent(views.get());
    g->inputAt(3)->name("Volts");
    g->deleteInput(3);
    g->removeDependent(views.get());
    EXPECT_EQ(views->heard, (Heard{{37, 1}, {17, 1}}));
    ASSERT_EQ(g->numTraces(), 2);
    EXPECT_EQ(valuesOf(g->ymodelForTrace(1)[0]), (Values{4}));
}

// The graph's own control inputs follow the display's; a cartesian graph adds the
// per-axis rescaling. A Title renames the graph only when it differs.
TEST_F(Graphs, ControlInputsAndTitle) {
    const auto names = [](NPortDevice* d) {
        Owned<StrArray> list(d->controlInputNames());
        std::vector<std::string> all;
        for (int k = 0; k < list->size(); ++k) all.push_back(list->strAt(k));
        return all;
    };
    const std::vector<std::string> common = {"Print", "Plot", "Clear", "Next Curve", "Auto Scale"};
    std::vector<std::string> cartesian = common, polar = common;
    cartesian.insert(cartesian.end(), {"Auto Scale X", "Auto Scale Y", "Scales", "Traces", "Title"});
    polar.insert(polar.end(), {"Scales", "Traces", "Title"});
    EXPECT_EQ(names(yplot(stripMode)), cartesian);
    EXPECT_EQ(names(yplot(phaseMagMode)), polar);

    XYMonDev* g = yplot(rectangularMode);
    g->addControlInputNamedAt("Title", 2);
    InputTerm* title = g->inputAt(2);
    EXPECT_STREQ(title->tag(), "Title");
    Owned<GraphViews> views(static_cast<GraphViews*>(GraphViews::new_()));
    g->addDependent(views.get());
    for (const char* text : {"Volts", "Volts"}) {
        feed(g, 2, wrap(qdcCreateStringScalar(text)));
        g->newTitle();
    }
    g->removeDependent(views.get());
    EXPECT_STREQ(g->name(), "Volts");
    EXPECT_EQ(views->heard, (Heard{{11, 0}})) << "the same title again changes nothing";
    XYMonDev* untitled = yplot(rectangularMode);
    EXPECT_EQ(raisedCode([&] { untitled->newTitle(); }), 999);
}

// A name given only at creation follows the mode; one the user gave stays. A mode
// change clears the graph.
TEST_F(Graphs, ModeChangesRenameUntilTheUserNamesTheGraph) {
    XYMonDev* g = yplot(rectangularMode);
    feed(g, 1, real(1));
    ASSERT_EQ(run(g).code, 0);
    g->changeGraphModeTo(timeMode, "Waveform (Time)");
    EXPECT_STREQ(g->name(), "Waveform (Time)");
    EXPECT_STREQ(g->helpLinkName(), "Waveform");
    EXPECT_TRUE(g->ymodelForTrace(0).empty());
    g->name("Mine");
    g->changeGraphModeTo(stripMode, "Strip Chart");
    EXPECT_STREQ(g->name(), "Mine");
    EXPECT_EQ(g->graphMode(), stripMode);
}

// The implied X values are respaced by a new step; a step that is not positive is
// refused after the views heard of it, and the old step stays.
TEST_F(Graphs, ImpliedXStep) {
    XYMonDev* g = yplot(rectangularMode);
    feed(g, 1, reals({1, 2, 3, 4, 5}));
    ASSERT_EQ(run(g).code, 0);
    Owned<GraphViews> views(static_cast<GraphViews*>(GraphViews::new_()));
    g->addDependent(views.get());
    g->impliedXStep(0.5);
    EXPECT_EQ(valuesOf(&g->impliedX()), (Values{0, 0.5, 1.0, 1.5, 2.0}));
    const Raised r = raised([&] { g->impliedXStep(0); });
    g->removeDependent(views.get());
    EXPECT_EQ(r.code, 402);
    EXPECT_EQ(r.message, "Step Size value must be positive ");
    EXPECT_EQ(g->impliedXStep(), 0.5);
    EXPECT_EQ(views->heard, (Heard{{12, 1}, {12, 1}}));
}

// Each control input the graph offers binds to its message; performing it does what
// the input asks or tells the views.
TEST_F(Graphs, ControlInputsPerformTheirMessages) {
    XYMonDev* g = yplot(rectangularMode);
    feed(g, 1, real(1));
    ASSERT_EQ(run(g).code, 0);
    Owned<StrArray> offered(g->controlInputNames());
    for (int k = 0; k < offered->size(); ++k)
        g->addControlInputNamedAt(offered->strAt(k), static_cast<std::int16_t>(g->numInputs() + 1));
    struct Case {
        const char* input;
        int code;          // raised, else 0
        Heard heard;       // what the views heard
        bool nextCurve;    // a new curve is asked for afterwards
    };
    const Case cases[] = {
        {"Auto Scale", 0, {{20, 0}}, false}, {"Auto Scale X", 0, {{20, 1}}, false},
        {"Auto Scale Y", 0, {{20, 2}}, false}, {"Traces", 0, {{13, 1}}, false},
        {"Scales", 0, {{13, 2}}, false},     {"Next Curve", 0, {}, true},
        {"Clear", 0, {{12, 1}}, false},      {"Plot", 405, {}, false},
        {"Print", 405, {}, false},
    };
    for (const Case& c : cases) {
        InputTerm* pin = g->controlInputNamed(c.input);
        ASSERT_NE(pin, nullptr) << c.input;
        ASSERT_NE(pin->message(), 0u) << c.input;
        Owned<GraphViews> views(static_cast<GraphViews*>(GraphViews::new_()));
        g->addDependent(views.get());
        const int code = raisedCode([&] { g->perform(pin->message()); });
        g->removeDependent(views.get());
        EXPECT_EQ(code, c.code) << c.input;
        EXPECT_EQ(views->heard, c.heard) << c.input;
        EXPECT_EQ(g->familyCurvesRequested(), c.nextCurve) << c.input << ": Clear drops the request";
    }
    EXPECT_TRUE(g->ymodelForTrace(0).empty());
}

// The modes offered depend on what the traces hold now; the graph's own is chosen,
// or the first when it is not offered.
TEST_F(Graphs, ValidModesFollowTheTracesValues) {
    const double samples[] = {1, 2};
    const auto offered = [](XYDevice* g) {
        Owned<Enum> modes(g->validGraphModes());
        std::string all;
        for (std::int16_t k = 0; k < modes->numEnumPairs(); ++k)
            all += std::string(modes->enumStrAt(k)) + "=" + std::to_string(modes->enumOrdinalAt(k)) + " ";
        return all + "chosen " + std::to_string(modes->enumValue());
    };
    struct Case {
        const char* what;
        GraphMode mode;
        Container* value;
        const char* offered;
    };
    const std::string all = "Trace Display=0 Waveform (Time)=2 Magnitude Spectrum=3 Phase Spectrum=4 "
                            "Magnitude vs Phase=5 ";
    const Case cases[] = {
        {"no value", complexMode, nullptr, "Complex Plane=6 chosen 6"},
        {"waveform", complexMode, wrap(qdcCreateWaveform(2, 0, 1, 1, samples)), "chosen 0"},
        {"reals", timeMode, reals({1, 2}), nullptr},
    };
    for (const Case& c : cases) {
        XYMonDev* g = yplot(c.mode);
        if (c.value) feed(g, 1, c.value);
        const std::string want = c.offered ? all + c.offered : "Trace Display=0 chosen 0";
        EXPECT_EQ(offered(g), want) << c.what;
    }
    EXPECT_EQ(offered(make<XYGraphDev>("POLARPLOT", polarMode, 2)), "X vs Y Display=0 Polar Display=1 chosen 1");
}

// A graph's implementation block reads back as it was written.
TEST_F(Graphs, ImplementationBlockRoundTrips) {
    RootContext* program = load("graphs.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(savedDeviceList(program), fileDeviceList("graphs.qel"));
    auto* strip = dynamic_cast<XYMonDev*>(deviceNamed(program, "Strip"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->graphMode(), stripMode);
    EXPECT_EQ(strip->bufferSize(), 3);
    auto* trace = dynamic_cast<XYMonDev*>(deviceNamed(program, "Trace"));
    ASSERT_NE(trace, nullptr);
    EXPECT_TRUE(trace->autoAutoScaleX() && trace->autoAutoScaleY());
    EXPECT_STREQ(trace->helpLinkName(), "XY_Trace");

    // Every mode word reads back as written; a word outside the table leaves mode 0.
    struct Case {
        const char* word;
        const char* saved;
    };
    const Case cases[] = {{"freqphase", "freqphase"}, {"phasemag", "phasemag"}, {"sideways", "rectangular"}};
    const std::string file = fileDeviceList("graphs.qel");
    for (const Case& c : cases) {
        std::string text = file;
        text.replace(text.find("(graphMode strip)"), 17, std::string("(graphMode ") + c.word + ")");
        RootContext* again = readDeviceList(text);
        ASSERT_NE(again, nullptr) << c.word;
        keep(again);
        std::string expected = file;
        expected.replace(expected.find("(graphMode strip)"), 17, std::string("(graphMode ") + c.saved + ")");
        EXPECT_EQ(savedDeviceList(again), expected) << c.word;
    }
}
class GraphRun : public KindRunTest {};

// Every engine hands the graphs the same values: a loop's counts accumulate on the XY
// Trace and the X vs Y plot, the strip chart keeps its bound, and arrays become polar
// points in the program's angle unit (degrees).
TEST_P(GraphRun, EveryModeGivesTheSameTraceData) {
    RootContext* program = load("graphs.qel");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(run(program).back(), "-> stop");
    struct Expected {
        const char* graph;
        Values x, y;
    };
    const Expected expected[] = {
        {"Strip", {2, 3, 4}, {2, 3, 4}},
        {"Trace", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {"X vs Y", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {"Polar", {1, 0, -3}, {0, 2, 0}},
    };
    for (const Expected& e : expected) {
        auto* g = dynamic_cast<XYDevice*>(deviceNamed(program, e.graph));
        ASSERT_NE(g, nullptr) << e.graph;
        ASSERT_EQ(g->ymodelForTrace(0).size(), 1u) << e.graph;
        EXPECT_EQ(valuesOf(g->xmodelForTrace(0)[0]), e.x) << e.graph;
        EXPECT_EQ(valuesOf(g->ymodelForTrace(0)[0]), e.y) << e.graph;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, GraphRun, ::testing::Values(COMPAT_4X, COMPAT_50, COMPAT_3X), modeName);

}  // namespace
}  // namespace qel
