#pragma once

// The common open view of the indicators (Meter, Thermometer, Fill Bar, Tank, Color
// Alarm): the read-out of the number, the scale's tic marks, the three zone colours, the
// orientation, the brief mode and the logarithmic scale, and the fill of the bar kinds
// drawn zone by zone from the scale's minimum up to the value. Each kind's view lays
// itself out and draws; a change of the number redraws the view at the screen's pace.

#include <cstdint>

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
    // A second view (a panel's): its own scale, and fields of its own over the same ends.
    Object* copy() const override;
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
    // A logarithmic scale makes its ends usable (checkMaxMin) and re-lays out.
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

    // The fields of the range's ends, each editing the model's end in place; nil for a
    // kind without a range.
    CXField* minField() const { return ends_[0]; }
    CXField* maxField() const { return ends_[1]; }
    // An end fed by a pin is not editable: left in place without its border, or (a meter
    // with tic marks) taken out of the view while the tic marks label that end.
    enum class EndState : std::uint8_t { enabled, removed, disabled };
    EndState minFieldState() const { return endState_[0]; }
    EndState maxFieldState() const { return endState_[1]; }
    // Sent by either end's field after an edit: the ends made usable for a logarithmic
    // scale, the scale and the layout follow them.
    PIndicator* setRange();
    // A logarithmic scale's ends made positive: a reversed or empty range keeps its sense.
    void checkMaxMin();
    // The bar's (or the needle's) geometry from the view's origin: the minimum end of its
    // axis, its length and width, and where the fill (the needle's tip) was last drawn.
    PackedPoint barStart() const { return barStart_; }
    PackedPoint fillEnd() const { return fillEnd_; }
    int barLength() const { return barLength_; }
    int barWidth() const { return barWidth_; }
    double drawnValue() const { return drawnValue_; }
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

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
    // The range's fields show the ends in it too.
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
    // The range's fields; a kind without a range makes none.
    void install() override;
    // Places the parts for the view's extent.
    virtual void layOut() {}
    // The end's field taken from (or given back to) the user as a pin feeds it or stops.
    virtual void disableEnd(int end);
    virtual void enableEnd(int end);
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
    // The read-out in the rectangle (at from the view's origin, size), its text centred.
    void drawReadOut(DispDriver& d, PackedPoint at, PackedPoint size, Region* clip);
    // The scale's tic marks take the range and the view's settings.
    void prepareTics();
    // The fill from the scale's minimum to the value, zone by zone, over the bar at
    // barStart; it becomes the drawn value and its end the fill's end.
    virtual void showLine(DispDriver& d, Region* clip);
    // The same fill drawn only from the value from on: what a rise adds to the drawn fill.
    void drawFill(DispDriver& d, Region* clip, double from);
    // After a fall: the drawn fill beyond the value painted in the background, exactly
    // the pixels the fill had there; the value becomes the drawn one.
    void erasePieceOfLine(DispDriver& d, Region* clip);
    // What the kind draws under its fill, clipped to where an erase uncovered it.
    virtual void drawUnderFill(DispDriver&, Region*) {}
    // The page's limits, refused with a caution when the high one is below the low,
    // and its zone colours.
    void takeLimits();

    // The open page's fields, the dialog's; all nil while no page is open.
    Page page_;
    // Zone k's colour by default: 0 high, 1 mid, 2 low.
    ColorIndex defaultZoneColor(int k) const { return k == 0 ? defaultHi_ : k == 1 ? defaultMid_ : defaultLow_; }

    PackedPoint barStart_;
    PackedPoint fillEnd_;
    int barLength_ = 0;
    int barWidth_ = 0;
    double drawnValue_ = 0;
    CXField* ends_[2] = {};
    EndState endState_[2] = {};

private:
    PIndicator* orient(bool vertical);
    void logScale(bool flag);
    void drawPiece(DispDriver& d, double a, double b, ColorIndex c, Region* clip);
    double fraction(double v) const;
    // v held within the scale's ends, as the fill draws it.
    double clampedToScale(double v) const;
    // How many pixels along the bar the fill up to v covers, 0 at the minimum; -1 when
    // the scale cannot place v.
    int fillReach(double v) const;
    // The colour the fill ends in at v.
    ColorIndex zoneColor(double v) const;
    // The fields show the model's ends, each editable unless a pin feeds it.
    void bindRange();
    void giveFormat();
    void endOnPin(int end, bool fed);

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
