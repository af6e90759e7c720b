#pragma once

// A marker of a plot area: a small triangle on a point of the trace it follows, and its
// readout line beside the plot: a sample of the trace (a legend that moves the marker to
// the next trace when clicked), then the point's two values in fields of their own with
// their labels (x and y, or the polar and Smith quantities). The delta marker follows
// the other two and shows their difference.

#include <cstdint>
#include <string>

#include "toolkit/view3d.h"

namespace qel {

class Formatter;
class GenField;
class StringView;
class TraceField;
class XYDisplay;
class XYTrace;

class XYMarker : public View3d {
    QEL_CLASS(XYMarker, View3d)
public:
    Object* initialize() override;
    Object* free() override;
    // With readout parts of its own; it follows what this one follows until its plot
    // area's copy points it at the copied trace and markers.
    Object* copy() const override;

    XYMarker* bitmapNumber(std::int16_t b) { return bitmapNumber_ = b, this; }
    std::int16_t bitmapNumber() const { return bitmapNumber_; }
    bool markerEnabled() const { return enabled_; }
    XYMarker* markerEnabled(bool f) { return enabled_ = f, this; }
    XYMarker* penNumber(std::int16_t pen);
    std::int16_t penNumber() const { return penNumber_; }
    ColorIndex colorIndex() const { return colorIndex_; }
    XYTrace* trace() const { return trace_; }
    XYMarker* trace(XYTrace* t);
    XYDisplay* xyDisplay() const { return display_; }
    XYMarker* xyDisplay(XYDisplay* d) { return display_ = d, this; }
    // The copied plot area and trace, the point kept where it stands.
    XYMarker* copiedInto(XYDisplay* d, XYTrace* t) { return display_ = d, trace_ = t, this; }
    // Makes this the delta marker of the two: it follows their readouts and shows no
    // trace sample.
    XYMarker* deltaMarker(XYMarker* m1, XYMarker* m2);

    // The readout line's parts.
    TraceField* traceField() const { return traceField_; }
    GenField* domainField() const { return domainField_; }
    GenField* rangeField() const { return rangeField_; }
    double domainValue() const;
    double rangeValue() const;
    double markerX() const { return markerX_; }
    double markerY() const { return markerY_; }
    std::string domainLabel() const;
    std::string rangeLabel() const;
    XYMarker* graphTypeGridType(std::int16_t graph, std::int16_t grid);
    // The readout line's text after the key, each value in full through its field's
    // format, as the user reads it where the fields are wide enough.
    std::string readout() const;

    // The value fields' formats: a scale's, shared (own false), or the marker's own, which
    // it frees. One flag covers both fields.
    XYMarker* useXFormatter(Formatter* f, bool own);
    XYMarker* useYFormatter(Formatter* f, bool own);
    bool ownsFormatters() const { return ownsFormatters_; }
    // The notation of an own format; a time stamp shows as a delta time.
    XYMarker* changeXFormatterTo(std::int16_t notation);
    XYMarker* changeYFormatterTo(std::int16_t notation);
    // The formats of the scale of the trace followed now.
    XYMarker* updateMarkerFormatters();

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
    View* font(FontIndex f) override;
    using View3d::foregroundColorIndex;
    View* foregroundColorIndex(ColorIndex c) override;
    using View3d::backgroundColorIndex;
    View3d* backgroundColorIndex(ColorIndex c) override;
    using View3d::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    void displayView(DispDriver& d, Region* clip) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

private:
    View* parts(int i) const;
    void renewReadouts(double a, double b);
    void displayMarkerKey(DispDriver& d, Region* clip);
    XYMarker* useFormatter(GenField* field, Formatter* f, bool own);
    XYMarker* changeFormatterTo(GenField* field, std::int16_t notation);

    TraceField* traceField_ = nullptr;
    GenField* domainField_ = nullptr;
    GenField* rangeField_ = nullptr;
    StringView* domainLabelView_ = nullptr;
    StringView* rangeLabelView_ = nullptr;
    XYMarker* marker1_ = nullptr;
    XYMarker* marker2_ = nullptr;
    double markerX_ = 0, markerY_ = 0;
    XYTrace* trace_ = nullptr;
    XYDisplay* display_ = nullptr;
    bool enabled_ = false;
    std::int16_t penNumber_ = 1;
    ColorIndex colorIndex_ = 0;
    std::int16_t bitmapNumber_ = 0;
    bool ownsFormatters_ = false;
};

}  // namespace qel
