/*
 * Keeps the curves of a graph in step with its data pins and passes requests on to the views.
 * syncTraces matches traces to pins before the public accessors hand out curves, so a trace index
 * holds only while the pins stay as they are. Clearing recycles storage through one spare curve
 * per axis. The implied X curve is a member that traces share, so code that frees or clears a
 * trace has to step around it. Changes go out through changedAt, whose code and index tell a view
 * what happened.
 */
#include "kinds/xydevice.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "runtime/strarray.h"
#include "runtime/textis.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(XYDevice, "i@@@dCiCC",
                 QEL_METHOD("plotObject", &XYDevice::plotObject),
                 QEL_METHOD("familyCurves", static_cast<XYDevice* (XYDevice::*)()>(&XYDevice::familyCurves)),
                 QEL_METHOD("autoScale", &XYDevice::autoScale), QEL_METHOD("autoScaleX", &XYDevice::autoScaleX),
                 QEL_METHOD("autoScaleY", &XYDevice::autoScaleY),
                 QEL_METHOD("newScalesRecord", &XYDevice::newScalesRecord),
                 QEL_METHOD("newTracesRecord", &XYDevice::newTracesRecord),
                 QEL_METHOD("newTitle", &XYDevice::newTitle));

namespace {

// Rows are indexed by GraphMode value, so their order has to follow that enum: freqMagMode is 3
// and finds "freqmag" and "Mag_Spec".
struct ModeRow {
    const char* word;
    const char* help;
};

// By mode: the word saved in program files and the help name.
constexpr ModeRow xydeviceModes[] = {{"rectangular", "XY_Trace"}, {"polar", "Polar"},        {"time", "Waveform"},
                             {"freqmag", "Mag_Spec"},     {"freqphase", "Phase_Spec"}, {"phasemag", "Mag_vs_Phase"},
                             {"complex", "Complex_Pl"},   {"strip", "Strip"}};
constexpr int numModes = sizeof xydeviceModes / sizeof xydeviceModes[0];


Change code(int c) { return static_cast<Change>(c); }

// The slot is emptied as the curve is handed over, so a curve does not sit both in a trace and in
// its spare.
TraceCurve* takeSpare(TraceCurve*& spare) {
    TraceCurve* c = spare ? spare : new TraceCurve;
    spare = nullptr;
    return c;
}

// The first curve cleared becomes the spare; the others are freed.
void keepOrFree(TraceCurve*& spare, TraceCurve* c) {
    if (spare) {
        delete c;
        return;
    }
    c->clear();
    spare = c;
}

}  // namespace

Object* XYDevice::initialize() {
    DispDevice::initialize();
    maxNumInputs(maxTraces);
    maxNumOutputs(0);
    return this;
}

Object* XYDevice::free() {
    for (Trace& t : traces_) freeCurves(t, &impliedX_);
    traces_.clear();
    return DispDevice::free();
}

// The shared curve is the implied X curve, a member of the device and not a heap object. It must
// not be deleted, so it is only dropped from the list.
void XYDevice::freeCurves(Trace& t, const TraceCurve* shared) {
    for (TraceCurve* c : t.ys) delete c;
    for (TraceCurve* c : t.xs)
        if (c != shared) delete c;
    t.xs.clear();
    t.ys.clear();
    delete t.spareX;
    delete t.spareY;
    t.spareX = t.spareY = nullptr;
}

const char* XYDevice::helpLinkName() const {
    return graphMode_ >= 0 && graphMode_ < numModes ? xydeviceModes[graphMode_].help : "XY_Plot";
}

NPortDevice* XYDevice::name(const char* text) {
    ++nameChangeCount_;
    return DispDevice::name(text);
}

// Names through DispDevice so that nameChangeCount_ stays put: with a count of 1 each call renames
// the graph, while a second call of name() makes it 2 and the chosen name stays.
XYDevice* XYDevice::changeGraphModeTo(GraphMode mode, const char* text) {
    if (nameChangeCount_ <= 1) {
        DispDevice::name(text);
        changedAt(Change::title, 0);
    }
    if (mode != graphMode_) {
        graphMode_ = mode;
        clear();
    }
    return this;
}

Enum* XYDevice::validGraphModes() {
    Owned<Enum> xydeviceModes(static_cast<Enum*>(Enum::new_()));
    addValidGraphModesTo(xydeviceModes.get());
    // The current mode may not be among the choices offered now; the error from selecting it is
    // then dropped and choice 0 selected instead.
    escGuard([&] { xydeviceModes->enumValue(graphMode_); },
             [&](int) {
                 xydeviceModes->enumValue(0);
                 clearError();
             });
    return xydeviceModes.release();
}

