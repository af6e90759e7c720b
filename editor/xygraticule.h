#pragma once

// One scale of a graph: the x (domain) and y (range) limits with their linear or
// logarithmic mapping and tic spacing, and the pixel mapping that puts a value inside
// the plot area and reads a pixel back. Polar scales are set by a vertical span, a
// reference value and the corner where that value sits, and read points out as
// magnitude and phase or, on Smith charts, as impedance or admittance. The scale draws
// its frame, axes, tics and grid itself (xygriddraw.cpp, xysmithdraw.cpp).

#include <cstdint>
#include <string>

#include "toolkit/dispobject.h"
#include "toolkit/drawingtypes.h"

namespace qel {

class DispDriver;
class Formatter;
class Region;
class Stream;

enum AxisMapping : std::int16_t { linearMap = 1, logMap = 2 };

enum GridType : std::int16_t { gridOff = 0, gridFrame = 1, gridAxis = 2, gridLines = 3, gridSmith = 4, gridInvSmith = 5 };

inline constexpr std::int16_t cartesianGraph = 1;
inline constexpr std::int16_t polarGraph = 2;

// The polar reference corners by the names the user reads, in the order offered.
struct PolarRefCornerName {
    const char* text;
    std::int16_t code;
};
inline constexpr PolarRefCornerName polarRefCornerNames[] = {
    {"Center:", 0},      {"Lower Left:", 7},   {"Lower Right:", 5}, {"Upper Right:", 3},  {"Upper Left:", 1},
    {"Lower Center:", 6}, {"Right Center:", 4}, {"Upper Center:", 2}, {"Left Center:", 8}};
// The name of a corner; the centre's for a code no corner has.
inline const char* polarRefCornerName(std::int16_t code) {
    for (const PolarRefCornerName& c : polarRefCornerNames)
        if (c.code == code) return c.text;
    return polarRefCornerNames[0].text;
}

// Pixel positions are kept within this before they become 16-bit coordinates.
inline constexpr double pixelLimit = 16000;

// The colour of a graph pen: the colour property "Trace Pen n".
ColorIndex colorIndexForPen(int pen);
// The pen whose default colour is nearest to 0xRRGGBB, for files that saved colours.
std::int16_t penForDefaultColorValue(std::int32_t rgb);

class XYGraticule : public DispObject {
    QEL_CLASS(XYGraticule, DispObject)
public:
    // The axes' names, limits and flags of one side of the scale.
    struct Axis {
        double min = 0, max = 1;
        double savedMin = 1.7976931348623157e308;  // the minimum before the axis became logarithmic
        std::int16_t map = linearMap;
        double logCycles = 4;
        double major = 0.1, minor = 0.1;
        double majorStep = 0;
        std::int16_t labelSpacing = 10000;
    };

    Object* initialize() override;
    // A copy owns copies of the number formats.
    Object* copy() const override;
    Object* free() override;

    // The number formats of the X and Y values: the scale's own, else the shared one.
    Formatter* domainFormatter() const;
    Formatter* rangeFormatter() const;
    bool hasOwnDomainFormatter() const { return domainFormatter_ != nullptr; }
    bool hasOwnRangeFormatter() const { return rangeFormatter_ != nullptr; }
    // Takes f over; nil or the shared format: the scale uses the shared one.
    XYGraticule* domainFormatter(Formatter* f);
    XYGraticule* rangeFormatter(Formatter* f);

    const std::string& scaleName() const { return name_; }
    XYGraticule* scaleName(const char* text) { return name_ = text ? text : "", this; }
    // "X scale" until named.
    const std::string& domainName() const;
    XYGraticule* domainName(const char* text) { return domainName_ = text ? text : "", this; }
    std::int16_t penNumber() const { return penNumber_; }
    XYGraticule* penNumber(std::int16_t pen);
    ColorIndex colorIndex() const { return colorIndex_; }
    std::int16_t gridType() const { return gridType_; }
    XYGraticule* gridType(std::int16_t g) { return gridType_ = g, this; }
    std::int16_t graphType() const { return graphType_; }
    XYGraticule* graphType(std::int16_t t);
    bool isPolar() const { return graphType_ == polarGraph; }
    bool showFatAxis() const { return showFatAxis_; }
    XYGraticule* showFatAxis(bool f) { return showFatAxis_ = f, this; }
    bool showScale() const { return showScale_; }
    XYGraticule* showScale(bool f) { return showScale_ = f, this; }
    // The strip a right-hand scale takes beside the plot, square, scaled by the driver's
    // magnification.
    static PackedPoint defaultExtent();
    XYGraticule* showLeftRightTopBottom(bool l, bool r, bool t, bool b);
    XYGraticule* autoSnap(bool f) { return autoSnap_ = f, this; }
    XYGraticule* autoTic(bool f) { return autoTic_ = f, this; }
    bool autoTic() const { return autoTic_; }

