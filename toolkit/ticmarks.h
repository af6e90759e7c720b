#pragma once

// The scale of a graph, meter, thermometer, fill bar, slider or knob: tick marks at
// round values between two limits with their values as labels, along a straight axis
// or a circular arc, linear or logarithmic. The owner keeps one as a part, sets its
// limits, font, orientation and options, and asks it to draw into a rectangle (or
// around a centre) of its own from its own drawing code.

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/dispdriver.h"
#include "toolkit/view3d.h"

namespace qel {

class Formatter;
class Region;

// The text of a label value; integer is set under integer tics, where the value is
// already whole. The owner's number format sits behind it; context is passed back.
using TicLabelFormat = std::string (*)(double value, bool integer, void* context);

class TicMarks : public View3d {
    QEL_CLASS(TicMarks, View3d)
public:
    // Label modes: below 1 the spacing is automatic.
    static constexpr std::int16_t noScaleLabels = 0;
    static constexpr std::int16_t onlyMaxMin = 10000;
    // Draw flags.
    static constexpr std::int16_t drawMarksBit = 1;
    static constexpr std::int16_t drawLabelsBit = 2;

    Object* initialize() override;
    // A copy labels with the default format: the format's context belongs to this owner.
    Object* copy() const override;

    // Limits; either setter recomputes the reversed flag.
    TicMarks* setLowerLimit(double v);
    TicMarks* setUpperLimit(double v);
    double getLowerLimit() const { return lower_; }
    double getUpperLimit() const { return upper_; }
    TicMarks* minMaxReversed(bool flag);
    bool minMaxReversed() const { return reversed_ != 0; }

    TicMarks* setFont(FontIndex f);
    FontIndex getFont() const { return font_; }
    TicMarks* doVerticalTics(bool flag);
    bool isVertical() const { return vertical_ != 0; }
    TicMarks* leftJustify();
    TicMarks* rightJustify();
    int justification() const { return justification_; }
    TicMarks* labelMaxMin(bool flag);
    TicMarks* labelMax(bool flag);
    TicMarks* labelMin(bool flag);
    bool labelsMax() const { return labelMax_ != 0; }
    bool labelsMin() const { return labelMin_ != 0; }

    // YES sets its own bit; NO clears both, so owners send drawTicMarks: first.
    TicMarks* drawTicMarks(bool flag);
    TicMarks* drawTicLabels(bool flag);
    bool drawingTicMarks() const { return (drawFlags_ & drawMarksBit) != 0; }
    bool drawingTicLabels() const { return (drawFlags_ & drawLabelsBit) != 0; }

    TicMarks* setUserLabelSpacing(std::int16_t mode);
    std::int16_t getUserLabelSpacing() const { return labelSpacing_; }
    TicMarks* doIntTics(bool flag);
    bool doIntTics() const { return intTics_ != 0; }
    TicMarks* doLogTicMarks(bool flag);
    bool doingLogTicMarks() const { return logTics_ != 0; }
    TicMarks* ticStart(double radians);
    TicMarks* ticSweep(double radians);
    double ticStart() const { return ticStart_; }
    double ticSweep() const { return ticSweep_; }
    TicMarks* computeMajorMinor(bool flag);
    bool computesMajorMinor() const { return computeMajorMinor_ != 0; }
    // The caller's spacing; switches automatic spacing off.
    TicMarks* useMyMajorMinor(double major, double minor);

    // The labels' number format; nullptr is the plain default.
    TicMarks* labelFormat(TicLabelFormat format, void* context);
    TicLabelFormat labelFormat() const { return format_; }
    // Labels in f's number format, which the owner keeps; nil for the plain default.
    TicMarks* labelFormatter(Formatter* f);

    // Label texts and sizes.
    // Widths are measured on the driver drawn on, the current one unless given.
    std::string formatValue(double v) const;
    int widthOfValue(double v) const { return widthOfValue(v, *currentDispDriver); }
    int widthOfValue(double v, DispDriver& d) const;
    // The widest label between min and max (plus the minus sign); sizes the label field.
    int computeFieldWidth(double max, double min) { return computeFieldWidth(max, min, *currentDispDriver); }
    int computeFieldWidth(double max, double min, DispDriver& d);
    int computeFieldWidth() { return computeFieldWidth(upper_, lower_); }
    PackedPoint computeFieldWidthPT();
    PackedPoint fieldExtent() const { return fieldExtent_; }