// Traces and pins

// Runs once per run of the graph: the usual case, pins as they were, allocates nothing.
void XYDevice::syncTraces() {
    // The first pass only compares. The counter data advances on data pins alone, so control pins
    // do not shift a trace: with firstTraceDataPin() at 1 and pins X, Clear, Y, X is passed over
    // and Y becomes trace 0.
    std::size_t matched = 0;
    bool same = true;
    int data = 0;
    for (std::int16_t n = 1; same && n <= numInputs(); ++n) {
        InputTerm* p = inputAt(n);
        if (!p->isDataPin() || data++ < firstTraceDataPin()) continue;
        same = matched < traces_.size() && traces_[matched].pin == p;
        ++matched;
    }
    // The count catches pins lost at the end: traces for A and B against a lone pin A compare
    // equal, but 1 match out of 2 forces a rebuild.
    if (same && matched == traces_.size()) return;
    std::vector<Trace> next;
    data = 0;
    for (std::int16_t n = 1; n <= numInputs(); ++n) {
        InputTerm* p = inputAt(n);
        if (!p->isDataPin() || data++ < firstTraceDataPin()) continue;
        auto old = std::find_if(traces_.begin(), traces_.end(), [&](const Trace& t) { return t.pin == p; });
        next.emplace_back();
        if (old != traces_.end()) {
            next.back() = std::move(*old);
            // Moving a Trace empties its vectors but merely copies the spare pointers. The null
            // pin marks the old entry as taken over, so the freeing loop below skips it and the
            // spares are not deleted under their new owner.
            old->pin = nullptr;
        } else {
            // A renamed pin renames its trace's button.
            p->addDependent(this);
        }
        next.back().pin = p;
    }
    for (Trace& t : traces_)
        if (t.pin) freeCurves(t, &impliedX_);
    traces_ = std::move(next);
}

const char* XYDevice::nextInputName() const { return numberedInputName("Trace"); }

const char* XYDevice::numberedInputName(const char* prefix) const {
    // The text lives in one static string, so the returned pointer holds only until the next call;
    // copy it to keep it.
    static std::string shared;
    long k = 1;
    do shared = prefix + std::to_string(k++);
    while (inputNamed(shared.c_str()) || outputNamed(shared.c_str()));
    return shared.c_str();
}

int XYDevice::numTraces() {
    syncTraces();
    return static_cast<int>(traces_.size());
}

// Control pins are not counted. A trace without a pin yields the last input's number, or 0 when
// there are no inputs, so the result alone does not prove that the trace exists.
std::int16_t XYDevice::pinNumberForTrace(int t) const {
    int count = 0;
    for (std::int16_t n = 1; n <= numInputs(); ++n)
        if (inputAt(n)->isDataPin() && ++count == t + 1) return n;
    return numInputs();
}

int XYDevice::traceNumberForPin(std::int16_t p) const {
    int count = 0;
    for (std::int16_t n = 1; n <= numInputs(); ++n) {
        const bool data = inputAt(n)->isDataPin();
        if (data) ++count;
        if (n == p) return data ? count - 1 : -1;
    }
    return -1;
}

const std::vector<TraceCurve*>& XYDevice::ymodelForTrace(int t) {
    syncTraces();
    return trace(t).ys;
}

const std::vector<TraceCurve*>& XYDevice::xmodelForTrace(int t) {
    syncTraces();
    return trace(t).xs;
}

// X and Y are appended together, which keeps the two lists equally long and lets position pair
// them.
void XYDevice::startCurve(int t, bool impliedXCurve) {
    Trace& tr = trace(t);
    tr.ys.push_back(takeSpare(tr.spareY));
    tr.xs.push_back(impliedXCurve ? &impliedX_ : takeSpare(tr.spareX));
}

// Before the first curve exists the room goes into the spare, which startCurve then takes over
// with its storage.
void XYDevice::reserveY(int t, std::int32_t n) {
    Trace& tr = trace(t);
    if (!tr.ys.empty()) {
        tr.ys.back()->reserve(n);
        return;
    }
    if (!tr.spareY) tr.spareY = new TraceCurve;
    tr.spareY->reserve(n);
}

NPortDevice* XYDevice::deleteInput(std::int16_t n) {
    // Synced first so that t indexes the list as the pins stand now. The trace goes while its pin
    // still exists, because the index is derived from the pins.
    syncTraces();
    const int t = n >= 1 && n <= numInputs() ? traceNumberForPin(n) : -1;
    if (t >= 0) {
        freeCurves(trace(t), &impliedX_);
        traces_.erase(traces_.begin() + t);
        changedAt(code(graphchange::traceRemoved), t);
    }
    return DispDevice::deleteInput(n);
}

