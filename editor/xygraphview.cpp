/*
 * Builds and runs the view round a graph's plot area: buttons, tic labels, scroll bars, marker
 * readouts and the fields that mirror the scales. initialize makes the plot area first and then
 * the parts that read it; model connects a graph and matches the traces to its inputs. Later
 * changes meet in updateBecauseChangedAt: those of the graph go into the plot area, those of the
 * plot area go out to the fields, buttons and layout. Parts are held by pointer even while
 * detached, so the colour and font setters and free can still reach them.
 */
#include "editor/xygraphview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/cxfield.h"
#include "editor/xydisplay.h"
#include "editor/xygraphpages.h"
#include "editor/xygraticule.h"
#include "editor/xymarker.h"
#include "kinds/xydevice.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/scrollbar.h"
#include "toolkit/ticmarks.h"

namespace qel {

// The texts are what senders use to reach these methods: the range fields send vxmin to vymax, the
// step field vstepSize, the reference parts vpolarRefValue, and the Auto Scale block autoScale. A
// text changed here must change at its sender too, as the two are matched only as strings.
QEL_DEFINE_CLASS(XYGraphView, nullptr, QEL_METHOD("plotObject", &XYGraphView::plotObject),
                 QEL_METHOD("autoScale", &XYGraphView::autoScale), QEL_METHOD("autoScaleX", &XYGraphView::autoScaleX),
                 QEL_METHOD("autoScaleY", &XYGraphView::autoScaleY),
                 QEL_METHOD("partAutoScaleAllowed", &XYGraphView::partAutoScaleAllowed),
                 QEL_METHOD("zoomIn", &XYGraphView::zoomIn), QEL_METHOD("zoomOut2", &XYGraphView::zoomOut2),
                 QEL_METHOD("zoomOut5", &XYGraphView::zoomOut5), QEL_METHOD("zoomOut10", &XYGraphView::zoomOut10),
                 QEL_METHOD("zoomOut20", &XYGraphView::zoomOut20), QEL_METHOD("zoomOut50", &XYGraphView::zoomOut50),
                 QEL_METHOD("zoomOut100", &XYGraphView::zoomOut100), QEL_METHOD("clear", &XYGraphView::clear),
                 QEL_METHOD("nextTrace", &XYGraphView::nextTrace),
                 QEL_METHOD("homeMarkers", &XYGraphView::homeMarkers),
                 QEL_METHOD("markersSome", &XYGraphView::markersSome),
                 QEL_METHOD("markersOff", &XYGraphView::markersOff), QEL_METHOD("marker1", &XYGraphView::marker1),
                 QEL_METHOD("marker2", &XYGraphView::marker2), QEL_METHOD("markersAll", &XYGraphView::markersAll),
                 QEL_METHOD("setMarkersOff", &XYGraphView::setMarkersOff),
                 QEL_METHOD("setMarker1", &XYGraphView::setMarker1),
                 QEL_METHOD("setMarker2", &XYGraphView::setMarker2),
                 QEL_METHOD("setMarkersAll", &XYGraphView::setMarkersAll),
                 QEL_METHOD("markerInterpolate", &XYGraphView::markerInterpolate),
                 QEL_METHOD("toggleMarkerInterpolate", &XYGraphView::toggleMarkerInterpolate),
                 QEL_METHOD("noGrid", &XYGraphView::gridIsOf<gridOff>),
                 QEL_METHOD("ticGrid", &XYGraphView::gridIsOf<gridFrame>),
                 QEL_METHOD("axisGrid", &XYGraphView::gridIsOf<gridAxis>),
                 QEL_METHOD("lineGrid", &XYGraphView::gridIsOf<gridLines>),
                 QEL_METHOD("smithGrid", &XYGraphView::gridIsOf<gridSmith>),
                 QEL_METHOD("ISmithGrid", &XYGraphView::gridIsOf<gridInvSmith>),
                 QEL_METHOD("setNoGrid", &XYGraphView::setGridTo<gridOff>),
                 QEL_METHOD("setTicGrid", &XYGraphView::setGridTo<gridFrame>),
                 QEL_METHOD("setAxisGrid", &XYGraphView::setGridTo<gridAxis>),
                 QEL_METHOD("setLineGrid", &XYGraphView::setGridTo<gridLines>),
                 QEL_METHOD("setSmithGrid", &XYGraphView::setGridTo<gridSmith>),
                 QEL_METHOD("setISmithGrid", &XYGraphView::setGridTo<gridInvSmith>),
                 QEL_METHOD("smithGridAllowed", &XYGraphView::smithGridAllowed),
                 QEL_METHOD("bufferModeChanged", &XYGraphView::bufferModeChanged),
                 QEL_METHOD("markerModeChanged", &XYGraphView::markerModeChanged),
                 QEL_METHOD("moreScalesAllowed", &XYGraphView::moreScalesAllowed),
                 QEL_METHOD("addScaleAndLayout", &XYGraphView::addScaleAndLayout),
                 QEL_METHOD("setRightScale:", &XYGraphView::setRightScale),
                 QEL_METHOD("setTraceAttributes:", &XYGraphView::setTraceAttributes),
                 QEL_METHOD("vxmin", &XYGraphView::vxmin), QEL_METHOD("vxmax", &XYGraphView::vxmax),
                 QEL_METHOD("vymin", &XYGraphView::vymin), QEL_METHOD("vymax", &XYGraphView::vymax),
                 QEL_METHOD("vstepSize", &XYGraphView::vstepSize),
                 QEL_METHOD("vpolarRefValue", &XYGraphView::vpolarRefValue));

// The order matters: createRangeFields reads scale 0 at once through syncRangeFields, so the plot
// area has to exist before it. The setters for colour and font can run earlier, and test display_
// or xNameButton_ for that reason.
Object* XYGraphView::initialize() {
    super::initialize();
    doLayout(false);
    borderWidth(2);
    if (currentDispDriver) ticFont_ = currentDispDriver->allocFontByPropertyName("Graph Scale Label Text");
    display_ = XYDisplay::new_();
    display_->attachTo(this);
    // Makes the plot area's changes arrive in updateBecauseChangedAt with display_ as sender.
    display_->addDependent(this);
    XYGraticule* s0 = display_->scaleNumber(0);
    s0->showFatAxis(true)->domainLabelSpacing(2)->rangeLabelSpacing(1);
    s0->scaleName("Y name")->domainName("X name");
    display_->gridType(gridAxis);
    autoScaleButton_ = Button::new_();
    autoScaleButton_->label("Auto Scale")->action(Block::new_()->receiverSelector(this, "autoScale"));
    autoScaleButton_->font(ticFont_);
    autoScaleButton_->outsideExtent(autoScaleButton_->defaultExtent());
    createRefParts();
    createRangeFields(0);
    createPolarLabels(0);
    // Once this pointer is set, the colour and font setters treat the parts as made, so the
    // reference parts and range fields come before it. The last argument goes with setRightScale:
    // and is -1 for X, or the scale's number for a Y button.
    xNameButton_ = partButton("X name", "Edit X Scale", "setRightScale:", -1);
    yNameButtons_.push_back(partButton("Y name", "Edit Y Scale", "setRightScale:", 0));
    vScrollBar_ = VScrollBar::new_();
    hScrollBar_ = HScrollBar::new_();
    for (VScrollBar* bar : {hScrollBar_, vScrollBar_}) bar->outsideExtent(bar->defaultExtent());
    xTics_ = TicMarks::new_();
    xTics_->drawTicMarks(false)->drawTicLabels(true);
    xTics_->doVerticalTics(false)->labelMaxMin(true)->setFont(ticFont_);
    yTics_ = TicMarks::new_();
    yTics_->drawTicMarks(false)->drawTicLabels(true);
    yTics_->doVerticalTics(true)->labelMaxMin(true)->rightJustify()->setFont(ticFont_);
    // Last, when the parts a display mode may attach or leave out have all been made.
    applyMode();
    return this;
}

Object* XYGraphView::free() {
    delete pages_;
    pages_ = nullptr;
    // Markers are taken off the view but not freed here, since they come from the plot area.
    for (int i = 0; i < display_->numMarkers(); ++i) {
        View* m = display_->markerNumber(i);
        if (m->superView()) m->removeFromSuperView();
    }
    // Both senders are cut off before the parts go, because updateBecauseChangedAt uses the fields
    // and buttons freed below.
    display_->removeDependent(this);
    if (XYDevice* g = graph()) g->removeDependent(this);
    removeParts();
    freeStepParts();
    freeRefParts();
    freeRangeFields();
    freePolarLabels();
    autoScaleButton_->free();
    xNameButton_->free();
    for (Button* b : yNameButtons_) b->free();
    for (Button* b : traceButtons_) b->free();
    hScrollBar_->free();
    vScrollBar_->free();
    xTics_->free();
    yTics_->free();
    for (TicMarks* t : rightTics_) t->free();
    return super::free();
}

// Null when there is no model or it is not an XYDevice, so callers test the result before using
// it.
XYDevice* XYGraphView::graph() const { return dynamic_cast<XYDevice*>(View::model()); }

// The base class stores m first, since graph() reads it back from there. Type and grid are set
// before the traces are matched; a polar graph swaps the axis grid from initialize for gridLines,
// one of the grids with which the reference radius is shown.
View* XYGraphView::model(Object* m) {
    super::model(m);
    if (XYDevice* g = graph()) {
        g->addDependent(this);
        display_->graphType(static_cast<std::int16_t>(g->graphType()));
        if (g->graphType() == polarGraph) display_->gridType(gridLines);
    }
    followTraces();
    return this;
}

// The traces follow the graph's trace inputs: added at the end, removed from the last;
// each is named after its pin.
void XYGraphView::followTraces() {
    XYDevice* g = graph();
    // Without a graph the target is 0 and all traces go. With 3 inputs and 5 traces, numbers 4 and
    // 3 are deleted; with 3 inputs and 1 trace, two are added.
    const int wanted = g ? g->numTraces() : 0;
    while (display_->numTraces() < wanted) addTrace();
    while (display_->numTraces() > wanted) deleteTrace(display_->numTraces() - 1);
    // g may be null here, but then no trace is left and the body does not run.
    for (int t = 0; t < display_->numTraces(); ++t) display_->traceNumber(t)->traceName(g->nameOfTrace(t));
    syncButtons();
}

const std::vector<TraceCurve*>& XYGraphView::xmodelForTrace(int t) {
    // The result is a reference, so the empty answer needs a vector that outlives the call. It
    // serves for a missing graph and for a t at or past the graph's count; t must not be negative.
    static const std::vector<TraceCurve*> none;
    XYDevice* g = graph();
    return g && t < g->numTraces() ? g->xmodelForTrace(t) : none;
}

const std::vector<TraceCurve*>& XYGraphView::ymodelForTrace(int t) {
    static const std::vector<TraceCurve*> none;
    XYDevice* g = graph();
    return g && t < g->numTraces() ? g->ymodelForTrace(t) : none;
}

void XYGraphView::setModified() { PTabVG::setModified(); }

// The plot area keeps its own background: its colour is saved before the base class runs and put
// back after, whatever that call does to the subviews.
View3d* XYGraphView::backgroundColorIndex(ColorIndex c) {
    if (!display_) return super::backgroundColorIndex(c);
    const ColorIndex plot = display_->backgroundColorIndex();
    super::backgroundColorIndex(c);
    display_->backgroundColorIndex(plot);
    if (!xNameButton_) return this;
    for (Button* b : partButtons()) b->backgroundColorIndex(c);
    refValueField_->backgroundColorIndex(c);
    refRadiusField_->backgroundColorIndex(c);
    if (stepSizeField_) stepSizeField_->backgroundColorIndex(c);
    hScrollBar_->backgroundColorIndex(c);
    vScrollBar_->backgroundColorIndex(c);
    return this;
}

View* XYGraphView::foregroundColorIndex(ColorIndex c) {
    super::foregroundColorIndex(c);
    if (!xNameButton_) return this;
    for (Button* b : partButtons()) b->foregroundColorIndex(c);
    for (View* v : refParts()) v->foregroundColorIndex(c);
    for (View* v : stepParts()) v->foregroundColorIndex(c);
    for (int i = 0; i < static_cast<int>(spanLabels_.size()); ++i)
        for (View* v : polarLabels(i)) v->foregroundColorIndex(c);
    hScrollBar_->foregroundColorIndex(c);
    vScrollBar_->foregroundColorIndex(c);
    return this;
}

// The range fields took the view's font when they were made, so they have to follow it here even
// though they are not shown.
View* XYGraphView::font(FontIndex f) {
    super::font(f);
    if (!xNameButton_) return this;
    for (Button* b : partButtons()) b->font(f);
    for (View* v : refParts()) v->font(f);
    for (View* v : stepParts()) v->font(f);
    for (int i = 0; i < static_cast<int>(spanLabels_.size()); ++i)
        for (View* v : polarLabels(i)) v->font(f);
    for (CXField* field : {xMinField_, xMaxField_}) field->font(f);
    // A polar graph has a null entry here for a scale added after scale 0; the upper fields have
    // no such gaps.
    for (CXField* field : yMinFields_)
        if (field) field->font(f);
    for (CXField* field : yMaxFields_) field->font(f);
    return this;
}

// The parts that the display mode may leave detached, so that they keep the view's
// colours and font while they are.
std::vector<Button*> XYGraphView::partButtons() const {
    std::vector<Button*> parts{xNameButton_};
    parts.insert(parts.end(), yNameButtons_.begin(), yNameButtons_.end());
    parts.insert(parts.end(), traceButtons_.begin(), traceButtons_.end());
    return parts;
}

// Commands.

XYGraphView* XYGraphView::autoScale() {
    // 0 scales both directions, 1 only X and 2 only Y, the same numbers updateBecauseChangedAt
    // uses. The markers are homed afterwards, against the new limits.
    display_->autoScale(0);
    display_->homeMarkers();
    return this;
}

XYGraphView* XYGraphView::zoomOut(double factor) {
    display_->zoomOut(factor);
    setModified();
    return this;
}

// Turns on the first count markers and turns off the rest: 1 leaves just marker 0 on, 0 leaves
// none. Layout waits until all are switched, so it runs once.
XYGraphView* XYGraphView::showMarkers(int count) {
    for (int i = 0; i < display_->numMarkers(); ++i) showMarker(i, i < count);
    layOut();
    if (superView()) display();
    return this;
}

// A marker that is on shows its readout line in the view's colours.
void XYGraphView::showMarker(int i, bool on) {
    XYMarker* m = display_->markerNumber(i);
    if (on) {
        display_->enableMarker(i);
        attachMarker(m);
    } else {
        display_->disableMarker(i);
        if (m->superView()) m->removeFromSuperView();
    }
}

// Also called for a marker already attached; colours and font are then simply set again. The font
// is that of the tic labels, not the view's own.
void XYGraphView::attachMarker(XYMarker* m) {
    if (!m->superView()) m->attachTo(this);
    m->backgroundColorIndex(backgroundColorIndex());
    m->foregroundColorIndex(foregroundColorIndex());
    m->font(ticFont_);
}

// A disabled marker gives an empty string, as does a null one.
std::string XYGraphView::markerReadout(int n) const {
    const XYMarker* m = display_->markerNumber(n);
    return m && m->markerEnabled() ? m->readout() : "";
}

// Reaction to the graph and to the plot area.

void XYGraphView::updateBecauseChangedAt(Object* sender, Change change, int index) {
    XYDevice* g = graph();
    const int code = static_cast<int>(change);
    if (g && sender == g) {
        if (code == graphchange::autoScale) {
            // Only 1 and 2 pass through as a single direction; any other index scales both.
            display_->autoScale(index == 1 || index == 2 ? index : 0);
        } else if (change == Change::inputAdded || code == graphchange::traceRemoved ||
                   code == graphchange::traceRenamed) {
            // The removed trace's pin is still there while the graph tells of it.
            if (code == graphchange::traceRemoved) deleteTrace(index);
            else followTraces();
            layOut();
            if (superView()) display();
        } else if (change == Change::value) {
            // The type is compared first so that an ordinary value change does not set it again.
            if (display_->graphType() != g->graphType()) display_->graphType(static_cast<std::int16_t>(g->graphType()));
            const bool x = g->autoAutoScaleX(), y = g->autoAutoScaleY();
            // X alone gives 1, Y alone 2, both 0. Neither also gives 2, but the test of x || y
            // below then keeps autoScaled from being called.
            const int kind = x && y ? 0 : x ? 1 : 2;
            // This comes before autoscaling, so the old trace data is gone by the time autoScaled
            // runs. Index 0 keeps the data and, if nothing was rescaled, goes through updateTraces
            // instead of a full redraw.
            if (index == 1 || index == -1) display_->clearTraceDataOnly();
            const bool rescaled = (x || y) && display_->autoScaled(kind);
            if (!rescaled) {
                if (index == 0) display_->updateTraces();
                else if (superView()) display();
            }
            // Done whether or not the scales moved.
            display_->homeMarkers();
        }
    }
    // New limits: the labels may take another width, so the whole view is drawn again.
    if (sender == display_ && (code == 13 || code == 0)) {
        if (syncButtons()) traceNameEdited();
        // Handlers such as vxmax announce code 13 themselves and so can lead back here. That ends
        // because showRange leaves a field alone once it equals its scale: with both at 20 nothing
        // is announced.
        syncRangeFields();
        updateUnits();
        // true lets a changed reference value go on through vpolarRefValue, which marks the graph
        // modified. Other graph types have the step instead, and syncStepSize returns at once when
        // there is no step field.
        if (display_->isPolar()) syncRefParts(true);
        else syncStepSize();
        if (superView() && !isErased()) {
            layOut();
            display();
        }
    }
    // The base class gets every change, including those handled above.
    super::updateBecauseChangedAt(sender, change, index);
}

// The plot area has first call on a key; the base class sees it only if the plot area answers
// false.
bool XYGraphView::keyboardEvent() { return display_->keyboardEvent() || super::keyboardEvent(); }

}  // namespace qel
