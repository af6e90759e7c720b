#pragma once

// One trace of a plot area: the curves a graph input delivered, drawn in one pen, line
// type and point type through one scale. The values stay with the trace's model; the
// trace keeps each curve's points as 16-bit pixels, so that drawing, scrolling and
// finding the point nearest the pointer never convert the values again until the scale
// changes. A curve with more points than the plot has columns is drawn through its
// columns: in each run of points on one column only the first, the lowest, the highest
// and the last are joined, which colours the same pixels as joining every point.

#include <cstdint>
#include <string>
#include <vector>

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
    const std::vector<Points>& segments() const { return segments_; }
    // Rebuilds every pixel buffer from the model.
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

private:
    struct Curves {
        const std::vector<TraceCurve*>* xs;
        const std::vector<TraceCurve*>* ys;
        std::size_t count;
    };
    Curves curves() const;
    void resetExtent();
    static std::int16_t pixel(double v, double scale, double offset, std::int16_t map);
    static std::int32_t scaleValue(double v, bool clip, double scale, double offset, std::int16_t map);
    static double realScaleValue(double v, double scale, double offset, std::int16_t map);
    void addValueAt(double y, double x);
    void findMinMax(bool domain, double* lo, double* hi);

    // The joined points of each buffer as drawn through its columns, kept while the
    // buffer's pixels stay: with the version of the pixels and the buffer's size then.
    struct Joined {
        Points points;
        std::uint64_t version = 0;
        std::size_t size = 0;
    };
    const PackedPoint* joinedPoints(const Points& seg, int* count);

    std::vector<Joined> joined_;
    std::uint64_t pixelsVersion_ = 1;
    bool needsRescale_ = true;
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
