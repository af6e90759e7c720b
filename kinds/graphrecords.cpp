/*
 * Turns Traces and Scales records into calls on a GraphRecordTarget. Each apply function wraps its
 * record in a RecordReader, walks the elements and then the fields, and converts a value to the
 * type its field name calls for before handing it on. The reader's fail puts the help lines ahead
 * of the error and does not return, so code after a check can rely on it. recordApplied comes last
 * and is reached only when no field raised an error. Trace numbers and the digits in scale names
 * count from 1, the target's indexes from 0.
 */
#include "kinds/graphrecords.h"

#include <string>

#include "kinds/xydevice.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/enum.h"
#include "values/pcomplex.h"
#include "values/real.h"
#include "values/record.h"

namespace qel {

void addTraceRecordErrorInfo(const XYDevice& g) {
    g.addErrorInfo("Traces Record must contain:");
    g.addErrorInfo("  'TraceNum' field with Integer value (1 is top trace) ");
    g.addErrorInfo("  AND One or more of the fields: Name, Pen, LineType, PointType");
    g.addErrorInfo("    (Pen, LineType and PointType values are integers from 0 to n,");
    g.addErrorInfo("    where 0 draws nothing)");
}

// Graph type 1 takes the cartesian fields and the other types the polar ones, the same split
// applyScalesRecord makes.
void addScaleRecordErrorInfo(const XYDevice& g) {
    if (g.graphType() == 1) {
        g.addErrorInfo("Scales Record must contain:");
        g.addErrorInfo("  Text field 'Scale' with value X, Y (or Y1), Y2, or Y3 ");
        g.addErrorInfo("  AND One or more of the fields: Name, Min, Max, Mapping");
        g.addErrorInfo("    (Mapping value may be \"Linear\" or \"Log\")");
    } else {
        g.addErrorInfo("Scales Record must contain one or more of the fields:");
        g.addErrorInfo("  Name, Span (or Name1, Span1), Name2, Span2, Name3, Span3, RefPt");
        g.addErrorInfo("  (RefPt value should be PComplex)");
    }
}

namespace {

// A null on either side matches nothing and never reaches sc_stricmp.
bool same(const char* a, const char* b) { return a && b && sc_stricmp(a, b) == 0; }

using HelpLines = void (*)(const XYDevice&);

// One record, element by element, with the help lines of its kind before any error.
class RecordReader {
public:
    // The graph and the help function are set before the check because fail uses both; record_ is
    // set only once the value is known to be a record.
    RecordReader(XYDevice& graph, Container* record, HelpLines help) : g_(graph), help_(help) {
        if (!record || !record->isRecord()) fail([&] { g_.errorNumberWithStr(303, "a Record"); });
        record_ = static_cast<Record*>(record);
    }

    // A scalar record counts as one element, so callers use the same loop for a single record and
    // an array of records.
    std::int32_t elements() const { return record_->isScalar() ? 1 : record_->curNumElements(); }
    std::int16_t fields() const { return record_->numFields(); }
    const char* fieldName(std::int16_t f) const { return record_->fieldNameAt(f); }
    std::int16_t fieldNamed(const char* name) const { return record_->schemaFieldNdx(name); }
    Container* value(std::int16_t f, std::int32_t i) const { return record_->getFieldAtOffset(f, i); }

    // The raise callback must leave by an error. Returning from it would reach
    // __builtin_unreachable, which is undefined behaviour.
    template <class Raise>
    [[noreturn]] void fail(Raise raise) const {
        help_(g_);
        raise();
        __builtin_unreachable();
    }

    // The value as a scalar of the class: 464 or 402 naming the label.
    Container* convert(Container* v, ClassRecord* cls, const char* label) const {
        // A missing value and one that cannot be converted both end as null here and give 464; a
        // value that converts but is an array gives 402.
        Container* c = v ? v->as(cls) : nullptr;
        const char* type = Container::typeStrClass(cls);
        if (!c) fail([&] { g_.errorNumberWithStrWithStrWithStr(464, label, "type ", type); });
        if (!c->isScalar()) fail([&] { g_.errorNumberWithStrWithStrWithStr(402, label, type, "scalar, is Array"); });
        return c;
    }
    // The text is copied into a std::string, so the result does not depend on how long the
    // converted container lives.
    std::string text(Container* v, const char* label) const { return convert(v, CString::classRecord(), label)->str(); }
    double real(Container* v, const char* label) const { return convert(v, Real::classRecord(), label)->realValue(); }

    // An Integer or Enum scalar: an Enum gives its ordinal.
    int integer(Container* v, const char* label) const {
        if (v && v->isScalar()) {
            if (v->isEnum()) return static_cast<Enum*>(v)->enumValue();
            // Text is refused even where it could be converted to a number, so a trace number sent
            // as the text "3" raises 402.
            if (v->canBe(Real::classRecord()) && !v->isCString()) return v->longValue();
        }
        fail([&] { g_.errorNumberWithStrWithStrWithStr(402, label, "Integer or Enum scalar", ""); });
    }

