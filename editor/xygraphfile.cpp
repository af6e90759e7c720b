// The graph view's settings in the program file: its mode and types, one block per
// scale and per trace, the X range, tracking, and the markers that are on. The writer's
// order is the one the reader relies on: a step size before tracking, and scales and
// traces that create what they name.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/xydisplay.h"
#include "editor/xygraphview.h"
#include "editor/xygraticule.h"
#include "editor/xymarker.h"
#include "editor/xytrace.h"
#include "kinds/xydevice.h"
#include "model/nportdev.h"
#include "runtime/namederrors.h"
#include "runtime/sctext.h"
#include "runtime/stream.h"
#include "runtime/textis.h"
#include "toolkit/ticmarks.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace {

// Scale 0 counts towards this limit, so the numbers run from 0 to 2 and at most two scales stand
// right of the plot.
constexpr int maxScales = 3;
constexpr int maxTraces = 12;

struct NamedMode {
    const char* name;
    std::int32_t mode;
};
// The numbers are sets of the bits displayMode_ is tested against: 0 shows no annotation, 7 sets
// the lowest three bits and 63 the lowest six.
constexpr NamedMode namedModes[] = {{"graphOnly", 0}, {"annotGraph", 7}, {"scrollGraph", 63}};

}  // namespace

XYGraphView* XYGraphView::displayMode(std::int32_t mode) {
    displayMode_ = mode;
    applyMode();
    if (superView()) display();
    return this;
}

// Takes a name from the table or a decimal number, the form saveToLevel writes. Null, or text that
// doesn't start with a number, gives mode 0.
XYGraphView* XYGraphView::displayModeStr(const char* text) {
    for (const NamedMode& m : namedModes)
        if (text && sc_stricmp(text, m.name) == 0) return displayMode(m.mode);
    return displayMode(text ? static_cast<std::int32_t>(std::strtol(text, nullptr, 10)) : 0);
}

// Raises before anything is changed when the limit is reached. The new scale's number is one less
// than the digit in its name: the first one added to a cartesian graph is number 1 and is called
// "Y2 name". The caller has to lay out the view.
XYGraphView* XYGraphView::addScale() {
    if (display_->numScales() >= maxScales) raiseNamed(this, NamedError::tooManyScales);
    const int i = display_->addScaleNumber();
    char name[24];
    std::snprintf(name, sizeof name, "%c%d name", display_->isPolar() ? 'R' : 'Y', i + 1);
    display_->scaleNumber(i)->scaleName(name);
    addScaleParts(i);
    applyMode();
    return this;
}

// Call this once per scale, in ascending order from 1: the parts are appended, and their position
// is how they are found again. The name button of scale i is yNameButtons_[i], as scale 0 has one
// too, but its tic marks are rightTics_[i - 1]. The scale must already exist in the plot area,
// which is why copy can call this for scales that came with the copied display.
void XYGraphView::addScaleParts(int i) {
    yNameButtons_.push_back(
        partButton(display_->scaleNumber(i)->scaleName().c_str(), "Edit Y Scale", "setRightScale:", i));
    TicMarks* tics = TicMarks::new_();
    rightTics_.push_back(tics);
    tics->drawTicMarks(false)->drawTicLabels(true);
    tics->doVerticalTics(true)->labelMaxMin(true)->leftJustify()->setFont(ticFont_);
    // Placed by the next layout; until then the labels have no room.
    scaleOrigins_.emplace_back();
    rightTicExtents_.emplace_back();
    createRangeFields(i);
    createPolarLabels(i);
}

// For adding a scale to a view in use: unlike addScale, which reading also calls, it lays out,
// redraws and marks the view as modified.
XYGraphView* XYGraphView::addScaleAndLayout() {
    addScale();
    layOut();
    if (superView()) display();
    setModified();
    return this;
}

bool XYGraphView::moreScalesAllowed() const {
    const NPortDevice* m = device();
    return notImported() && !(m && m->isRunning()) && display_->numScales() < maxScales;
}

