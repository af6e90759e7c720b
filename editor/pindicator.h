#pragma once

// The common open view of the indicators (Meter, Thermometer, Fill Bar, Tank, Color
// Alarm): the read-out of the number, the scale's tic marks, the three zone colours, the
// orientation, the brief mode and the logarithmic scale, and the fill of the bar kinds
// drawn zone by zone from the scale's minimum up to the value. Each kind's view lays
// itself out and draws; a change of the number redraws the view at the screen's pace.

#include "editor/dialogparts.h"
#include "editor/pvalueview.h"
#include "toolkit/drawingtypes.h"

namespace qel {

class AlphaNumeric;
class ButtonSet;
class CheckBox;
class ColorField;
class CXField;
class DispDriver;
class EnumField;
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
    // The other orientation, in the view's size turned a quarter.
    PIndicator* toggleHorizontalVertical();
    bool isBrief() const { return brief_; }
    PIndicator* brief(bool flag);
    PIndicator* toggleBriefMode();
    bool isLogarithmic() const { return logarithmic_; }
    PIndicator* isLogarithmic(bool flag);
    std::int16_t labelSpacing() const { return labelSpacing_; }
    PIndicator* labelSpacing(std::int16_t n);
    // Whether the scale shows its tic marks and labels.
    bool showsTics() const;
    virtual PIndicator* showTics(bool flag);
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

    // The read-out and the scale's labels in the object's own number format, or the shared one.
    bool hasNumberFormat() override { return indicator() != nullptr; }
    Formatter* ownNumberFormat() override;
    void ownNumberFormat(Formatter* f) override;
    // The number page offers no integer formats.
    PTabVG* addPropertiesTo(PropDlg* dialog) override;
    // The common page: layout, read-out, scale, and a bar's limits and colours.
    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    struct Page : ScalePageFields {
        ColorField* colors[3] = {};  // high, mid, low
        CXField* high = nullptr;
        CXField* low = nullptr;
    };
    const Page& page() const { return page_; }

    void saveToLevel(Stream* writer, int level) override;
    using PValueView::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

protected:
    AlphaNumeric* indicator() const;
    ScaleRange* scaleRange() const;
    DepObject* watchedPart() override;
    void refresh() override;
    // The read-out's height, 0 when brief.
    int readOutHeight(DispDriver& d) const { return brief_ ? 0 : digitalHeight(d); }
    // The read-out's height when shown.
    int digitalHeight(DispDriver& d) const;
    // Half away from zero, kept in 16 bits as the driver's coordinates are.
    static int rounded(double x);
    // The read-out across the view, its top y below the view's top.
    void drawReadOut(DispDriver& d, int y, Region* clip);
    // The scale's tic marks take the range and the view's settings.
    void prepareTics();
    // The fill from the scale's minimum to the value, zone by zone, over the bar whose
    // minimum end is start (absolute), length along its axis and width across it.
    void drawFill(DispDriver& d, PackedPoint start, int length, int width, Region* clip);
    ColorIndex black() const;
    // The page's limits, refused with a caution when the high one is below the low,
    // and its zone colours.
    void takeLimits();

    // The open page's fields, the dialog's; all nil while no page is open.
    Page page_;
    // Zone k's colour by default: 0 high, 1 mid, 2 low.
    ColorIndex defaultZoneColor(int k) const { return k == 0 ? defaultHi_ : k == 1 ? defaultMid_ : defaultLow_; }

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