    const Axis& domain() const { return domain_; }
    const Axis& range() const { return range_; }
    double domainMin() const { return domain_.min; }
    double domainMax() const { return domain_.max; }
    double rangeMin() const { return range_.min; }
    double rangeMax() const { return range_.max; }
    double domainMajor();
    // Tic spacings as given, until the automatic ones replace them; a polar scale takes
    // each for both axes.
    XYGraticule* domainMajor(double v);
    XYGraticule* domainMinor(double v);
    XYGraticule* rangeMajor(double v);
    XYGraticule* rangeMinor(double v);
    // Where the axes cross: the y axis at domain value x, the x axis at range value y.
    double xLocYaxis() const { return xLocYaxis_; }
    double yLocXaxis() const { return yLocXaxis_; }
    XYGraticule* xLocYaxis(double x) { return xLocYaxis_ = x, this; }
    XYGraticule* yLocXaxis(double y) { return yLocXaxis_ = y, this; }
    XYGraticule* domainLabelSpacing(std::int16_t code);
    XYGraticule* rangeLabelSpacing(std::int16_t code);

    // Limits: answer whether the stored limits are the ones given (clipped or snapped
    // ones are not). 520 for a logarithmic limit of 0 or less, 999 in polar mode.
    bool domainMin(double v);
    bool domainMax(double v);
    bool rangeMin(double v);
    bool rangeMax(double v);
    bool mapDomain(double min, double max);
    bool mapRange(double min, double max);
    bool mapDomain(double min, double max, double cycles, std::int16_t map);
    bool mapRange(double min, double max, double cycles, std::int16_t map);
    XYGraticule* domainMap(std::int16_t map) { return setMap(domain_, map); }
    XYGraticule* rangeMap(std::int16_t map) { return setMap(range_, map); }
    XYGraticule* domainLogCycles(double c) { return setLogCycles(domain_, c); }
    XYGraticule* rangeLogCycles(double c) { return setLogCycles(range_, c); }

    // The automatic 1-2-5 tic spacing of an axis; with autoSnap the limits widen to it.
    void snapAxis(double& min, double& max, double& major, double& majorStep) const;
    static double minorFromMajor(double major, double step, double scale);

    // The plot rectangle the limits map onto.
    PackedPoint traceOrigin() const { return traceOrigin_; }
    PackedPoint traceExtent() const { return traceExtent_; }
    XYGraticule* traceOrigin(PackedPoint p);
    XYGraticule* traceExtent(PackedPoint e);

    // The pixel mapping: pixel = offset + scale * u, u the value or its log10.
    double xscale() { return ensureScaled(), xscale_; }
    double yscale() { return ensureScaled(), yscale_; }
    double xoffset() { return ensureScaled(), xoffset_; }
    double yoffset() { return ensureScaled(), yoffset_; }
    XYGraticule* scale();
    // The mapping must be computed again; dependents hear 13.
    XYGraticule* notScaled();

    double xUserCoordAtReal(double p);
    double yUserCoordAtReal(double p);
    double xUserCoordAt(int p) { return xUserCoordAtReal(p); }
    double yUserCoordAt(int p) { return yUserCoordAtReal(p); }
    // The two readout quantities of a point: x and y, magnitude and phase, resistance
    // and reactance, or conductance and susceptance.
    double userRealFromXY(double x, double y) const;
    double userImaginaryFromXY(double x, double y) const;
    // The unit phases are read out in (2 degrees, 3 gradians, else radians).
    XYGraticule* angleUnit(int unit) { return angleUnit_ = unit, this; }