XYGraphView* XYGraphView::addTrace() {
    if (display_->numTraces() >= maxTraces) raiseNamed(this, NamedError::tooManyTraces);
    const int t = display_->addTraceWithModel(this);
    XYDevice* g = graph();
    // A trace beyond those the graph has, or one in a view without a graph, is called "..." until
    // it is given another name.
    const char* name = g && t < g->numTraces() ? g->nameOfTrace(t) : "...";
    display_->traceNumber(t)->traceName(name);
    traceButtons_.push_back(partButton(name, "Edit Trace Info.", "setTraceAttributes:", t));
    applyMode();
    return this;
}

void XYGraphView::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    const auto n = static_cast<std::int16_t>(level);
    const auto inner = static_cast<std::int16_t>(level + 1);
    writer->atPutName(n, "displayMode")->putInt(displayMode_)->closeBlock();
    // The type precedes the scales because addScale looks at it when it names and equips a scale.
    writer->atPutNameValue(n, "graphType", display_->graphTypeStr());
    writer->atPutNameValue(n, "gridType", display_->gridTypeStr());
    for (int i = 0; i < display_->numScales(); ++i) {
        writer->atPutName(n, "scale")->putInt(i)->newLine();
        display_->scaleNumber(i)->saveToLevel(writer, inner);
        writer->closeBlockAt(n);
    }
    const bool tracking = display_->trackingEnabled();
    // The X range is taken from scale 0 alone; a polar graph gets no domain block.
    if (!display_->isPolar()) {
        const XYGraticule* s = display_->scaleNumber(0);
        // While tracking, only the width of the range is kept, moved to start at 0: a domain of 30
        // to 50 is written as 0 and 20.
        const double min = tracking ? 0 : s->domainMin();
        const double max = tracking ? s->domainMax() - s->domainMin() : s->domainMax();
        writer->atPutName(n, "domain")
            ->putReal(min)
            ->putReal(max)
            ->putReal(s->domain().logCycles)
            ->putValue(s->domain().map == logMap ? "log" : "linear")
            ->closeBlock();
    }
    for (int i = 0; i < display_->numTraces(); ++i) {
        XYTrace* t = display_->traceNumber(i);
        // The scale's number stands ahead of the trace's own settings, as getFrom assigns the
        // scale before it lets the trace read them.
        writer->atPutName(n, "trace")->putInt(i)->putValue("onScale")->putInt(display_->scaleNumberOf(t->scale()));
        writer->newLine();
        t->saveToLevel(writer, inner);
        writer->closeBlockAt(n);
    }
    if (tracking) {
        writer->atPutName(n, "stepSize")->putReal(graph() ? graph()->impliedXStep() : 1.0)->closeBlock();
        writer->atPutName(n, "trackingEnabled")->putBool(true)->closeBlock();
    }
    for (int i = 0; i < display_->numMarkers(); ++i) {
        const XYMarker* m = display_->markerNumber(i);
        // A marker that is off leaves no entry, since reading an entry turns its marker on.
        if (!m->markerEnabled()) continue;
        writer->atPutName(n, "marker")->putInt(i);
        // A negative number means the marker's trace is not among the display's; onTrace is then
        // left out, which the reader accepts.
        if (const int k = display_->traceNumberOf(m->trace()); k >= 0) writer->putValue("onTrace")->putInt(k);
        writer->closeBlock();
    }
    if (display_->markerInterpolate()) writer->atPutName(n, "markerInterpolate")->putBool(true)->closeBlock();
    // The plot's background and the tic-label font, where they are not the defaults.
    if (DispDriver* d = currentDispDriver) {
        // The comma joins the keyword and its value into one statement, so the condition governs
        // both.
        if (display_->backgroundColorIndex() != d->allocColorByName("Graph Background"))
            writer->atPutName(n, "displayBg"), d->saveColorTo(display_->backgroundColorIndex(), writer);
        if (ticFont_ != d->allocFontByPropertyName("Graph Scale Label Text"))
            writer->atPutName(n, "ticfont"), d->saveFontTo(ticFont_, writer);
    }
}