const char* XYDevice::nameOfTrace(int t) const {
    const InputTerm* pin = inputAt(pinNumberForTrace(t));
    return pin && pin->name() ? pin->name() : "";
}

XYDevice* XYDevice::nameOfTrace(const char* text, int t) {
    InputTerm* pin = inputAt(pinNumberForTrace(t));
    if (!pin || !text) return this;
    pin->name(text);
    pin->changed(Change::title);
    return this;
}

void XYDevice::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (change == Change::title && sender && sender->isKindOf(InputTerm::classRecord())) {
        for (std::int16_t n = 1; n <= numInputs(); ++n) {
            if (inputAt(n) != sender) continue;
            if (const int t = traceNumberForPin(n); t >= 0) changedAt(code(graphchange::traceRenamed), t);
            break;
        }
    }
    DispDevice::updateBecauseChangedAt(sender, change, index);
}

// Clearing and the implied X values

void XYDevice::clear() {
    familyCurves_ = false;
    syncTraces();
    bool any = false;
    // clearTrace stands left of the || so that it runs for each trace; the other way round,
    // clearing would stop after the first trace that had curves.
    for (int t = 0; t < static_cast<int>(traces_.size()); ++t) any = clearTrace(t) || any;
    if (any) changedAt(Change::value, 1);
}

// Empties the trace without announcing it; clear() does that. The implied X curve only leaves the
// list, since other traces may still point to it. Returns whether there was a curve to drop.
bool XYDevice::clearTrace(int t) {
    Trace& tr = trace(t);
    const bool had = !tr.xs.empty();
    for (TraceCurve* c : tr.ys) keepOrFree(tr.spareY, c);
    for (TraceCurve* c : tr.xs)
        if (!isImplied(c)) keepOrFree(tr.spareX, c);
    tr.xs.clear();
    tr.ys.clear();
    return had;
}

XYDevice* XYDevice::impliedXStep(double step) {
    if (!(step > 0)) {
        changedAt(Change::value, 1);
        errorNumberWithStrWithStrWithStr(402, "Step Size", "positive", "");
    }
    impliedXStep_ = step;
    // Existing values are renumbered from 0: three values with step 0.5 become 0, 0.5 and 1.
    for (std::int32_t k = 0; k < impliedX_.size(); ++k) impliedX_.setAt(k, k * step);
    changedAt(Change::value, 1);
    return this;
}

// Grows but does not shrink, since the values also serve longer traces. With 3 values, step 2 and
// n = 5 it appends 6 and 8.
XYDevice* XYDevice::impliedXSize(std::int32_t n) {
    if (n > impliedX_.size()) impliedX_.reserveMore(n - impliedX_.size());
    for (std::int32_t k = impliedX_.size(); k < n; ++k) impliedX_.append(k * impliedXStep_);
    return this;
}

XYDevice* XYDevice::familyCurves() {
    familyCurves_ = true;
    return this;
}

XYDevice* XYDevice::autoAutoScaleX(bool flag) {
    autoAutoScaleX_ = flag;
    return this;
}

XYDevice* XYDevice::autoAutoScaleY(bool flag) {
    autoAutoScaleY_ = flag;
    return this;
}

// Control inputs

namespace {

// A type of -1 ends the setup once the message is assigned, so tag and shape take effect only in
// rows with a type.
struct ControlRow {
    const char* name;
    const char* message;
    const char* tag;          // nil: the pin keeps its settings
    std::int16_t type;        // required type when tagged or typed, else -1
    std::int16_t shape;       // required shape, else -1
    bool cartesianOnly;
};

// In the order the editor offers them.
constexpr ControlRow controls[] = {
    {"Plot", "plotObject", nullptr, 1, 0, false},
    {"Clear", "clear", nullptr, -1, -1, false},
    {"Next Curve", "familyCurves", nullptr, -1, -1, false},
    {"Auto Scale", "autoScale", nullptr, -1, -1, false},
    {"Auto Scale X", "autoScaleX", nullptr, -1, -1, true},
    {"Auto Scale Y", "autoScaleY", nullptr, -1, -1, true},
    {"Scales", "newScalesRecord", "ScalesRecord", 60, -1, false},
    {"Traces", "newTracesRecord", "TracesRecord", 60, -1, false},
    {"Title", "newTitle", "Title", 1, 0, false},
};

}  // namespace

