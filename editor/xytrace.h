#pragma once

// One trace of a plot area: the curves a graph input delivered, drawn in one pen, line
// type and point type through one scale. The values stay with the trace's model; the
// trace keeps a summary of each curve's extremes, and its points as 16-bit pixels once
// something needs every point (marks, bars, scrolling, finding the point nearest the
// pointer), so that they are not converted again until the scale changes. A solid line
// with more points than the plot has columns is drawn through its columns from the
// summary: one vertical line a column from its lowest to its highest pixel and the joins
// between columns that colour pixels those lines do not, the same pixels as joining
// every point, at a cost that follows the plot's width and not the points.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/xytracesummary.h"
#include "toolkit/dispobject.h"
#include "toolkit/drawingtypes.h"

namespace qel {

class DispDriver;
class Region;
class Stream;
class TraceCurve;
class XYGraticule;

// Where a trace reads its curves: curve k of the X list pairs with curve k of the Y list.
class XYTraceModel {
public:
    virtual ~XYTraceModel() = default;
    virtual const std::vector<TraceCurve*>& xmodelForTrace(int t) = 0;
    virtual const std::vector<TraceCurve*>& ymodelForTrace(int t) = 0;
    // A marker started to follow one of the model's traces.
    virtual void setModified() {}
};

class XYTrace : public DispObject {
    QEL_CLASS(XYTrace, DispObject)
public:
    using Points = std::vector<PackedPoint>;

    Object* initialize() override;
    Object* free() override;

    XYTrace* modelTraceNum(XYTraceModel* model, int t);
    XYTraceModel* model() const { return model_; }
    int traceNum() const { return traceNum_; }
    XYTrace* traceNum(int t) { return traceNum_ = t, this; }
    const std::string& traceName() const { return name_; }
    XYTrace* traceName(const char* text) { return name_ = text ? text : "", this; }
    bool displayEnabled() const { return displayEnabled_; }
    XYTrace* displayEnabled(bool f) { return displayEnabled_ = f, this; }
    XYGraticule* scale() const { return scale_; }
    XYTrace* scale(XYGraticule* s);
    std::int16_t penNumber() const { return penNumber_; }
    XYTrace* penNumber(std::int16_t pen);
    ColorIndex colorIndex() const { return colorIndex_; }
    // A colour of its own rather than its pen's, until the pen is set again.
    XYTrace* colorIndex(ColorIndex c) { return colorIndex_ = c, this; }
    std::int16_t lineType() const { return lineType_; }
    // 401 outside 0 to 9 (line) or 0 to 17 (point).
    XYTrace* lineType(std::int16_t t);
    std::int16_t pointType() const { return pointType_; }
    XYTrace* pointType(std::int16_t t);

    XYTrace* clear();
    XYTrace* clearNoRescale();
    std::int32_t numPoints() const;
    // Each curve's points as pixels.
    const std::vector<Points>& segments();
    // Takes in the model's points and the scale's mapping as they are now.
    XYTrace* rescale();
    // Brings the buffers in step with the model; draws what changed when asked.
    void updateTraceDataWithin(DispDriver& d, Region* clip, bool draw);
    void displayClipBy(DispDriver& d, Region* clip);
    // The legend's sample of the trace: its line from a to z (a dot in the middle for
    // points only) and its point mark in the middle; bars and fills show no mark.
    void drawSample(DispDriver& d, PackedPoint a, PackedPoint z, Region* clip) const;
    void drawSegment(DispDriver& d, const Points& seg, int from, Region* clip);

    // Value to pixel, clamped to the 16-bit range when clip is set.
    std::int32_t scaleXValue(double v, bool clip);
    std::int32_t scaleYValue(double v, bool clip);
    double realScaleXValue(double v);
    double realScaleYValue(double v);

    // The pixel of the curve point nearest p and its values; with interpolate the
    // nearest point of the lines between points.
    PackedPoint findPointNearest(PackedPoint p, double* x, double* y, bool interpolate);
    // Data limits for auto-scaling; the scale's own when there are no values.
    void findDomainMinMax(double* lo, double* hi);
    void findRangeMinMax(double* lo, double* hi);
    double maxRadius();
    // Pixel extent of the data.
    std::int32_t minXValue();
    std::int32_t maxXValue();
    std::int32_t minYValue();
    std::int32_t maxYValue();
    // Shifts the stored pixels; a clipped point that would come into view makes the
    // trace rebuild before its next use.
    XYTrace* deltaPixelOffset(int dx, int dy);

    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    // The trace's own keys in a saved graph view: its name and how it is drawn.
    void saveToLevel(Stream* writer, int level) override;
    using DispObject::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

    // The joined points of seg from `from` on, reduced to at most four a run of points on
    // one column when that colours the same pixels; answers the points to draw.
    static const PackedPoint* decimated(const Points& seg, int from, int* count, Points& scratch);
    // A solid line through the runs: the separate lines (pairs of ends, drawn as links of
    // a trace) and the points of the polyline that ends it.
    static void columnLines(const std::vector<TraceSummary::Run>& runs, Points& lines, Points& tail);

private:
    struct Curves {
        const std::vector<TraceCurve*>* xs;
        const std::vector<TraceCurve*>* ys;
        std::size_t count;
    };
    Curves curves() const;
    void resetExtent();
    TraceSummary::Axis xAxis() const;
    TraceSummary::Axis yAxis() const;
    void makePixels();
    void appendPoints(std::size_t k, std::int32_t m);
    void mergeLimits(const TraceSummary& s);
    void drawCurve(DispDriver& d, std::size_t k, int from, Region* clip);
    void drawColumns(DispDriver& d, std::size_t k, Region* clip);
    static std::int32_t scaleValue(double v, bool clip, double scale, double offset, std::int16_t map);
    static double realScaleValue(double v, double scale, double offset, std::int16_t map);
    void findMinMax(bool domain, double* lo, double* hi);

    // A curve as drawn through its columns, kept while the mapping and the points stay:
    // with the version of the mapping and the curve's size then.
    struct Columns {
        Points lines, tail;
        std::uint64_t version = 0;
        std::int32_t size = -1;
    };

    std::vector<TraceSummary> summaries_;
    std::vector<Columns> columns_;
    std::uint64_t pixelsVersion_ = 1;
    bool needsRescale_ = true;
    bool pixelsValid_ = true;  // segments_ holds every summarised point
    bool displayEnabled_ = true;
    std::int16_t lineType_ = 1;
    std::int16_t pointType_ = 0;
    int traceNum_ = 0;
    std::int16_t penNumber_ = 1;
    ColorIndex colorIndex_ = 0;
    std::string name_;
    std::vector<Points> segments_;
    XYGraticule* scale_ = nullptr;
    XYTraceModel* model_ = nullptr;
    double dataMinX_ = 0, dataMaxX_ = 0, dataMinY_ = 0, dataMaxY_ = 0;
};

}  // namespace qel