    [[noreturn]] void badField(const char* name) const {
        fail([&] { g_.errorNumberWithStrWithStrWithStr(628, "'", name, "'"); });
    }

    XYDevice& graph() const { return g_; }

private:
    XYDevice& g_;
    HelpLines help_;
    Record* record_ = nullptr;
};

// For the field Min this gives: 'Scales' control input field 'Min'.
std::string label(const char* field) { return std::string("'Scales' control input field '") + field + "'"; }

}  // namespace

void applyTracesRecord(XYDevice& graph, GraphRecordTarget& target) {
    RecordReader r(graph, graph.tracesRecord(), addTraceRecordErrorInfo);
    bool named = false;
    for (std::int32_t i = 0; i < r.elements(); ++i) {
        // The lookup sits inside the loop, so a record array with no elements passes without the
        // TraceNum field being asked for.
        const std::int16_t numField = r.fieldNamed("TraceNum");
        if (numField < 0) r.fail([&] { graph.errorNumberWithStrWithStrWithStr(405, "Record field 'TraceNum'", "", ""); });
        Owned<Container> num(r.value(numField, i));
        if (!num) r.fail([&] { graph.errorNumberWithStrWithStrWithStr(402, "TraceNum", "Integer", ""); });
        const int t = r.integer(num.get(), "TraceNum");
        const int n = target.numTraces();
        // With 4 traces, TraceNum 4 is accepted and reaches the target as index 3, while 0 and 5
        // raise 401 with the range 1 to 4.
        if (t < 1 || t > n)
            r.fail([&] { graph.errorNumberWithStrWithStrWithStr(401, "TraceNum", "1", std::to_string(n).c_str()); });
        for (std::int16_t f = 0; f < r.fields(); ++f) {
            // TraceNum chose the trace and is not a setting, so it must not fall through to
            // badField.
            if (f == numField) continue;
            const char* name = r.fieldName(f);
            Owned<Container> v(r.value(f, i));
            if (same(name, "Name")) {
                Container* c = v ? v->as(CString::classRecord()) : nullptr;
                if (!c || !c->isScalar())
                    r.fail([&] { graph.errorNumberWithStrWithStrWithStr(402, "Trace field 'Name'", "Text", "scalar"); });
                target.traceName(t - 1, c->str());
                // Only a name asks for a new layout; pens, line types and point types do not.
                named = true;
            } else if (same(name, "Pen")) {
                target.tracePen(t - 1, r.integer(v.get(), "Trace field Pen"));
            } else if (same(name, "LineType")) {
                target.traceLineType(t - 1, r.integer(v.get(), "Trace field LineType"));
            } else if (same(name, "PointType")) {
                target.tracePointType(t - 1, r.integer(v.get(), "Trace field PointType"));
            } else {
                r.badField(name);
            }
        }
    }
    target.recordApplied(named);
}

namespace {

// Automatic rescaling: on only while the plot area does not track, on the view and
// the model alike; scales 1 and 2 have none.
void setAutoScale(const RecordReader& r, GraphRecordTarget& target, int scale, const std::string& word) {
    const bool on = word == "On";
    // Words other than exactly On and Off are ignored without an error.
    if (!on && word != "Off") return;
    // Off is still let through while the plot area tracks; only On is held back.
    if (scale > 0 || (on && target.tracking())) return;
    // The view is told first and then the graph's own flag, X for scale -1 and Y for scale 0, so
    // that the two agree.
    target.autoScale(scale, on);
    if (scale < 0)
        r.graph().autoAutoScaleX(on);
    else
        r.graph().autoAutoScaleY(on);
}

// The scale a cartesian record's "Scale" text names: -1 the X axis, else 0 to 2.
int scaleNamed(const RecordReader& r, GraphRecordTarget& target, const std::string& word) {
    XYDevice& g = r.graph();
    if (same(word.c_str(), "X")) return -1;
    // Plain Y gives 0 at once, while Y1 gives the same 0 but goes through the hasScale test below.
    if (same(word.c_str(), "Y")) return 0;
    for (int k = 1; k <= 3; ++k) {
        if (!same(word.c_str(), ("Y" + std::to_string(k)).c_str())) continue;
        // Y3 asks for index 2; if the view lacks that scale, 403 is raised with a hint on how to
        // create it.
        if (!target.hasScale(k - 1)) {
            g.addErrorInfo("Need to first create scale with Add Right Scale");
            g.errorNumberWithStrWithStrWithStr(403, "Scale", "", "");
        }
        return k - 1;
    }
    // These hints go straight to the graph instead of through fail, so the general help lines are
    // not added here.
    g.addErrorInfo("Scale record MUST contain a 'Scale' field ");
    g.addErrorInfo("Valid values are: \"X\", \"Y\" (or \"Y1\"), \"Y2\", \"Y3\" ");
    g.errorNumberWithStrWithStrWithStr(405, "Record field", word.c_str(), "");
}

bool applyCartesianElement(const RecordReader& r, GraphRecordTarget& target, std::int32_t i) {
    XYDevice& g = r.graph();
    const std::int16_t scaleField = r.fieldNamed("Scale");
    if (scaleField < 0) r.fail([&] { g.errorNumberWithStrWithStrWithStr(405, "Record field 'Scale'", "", ""); });
    Owned<Container> which(r.value(scaleField, i));
    // The scale is settled before the other fields are read, so the Scale field may stand anywhere
    // in the record.
    const int scale = scaleNamed(r, target, r.text(which.get(), label("Scale").c_str()));
    // The present limits are the starting point, so a record that gives only Max keeps the old
    // Min, mapping and log cycles.
    ScaleLimits limits = target.limits(scale);
    bool limitsChanged = false;
    bool relayout = false;
    for (std::int16_t f = 0; f < r.fields(); ++f) {
        if (f == scaleField) continue;
        const char* name = r.fieldName(f);
        Owned<Container> v(r.value(f, i));
        if (same(name, "Name")) {
            target.scaleName(scale, r.text(v.get(), label("Name").c_str()).c_str());
            relayout = true;
        } else if (same(name, "AutoScale")) {
            setAutoScale(r, target, scale, r.text(v.get(), label("AutoScale").c_str()));
        } else if (same(name, "ScaleLabels")) {
            const std::string word = r.text(v.get(), label("ScaleLabels").c_str());
            // As with AutoScale, other words are passed over without an error.
            if (word != "On" && word != "Off") continue;
            target.showTicLabels(word == "On");
            relayout = true;
        } else if (same(name, "Max") || same(name, "Maximum")) {
            limits.max = r.real(v.get(), label("Maximum").c_str());
            limitsChanged = true;
        } else if (same(name, "Min") || same(name, "Minimum")) {
            limits.min = r.real(v.get(), label("Minimum").c_str());
            limitsChanged = true;
        } else if (same(name, "Map") || same(name, "Mapping")) {
            const std::string word = r.text(v.get(), label("Mapping").c_str());
            // The field name is matched through sc_stricmp, but the mapping word must match
            // exactly: "linear" raises 402.
            if (word == "Lin" || word == "Linear") {
                limits.mapping = 1;
            } else if (word == "Log") {
                limits.mapping = 2;
            } else {
                g.addErrorInfo("in Scales control input record.");
                g.errorNumberWithStrWithStrWithStr(402, name, "\"Linear\" or \"Log\" ", "");
            }
            limitsChanged = true;
        } else {
            r.badField(name);
        }
    }
    // Limits are written once after the last field, so Min 2 and Max 10 arrive as one change
    // whatever their order. If a later field raises an error, the collected limits are not
    // written, though names and labels already handed over remain.
    if (limitsChanged) target.limits(scale, limits);
    return relayout;
}

// There is no Scale field here: the digit in the field name picks the scale, so one element can
// set several scales.
bool applyPolarElement(const RecordReader& r, GraphRecordTarget& target, std::int32_t i) {
    bool relayout = false;
    for (std::int16_t f = 0; f < r.fields(); ++f) {
        const char* name = r.fieldName(f);
        Owned<Container> v(r.value(f, i));
        int scale = -1;
        if (same(name, "Name") || same(name, "Name1") || same(name, "Name2") || same(name, "Name3")) {
            // Character 4 is the digit or the closing null: Name and Name1 both give 0, Name2
            // gives 1 and Name3 gives 2.
            scale = name[4] ? name[4] - '1' : 0;
            const std::string text = r.text(v.get(), label(scale ? name : "Name").c_str());
            // A scale the view lacks is skipped without an error, but its value has already been
            // converted, so a wrong type still raises one.
            if (target.hasScale(scale)) {
                target.scaleName(scale, text.c_str());
                relayout = true;
            }
        } else if (same(name, "Span") || same(name, "Span1") || same(name, "Span2") || same(name, "Span3")) {
            scale = name[4] ? name[4] - '1' : 0;
            const double span = r.real(v.get(), label(scale ? name : "Span").c_str());
            // A new span does not ask for a new layout, unlike a name.
            if (target.hasScale(scale)) target.polarSpan(scale, span);
        } else if (same(name, "RefPt")) {
            const double* pair = r.convert(v.get(), PComplex::classRecord(), label("RefPt").c_str())->pcomplexValue();
            target.polarRefValue(pair[0], pair[1]);
        } else if (same(name, "AutoScale")) {
            // Polar graphs switch scale 0 only, which sets the graph's Y flag.
            setAutoScale(r, target, 0, r.text(v.get(), label("AutoScale").c_str()));
        } else {
            r.badField(name);
        }
    }
    return relayout;
}

}  // namespace

void applyScalesRecord(XYDevice& graph, GraphRecordTarget& target) {
    RecordReader r(graph, graph.scalesRecord(), addScaleRecordErrorInfo);
    bool relayout = false;
    for (std::int32_t i = 0; i < r.elements(); ++i)
        relayout = (graph.graphType() == 1 ? applyCartesianElement(r, target, i) : applyPolarElement(r, target, i)) ||
                   relayout;
    target.recordApplied(relayout);
}

}  // namespace qel
