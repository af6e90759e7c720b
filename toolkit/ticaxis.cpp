/*
 * Works out where the tick marks of a straight linear axis go and draws them with their labels.
 * TicSpacing::compute settles the steps and the index of the first tick in range; StraightAxis
 * turns values into points and keeps labels apart. drawTicMarksAt joins the two: it draws both
 * ends first, because they record the room that labels between them must leave, then visits the
 * ticks in ascending value. The last label drawn is remembered on the axis object, so one object
 * serves one pass.
 */
#include "toolkit/ticaxis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/num.h"
#include "toolkit/dispdriver.h"
#include "toolkit/ticspacing.h"

namespace qel {

namespace {

constexpr int endLen = 11, majorLen = 8, minorLen = 4;

}  // namespace

bool TicSpacing::compute(const TicMarks& t, double axisMin, double axisMax, double scale, double userMajor,
                         double userMinor) {
    snapMin = axisMin;
    snapMax = axisMax;
    double step = 0;
    snapAxis(snapMin, snapMax, major, step);
    const double snappedRange = std::fabs(snapMax - snapMin);
    if (t.computesMajorMinor()) {
        snapAxis(snapMin, snapMax, major, step);
        minor = minorFromMajor(major, step, scale);
    } else {
        major = userMajor;
        // With tick marks off the minor step equals the major one, so only places that may carry a
        // label are visited.
        minor = t.drawingTicMarks() ? userMinor : major;
    }
    if (major == 0) return false;
    // Counts intervals, not ticks: a range of 10 with a major step of 2.5 gives 4. An axis with
    // one interval or less gets no ticks from this spacing.
    nMajor = std::lround(snappedRange / major);
    if (nMajor <= 1) return false;
    // Major 10 and minor 2.5 give 4 steps per major; a minor step of 0, or one larger than the
    // major, gives 1, which means no minor ticks.
    minorPerMajor = minor > 0 && major / minor >= 1 ? std::lround(major / minor) : 1;
    // Whole-number ticks raise small steps: 0.5 becomes 1 without minors, 1.5 becomes 2 with a
    // minor at each unit. Steps above 2 stay as they are.
    if (t.doIntTics()) {
        if (major <= 1) {
            major = 1;
            nMajor = std::lround(snappedRange);
            minorPerMajor = 1;
            minor = 0;
        } else if (major <= 2) {
            major = 2;
            nMajor = std::lround(snappedRange) / 2;
            minor = 1;
            minorPerMajor = 2;
        }
        // Rounding can bring the count to 0, for example a range of 1 halved, and the caller
        // divides by it.
        nMajor = std::max(nMajor, 1L);
    }
    // The minor step may be 0 when there are no minors, and the lines below divide by tickStep.
    tickStep = minorPerMajor == 1 ? major : minor;
    firstStep = std::round(snapMin / tickStep);
    // Start -20 with step 5 gives -4 whole steps. Start 1 with step 3 gives none, so NaN marks it
    // and valueAt adds up 1, 4, 7 from the start. The negated test also catches a NaN difference.
    if (!(std::fabs(firstStep * tickStep - snapMin) <= std::fabs(tickStep) * 1e-9)) firstStep = std::nan("");
    const double perUnit = std::round(1 / tickStep);
    // Step 0.25 gives 4 steps per unit; step 0.3 rounds to 3, but 3 x 0.3 is not 1, so 0 is stored
    // and valueAt multiplies instead.
    stepsPerUnit = std::fabs(perUnit) >= 2 && numAlmostEqual(perUnit * tickStep, 1, 1e-9) ? perUnit : 0;
    // Passes over ticks below the axis but counts their majors, so that label spacing stays
    // anchored to the snapped start. With start 0, step 1, five steps per major and an axis from
    // 3, it ends at i 3 and majorCount 1.
    for (i = 0, majorCount = 0; i <= maxTicIndex && valueAt(i) < axisMin; ++i)
        if (i % minorPerMajor == 0) ++majorCount;
    return true;
}

// A tick's value is its count of steps times the step, or that count over the steps in a
// unit (0.1 is 1 / 10, nearer than 1 x 0.1), never a running sum: summed steps drift
// ("-0.09999999999999998" for -0.1) and the drift shows where a format changes notation
// at a threshold. A caller's step that does not divide the snapped start is summed.
double TicSpacing::valueAt(int index) const {
    if (std::isnan(firstStep)) return snapMin + index * tickStep;
    const double k = firstStep + index;
    return stepsPerUnit != 0 ? k / stepsPerUnit : k * tickStep;
}

double TicSpacing::next(double v, int index) const {
    // Here v is the previous value: one step below zero is followed by exactly 0, not by a tiny
    // remainder that would show in the label.
    return numAlmostEqual(v / tickStep, -1, 1e-7) ? 0 : valueAt(index);
}

// Answers that every n-th major tick is labelled, 0 meaning none. A mode of 1 or more is taken as
// it is; otherwise n is need over q rounded up: q 20 and need 50 give 69 / 20 = 3.
int labelSpacing(std::int16_t mode, int q, int need) {
    if (mode >= 1) return mode;
    if (q >= need) return 1;
    if (q <= 0) return 0;
    return (need + q - 1) / q;
}

int longerLabelWidth(const TicMarks& t, DispDriver& d, double first, double second) {
    const std::string a = t.formatValue(first), b = t.formatValue(second);
    // Longer goes by the count of characters; only the chosen value is measured in pixels.
    return t.widthOfValue(a.size() > b.size() ? first : second, d);
}

// Swapping reversed limits lets the ticks be walked upward from axisMin to axisMax. As right and
// bottom are computed from members, the class must declare x0, y0, width and height before them.
StraightAxis::StraightAxis(TicMarks& t, DispDriver& d, PackedPoint at, PackedPoint size, ColorIndex c,
                           bool logarithmic)
    : t(t), d(d), x0(at.x()), y0(at.y()), width(size.x()), height(size.y()),
      right(x0 + width), bottom(y0 + height), fontH(d.heightOf(t.getFont())), color(c),
      background(t.backgroundColorIndex()), vertical(t.isVertical()), logarithmic(logarithmic),
      axisMin(t.minMaxReversed() ? t.getUpperLimit() : t.getLowerLimit()),
      axisMax(t.minMaxReversed() ? t.getLowerLimit() : t.getUpperLimit()) {}

void StraightAxis::remember(int fieldWidth) {
    if (vertical) {
        t.origin(PackedPoint{x0, y0 - fontH / 2});
        t.extent(PackedPoint{width, height + fontH});
    } else {
        // Labels at the ends stick out past the axis: a field width of 36 moves the remembered
        // origin 20 to the left and makes the extent 40 wider.
        t.origin(PackedPoint{x0 - (fieldWidth + 4) / 2, y0});
        t.extent(PackedPoint{width + fieldWidth + 4, height});
    }
}

int StraightAxis::offsetOf(double v) const {
    if (numAlmostEqual(v, axisMin, 1e-12)) return 0;
    // The share of the way from axisMin, by value or by logarithm: on a width of 300, 50 on a
    // linear axis from 0 to 200 lands at 75, and 10 on a logarithmic one from 1 to 1000 at 100.
    const double fraction = logarithmic ? (std::log10(v) - std::log10(axisMin)) /
                                              (std::log10(axisMax) - std::log10(axisMin))
                                        : (v - axisMin) / (axisMax - axisMin);
    return int(std::lround(fraction * (vertical ? height : width)));
}

// The lower limit sits at the bottom (or left) end whichever limit is smaller.
PackedPoint StraightAxis::at(double v) const {
    const int offset = offsetOf(v);
    const bool fromLower = !t.minMaxReversed();
    // Offsets count from axisMin, which on a reversed axis is the upper limit, so they then run
    // from the opposite edge.
    if (vertical) return {right, fromLower ? bottom - offset : y0 + offset};
    return {fromLower ? x0 + offset : right - offset, bottom};
}

void StraightAxis::tick(PackedPoint p, int length) {
    if (!t.drawingTicMarks()) return;
    // The mark ends on the axis line and reaches left from a vertical axis, up from a horizontal
    // one.
    const PackedPoint from = vertical ? PackedPoint{p.x() - length, p.y()} : PackedPoint{p.x(), p.y() - length};
    d.drawLineFromToColorIndexLineTypeRule(from, p, color, ticLineType, ticRule);
}

void StraightAxis::label(const std::string& text, int x, int y) {
    d.textWriteLengthAtFontForegroundBackgroundRule(text.c_str(), int(text.size()), {x, y}, t.getFont(), color,
                                                    background, ticRule);
}

int StraightAxis::labelX(int w) const {
    return t.justification() == 1 ? right - endLen - (w + 2) : x0 + majorLen;
}

// Draws the ticks and labels of both limits and records the bounds midLabel tests against, so it
// has to run first. The bounds are set even for an end label that stays undrawn. False means
// nothing between the ends is wanted.
bool StraightAxis::ends() {
    const bool labels = t.drawingTicLabels();
    const double limits[2] = {t.getLowerLimit(), t.getUpperLimit()};
    const bool flags[2] = {t.labelsMin(), t.labelsMax()};
    int minLeft = 0, minRight = 0;
    bool minDrawn = false;
    for (int e = 0; e < 2; ++e) {
        const PackedPoint p = at(limits[e]);
        tick(p, endLen);
        const std::string text = t.formatValue(limits[e]);
        const int w = d.widthOfStringInFont(text.c_str(), t.getFont());
        int x, y;
        // A view over this end shows its number: the label would only peek out beside it.
        bool covered = false;
        if (vertical) {
            x = labelX(w);
            y = p.y() - fontH / 2;
            (e == 0 ? bottomEndTop_ : topEndTop_) = y;
        } else {
            covered = (e == 0 ? t.labelsClearOfLeft() : t.labelsClearOfRight()) > 0;
            // End labels lean inward: of a width of 30, 10 lie outside the lower end's tick and 20
            // inside, and the upper end mirrors this.
            x = e == 0 ? p.x() - w / 3 : p.x() - 2 * w / 3;
            y = bottom - endLen - fontH;
            if (e == 0)
                leftEndRight_ = std::max(x + w, x0 + t.labelsClearOfLeft());
            else
                rightEndLeft_ = std::min(x, right - t.labelsClearOfRight());
        }
        // On an axis shorter than both end labels the maximum's would write over the minimum's.
        if (!vertical && e == 1 && minDrawn && x < minRight && minLeft < x + w) covered = true;
        if (labels && flags[e] && !covered) {
            label(text, x, y);
            if (e == 0) minDrawn = true, minLeft = x, minRight = x + w;
        }
    }
    return t.getUserLabelSpacing() != TicMarks::onlyMaxMin;
}

void StraightAxis::midLabel(double v, PackedPoint p) {
    // The limits themselves belong to ends(), which has already dealt with their labels.
    if (!t.drawingTicLabels() || v == t.getLowerLimit() || v == t.getUpperLimit()) return;
    const std::string text = t.formatValue(v);
    const int w = d.widthOfStringInFont(text.c_str(), t.getFont());
    // A fixed spacing on a short axis would put labels over each other: one that would run
    // into the last one drawn is left out, as one that would run into an end label is.
    if (vertical) {
        const int y = p.y() - fontH / 2;
        const bool clearOfLast = !lastDrawn_ || std::abs(y - lastEdge_) >= fontH - 2;
        // Labels may overlap by 2 pixels of font height: with height 12 and end labels at 0 and
        // 100, y may run from 10 to 90.
        if (y >= topEndTop_ + fontH - 2 && y <= bottomEndTop_ - fontH + 2 && clearOfLast) {
            label(text, labelX(w), y);
            lastDrawn_ = true, lastEdge_ = y;
        }
    } else {
        const int x = p.x() - w / 2;
        // On a reversed axis rising values move left, so the edge to keep clear of is the last
        // label's left one.
        const bool clearOfLast = !lastDrawn_ || (t.minMaxReversed() ? x + w <= lastEdge_ : x >= lastEdge_);
        if (x >= leftEndRight_ && x + w <= rightEndLeft_ && clearOfLast) {
            label(text, x, bottom - endLen - fontH);
            lastDrawn_ = true, lastEdge_ = t.minMaxReversed() ? x : x + w;
        }
    }
}

void StraightAxis::majorTick(PackedPoint p) { tick(p, majorLen); }

void StraightAxis::minorTick(PackedPoint p) { tick(p, minorLen); }

// The tolerance keeps the tick at axisMax when rounding puts its value a hair above.
bool StraightAxis::beforeEnd(double v) const { return v < axisMax || numAlmostEqual(v, axisMax, 1e-12); }

// The linear straight axis; the logarithmic one is drawLogTicMarksAt.
void TicMarks::drawTicMarksAt(DispDriver& d, PackedPoint origin, PackedPoint size, PackedPoint offset, ColorIndex c,
                              Region* clip, bool remember) {
    if (doingLogTicMarks()) return drawLogTicMarksAt(d, origin, size, offset, c, clip, remember);
    if (size.x() == 0 || size.y() == 0 || drawFlags_ == 0) return;
    StraightAxis axis(*this, d, origin + offset, size, c, false);
    const int fieldWidth = computeFieldWidth(upper_, lower_, d);
    if (remember) axis.remember(fieldWidth);
    const double range = std::fabs(axis.axisMax - axis.axisMin);
    // Written so that a NaN range also ends here.
    if (!(range > 0)) return;
    const double scale = (axis.vertical ? axis.height - 1 : axis.width - 1) / range;
    TicSpacing s;
    if (!s.compute(*this, axis.axisMin, axis.axisMax, scale, userMajor_, userMinor_)) return;
    d.setClipRegion(clip);
    int n;
    if (axis.vertical) {
        n = labelSpacing(labelSpacing_, int(axis.height / s.nMajor), axis.fontH);
    } else {
        const int labelW = longerLabelWidth(*this, d, s.snapMax, s.snapMax - s.major);
        // Width 300 with 4 intervals leaves 60 per label; one 80 wide then gives 2, so every
        // second major is labelled.
        n = labelSpacing(labelSpacing_, int(axis.width / (s.nMajor + 1)), labelW);
    }
    if (!axis.ends()) return;
    for (double v = s.valueAt(s.i); s.i <= maxTicIndex && axis.beforeEnd(v);) {
        const PackedPoint p = axis.at(v);
        if (s.i % s.minorPerMajor == 0) {
            axis.majorTick(p);
            // majorCount includes the majors passed over before the axis began, so with n 2 the
            // choice of labelled ticks does not shift with axisMin.
            if (n > 0 && s.majorCount % n == 0) axis.midLabel(v, p);
            ++s.majorCount;
        } else {
            axis.minorTick(p);
        }
        ++s.i;
        // next takes the old value with the new index, so the index has to be raised first.
        v = s.next(v, s.i);
    }
}

}  // namespace qel
