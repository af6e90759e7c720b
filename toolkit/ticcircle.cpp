/*
 * Draws the circular scales of TicMarks, linear and logarithmic, and holds the angle and label
 * geometry under them. Both drawing methods first store start and sweep in the view, because
 * radianPosFromValue turns values into angles from them. An ArcScale then draws the arc, the two
 * end ticks with their labels, and the ticks between. The ends come first, since later labels are
 * tested against the end rectangles that ArcScale keeps. The linear scale takes its ticks from
 * TicSpacing, the logarithmic one from TicDecades.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/num.h"
#include "toolkit/dispdriver.h"
#include "toolkit/rectangle.h"
#include "toolkit/ticaxis.h"
#include "toolkit/ticdecades.h"

namespace qel {

namespace {


// A scale along an arc R4 = radius + 4 from the centre; ticks point outwards.
class ArcScale {
public:
    ArcScale(TicMarks& t, DispDriver& d, PackedPoint center, int radius, ColorIndex c)
        : t(t), d(d), center(center), r4(radius + 4), color(c),
          fontH(d.heightOf(t.getFont())) {}

    void arc(double start, double sweep) {
        if (t.drawingTicMarks())
            d.drawArcRadiusStartSweepColorIndexLineTypeRuleWidth(center, r4, start, sweep, color, ticLineType, ticRule, 1);
    }

    // The tick of v, length long; answers its outer end.
    PackedPoint tick(double v, int length) {
        const double a = t.radianPosFromValue(v);
        // Worked out even when marks are off, since the labels are placed from this point.
        const PackedPoint outer = TicMarks::lineEndFromRadianPos(a, center, r4 + length);
        if (t.drawingTicMarks())
            d.drawLineFromToColorIndexLineTypeRule(TicMarks::lineEndFromRadianPos(a, center, r4), outer, color,
                                                   ticLineType, ticRule);
        return outer;
    }

    // Both end ticks and labels, the larger limit first; false under "Only Max & Min".
    bool ends(double vMin, double vMax) {
        // The flags belong to the owner's limits, not to the larger and smaller value: setting
        // lower 10 and upper 0 makes the scale reversed, so labelsMin decides about the label at
        // 10.
        const bool upperIsMax = !t.minMaxReversed();
        end(vMax, upperIsMax ? t.labelsMax() : t.labelsMin(), maxLoc_, maxSize_);
        end(vMin, upperIsMax ? t.labelsMin() : t.labelsMax(), minLoc_, minSize_);
        return t.getUserLabelSpacing() != TicMarks::onlyMaxMin;
    }

    void majorTick(double v, bool labelled) {
        const PackedPoint outer = tick(v, 8);
        // ends has already dealt with the labels at the limits, so a tick exactly on one gets its
        // line but no second label.
        if (!labelled || !t.drawingTicLabels() || v == t.getLowerLimit() || v == t.getUpperLimit()) return;
        const std::string text = t.formatValue(v);
        const int w = d.widthOfStringInFont(text.c_str(), t.getFont());
        const PackedPoint at = within(TicMarks::fontLocPos(center, outer, fontH, w), w);
        if (!TicMarks::gonnaClobberMinMax(minLoc_, minSize_, maxLoc_, maxSize_, at, fontH, w)) label(text, at);
    }

    // Thinning by arc length: by the font's height, or by the label's width on a
    // horizontal view's half circle or less.
    int spacing(double sweep, long intervals, double top, double belowTop) {
        if (std::fabs(sweep) > 3.14159)
            return labelSpacing(t.getUserLabelSpacing(), int(long(r4 * 6.28318) / intervals), fontH);
        // The factors come to about r4 times the sweep, the arc length in pixels: r4 = 104 and a
        // sweep of 2 give 207, so 10 intervals leave 20 pixels a label. intervals must not be 0.
        const int q = int(long(std::fabs(sweep * 0.15873015873015872 * r4 * 6.28318)) / intervals);
        if (t.isVertical()) return labelSpacing(t.getUserLabelSpacing(), q, fontH);
        return labelSpacing(t.getUserLabelSpacing(), q, longerLabelWidth(t, d, top, belowTop));
    }

    TicMarks& t;
    DispDriver& d;
    PackedPoint center;
    int r4;
    ColorIndex color;
    int fontH;

private:
    // Place and size are recorded even when the label is switched off, so majorTick keeps its
    // labels out of that space as well.
    void end(double v, bool flag, PackedPoint& loc, PackedPoint& size) {
        const PackedPoint outer = tick(v, 8);
        const std::string text = t.formatValue(v);
        const int w = d.widthOfStringInFont(text.c_str(), t.getFont());
        loc = within(TicMarks::fontLocPos(center, outer, fontH, w), w);
        size = {w, fontH};
        if (t.drawingTicLabels() && flag) label(text, loc);
    }

    PackedPoint within(PackedPoint at, int w) const { return {t.labelXWithinBounds(at.x(), w), at.y()}; }

    void label(const std::string& text, PackedPoint at) {
        d.textWriteLengthAtFontForegroundBackgroundRule(text.c_str(), int(text.size()), at, t.getFont(), color,
                                                        t.backgroundColorIndex(), ticRule);
    }

    PackedPoint minLoc_, minSize_, maxLoc_, maxSize_;
};

}  // namespace

double TicMarks::fractionFromValue(double v) const {
    const double s = std::min(lower_, upper_), l = std::max(lower_, upper_);
    // Equal limits would divide by zero below.
    if (l == s) return 0;
    double f;
    if (logTics_) {
        // The logarithm needs values above 0; others land at the start. With limits 1 and 1000, v
        // = 10 gives (1 - 0) / (3 - 0), a third of the way.
        if (v <= 0 || s <= 0) return 0;
        f = (std::log10(v) - std::log10(s)) / (std::log10(l) - std::log10(s));
    } else {
        f = (v - s) / (l - s);
    }
    return std::clamp(f, 0.0, 1.0);
}

// Angles run counter-clockwise from the positive x axis; y grows downward.
PackedPoint TicMarks::lineEndFromRadianPos(double a, PackedPoint center, int radius) {
    return {center.x() + int(std::lround(radius * std::cos(a))), center.y() - int(std::lround(radius * std::sin(a)))};
}

int TicMarks::labelXWithinBounds(int x, int w) const {
    if (boundsSize_.x() <= 0) return x;
    const int left = boundsOrigin_.x(), right = left + boundsSize_.x();
    // The left edge wins when the label is wider than the bounds. In bounds from 0 to 100, a label
    // 30 wide at 85 moves to 70.
    return std::max(left, std::min(x, right - w));
}

PackedPoint TicMarks::fontLocPos(PackedPoint inner, PackedPoint outer, int h, int w) {
    const int ix = inner.x(), iy = inner.y(), ox = outer.x(), oy = outer.y();
    // A tick within 5 pixels of upright gets its label centred above or below it, a nearly level
    // one beside it, and a slanted one at the corner facing away from inner. From (100, 100) to
    // (103, 40), a label 20 by 12 goes to (93, 26).
    if (std::abs(ox - ix) <= 5) return {ox - w / 2, oy > iy ? oy + 2 : oy - (h + 2)};
    if (std::abs(oy - iy) <= 5) return {ox > ix ? ox + 2 : ox - (w + 2), oy - h / 2};
    return {ox > ix ? ox + 2 : ox - w, oy > iy ? oy : oy - h};
}

bool TicMarks::gonnaClobberMinMax(PackedPoint minLoc, PackedPoint minSize, PackedPoint maxLoc, PackedPoint maxSize,
                                  PackedPoint p, int h, int w) {
    // Trimming the height, 12 to 9 for example, lets a label's lowest rows reach into an end label
    // before it is dropped.
    const PackedPoint size{w, h - h / 4};
    return rectsIntersect(p, size, minLoc, minSize) || rectsIntersect(p, size, maxLoc, maxSize);
}

void TicMarks::drawCircularTicMarks(DispDriver& d, double start, double sweep, PackedPoint center, int radius,
                                    ColorIndex c, Region* clip) {
    if (logTics_) return drawLogCircularTicMarks(d, start, sweep, center, radius, c, clip);
    if (radius <= 1 || drawFlags_ == 0) return;
    ticStart(start)->ticSweep(sweep);
    const double vMin = std::min(lower_, upper_), vMax = std::max(lower_, upper_);
    const double range = std::fabs(vMax - vMin);
    // The negated test also stops a NaN range.
    if (!(range > 0)) return;
    // Twice the arc's pixels per unit: a sweep of pi at radius 100 over a range of 10 gives about
    // 62.8.
    const double scale = std::fabs(sweep) * 0.15915482422145438 * (radius * 6.28318) / range * 2;
    TicSpacing s;
    if (!s.compute(*this, vMin, vMax, scale, userMajor_, userMinor_)) return;
    d.setClipRegion(clip);
    ArcScale scaleArc(*this, d, center, radius, c);
    scaleArc.arc(start, sweep);
    if (!scaleArc.ends(vMin, vMax)) return;
    const int n = scaleArc.spacing(sweep, s.nMajor, s.snapMax, s.snapMax - s.major);
    // The tolerance keeps a last tick that rounding has put just above vMax. majorCount starts
    // with the major ticks passed over before vMin, so the choice of labelled ticks counts from
    // snapMin.
    for (double v = s.valueAt(s.i); s.i <= maxTicIndex && (v < vMax || numAlmostEqual(v, vMax, 1e-12));) {
        if (s.i % s.minorPerMajor == 0) {
            scaleArc.majorTick(v, n > 0 && s.majorCount % n == 0);
            ++s.majorCount;
        } else {
            scaleArc.tick(v, 4);
        }
        // The index moves first because next expects the one already advanced.
        ++s.i;
        v = s.next(v, s.i);
    }
}

void TicMarks::drawLogCircularTicMarks(DispDriver& d, double start, double sweep, PackedPoint center, int radius,
                                       ColorIndex c, Region* clip) {
    if (radius <= 1 || drawFlags_ == 0) return;
    ticStart(start)->ticSweep(sweep);
    if (!(lower_ > 0 && upper_ > 0)) return;
    const double vMin = std::min(lower_, upper_), vMax = std::max(lower_, upper_);
    if (!(vMax - vMin > 0)) return;
    TicDecades ticks(vMin, vMax);
    d.setClipRegion(clip);
    ArcScale scaleArc(*this, d, center, radius, c);
    scaleArc.arc(start, sweep);
    if (!scaleArc.ends(vMin, vMax)) return;
    // The top decade and the value nine tenths of it, such as 1000 and 900, stand in for the
    // longest labels.
    const int n = scaleArc.spacing(sweep, ticks.nDecades, ticks.top, ticks.top - ticks.top / 10);
    int i = 0;
    // Ticks below the limit are stepped through rather than jumped over, so decadeCount stays
    // right. Limits 20 and 5000 start at decade 10, and the first tick drawn is 20. Both loops
    // share i, so these steps count towards maxTicIndex too.
    for (; i <= maxTicIndex && ticks.value < vMin; ++i) ticks.advance();
    for (; i <= maxTicIndex && (ticks.value < vMax || numAlmostEqual(ticks.value, vMax, 1e-12)); ++i) {
        if (ticks.decade)
            scaleArc.majorTick(ticks.value, n > 0 && ticks.decadeCount % n == 0);
        else
            scaleArc.tick(ticks.value, 4);
        ticks.advance();
    }
}

}  // namespace qel
