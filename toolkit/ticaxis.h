#pragma once

// What the straight and circular scales of TicMarks share: the linear tick spacing
// with its first tick at or above the smaller limit, the label thinning, and the frame
// of a straight axis (tick positions, end ticks and end labels, the clearance of the
// labels between them).

#include <cstdint>
#include <string>

#include "toolkit/ticmarks.h"

namespace qel {

class DispDriver;

// The tick index and counters are 16-bit: a scale stops after this many ticks.
inline constexpr int maxTicIndex = 32767;
// The pen both scales draw with: solid lines, copied over what is below.
inline constexpr int ticLineType = 1;
inline constexpr std::uint8_t ticRule = 3;

// Linear ticks between axisMin and axisMax at scale pixels a unit.
struct TicSpacing {
    double snapMin = 0, snapMax = 0;
    double major = 0, minor = 0, tickStep = 0;
    long nMajor = 0;
    long minorPerMajor = 1;
    // The first tick at or above axisMin, and the major ticks passed over before it.
    int i = 0;
    int majorCount = 0;
    // snapMin as a count of steps, and the steps in one unit when a whole number of them
    // makes one (0 otherwise); firstStep is NaN when snapMin is not on a step.
    double firstStep = 0, stepsPerUnit = 0;

    // False when there is nothing to draw (no spacing, a single interval).
    bool compute(const TicMarks& t, double axisMin, double axisMax, double scale, double userMajor,
                 double userMinor);
    double valueAt(int index) const;
    // The value after v at index (already advanced): exactly 0 beside 0.
    double next(double v, int index) const;
};

// Labels every n-th major tick so that labels q pixels apart get need pixels each; 0
// (none between the ends) when q leaves no room at all.
int labelSpacing(std::int16_t mode, int q, int need);

// The pixel width of the longer of two label texts, the second when both are as long.
int longerLabelWidth(const TicMarks& t, DispDriver& d, double first, double second);

// A straight axis in the rectangle at (x0, y0) of width by height.
class StraightAxis {
public:
    StraightAxis(TicMarks& t, DispDriver& d, PackedPoint at, PackedPoint size, ColorIndex c, bool logarithmic);

    // Where the labels go, recorded in the tick view.
    void remember(int fieldWidth);
    // Pixel offset of v from the end where axisMin lies.
    int offsetOf(double v) const;
    // The point on the axis' edge where the tick of v ends.
    PackedPoint at(double v) const;
    void tick(PackedPoint p, int length);
    // The end ticks and end labels; false when drawing ends there ("Only Max & Min").
    bool ends();
    // A label of a major tick between the ends, left out where it would run into them or
    // into the label drawn before it.
    void midLabel(double v, PackedPoint p);
    bool beforeEnd(double v) const;
    void majorTick(PackedPoint p);
    void minorTick(PackedPoint p);

    TicMarks& t;
    DispDriver& d;
    int x0, y0, width, height, right, bottom;
    int fontH;
    ColorIndex color, background;
    bool vertical, logarithmic;
    double axisMin, axisMax;

private:
    void label(const std::string& text, int x, int y);
    int labelX(int w) const;

    int topEndTop_ = 0, bottomEndTop_ = 0;
    int leftEndRight_ = 0, rightEndLeft_ = 0;
    // The last label drawn between the ends: its top on a vertical axis, on a horizontal
    // one its edge towards the labels still to come.
    bool lastDrawn_ = false;
    int lastEdge_ = 0;
};

}  // namespace qel
