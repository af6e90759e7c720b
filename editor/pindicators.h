#pragma once

// The open views of the indicator kinds: the bar kinds (Thermometer, Fill Bar, Tank)
// lay out a scale beside a bar and fill it; the Meter draws a needle over an arc with
// its sub-ranges as bands; the Color Alarm a lamp in its zone's colour with the zone's text.

#include "editor/pindicator.h"

namespace qel {

class FontField;
class GenField;

// A bar beside its scale, vertical (the scale on the left) or horizontal (above).
class PBarIndicator : public PIndicator {
    QEL_CLASS(PBarIndicator, PIndicator)
public:
    void displayView(DispDriver& d, Region* clip) override;
    PackedPoint defaultExtent() override;

protected:
    // The bar's width across its axis, given the room across.
    virtual int barWidth(int room) const { return 16; }
    // Room the kind keeps beyond the bar's maximum end (a thermometer's bulb).
    virtual int bulbRoom() const { return 0; }
    // The bar's frame around the interior at (at, size), and anything beyond it.
    virtual void drawBody(DispDriver& d, PackedPoint at, PackedPoint size, Region* clip);
};

class PThermometer : public PBarIndicator {
    QEL_CLASS(PThermometer, PBarIndicator)
protected:
    int barWidth(int) const override { return 8; }
    int bulbRoom() const override { return 18; }
    void drawBody(DispDriver& d, PackedPoint at, PackedPoint size, Region* clip) override;
};

class PFillBar : public PBarIndicator {
    QEL_CLASS(PFillBar, PBarIndicator)
};

class PTank : public PBarIndicator {
    QEL_CLASS(PTank, PBarIndicator)
protected:
    int barWidth(int room) const override { return room > 40 ? room - 20 : 20; }
    void drawBody(DispDriver& d, PackedPoint at, PackedPoint size, Region* clip) override;
};

// The meter: the range's minimum and maximum fields in the top corners, the read-out
// across the bottom and the arc's radius from what room they leave; the needle turns
// about a pivot that may lie below the read-out and is cut where the read-out begins.
class PUmeter : public PIndicator {
    QEL_CLASS(PUmeter, PIndicator)
public:
    Object* initialize() override;
    Object* free() override;
    // The common page with the "Sub-Range Configuration" group: each sub-range switched
    // on or off, its colour and its bounds (read-only while a pin feeds one).
    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    // The boxes' actions: a sub-range switched off greys its colour and bounds.
    PUmeter* subRangeSwitched();
    struct SubRangeRow {
        CheckBox* enable = nullptr;
        CXField* min = nullptr;
        CXField* max = nullptr;
    };
    const SubRangeRow& subRangeRow(int k) const { return rows_[k]; }

    using PIndicator::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    void displayView(DispDriver& d, Region* clip) override;
    // The needle's angle for v, clamped to the arc (radians, counter-clockwise from 3 o'clock).
    double angleOf(double v) const;
    int scaleRadius() const { return scaleRadius_; }
    // The needle's pivot and its tip as last drawn, from the view's origin.
    PackedPoint barStart() const { return pivot_; }
    PackedPoint fillEnd() const { return tip_; }

    // The fields of the range's ends; each edits the model's end in place.
    CXField* minField() const { return ends_[0]; }
    CXField* maxField() const { return ends_[1]; }
    // An end fed by a pin: taken out of the view while tic marks label that end instead,
    // otherwise left in place without its border and not editable.
    enum class EndState : std::uint8_t { enabled, removed, disabled };
    EndState minFieldState() const { return endState_[0]; }
    EndState maxFieldState() const { return endState_[1]; }
    PIndicator* showTics(bool flag) override;
    // The fields show the ends in the object's number format too.
    using PIndicator::ownNumberFormat;
    void ownNumberFormat(Formatter* f) override;
    // Sent by either end's field after an edit.
    PUmeter* setRange();
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

protected:
    void install() override;

private:
    // Whether a pin feeds bound k's minimum or maximum.
    bool boundOnPin(int k, bool max) const;
    void layOut();
    // The fields show the model's ends, each editable unless a pin feeds it.
    void bindRange();
    void giveFormat();
    void endOnPin(int end, bool fed);
    void disableEnd(int end);
    void enableEnd(int end);
    void drawScale(DispDriver& d, Region* clip);
    void drawSubRange(DispDriver& d, double from, double to, int width, ColorIndex c, Region* clip, bool tics);
    void drawMark(DispDriver& d, double angle);
    void showLine(DispDriver& d, Region* clip);

    SubRangeRow rows_[3];
    CXField* ends_[2] = {};
    EndState endState_[2] = {};
    int scaleRadius_ = 0;
    PackedPoint pivot_;
    PackedPoint tip_;
};

class PColorAlarm : public PIndicator {
    QEL_CLASS(PColorAlarm, PIndicator)
public:
    Object* initialize() override;
    void displayView(DispDriver& d, Region* clip) override;
    PackedPoint defaultExtent() override { return {75, 75}; }
    bool isRound() const { return round_; }
    PColorAlarm* isRound(bool flag) { return round_ = flag, this; }
    bool doing3dBorder() const { return border3d_; }
    // Each band's text has its own font; the frame offers none for the view.
    bool haveForegroundFont() override { return false; }
    FontIndex textFont(int band) const { return fonts_[band]; }
    PColorAlarm* textFont(int band, FontIndex f);
    // The fonts' starting point, saved only where a band's differs from it.
    FontIndex defaultAlarmFont();

    // Its own pages: the clear settings, the lamp's layout, each band's text, limit and
    // colour; and a page of the three text fonts.
    ViewGroup* privateMainVG() override;
    void setPrivateMain(ViewGroup* page) override;
    ViewGroup* privateFontsVG() override;
    void setPrivateFonts(ViewGroup* page) override;
    PTabVG* cancelledPropertiesFrom(PropDlg* dialog) override;
    struct AlarmPage {
        ButtonSet* layout = nullptr;  // 0 rectangular, 1 circular
        CheckBox* border3d = nullptr;
        CheckBox* digital = nullptr;
        GenField* texts[3] = {};  // by band: low, mid, high
        FontField* fonts[3] = {};
    };
    const AlarmPage& alarmPage() const { return alarmPage_; }

    void saveToLevel(Stream* writer, int level) override;
    using PIndicator::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    bool round_ = true;
    bool border3d_ = true;
    int borderWidth_ = 5;
    FontIndex fonts_[3] = {};  // by band: low, mid, high
    AlarmPage alarmPage_;
};

}  // namespace qel
