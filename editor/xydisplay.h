#pragma once

// The plot area of a graph: a flat view that owns up to three scales, the traces and
// three markers (two that follow traces and the delta marker). It draws scale 0's grid,
// the traces and the marker symbols, keeps the traces in step with their models,
// auto-scales, and lets the user zoom into a dragged rectangle, zoom out, scroll and
// drag markers along their traces (xydisplaynav.cpp).

#include <cstdint>
#include <span>
#include <vector>

#include "toolkit/view3d.h"

namespace qel {

class Formatter;
class XYGraticule;
class XYMarker;
class XYTrace;
class XYTraceModel;

class XYDisplay : public View3d {
    QEL_CLASS(XYDisplay, View3d)
public:
    static constexpr int numPens = 9;

    Object* initialize() override;
    Object* free() override;
    // Scales, traces and markers of its own, linked as these are; the traces keep their
    // models.
    Object* copy() const override;

    // Traces.
    int addTraceWithModel(XYTraceModel* model);
    XYDisplay* deleteTrace(int t);
    int numTraces() const { return static_cast<int>(traces_.size()); }
    XYTrace* traceNumber(int t) const;

    // Scales.
    int numScales() const { return static_cast<int>(scales_.size()); }
    XYGraticule* scaleNumber(int n) const;
    int addScaleNumber();
    std::int16_t graphType() const;
    XYDisplay* graphType(std::int16_t t);
    std::int16_t gridType() const;
    XYDisplay* gridType(std::int16_t g);
    // The types by their words in saved views: "cartesian" or "polar"; "off" to
    // "inv-smith". An unknown word gives cartesian, or no grid.
    const char* graphTypeStr() const;
    XYDisplay* graphTypeStr(const char* word);
    const char* gridTypeStr() const;
    XYDisplay* gridTypeStr(const char* word);
    bool isPolar() const;
    XYDisplay* mapDomain(double min, double max);
    XYDisplay* mapDomain(double min, double max, double cycles, std::int16_t map);
    XYDisplay* forTraceUseScaleNumber(int t, int scale);
    XYDisplay* forTraceColorIndex(int t, ColorIndex c);
    int scaleNumberOf(const XYGraticule* s) const;
    // A strip chart: its X range moves along with the data.
    bool trackingEnabled() const { return trackingEnabled_; }
    XYDisplay* trackingEnabled(bool f) { return trackingEnabled_ = f, this; }
    // The strip chart's X step, kept here for the graph view, which passes an edited one
    // on to the graph; the plot itself does not use it.
    double stepSize() const { return stepSize_; }
    XYDisplay* stepSize(double s) { return stepSize_ = s, this; }
    // After each update while tracking: when the newest data lie beyond the right edge,
    // the picture scrolls them into view and ahead by the data expected during about
    // five scrolls, from the measured update rate and scroll time.
    XYDisplay* trackDomain();
    // The pixels to scroll left: the overshoot and the lead, the lead at most a fifth of
    // the width.
    static int trackingShift(int over, double updatesPerSecond, double scrollSeconds, double pixelsPerX, int width);

    // Markers: 0 and 1 follow traces, 2 shows their difference.
    int numMarkers() const { return static_cast<int>(markers_.size()); }
    XYMarker* markerNumber(int n) const;
    XYDisplay* enableMarker(int n);
    XYDisplay* disableMarker(int n);
    XYDisplay* homeMarkers();
    XYDisplay* forMarkerUseTraceNumber(int m, int t);
    int traceNumberOf(const XYTrace* t) const;
    XYDisplay* changeMarkerColors(std::int16_t pen);
    bool markerInterpolate() const { return markerInterpolate_; }
    XYDisplay* markerInterpolate(bool f) { return markerInterpolate_ = f, this; }
    XYMarker* closestMarkerTo(PackedPoint p);
    // Drags m along its trace while a button is down.
    XYDisplay* moveMarker(XYMarker* m);
    XYDisplay* updateMarkerLabels();
    // The readouts' formats: markers 0 and 1 show their trace's scale's (scale 0's while
    // they follow none); the delta marker shows a difference of two time stamps as a
    // delta time and any other difference in the standard notation.
    XYDisplay* updateMarkerFormatters();
    XYDisplay* updateMarkerFormattersFor(XYMarker* m);
    XYDisplay* updateMarkerXFormatters(Formatter* f);
    XYDisplay* updateMarkerYFormattersFor(int scale, Formatter* f);
    XYDisplay* updateDeltaMarkerFormatters();

    // Data.
    XYDisplay* updateTraces(bool draw = true);
    XYDisplay* clearTraceDataOnly();
    // Kind 0 both axes, 1 x only, 2 y only; answers whether a limit changed.
    bool autoScaled(int kind);
    XYDisplay* autoScale(int kind = 0) { return autoScaled(kind), this; }

    // Zooming and scrolling.
    XYDisplay* zoomIn(bool immediate);
    XYDisplay* zoomToPixels(PackedPoint o, PackedPoint c);
    XYDisplay* zoomOut(double factor);
    View* scroll(int dx, int dy) override;
    XYDisplay* myScroll(int dx, int dy);
    int dataLeft() override;
    int dataRight() override;
    int dataTop() override;
    int dataBottom() override;

    Rectangle* origin(PackedPoint p) override;
    Rectangle* extent(PackedPoint e) override;
    using View3d::origin;
    using View3d::extent;
    PackedPoint defaultExtent() override { return {100, 100}; }

    void displayView(DispDriver& d, Region* clip) override;
    bool leftButtonDown() override;
    bool keyboardEvent() override;
    bool wheelEvent() override;
    bool couldTakeFocus() override { return true; }
    bool canTakeFocus() override { return true; }

protected:
    // A plot that offers no markers frees them; every marker operation then finds none.
    void freeMarkers();

private:
    // Markers 0 and 1, the ones that follow traces; none once freed.
    std::span<XYMarker* const> followers() const;
    XYMarker* deltaMarker() const { return markers_.size() > 2 ? markers_[2] : nullptr; }
    bool cartesAutoScale(int kind);
    bool polarAutoScale();
    void placeParts();

    std::vector<XYTrace*> traces_;
    std::vector<XYGraticule*> scales_;
    std::vector<XYMarker*> markers_;
    bool markerInterpolate_ = false;
    bool trackingEnabled_ = false;
    double stepSize_ = 0;
    double lastScrollTime_ = 0;
    double avgScrollDuration_ = 0;
    std::int32_t pendingUpdates_ = 0;
};

}  // namespace qel