    // The label modes a choice list offers, in order: rows 1 to 5 always, "No Scale
    // Labels" with labelsOff, "Only Max & Min" with maxMin.
    struct LabelMode {
        const char* text;
        std::int16_t value;
    };
    static std::vector<LabelMode> labelModes(bool maxMin, bool labelsOff);

    // On a horizontal axis, how far in from its left and right ends the owner shows views
    // of its own over the labels (an indicator's range fields, which show the ends'
    // numbers): a covered end's label is left out and the labels between keep clear of
    // them as of the end labels. 0 and 0 by default.
    TicMarks* labelsClearOf(int left, int right);
    int labelsClearOfLeft() const { return clearOf_[0]; }
    int labelsClearOfRight() const { return clearOf_[1]; }

    // A straight axis in the rectangle (origin + offset, size) on the driver the owner
    // draws on; remember records in this view where its labels go.
    void drawTicMarksAt(DispDriver& d, PackedPoint origin, PackedPoint size, PackedPoint offset, ColorIndex c,
                        Region* clip, bool remember = false);
    void drawLogTicMarksAt(DispDriver& d, PackedPoint origin, PackedPoint size, PackedPoint offset, ColorIndex c,
                           Region* clip, bool remember);

    // Circular scales: the smaller limit at start, sweep radians to the larger one.
    void drawCircularTicMarks(DispDriver& d, double start, double sweep, PackedPoint center, int radius,
                              ColorIndex c, Region* clip);
    void drawLogCircularTicMarks(DispDriver& d, double start, double sweep, PackedPoint center, int radius,
                                 ColorIndex c, Region* clip);
    // A circular scale's labels are moved sideways into this rectangle of the driver, so
    // that none is cut at its owner's edge; an empty one leaves them where they fall.
    TicMarks* labelBounds(PackedPoint origin, PackedPoint size) { return boundsOrigin_ = origin, boundsSize_ = size, this; }
    // The left edge of a label w wide at x, moved into the label bounds.
    int labelXWithinBounds(int x, int w) const;
    // Where v lies between the limits, 0 to 1 (log10 under log tics).
    double fractionFromValue(double v) const;
    double radianPosFromValue(double v) const { return ticStart_ + fractionFromValue(v) * ticSweep_; }
    static PackedPoint lineEndFromRadianPos(double a, PackedPoint center, int radius);
    // Top-left of a label of size (w, h) beyond the outer end of a tick from inner to outer.
    static PackedPoint fontLocPos(PackedPoint inner, PackedPoint outer, int h, int w);
    // Whether a label at p of (w, h - h / 4) touches either end label's rectangle.
    static bool gonnaClobberMinMax(PackedPoint minLoc, PackedPoint minSize, PackedPoint maxLoc, PackedPoint maxSize,
                                   PackedPoint p, int h, int w);

private:
    int clearOf_[2] = {};
    double lower_ = 0;
    double upper_ = 1;
    FontIndex font_ = 0;
    double ticStart_ = 0;
    double ticSweep_ = 0;
    std::uint8_t intTics_ = 0;
    std::uint8_t labelMax_ = 1;
    std::uint8_t labelMin_ = 1;
    std::uint8_t vertical_ = 1;
    std::uint8_t reversed_ = 0;
    std::uint8_t logTics_ = 0;
    std::int16_t labelSpacing_ = 0;
    std::int16_t justification_ = 1;
    std::int16_t drawFlags_ = drawMarksBit | drawLabelsBit;
    std::uint8_t computeMajorMinor_ = 1;
    double userMajor_ = 0;
    double userMinor_ = 0;
    TicLabelFormat format_ = nullptr;
    void* formatContext_ = nullptr;
    PackedPoint fieldExtent_;
    PackedPoint boundsOrigin_;
    PackedPoint boundsSize_;
};

}  // namespace qel
