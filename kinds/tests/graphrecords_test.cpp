/*
 * Hands records of named fields to a graph's control inputs and checks what applyTracesRecord and
 * applyScalesRecord then ask of a view. The view is a LoggedTarget, which answers queries with
 * fixed values and writes each change request to a list of lines. A test builds a record, puts it
 * on the input with the matching tag and applies it, then compares the lines or, on failure, the
 * error's code, message and info lines. The fixture owns the graphs and the containers passed to
 * them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinds/graphrecords.h"
#include "kinds/tests/kindrun.h"
#include "kinds/xymondev.h"
#include "model/inputterm.h"
#include "model/ipfiler.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/testsupport/raised.h"
#include "values/container.h"
#include "values/record.h"
#include "values/tests/valuetesting.h"

namespace qel {
namespace {

// A view as the records see it: three traces, the scales it has, and a log of what
// the records asked.
class LoggedTarget : public GraphRecordTarget {
public:
    int numTraces() const override { return 3; }
    void traceName(int t, const char* name) override { log("name " + std::to_string(t) + " " + name); }
    void tracePen(int t, int v) override { log("pen " + std::to_string(t) + " " + std::to_string(v)); }
    void traceLineType(int t, int v) override { log("line " + std::to_string(t) + " " + std::to_string(v)); }
    void tracePointType(int t, int v) override { log("point " + std::to_string(t) + " " + std::to_string(v)); }
    // With the default of one scale, index 0 (Y) exists and 1 (Y2) does not. The X axis is index
    // -1, which passes this test as well.
    bool hasScale(int s) const override { return s < scales; }
    bool tracking() const override { return isTracking; }
    void scaleName(int s, const char* name) override { log("scale " + std::to_string(s) + " " + name); }
    void autoScale(int s, bool on) override { log("auto " + std::to_string(s) + (on ? " on" : " off")); }
    void showTicLabels(bool on) override { log(on ? "labels on" : "labels off"); }
    // In the order maximum, minimum, mapping, log cycles, while the log line below puts the
    // minimum first. A record that sets only Max to 10 therefore logs "1 10 1 3": the other three
    // values come from here.
    ScaleLimits limits(int) const override { return {5, 1, 1, 3}; }
    void limits(int s, const ScaleLimits& l) override {
        log("limits " + std::to_string(s) + " " + num(l.min) + " " + num(l.max) + " " + std::to_string(l.mapping) +
            " " + num(l.logCycles));
    }
    void polarSpan(int s, double span) override { log("span " + std::to_string(s) + " " + num(span)); }
    void polarRefValue(double m, double p) override { log("ref " + num(m) + " " + num(p)); }
    void recordApplied(bool relayout) override { log(relayout ? "applied, relayout" : "applied"); }

    // Uses %g so that 10 logs as "10" and 0.1 as "0.1"; std::to_string would write six decimals.
    static std::string num(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    void log(const std::string& line) { lines.push_back(line); }

    std::vector<std::string> lines;
    int scales = 1;
    bool isTracking = false;
};

Container* text(const char* t) { return wrap(qdcCreateStringScalar(t)); }
Container* number(double v) { return wrap(qdcCreateDoubleScalar(v)); }

// record() puts the value in held_, which then owns it, so a list of fields can go through
// record() once only.
struct Field {
    const char* name;
    Container* value;  // the case keeps it
};

class GraphRecords : public KindTest {
protected:
    // The error state may still point at a graph as its source, so that pointer is cleared before
    // the graphs are freed. held_ is released later, when the fixture is destroyed, so the
    // containers outlive the graphs whose inputs were given them.
    void TearDown() override {
        errorState.errorSource = nullptr;
        for (NPortDevice* d : made_) d->free();
        KindTest::TearDown();
    }
    // Makes a graph with one data input and the two control inputs, which the tests look up by the
    // tags "TracesRecord" and "ScalesRecord". made_ keeps the graph for TearDown to free, so
    // callers must not free it.
    XYMonDev* graph(GraphMode mode) {
        auto* g = static_cast<XYMonDev*>(IPFiler::newDeviceOfKind(IPFiler::indexOfDeviceName("YPLOT")));
        made_.push_back(g);
        g->changeGraphModeTo(mode, "Graph");
        g->addDataInputAt("Trace1", 1);
        g->addControlInputNamedAt("Traces", 2);
        g->addControlInputNamedAt("Scales", 3);
        return g;
    }
    // A scalar record of the fields, handed to the graph's input of that tag.
    Container* record(const std::vector<Field>& fields) {
        std::vector<Container*> values;
        std::vector<const char*> names;
        for (const Field& f : fields) {
            held_.emplace_back(f.value);
            values.push_back(f.value);
            names.push_back(f.name);
        }
        // values and names match by index. The record joins its field values in held_, so the
        // pointer returned is borrowed and stays good until the fixture is destroyed.
        held_.emplace_back(Record::buildRecordScalar(static_cast<std::int16_t>(fields.size()), values.data(), names.data()));
        return held_.back().get();
    }

    std::vector<NPortDevice*> made_;
    std::vector<Owned<Container>> held_;
};

struct Outcome {
    int code;
    std::string message;
    std::vector<std::string> info;
};

// Runs the body and reports how it ended: code 0 and empty texts when nothing is raised, as the
// handler then does not run. The info lines are cleared first, or help left by an earlier case
// would be counted with this one's. The handler copies the message at once because the buffer is
// shared, and the next error may overwrite it.
template <class Body>
Outcome outcome(Body body) {
    Outcome o{0, "", {}};
    errClearOnlyInfo();
    escGuard(body, [&](int code) { o = {code, errorState.errorMessageBuffer, errorInfoLines()}; });
    return o;
}

// Traces records: each field goes to the trace numbered from 1; bad numbers, fields
// and values are refused after the five help lines.
TEST_F(GraphRecords, TracesRecordsChangeTracesOrSayWhatIsWrong) {
    struct Case {
        const char* what;
        std::vector<Field> fields;
        std::vector<std::string> asked;  // what the view was asked, or
        int code;                        // the error and the end of its message
        std::string message;
    };
    const double penArray[] = {1, 2};
    // Records count traces from 1 and the view from 0, so TraceNum 2 logs as "name 1". In the
    // second case Pen comes before the trace number in the record and still reaches trace 0: the
    // number is found before the other fields are applied. Of these cases, the one that changes a
    // name is the one that asks for a new layout.
    const Case cases[] = {
        {"name", {{"TraceNum", number(2)}, {"Name", text("Volts")}}, {"name 1 Volts", "applied, relayout"}, 0, ""},
        {"attributes in any case",
         {{"pen", number(3)}, {"tracenum", number(1)}, {"LINETYPE", number(2)}, {"PointType", number(0)}},
         {"pen 0 3", "line 0 2", "point 0 0", "applied"}, 0, ""},
        {"trace 0", {{"TraceNum", number(0)}}, {}, 401, "(valid range = [1..3])"},
        {"trace 4", {{"TraceNum", number(4)}}, {}, 401, "(valid range = [1..3])"},
        {"no number", {{"Name", text("Volts")}}, {}, 405, "Record field 'TraceNum' was not found  "},
        {"unknown field", {{"TraceNum", number(1)}, {"Color", number(2)}}, {}, 628, "Invalid record field name 'Color'"},
        {"pen array", {{"TraceNum", number(1)}, {"Pen", wrap(qdcCreateDouble1DArray(2, penArray))}}, {}, 402,
         "Trace field Pen value must be Integer or Enum scalar "},
    };
    const std::vector<std::string> help = {"Traces Record must contain:",
                                           "  'TraceNum' field with Integer value (1 is top trace) ",
                                           "  AND One or more of the fields: Name, Pen, LineType, PointType",
                                           "    (Pen, LineType and PointType values are integers from 0 to n,",
                                           "    where 0 draws nothing)"};
    XYMonDev* g = graph(rectangularMode);
    for (const Case& c : cases) {
        // The graph is shared by the cases, but each gets a new view, so its log holds the
        // requests of one record.
        LoggedTarget view;
        g->inputTagged("TracesRecord")->signal(record(c.fields));
        const Outcome o = outcome([&] { applyTracesRecord(*g, view); });
        EXPECT_EQ(o.code, c.code) << c.what << ": " << o.message;
        if (c.code) {
            // The end of the message is compared, whatever text comes before it.
            EXPECT_TRUE(o.message.ends_with(c.message)) << c.what << ": " << o.message;
            EXPECT_EQ(o.info, help) << c.what;
            EXPECT_TRUE(std::find(view.lines.begin(), view.lines.end(), "applied") == view.lines.end());
        } else {
            EXPECT_EQ(view.lines, c.asked) << c.what;
        }
    }
    // An array of records changes a trace per element, in one arrival.
    const double nums[] = {1, 3}, pens[] = {4, 5};
    Owned<Container> numbers(wrap(qdcCreateDouble1DArray(2, nums))), penValues(wrap(qdcCreateDouble1DArray(2, pens)));
    Container* values[] = {numbers.get(), penValues.get()};
    const char* names[] = {"TraceNum", "Pen"};
    // Each field is an array of the same length, and elements at the same index belong together:
    // element 0 sets trace 1 to pen 4 and element 1 sets trace 3 to pen 5. The closing "applied"
    // comes once for the whole array.
    Owned<Container> both(Record::buildRecordArray(2, values, names));
    g->inputTagged("TracesRecord")->signal(both.get());
    LoggedTarget view;
    applyTracesRecord(*g, view);
    EXPECT_EQ(view.lines, (std::vector<std::string>{"pen 0 4", "pen 2 5", "applied"}));
}

// Scales records: the Scale field picks the axis, ignoring case; limits keep what no
// field changes; automatic rescaling follows on the model unless the view tracks.
TEST_F(GraphRecords, ScalesRecordsChangeScalesOrSayWhatIsWrong) {
    struct Case {
        const char* what;
        bool tracking;
        std::vector<Field> fields;
        std::vector<std::string> asked;
        int code;
        std::string lastInfo;
    };
    // X is logged as scale -1 and Y or Y1 as 0. Y2 is a valid name, but the view has no scale 1,
    // so it gives 403, while the unknown name Z gives 405. While the view is tracking, AutoScale
    // is accepted but not passed on, so "applied" is the sole line.
    const Case cases[] = {
        {"x maximum", false, {{"Scale", text("x")}, {"Max", number(10)}}, {"limits -1 1 10 1 3", "applied"}, 0, ""},
        {"y name, log", false,
         {{"Scale", text("Y1")}, {"Name", text("Volts")}, {"Mapping", text("Log")}, {"Minimum", number(0.1)}},
         {"scale 0 Volts", "limits 0 0.1 5 2 3", "applied, relayout"}, 0, ""},
        {"auto off", false, {{"Scale", text("Y")}, {"AutoScale", text("Off")}}, {"auto 0 off", "applied"}, 0, ""},
        {"auto on while tracking", true, {{"Scale", text("Y")}, {"AutoScale", text("On")}}, {"applied"}, 0, ""},
        {"missing scale", false, {{"Scale", text("Y2")}, {"Min", number(1)}}, {}, 403,
         "Need to first create scale with Add Right Scale"},
        {"unknown scale", false, {{"Scale", text("Z")}}, {}, 405,
         "Valid values are: \"X\", \"Y\" (or \"Y1\"), \"Y2\", \"Y3\" "},
        {"bad mapping", false, {{"Scale", text("Y")}, {"Mapping", text("Logarithmic")}}, {}, 402,
         "in Scales control input record."},
        {"no scale field", false, {{"Max", number(1)}}, {}, 405, "    (Mapping value may be \"Linear\" or \"Log\")"},
    };
    XYMonDev* g = graph(rectangularMode);
    for (const Case& c : cases) {
        LoggedTarget view;
        view.isTracking = c.tracking;
        // Set again for each case, because a record that turns automatic scaling off also clears
        // this flag on the graph.
        g->autoAutoScaleY(true);
        g->inputTagged("ScalesRecord")->signal(record(c.fields));
        const Outcome o = outcome([&] { applyScalesRecord(*g, view); });
        EXPECT_EQ(o.code, c.code) << c.what << ": " << o.message;
        if (c.code) {
            ASSERT_FALSE(o.info.empty()) << c.what;
            EXPECT_EQ(o.info.back(), c.lastInfo) << c.what;
        } else {
            EXPECT_EQ(view.lines, c.asked) << c.what;
        }
    }
    // The last case has no Scale field and fails, so the flag still has the value set at the start
    // of that turn.
    EXPECT_TRUE(g->autoAutoScaleY()) << "the last record left the model's flag alone";
    LoggedTarget view;
    // This view is not tracking, so the Off reaches the graph's flag as well.
    g->inputTagged("ScalesRecord")->signal(record({{"Scale", text("Y")}, {"AutoScale", text("Off")}}));
    applyScalesRecord(*g, view);
    EXPECT_FALSE(g->autoAutoScaleY());
}

// Polar records: names and spans of scales that do not exist are passed over; a
// reference point keeps its polar form.
TEST_F(GraphRecords, PolarScalesRecordsNameTheirFields) {
    XYMonDev* g = graph(phaseMagMode);
    LoggedTarget view;
    // The view has scale 0 alone: Span2 would be scale 1 and is skipped without an error, while
    // Span and Name1 both mean scale 0. The reference point arrives as magnitude 1 and phase 0.5,
    // not converted to x and y.
    g->inputTagged("ScalesRecord")->signal(record({{"Span2", number(4)},
                                                   {"Span", number(2)},
                                                   {"Name1", text("Mag")},
                                                   {"RefPt", wrap(qdcCreatePComplexScalar(1, 0.5))}}));
    applyScalesRecord(*g, view);
    EXPECT_EQ(view.lines, (std::vector<std::string>{"span 0 2", "scale 0 Mag", "ref 1 0.5", "applied, relayout"}));
    const double names[] = {1, 2};
    // Name must be a scalar, so an array is refused. The info lines then end with the polar help,
    // which differs from the help for rectangular graphs.
    g->inputTagged("ScalesRecord")->signal(record({{"Name", wrap(qdcCreateDouble1DArray(2, names))}}));
    const Outcome o = outcome([&] { applyScalesRecord(*g, view); });
    EXPECT_EQ(o.code, 402);
    EXPECT_TRUE(o.message.ends_with("scalar, is Array")) << o.message;
    EXPECT_EQ(o.info.back(), "  (RefPt value should be PComplex)");
}

}  // namespace
}  // namespace qel