StrArray* XYDevice::controlInputNames() const {
    // The display's own ("Print"), then the graph's.
    Owned<StrArray> names(DispDevice::controlInputNames());
    for (const ControlRow& c : controls)
        if (!c.cartesianOnly || graphType() == 1) names->addStr(c.name);
    return names.release();
}

void XYDevice::configControlInputNamedAt(const char* name, std::int16_t n) {
    for (const ControlRow& c : controls) {
        if (!textIs(name, c.name)) continue;
        InputTerm* pin = inputAt(n);
        pin->message(selectorFor(c.message));
        if (c.type < 0) return;
        // The pin is opened for its new tag, type and shape and locked again after the last of
        // them. taggedValue later finds the pin by this tag, not by its name.
        pin->unlock();
        if (c.tag) pin->tag(c.tag);
        pin->requireType(c.type);
        if (c.shape >= 0) pin->requireShape(c.shape);
        pin->lock();
        changed(Change::value);
        return;
    }
    DispDevice::configControlInputNamedAt(name, n);
}

// The frame plots through its graph view; without a frame, as printing.
XYDevice* XYDevice::plotObject() {
    Object* frame = viewIfExists();
    if (frame && frame->respondsTo("plotObject"))
        frame->perform("plotObject");
    else
        printObject();
    return this;
}

XYDevice* XYDevice::autoScale() {
    changedAt(code(graphchange::autoScale), 0);
    return this;
}

XYDevice* XYDevice::autoScaleX() {
    changedAt(code(graphchange::autoScale), 1);
    return this;
}

XYDevice* XYDevice::autoScaleY() {
    changedAt(code(graphchange::autoScale), 2);
    return this;
}

XYDevice* XYDevice::newScalesRecord() {
    changedAt(code(graphchange::record), 2);
    return this;
}

XYDevice* XYDevice::newTracesRecord() {
    changedAt(code(graphchange::record), 1);
    return this;
}

// A pin without a value gives null, so callers have to check; only a missing pin raises.
Container* XYDevice::taggedValue(const char* tag, const char* label) const {
    InputTerm* pin = inputTagged(tag);
    if (!pin) raiseNamed(this, NamedError::requiredInputMissing, label);
    return pin->signal();
}

Container* XYDevice::scalesRecord() const { return taggedValue("ScalesRecord", "'Scales'"); }

Container* XYDevice::tracesRecord() const { return taggedValue("TracesRecord", "'Traces'"); }

XYDevice* XYDevice::newTitle() {
    Container* value = taggedValue("Title", "'Title'");
    const char* text = value ? value->str() : nullptr;
    if (!text) return this;
    const char* now = NPortDevice::name();
    // A null name counts as empty, so empty text does not rename an unnamed graph, and an
    // unchanged title is not announced.
    const bool same = (!now || !*now) ? !*text : std::strcmp(now, text) == 0;
    if (same) return this;
    name(text);
    changed(Change::title);
    return this;
}

// Filing

void XYDevice::saveImplementationToLevel(Stream* writer, int level) {
    DispDevice::saveImplementationToLevel(writer, level);
    const auto at = static_cast<std::int16_t>(level);
    const int n = numTraces();
    for (int t = 0; t < n; ++t) writer->atPutName(at, "tracePin")->putLong(pinNumberForTrace(t))->closeBlock();
    const char* word = graphMode_ >= 0 && graphMode_ < numModes ? xydeviceModes[graphMode_].word : xydeviceModes[0].word;
    writer->atPutName(at, "graphMode")->putValue(word)->closeBlock();
    if (autoAutoScaleX_) writer->atPutName(at, "autoAutoX")->closeBlock();
    if (autoAutoScaleY_) writer->atPutName(at, "autoAutoY")->closeBlock();
}

void XYDevice::getComponentFrom(const char* key, Stream* reader) {
    if (textIs(key, "graphMode")) {
        const char* word = reader->nextArg();
        // An unknown word leaves the mode as it was. The mode is set directly, without the
        // renaming, clearing and announcement of changeGraphModeTo.
        for (int m = 0; m < numModes; ++m)
            if (textIs(word, xydeviceModes[m].word)) graphMode_ = static_cast<GraphMode>(m);
    } else if (textIs(key, "tracePin")) {
        // Traces follow the data pins, which the interface block made already.
        reader->nextInt16();
        syncTraces();
    } else if (textIs(key, "autoAutoX")) {
        autoAutoScaleX_ = true;
    } else if (textIs(key, "autoAutoY")) {
        autoAutoScaleY_ = true;
    } else {
        DispDevice::getComponentFrom(key, reader);
    }
}

}  // namespace qel
