#pragma once

// The open views of the indicator kinds: the bar kinds (Thermometer, Fill Bar, Tank)
// lay out a scale beside a bar and fill it; the Meter draws a needle over an arc with
// its sub-ranges as bands; the Color Alarm a lamp in its zone's colour with the zone's text.

#include "editor/pindicator.h"

namespace qel {

class FontField;
class GenField;

// A bar beside its scale, vertical (the scale on the left) or horizontal (below).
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

class PUmeter : public PIndicator {
    QEL_CLASS(PUmeter, PIndicator)
public:
    Object* initialize() override;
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
    void displayView(DispDriver& d, Region* clip) override;
    PackedPoint defaultExtent() override { return {160, 120}; }
    // The needle's angle for v, clamped to the arc (radians, counter-clockwise from 3 o'clock).
    double needleAngle(double v) const;

private:
    // Whether a pin feeds bound k's minimum or maximum.
    bool boundOnPin(int k, bool max) const;

    SubRangeRow rows_[3];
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