// Each branch has to take its arguments in the order saveToLevel puts them, as the stream is read
// forwards only once. Keywords not handled here go to the superclass.
void XYGraphView::getFrom(const char* keyword, Stream* reader) {
    if (textIs(keyword, "displayMode")) {
        displayModeStr(reader->nextArg());
    } else if (textIs(keyword, "graphType")) {
        display_->graphTypeStr(reader->nextArg());
        layOut();
    } else if (textIs(keyword, "gridType")) {
        display_->gridTypeStr(reader->nextArg());
    } else if (textIs(keyword, "scale")) {
        // Missing scales up to this number are created first: "scale 2" in a view with only scale
        // 0 adds 1 and 2. A number of 3 or more ends in addScale's error.
        const int i = reader->nextInt16();
        while (i >= display_->numScales()) addScale();
        XYGraticule* s = display_->scaleNumber(i);
        if (!s) return;
        s->getFrom(reader);
        display_->updateMarkerFormatters();
        // Scale 0's pen also colours the markers and the plot's border.
        if (i == 0) {
            display_->changeMarkerColors(s->penNumber());
            display_->borderOnlyColorIndex(colorIndexForPen(s->penNumber()));
        }
        layOut();
    } else if (textIs(keyword, "domain")) {
        // Separate declarators are evaluated from left to right, which keeps the three reads in
        // file order; as arguments of one call their order would be unspecified.
        const double min = reader->nextReal(), max = reader->nextReal(), cycles = reader->nextReal();
        display_->mapDomain(min, max, cycles, textIs(reader->nextArg(), "log") ? logMap : linearMap);
    } else if (textIs(keyword, "trace")) {
        const int i = reader->nextInt16();
        // Checked before the loop, so that too large a number raises without first filling the
        // view with traces.
        if (i >= maxTraces) raiseNamed(this, NamedError::tooManyTraces);
        while (i >= display_->numTraces()) addTrace();
        XYTrace* t = display_->traceNumber(i);
        if (!t) return;
        if (textIs(reader->optionalArg(), "onScale")) display_->forTraceUseScaleNumber(i, reader->nextInt32());
        t->getFrom(reader);
    } else if (textIs(keyword, "marker")) {
        const int i = reader->nextInt16();
        // The trace is read and assigned even if the marker's number turns out to be out of range;
        // such a marker is ignored, not created.
        if (textIs(reader->optionalArg(), "onTrace")) display_->forMarkerUseTraceNumber(i, reader->nextInt16());
        if (i >= 0 && i < display_->numMarkers()) showMarker(i, true);
    } else if (textIs(keyword, "markerInterpolate")) {
        display_->markerInterpolate(reader->nextBool());
    } else if (textIs(keyword, "trackingEnabled")) {
        trackingEnabled(reader->nextBool());
    } else if (textIs(keyword, "displayBg") && currentDispDriver) {
        // Without a display driver this condition fails and the keyword falls through to the
        // superclass, as does ticfont.
        display_->backgroundOnlyColorIndex(currentDispDriver->getColorFrom(reader));
    } else if (textIs(keyword, "ticfont") && currentDispDriver) {
        ticLabelFont(currentDispDriver->getFontFrom(reader));
    } else if (textIs(keyword, "stepSize")) {
        // The value is read even when there is no graph to take it, so that the stream moves past
        // it.
        const double step = reader->nextReal();
        if (XYDevice* g = graph()) g->impliedXStep(step);
    } else if (textIs(keyword, "autoAutoX") || textIs(keyword, "autoAutoY")) {
        // The menus' graph templates ask for automatic scaling in the view's block.
        if (XYDevice* g = graph()) textIs(keyword, "autoAutoX") ? g->autoAutoScaleX(true) : g->autoAutoScaleY(true);
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
