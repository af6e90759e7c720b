// How a graph scale draws itself: its border and frame sides, the axis lines, the tic
// marks and grid lines of a cartesian graph, and the rings and spokes of a polar one.

#include <algorithm>
#include <cmath>

#include "editor/quietmath.h"
#include "editor/xygraticule.h"
#include "toolkit/dispdriver.h"

namespace qel {

namespace {

// The base 10 logarithms of 2 to 9, to three places: where the minor marks fall within one decade.
constexpr double logMinors[] = {0.301, 0.477, 0.602, 0.699, 0.778, 0.845, 0.903, 0.954};

// Clamps before the cast, since converting a double beyond the range of int is undefined. The cast
// then cuts the fraction off.
int clampPixel(double v) { return static_cast<int>(std::clamp(v, -pixelLimit, pixelLimit)); }

// The step between the parallel lines of a thick line.
int thickStep(const DispDriver& d) { return std::max(1, static_cast<int>((d.magnification() + 1) * 0.5)); }

}  // namespace

// Each end is clamped by itself. Horizontal and vertical lines keep their direction, but a
// slanting line with a far end may change its slope.
void XYGraticule::drawLine(DispDriver& d, double x1, double y1, double x2, double y2) {
    d.drawLineFromToColorIndexLineTypeRule({clampPixel(x1), clampPixel(y1)}, {clampPixel(x2), clampPixel(y2)},
                                           colorIndex_, 1, ruleCopy);
}

void XYGraticule::displayBorder(DispDriver& d, Region* clip) {
    d.setClipRegion(clip);
    // The far corner is the last pixel inside: origin 10 and width 100 give 109.
    const PackedPoint o = origin(), c = o + extent() - PackedPoint(1, 1);
    drawLine(d, o.x(), o.y(), o.x(), c.y());
    drawLine(d, o.x(), c.y(), c.x(), c.y());
    drawLine(d, c.x(), c.y(), c.x(), o.y());
    drawLine(d, c.x(), o.y(), o.x(), o.y());
}

void XYGraticule::displayBasesClipBy(DispDriver& d, Region* clip) {
    d.setClipRegion(clip);
    const PackedPoint o = origin(), c = o + extent() - PackedPoint(1, 1);
    const int Mt = majorTicSize();
    if (showLeft_) drawLine(d, o.x(), o.y(), o.x(), c.y());
    if (showRight_) {
        drawLine(d, c.x(), o.y(), c.x(), c.y());
        // The right side also gets a tic of major length, pointing inwards, at its top and bottom
        // ends; drawAxisMarks leaves the limits without major marks.
        drawLine(d, c.x(), o.y(), c.x() - Mt, o.y());
        drawLine(d, c.x(), c.y(), c.x() - Mt, c.y());
    }
    if (showTop_) drawLine(d, o.x(), o.y(), c.x(), o.y());
    if (showBottom_) drawLine(d, o.x(), c.y(), c.x(), c.y());
}

void XYGraticule::displayClipBy(DispDriver& d, Region* clip) {
    d.setClipRegion(clip);
    if (gridType_ == gridOff) return;
    ensureScaled();
    // Only grid types from gridLines upwards draw rings. A polar graph with a lower type goes on
    // below and is drawn like a cartesian one.
    if (isPolar() && gridType_ >= gridLines) {
        displayPolarClipBy(d, clip);
        return;
    }
    const PackedPoint o = origin(), e = extent();
    const int w = e.x(), h = e.y();
    int ax = clampPixel(xoffset_ + xscale_ * (domain_.map == logMap ? 0 : xLocYaxis_));
    int ay = clampPixel(yoffset_ + yscale_ * (range_.map == logMap ? 0 : yLocXaxis_));
    // On a log axis the location fields are not used. The line goes to the edge where the
    // logarithm is smallest: with a positive scale that is the left or top edge, with a negative
    // one the right or bottom.
    if (domain_.map == logMap) ax = xscale_ > 0 ? o.x() : o.x() + w - 1;
    if (range_.map == logMap) ay = yscale_ > 0 ? o.y() : o.y() + h - 1;
    int n = 0;
    if (xLocYaxis_ == 0 && yLocXaxis_ == 0) {
        // Must be worked out before the clamping below, which brings both positions into the
        // frame. With both locations at 0, an axis off the view is drawn thin along the nearest
        // edge, and the thick form needs the crossing itself to be in view.
        const bool inside = ax >= o.x() && ax < o.x() + w && ay >= o.y() && ay < o.y() + h;
        ax = std::clamp(ax, static_cast<int>(o.x()), o.x() + w - 1);
        ay = std::clamp(ay, static_cast<int>(o.y()), o.y() + h - 1);
        if (inside && showFatAxis_) n = thickStep(d);
    }
    const bool allSides = showLeft_ && showRight_ && showTop_ && showBottom_;
    if (allSides && (gridType_ == gridAxis || domain_.major == 0 || domain_.minor == 0 || range_.major == 0 ||
                     range_.minor == 0)) {
        const int t = thickStep(d);
        // With n at 0 this draws one line; with n equal to t it draws three, at -t, 0 and t. At
        // magnification 1 the step is 1, at magnification 4 it is 2.
        for (int s = -n; s <= n; s += t) drawLine(d, o.x(), ay + s, o.x() + w - 1, ay + s);
        for (int s = -n; s <= n; s += t) drawLine(d, ax + s, o.y(), ax + s, o.y() + h - 1);
    }
    QuietMath quiet;
    if (xscale_ != 0) drawAxisMarks(d, true, ax, ay);
    if (yscale_ != 0) drawAxisMarks(d, false, ax, ay);
}

// The tic marks and grid lines of one axis, walking it from its minimum by the major
// spacing; the limits themselves get no major mark.
void XYGraticule::drawAxisMarks(DispDriver& d, bool isDomain, int ax, int ay) {
    const Axis& a = isDomain ? domain_ : range_;
    const bool log = a.map == logMap;
    // A log axis is walked in logarithms, one decade a step: 1 to 1000 becomes 0 to 3 with major
    // 1, and 1000 to 1 becomes 3 to 0 with major -1.
    double lo = log ? std::log10(a.min) : a.min, hi = log ? std::log10(a.max) : a.max;
    double major = log ? (lo > hi ? -1 : 1) : a.major, minor = log ? major : a.minor;
    // A zero step would give no remainder below and no progress in the walk.
    if (major == 0) return;
    const double scale = isDomain ? xscale_ : yscale_, offset = isDomain ? xoffset_ : yoffset_;
    const PackedPoint o = origin(), e = extent();
    const int w = e.x(), h = e.y();
    const int first = isDomain ? o.x() : o.y(), last = first + (isDomain ? w : h) - 1;
    const bool sideA = isDomain ? showTop_ : showLeft_, sideB = isDomain ? showBottom_ : showRight_;
    const int mt = minorTicSize(), Mt = majorTicSize(), t = thickStep(d);
    const auto pixel = [&](double v) { return clampPixel(offset + scale * v); };
    const auto inside = [&](int p) { return p >= first && p <= last; };
    // A mark at pixel p: side tics of the length, an axis tic of the half length, or a line.
    const auto sideTics = [&](int p, int len) {
        // Side tics grow inwards from the frame, from whichever of the two sides is shown.
        if (isDomain) {
            if (sideA) drawLine(d, p, o.y(), p, o.y() + len);
            if (sideB) drawLine(d, p, o.y() + h - 1, p, o.y() + h - 1 - len);
        } else {
            if (sideA) drawLine(d, o.x(), p, o.x() + len, p);
            if (sideB) drawLine(d, o.x() + w - 1, p, o.x() + w - 1 - len, p);
        }
    };
    const auto axisTic = [&](int p, int half) {
        // With both of this axis's sides hidden, neither axis tics nor grid lines are drawn.
        if (!(sideA || sideB)) return;
        if (isDomain) drawLine(d, p, ay + half, p, ay - half);
        else drawLine(d, ax + half, p, ax - half, p);
    };
    const auto gridLine = [&](int p, int n) {
        if (!(sideA || sideB)) return;
        for (int s = -n; s <= n; s += t) {
            if (isDomain) drawLine(d, p + s, o.y(), p + s, o.y() + h - 1);
            else drawLine(d, o.x(), p + s, o.x() + w - 1, p + s);
        }
    };
    // Stops one hundredth of a step short of the limit, so that rounding does not put a major mark
    // on it.
    const double end = hi - 0.01 * major;
    // Finds the multiple of major at or before lo in the direction of the walk. For major 5, lo 3
    // has remainder 3 and starts at 0; lo -3 has remainder -3, which gives 0 and then, the signs
    // being different, -5.
    const double r = std::fmod(lo, major);
    double v = lo - r;
    if (major * r < 0) v -= major;
    const auto before = [&](double x) { return major > 0 ? x < end : x > end; };
    while (before(v)) {
        if (!log && minor != 0) {
            // The bound of 0.999 keeps rounding from setting a minor mark on the next major one:
            // major 10 and minor 2 give 2, 4, 6 and 8. Minor and major must have the same sign, or
            // the loop does not run.
            for (double m = minor; minor > 0 ? m < 0.999 * major : m > 0.999 * major; m += minor) {
                // Domain marks less than 3 pixels from the major position are skipped; later ones
                // lie further off, so the loop goes on.
                if (isDomain && std::fabs(m * scale) < 3) continue;
                const int p = pixel(v + m);
                // The walk may start before the axis's minimum, so marks outside the frame are
                // dropped here.
                if (!inside(p)) continue;
                // Linear minor marks are not drawn as grid lines: apart from gridAxis, the grid
                // types get side tics.
                if (gridType_ == gridAxis) axisTic(p, showFatAxis_ ? mt : mt / 2);
                else sideTics(p, mt);
            }
        } else if (log && std::fabs((0.954 - 0.903) * scale) > 2) {
            // Reached only if the closest pair, 8 and 9, stands more than 2 pixels apart, which
            // takes about 40 pixels a decade.
            for (double l : logMinors) {
                // On a falling axis the decade being filled lies below v: from v = 3 with major
                // -1, the mark for 2 falls at 2.301, that is, at 200.
                const int p = pixel(major > 0 ? v + l : v + major + l);
                if (!inside(p)) continue;
                if (gridType_ == gridFrame) sideTics(p, mt);
                else if (gridType_ == gridAxis) axisTic(p, showFatAxis_ ? mt : mt / 2);
                else if (gridType_ == gridLines) gridLine(p, 0);
            }
        }
        const double next = v + major;
        // The mark belongs to the end of the step, so the starting value gets none, and before()
        // keeps the limit free. Majors 6 pixels apart or closer are left out.
        if (std::fabs(scale * major) > 6 && before(next)) {
            const int p = pixel(next);
            // In the gridLines case below, the line through zero can be thick. It is known by
            // lying within half a step of zero, since a sum of steps seldom hits 0 exactly.
            if (gridType_ == gridFrame) sideTics(p, Mt);
            else if (gridType_ == gridAxis) axisTic(p, showFatAxis_ ? Mt : Mt / 2);
            else if (gridType_ == gridLines)
                gridLine(p, !log && showFatAxis_ && std::fabs(next) < std::fabs(major * 0.5) ? t : 0);
        }
        // If the step is too small to change v at double precision, or the sum is no longer
        // finite, the walk would not end by itself.
        if (next == v || !std::isfinite(next)) break;
        v = next;
    }
}

void XYGraticule::displayPolarClipBy(DispDriver& d, Region* clip) {
    d.setClipRegion(clip);
    ensureScaled();
    if (xscale_ == 0 || yscale_ == 0) return;
    // Collects the largest and smallest distance from the origin to the four corners of the view.
    double rmax = 0, rmin = 1.7976931348623157e308;
    for (double x : {domain_.min, domain_.max})
        for (double y : {range_.min, range_.max}) {
            const double r = std::hypot(x, y);
            rmax = std::max(rmax, r);
            rmin = std::min(rmin, r);
        }
    const double diag2 = std::pow(domain_.max - domain_.min, 2) + std::pow(range_.max - range_.min, 2);
    // If the origin lies inside the view, the diagonal is longer than the way to the farthest
    // corner, and the rings must begin at the centre. A view of -1 to 1 both ways has 8 against 2;
    // one of 10 to 11 has 2 against 242 and keeps its rmin.
    if (diag2 > rmax * rmax) rmin = 0;
    if (!autoTic_) rmax = polarRadius_;
    // The ring spacing is taken from the axis along the longer side of the trace area.
    const bool wide = traceExtent_.x() > traceExtent_.y();
    const double M = std::fabs(wide ? domain_.major : range_.major);
    const double mu = std::fabs(wide ? domain_.minor : range_.minor);
    // One factor serves both directions for whole rings and spokes, which counts on xscale_ and
    // yscale_ being equal in size.
    const double k = std::fabs(yscale_);
    if (gridType_ == gridSmith || gridType_ == gridInvSmith) {
        if (rmax <= 100 && rmax >= 0.01) {
            const double R = maxSmithRadius();
            drawSmithChart(d, R, std::fabs(R * k), gridType_ == gridInvSmith);
            return;
        }
        // Outside 0.01 to 100 a Smith chart gives way to rings. This changes the scale's own grid
        // type, so later drawings use rings too.
        gridType_ = gridLines;
    }
    if (M == 0) return;
    QuietMath quiet;
    const double end = rmax - 0.01 * M;
    // Begins one ring inside the last one below rmin, but not below M: rmin 5.3 with M 1 starts at
    // 4.
    const double start = std::max(M, (std::floor(rmin / M) - 1) * M);
    double ro = 0;
    // drawArc clamps the centre and the radius, which would misplace a ring beyond the limit, so
    // whole rings are used only while all three values fit.
    if (std::fabs(end * k) <= pixelLimit && std::fabs(xoffset_) <= pixelLimit && std::fabs(yoffset_) <= pixelLimit) {
        double r = start;
        for (; r < end; r += M) {
            // The ring within a tenth of a step of polarRadius_ counts as the reference ring and
            // is drawn with width 3.
            const bool reference = showFatAxis_ && std::fabs(r - polarRadius_) < 0.1 * M;
            drawArc(d, xoffset_, yoffset_, r * k, 0, 0, reference ? 3 : 0);
        }
        // The loop leaves r at the first step not below end, and this is the outermost ring: rmax
        // 5 with M 1 gives 5, rmax 5.3 gives 6. The spokes reach out to it through ro.
        drawArc(d, xoffset_, yoffset_, r * k, 0, 0, 0);
        ro = r;
    } else {
        // Far from the origin the rings are chords across the visible angles.
        double amin = 10, amax = -10;
        for (double x : {domain_.min, domain_.max})
            for (double y : {range_.min, range_.max}) {
                amin = std::min(amin, std::atan2(y, x));
                amax = std::max(amax, std::atan2(y, x));
            }
        // The bound is one step further than in the loop above, so that the outermost ring is
        // drawn here as well.
        for (double r = start; r < end + M; r += M) {
            const bool reference = showFatAxis_ && std::fabs(r - polarRadius_) < 0.1 * M;
            // The reference ring becomes five chords, shifted by -2 to 2 pixels.
            for (int kk = reference ? -2 : 0; kk <= (reference ? 2 : 0); ++kk)
                drawLine(d, (xscale_ * r + kk) * std::cos(amin) + xoffset_, (yscale_ * r + kk) * std::sin(amin) + yoffset_,
                         (xscale_ * r + kk) * std::cos(amax) + xoffset_, (yscale_ * r + kk) * std::sin(amax) + yoffset_);
            ro = r;
        }
    }
    // The diagonal spokes stop at a ring about three tenths of the way out: with ro 5 and M 1 that
    // is ring 1. If fewer than one whole step fits, they run to the centre.
    const double R = k * ro, Ri = k * M * std::trunc(0.3 * ro / M);
    for (int sx : {1, -1})
        for (int sy : {1, -1})
            drawLine(d, xoffset_ + sx * 0.7071 * R, yoffset_ + sy * 0.7071 * R, xoffset_ + sx * 0.7071 * Ri,
                     yoffset_ + sy * 0.7071 * Ri);
    drawLine(d, xoffset_ - R, yoffset_, xoffset_ + R, yoffset_);
    drawLine(d, xoffset_, yoffset_ - R, xoffset_, yoffset_ + R);
    // A zero minor step would keep the loop below from ending.
    if (mu == 0) return;
    const int mt = minorTicSize();
    const int left = traceOrigin_.x(), right = left + traceExtent_.x() - 1;
    const int top = traceOrigin_.y(), bottom = top + traceExtent_.y() - 1;
    // Minor tics start one ring further in than the first ring drawn and run along both axes, on
    // both sides of the origin, but only inside the trace area.
    for (double r = std::max(0.0, start - M); r < ro; r += M)
        for (double m = mu; m < 0.999 * M; m += mu) {
            const double dist = (r + m) * k;
            for (double p : {xoffset_ + dist, xoffset_ - dist})
                if (p >= left && p <= right) drawLine(d, p, yoffset_ - mt, p, yoffset_ + mt);
            for (double q : {yoffset_ + dist, yoffset_ - dist})
                if (q >= top && q <= bottom) drawLine(d, xoffset_ - mt, q, xoffset_ + mt, q);
        }
}

void XYGraticule::drawArc(DispDriver& d, double cx, double cy, double r, double a, double b, int width) {
    // Equal angles stand for a full circle, which is how the rings call this. Both angles are
    // negated for the driver, so a and b count in the opposite sense to the driver's.
    const double sweep = b - a <= 0.0001 ? 2 * 3.141592653589793 : b - a;
    d.drawArcRadiusStartSweepColorIndexLineTypeRuleWidth({clampPixel(cx), clampPixel(cy)}, clampPixel(r), -a, -sweep,
                                                         colorIndex_, 1, ruleCopy, width);
}

}  // namespace qel
