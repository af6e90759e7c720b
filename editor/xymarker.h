#pragma once

// A marker of a plot area: a small triangle on a point of the trace it follows, and its
// readout line beside the plot (a key, then the point's two values with their labels:
// x and y, or the polar and Smith quantities). The delta marker follows the other two
// and shows their difference.

#include <cstdint>
#include <string>

#include "toolkit/view3d.h"

namespace qel {

class Formatter;
class XYDisplay;
class XYTrace;

class XYMarker : public View3d {
    QEL_CLASS(XYMarker, View3d)
public:
    Object* initialize() override;
    Object* free() override;

    XYMarker* bitmapNumber(std::int16_t b) { return bitmapNumber_ = b, this; }
    std::int16_t bitmapNumber() const { return bitmapNumber_; }
    bool markerEnabled() const { return enabled_; }
    XYMarker* markerEnabled(bool f) { return enabled_ = f, this; }
    XYMarker* penNumber(std::int16_t pen);
    ColorIndex colorIndex() const { return colorIndex_; }
    XYTrace* trace() const { return trace_; }
    XYMarker* trace(XYTrace* t);
    XYMarker* xyDisplay(XYDisplay* d) { return display_ = d, this; }
    XYMarker* deltaMarker(XYMarker* m1, XYMarker* m2);

    double domainValue() const { return domainValue_; }
    double rangeValue() const { return rangeValue_; }
    double markerX() const { return markerX_; }
    double markerY() const { return markerY_; }
    const std::string& domainLabel() const { return domainLabel_; }
    const std::string& rangeLabel() const { return rangeLabel_; }
    XYMarker* graphTypeGridType(std::int16_t graph, std::int16_t grid);
    // The readout line's text after the key. The delta marker shows a difference of two
    // time stamps (both markers' scales show them) as a delta time.
    std::string readout() const;

    PackedPoint pixelPosition();
    // Both answer the symbol origin before the move.
    PackedPoint moveToPoint(PackedPoint p);
    // The point itself, as another marker has it (a copy's).
    XYMarker* moveToValues(double x, double y);
    PackedPoint moveToNearest(PackedPoint p, bool interpolate);
    void deltaUpdate();

    PackedPoint markerBitmapOrigin();
    PackedPoint markerBitmapExtent() const;
    PackedPoint markerBitmapCenter() { return markerBitmapOrigin() + markerBitmapExtent().half(); }
    void displayMarkerIn(DispDriver& d, Region* clip);
    void displayMarkerAt(DispDriver& d, int symbol, PackedPoint o, Region* clip);

    using View3d::font;
    View* font(FontIndex f) override { return font_ = f, this; }
    using View3d::foregroundColorIndex;
    View* foregroundColorIndex(ColorIndex c) override { return textColor_ = c, this; }
    PackedPoint defaultExtent() override;
    void displayView(DispDriver& d, Region* clip) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

private:
    void renewReadouts();
    bool differenceOfTimeStamps(bool domain) const;
    std::string valueText(double v, bool domain) const;

    XYMarker* marker1_ = nullptr;
    XYMarker* marker2_ = nullptr;
    Formatter* deltaTime_ = nullptr;  // the delta marker's own
    double markerX_ = 0, markerY_ = 0;
    double domainValue_ = 0, rangeValue_ = 0;
    std::string domainLabel_ = "x:", rangeLabel_ = "y:";
    XYTrace* trace_ = nullptr;
    XYDisplay* display_ = nullptr;
    bool enabled_ = false;
    std::int16_t penNumber_ = 1;
    ColorIndex colorIndex_ = 0;
    std::int16_t bitmapNumber_ = 0;
    FontIndex font_ = 0;
    ColorIndex textColor_ = 0;
};

}  // namespace qel
