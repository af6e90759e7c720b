#pragma once

// The open views of the indicator kinds: the bar kinds (Thermometer, Fill Bar, Tank)
// lay out a scale beside a bar and fill it; the Meter draws a needle over an arc with
// its sub-ranges as bands; the Color Alarm a lamp in its zone's colour with the zone's text.

#include <cstdint>
#include <initializer_list>

#include "editor/pindicator.h"

namespace qel {

class FontField;
class GenField;

// A bar filled from the scale's minimum up to the value in its zones' colours, the
// range's fields at its ends, the scale beside it and the read-out below. A value that
// moves in place redraws only the piece of the fill between its old and new end.
class PBarIndicator : public PIndicator {
    QEL_CLASS(PBarIndicator, PIndicator)
public:
    using PIndicator::extent;
    Rectangle* extent(PackedPoint e) override;
    void displayView(DispDriver& d, Region* clip) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    // The scale's and the read-out's rectangles, from the view's origin.
    PackedPoint ticOrigin() const { return ticOrigin_; }
    PackedPoint ticExtent() const { return ticExtent_; }
    PackedPoint readOutOrigin() const { return readOutAt_; }
    PackedPoint readOutExtent() const { return readOutSize_; }

protected:
    void layOut() override;
    void refresh() override;
    // A view made much longer one way than the other turns to lie along it.
    virtual void turnByAspect(int, int) {}
    // Places the bar, the scale, the read-out and the fields (lo, hi: their sizes, the
    // width the scale's labels need) for the extent (w, h).
    virtual void place(DispDriver&, int, int, PackedPoint, PackedPoint) {}
    // The bar's outline and whatever the kind draws around it.
    virtual void drawOutline(DispDriver&, Region*) {}
    // What of the outline shows the zone the scale begins in, drawn again when the limits
    // change.
    virtual void fillAuxiliaryColor(DispDriver&, Region*) {}
    void drawUnderFill(DispDriver& d, Region* clip) override { drawOutline(d, clip); }
    // The read-out right across the bottom (vertical) or a quarter of it in its middle.
    void placeReadOut(int w, int h, int readOut);
    // The field at (at, size) from the view's origin.
    void placeField(View* f, PackedPoint at, PackedPoint size);
    // The colour of the zone the scale begins in.
    ColorIndex startZoneColor() const;

    PackedPoint ticOrigin_, ticExtent_;
    PackedPoint readOutAt_, readOutSize_;

private:
    // What the next refresh draws: the read-out and the fill's moved end (a value moved
    // in place), the fill in new zones (the limits changed), or the whole view.
    enum class Redraw : std::uint8_t { fillEnd, zones, whole };
    Redraw pending_ = Redraw::whole;
};

class PFillBar : public PBarIndicator {
    QEL_CLASS(PFillBar, PBarIndicator)
public:
    PackedPoint defaultExtent() override;
    static constexpr int bevelWidth = 3;

protected:
    void turnByAspect(int w, int h) override;
    void place(DispDriver& d, int w, int h, PackedPoint lo, PackedPoint hi) override;
    void drawOutline(DispDriver& d, Region* clip) override;
    // A tank keeps room for its rounded base and its dome.
    virtual bool roundEnds() const { return false; }
    // bevelWidth one-pixel lines side by side: line i runs from from + i * fromStep to
    // to + i * toStep (absolute).
    struct Side {
        PackedPoint from, fromStep, to, toStep;
        ColorIndex color;
    };
    void drawSides(DispDriver& d, std::initializer_list<Side> sides);
};

// A fill bar drawn as a tank: walls, a dome at the maximum end and a rounded base whose
// middle has the colour of the zone the scale begins in. Only its menu turns it.
class PTank : public PFillBar {
    QEL_CLASS(PTank, PFillBar)
public:
    PackedPoint defaultExtent() override;

protected:
    void turnByAspect(int, int) override {}
    bool roundEnds() const override { return true; }
    void drawOutline(DispDriver& d, Region* clip) override;
    // The base shows the starting zone; the walls, whose ends the scale's tic marks
    // overlap, stay as they are.
    void fillAuxiliaryColor(DispDriver& d, Region* clip) override;

private:
    void drawBase(DispDriver& d, PackedPoint axis);
};

// A glass tube on a round bulb at the scale's minimum, the bulb in the colour of the zone
// the scale begins in; the fill covers the tube's middle half.
class PThermometer : public PBarIndicator {
    QEL_CLASS(PThermometer, PBarIndicator)
public:
    PackedPoint defaultExtent() override;
    int bulbRadius() const { return bulbRadius_; }

protected:
    void turnByAspect(int w, int h) override;
    void place(DispDriver& d, int w, int h, PackedPoint lo, PackedPoint hi) override;
    void drawOutline(DispDriver& d, Region* clip) override;
    void fillAuxiliaryColor(DispDriver& d, Region* clip) override { fillBulb(d, clip); }

private:
    void fillBulb(DispDriver& d, Region* clip);

    int bulbRadius_ = 0;
};

// The meter: the range's minimum and maximum fields in the top corners, the read-out
// across the bottom and the arc's radius from what room they leave; the needle turns
// about a pivot that may lie below the read-out and is cut where the read-out begins.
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

    using PIndicator::extent;
    Rectangle* extent(PackedPoint e) override;
    PackedPoint defaultExtent() override;
    void displayView(DispDriver& d, Region* clip) override;
    // The needle's angle for v, clamped to the arc (radians, counter-clockwise from 3 o'clock).
    double angleOf(double v) const;
    int scaleRadius() const { return scaleRadius_; }
    // An end fed by a pin leaves the view while tic marks label it, else stays read-only.
    PIndicator* showTics(bool flag) override;

protected:
    void layOut() override;
    void disableEnd(int end) override;
    void enableEnd(int end) override;
    // The needle and its shadow; barStart is its pivot, fillEnd its tip.
    void showLine(DispDriver& d, Region* clip) override;

private:
    // Whether a pin feeds bound k's minimum or maximum.
    bool boundOnPin(int k, bool max) const;
    void drawScale(DispDriver& d, Region* clip);
    void drawSubRange(DispDriver& d, double from, double to, int width, ColorIndex c, Region* clip, bool tics);
    void drawMark(DispDriver& d, double angle);

    SubRangeRow rows_[3];
    int scaleRadius_ = 0;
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

protected:
    // No range, so no fields of its ends.
    void install() override {}

private:
    bool round_ = true;
    bool border3d_ = true;
    int borderWidth_ = 5;
    FontIndex fonts_[3] = {};  // by band: low, mid, high
    AlarmPage alarmPage_;
};

}  // namespace qel