    // Panning by pixels and zooming to a pixel rectangle.
    XYGraticule* deltaPixelOffset(int dx, int dy);
    XYGraticule* mapPixelDomainRange(int x1, int x2, int y1, int y2);

    // Polar view.
    double polarVertSpan() const { return polarVertSpan_; }
    XYGraticule* polarVertSpan(double span);
    double polarRefMagnitude() const { return refMagnitude_; }
    double polarRefPhase() const { return refPhase_; }
    std::int16_t polarRefCorner() const { return refCorner_; }
    XYGraticule* polarRefValueCorner(double magnitude, double phase, std::int16_t corner);
    XYGraticule* polarAutoScaleRadius(double radius);
    double polarRadius();
    // The reference ring's radius, as a magnitude; one below 1e-200 is taken as 1.
    XYGraticule* polarRadius(double r);
    PackedPoint polarRefPt() const;
    XYGraticule* mapPolarDomainRange(double dmin, double dmax, double rmin, double rmax);
    double maxSmithRadius() const;

    int minorTicSize() const;
    int majorTicSize() const { return 2 * minorTicSize(); }
    int topTicSize() const;
    int sideTicSize() const;

    // Drawing through d.
    void displayBorder(DispDriver& d, Region* clip);
    void displayBasesClipBy(DispDriver& d, Region* clip);
    void displayClipBy(DispDriver& d, Region* clip);

    // The scale's own keys in a saved graph view; the X limits go with the view.
    void saveToLevel(Stream* writer, int level) override;
    using DispObject::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;
    // 999 for a keyword that names no corner.
    XYGraticule* polarRefCornerStr(const char* keyword);
    const char* polarRefCornerStr() const;

private:
    void ensureScaled() {
        if (!scaled_) scale();
    }
    XYGraticule* setMap(Axis& a, std::int16_t map);
    XYGraticule* setLogCycles(Axis& a, double c);
    bool setLimit(Axis& a, double& limit, double v);
    bool setLimits(Axis& a, double min, double max);
    bool mapAxis(Axis& a, double min, double max, double cycles, std::int16_t map);
    void clipToValue(double& limit, double v) const;
    void remapAxis(Axis& a);
    void checkLogLimits();
    void scaleRect();
    void scalePolar();
    void setPolarTics();
    void drawLine(DispDriver& d, double x1, double y1, double x2, double y2);
    void drawAxisMarks(DispDriver& d, bool isDomain, int ax, int ay);
    void displayPolarClipBy(DispDriver& d, Region* clip);
    void drawSmithChart(DispDriver& d, double R, double P, bool inverse);
    void drawArc(DispDriver& d, double cx, double cy, double r, double a, double b, int width);
    void drawResistance(DispDriver& d, double rho, double R, double P, bool inverse, int width);
    void drawReactance(DispDriver& d, double x, double R, double P, bool inverse);

    std::string name_;
    std::string domainName_;
    Formatter* domainFormatter_ = nullptr;
    Formatter* rangeFormatter_ = nullptr;
    std::int16_t penNumber_ = 9;
    ColorIndex colorIndex_ = 0;
    std::int16_t gridType_ = gridOff;
    std::int16_t graphType_ = 0;
    bool showScale_ = true;
    bool showFatAxis_ = false;
    bool showTop_ = true, showBottom_ = true, showRight_ = true, showLeft_ = true;
    bool scaled_ = false;
    bool autoSnap_ = false;
    bool autoTic_ = true;
    Axis domain_, range_;
    double polarVertSpan_ = 2;
    std::int16_t refCorner_ = 0;
    double refMagnitude_ = 0, refPhase_ = 0;
    double polarRadius_ = 1;
    double smithReference_ = 1;
    double xscale_ = 0, yscale_ = 0, xoffset_ = 0, yoffset_ = 0;
    PackedPoint traceOrigin_, traceExtent_;
    double xLocYaxis_ = 0, yLocXaxis_ = 0;
    int angleUnit_ = 1;
};

}  // namespace qel
