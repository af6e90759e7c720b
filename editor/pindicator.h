#pragma once

// The common open view of the indicators (Meter, Thermometer, Fill Bar, Tank, Color
// Alarm): the read-out of the number, the scale's tic marks, the three zone colours, the
// orientation, the brief mode and the logarithmic scale, and the fill of the bar kinds
// drawn zone by zone from the scale's minimum up to the value. Each kind's view lays
// itself out and draws; a change of the number redraws the view at the screen's pace.

#include "editor/pvalueview.h"
#include "toolkit/drawingtypes.h"

namespace qel {

class AlphaNumeric;
class DispDriver;
class Region;
class ScaleRange;
class TicMarks;

class PIndicator : public PValueView {
    QEL_CLASS(PIndicator, PValueView)
public:
    Object* initialize() override;
    Object* free() override;

    bool isVertical() const { return vertical_; }
    PIndicator* makeVertical() { return orient(true); }
    PIndicator* makeHorizontal() { return orient(false); }
    bool isBrief() const { return brief_; }
    PIndicator* brief(bool flag);
    bool isLogarithmic() const { return logarithmic_; }
    PIndicator* isLogarithmic(bool flag);
    std::int16_t labelSpacing() const { return labelSpacing_; }
    PIndicator* labelSpacing(std::int16_t n);
    TicMarks* ticMarks() const { return tics_; }
    ColorIndex hiColor() const { return hi_; }
    ColorIndex midColor() const { return mid_; }
    ColorIndex lowColor() const { return low_; }
    PIndicator* zoneColors(ColorIndex hi, ColorIndex mid, ColorIndex low);

    // The number shown, 0 without one.
    double realValue() const;
    // The scale's ends; 0 and 1 for a kind without a range.
    double minValue() const;
    double maxValue() const;
    // The kind: 0 meter, 1 bar, 2 colour alarm.
    std::int16_t indicatorType() const;

    void saveToLevel(Stream* writer, int level) override;
    using PValueView::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

protected:
    AlphaNumeric* indicator() const;
    ScaleRange* scaleRange() const;
    DepObject* watchedPart() override;
    void refresh() override;
    // The read-out's height, 0 when brief.
    int readOutHeight(DispDriver& d) const;
    // The read-out across the view, its top y below the view's top.
    void drawReadOut(DispDriver& d, int y, Region* clip);
    // The scale's tic marks take the range and the view's settings.
    void prepareTics();
    // The fill from the scale's minimum to the value, zone by zone, over the bar whose
    // minimum end is start (absolute), length along its axis and width across it.
    void drawFill(DispDriver& d, PackedPoint start, int length, int width, Region* clip);
    ColorIndex black() const;

private:
    PIndicator* orient(bool vertical);
    void drawPiece(DispDriver& d, double a, double b, ColorIndex c, PackedPoint start, int length, int width,
                   Region* clip);
    double fraction(double v) const;

    TicMarks* tics_ = nullptr;
    ColorIndex hi_ = -1, mid_ = -1, low_ = -1;
    ColorIndex defaultHi_ = -1, defaultMid_ = -1, defaultLow_ = -1;
    std::int16_t labelSpacing_ = 2;
    bool vertical_ = true;
    bool brief_ = false;
    bool logarithmic_ = false;

protected:
    // The Color Alarm's mid colour is its own.
    void defaultMidColor(ColorIndex c) { mid_ = defaultMid_ = c; }
};

}  // namespace qel
