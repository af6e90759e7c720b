// The polar side of a graph scale: the view set by a vertical span, a reference value
// and the corner it sits at, and the readouts of polar and Smith charts.

#include <algorithm>
#include <cmath>

#include "editor/xygraticule.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"

namespace qel {

XYGraticule* XYGraticule::polarVertSpan(double span) {
    // Written as a negation so that NaN is refused along with 0 and negative spans.
    if (!(span > 0)) errorNumberWithStrWithStr(402, "Span", "> 0");
    polarVertSpan_ = span;
    return notScaled();
}

XYGraticule* XYGraticule::polarRefValueCorner(double magnitude, double phase, std::int16_t corner) {
    refMagnitude_ = magnitude;
    refPhase_ = phase;
    refCorner_ = corner;
    return notScaled();
}

// Fits a circle of this radius around the middle of the area. The span is vertical, so an area
// over 4 pixels taller than wide gets it stretched by h / w to keep the circle within the width:
// radius 1 on 100 by 200 pixels gives span 4, which leaves 2 across. Radius 0 ends in the error of
// polarVertSpan.
XYGraticule* XYGraticule::polarAutoScaleRadius(double radius) {
    double s = std::fabs(2 * radius);
    const int w = traceExtent_.x(), h = traceExtent_.y();
    if (h - w > 4 && w > 0) s = h * s / w;
    refMagnitude_ = 0;
    refPhase_ = 0;
    refCorner_ = 0;
    return polarVertSpan(s);
}

// Corner 0 is the middle, 1 the top left, and 2 to 8 go on clockwise; other values count as 1. The
// right and bottom points lie one pixel past the area's last pixel.
PackedPoint XYGraticule::polarRefPt() const {
    const int x0 = traceOrigin_.x(), y0 = traceOrigin_.y(), w = traceExtent_.x(), h = traceExtent_.y();
    switch (refCorner_) {
    case 0: return {x0 + w / 2, y0 + h / 2};
    case 1: return {x0, y0};
    case 2: return {x0 + w / 2, y0};
    case 3: return {x0 + w, y0};
    case 4: return {x0 + w, y0 + h / 2};
    case 5: return {x0 + w, y0 + h};
    case 6: return {x0 + w / 2, y0 + h};
    case 7: return {x0, y0 + h};
    case 8: return {x0, y0 + h / 2};
    default: return {x0, y0};
    }
}

void XYGraticule::scalePolar() {
    if (domain_.map == logMap || range_.map == logMap)
        raiseNamed(this, NamedError::logScalingInPolarMode);
    const int x0 = traceOrigin_.x(), y0 = traceOrigin_.y(), w = traceExtent_.x(), h = traceExtent_.y();
    // Pixel rows grow downwards, hence the negative scale, and x takes the same size so that
    // circles stay round. With h = w = 201, origin 0, span 2 and the value 0 at the middle,
    // xscale_ and both offsets are 100 and the limits come out as -1 to 1.
    yscale_ = std::fabs(polarVertSpan_) > 1e-200 ? (1.0 - h) / polarVertSpan_ : 0;
    xscale_ = -yscale_;
    const PackedPoint ref = polarRefPt();
    xoffset_ = ref.x() - xscale_ * refMagnitude_ * std::cos(refPhase_);
    yoffset_ = ref.y() - yscale_ * refMagnitude_ * std::sin(refPhase_);
    if (std::fabs(yscale_) > 1e-200) {
        domain_.min = (x0 - xoffset_) / xscale_;
        domain_.max = (x0 + w - 1 - xoffset_) / xscale_;
        range_.min = (y0 + h - 1 - yoffset_) / yscale_;
        range_.max = (y0 - yoffset_) / yscale_;
    } else {
        domain_.min = range_.min = -1;
        domain_.max = range_.max = 1;
    }
    setPolarTics();
}

void XYGraticule::setPolarTics() {
    const bool autoSnap = autoSnap_;
    autoSnap_ = false;  // the view decides the limits, not the tics
    // Both axes share one tic step, taken from the axis with the shorter range.
    if (range_.max - range_.min >= domain_.max - domain_.min) {
        snapAxis(domain_.min, domain_.max, domain_.major, domain_.majorStep);
        range_.major = domain_.major;
        range_.majorStep = domain_.majorStep;
    } else {
        snapAxis(range_.min, range_.max, range_.major, range_.majorStep);
        domain_.major = range_.major;
        domain_.majorStep = range_.majorStep;
    }
    autoSnap_ = autoSnap;
    if (!autoTic_) return;
    polarRadius_ = std::min(std::max(std::fabs(domain_.min), std::fabs(domain_.max)),
                            std::max(std::fabs(range_.min), std::fabs(range_.max)));
    // Rounds the radius down to whole major steps, or up when the next one is within 1% of a step:
    // with step 0.5, 0.8 becomes 0.5 but 0.999 becomes 1.
    const double q = std::fmod(polarRadius_, range_.major);
    polarRadius_ = std::fabs(range_.major - q) <= 0.01 * range_.major ? polarRadius_ - q + range_.major
                                                                       : polarRadius_ - q;
    domain_.minor = range_.minor = minorFromMajor(domain_.major, domain_.majorStep, xscale_);
}

XYGraticule* XYGraticule::mapPolarDomainRange(double dmin, double dmax, double rmin, double rmax) {
    domain_.min = dmin;
    domain_.max = dmax;
    range_.min = rmin;
    range_.max = rmax;
    scaleRect();
    const int x0 = traceOrigin_.x(), y0 = traceOrigin_.y(), w = traceExtent_.x(), h = traceExtent_.y();
    // Round circles need equal scales. The smaller one serves both, which keeps the requested
    // ranges in view, and the other axis grows evenly at both ends: with xscale_ 100, yscale_
    // -200, h = 200 and a range of 0 to 1, e is 0.5 and the range becomes -0.5 to 1.5.
    if (std::fabs(xscale_) != std::fabs(yscale_)) {
        if (std::max(std::fabs(xscale_), std::fabs(yscale_)) < 1e-200) return this;
        if (std::fabs(yscale_) > std::fabs(xscale_)) {
            yscale_ = -xscale_;
            const double e = (-h / yscale_ - std::fabs(range_.max - range_.min)) / 2;
            range_.max += e;
            range_.min -= e;
        } else {
            xscale_ = -yscale_;
            const double e = (w / xscale_ - std::fabs(domain_.max - domain_.min)) / 2;
            domain_.max += e;
            domain_.min -= e;
        }
    }
    xoffset_ = x0 - xscale_ * domain_.min;
    yoffset_ = (y0 + h - 1) - yscale_ * range_.min;
    polarVertSpan_ = std::fabs(range_.max - range_.min);
    scaled_ = true;
    const PackedPoint ref = polarRefPt();
    const double x = xUserCoordAt(ref.x()), y = yUserCoordAt(ref.y());
    refMagnitude_ = std::hypot(x, y);
    refPhase_ = std::atan2(y, x);
    // Within half a pixel of the origin the reference is the origin, so rounding leaves no stray
    // phase.
    if (xscale_ != 0 && refMagnitude_ <= 0.5 / xscale_) refMagnitude_ = refPhase_ = 0;
    setPolarTics();
    return this;
}

double XYGraticule::maxSmithRadius() const {
    return autoTic_ ? std::max(std::fabs(range_.min), std::fabs(range_.max)) : polarRadius_;
}

XYGraticule* XYGraticule::polarRadius(double r) {
    polarRadius_ = std::fabs(r) < 1e-200 ? 1.0 : std::fabs(r);
    return this;
}

double XYGraticule::polarRadius() {
    ensureScaled();
    if (gridType_ == gridSmith || gridType_ == gridInvSmith) return std::min(maxSmithRadius(), 1.0);
    return polarRadius_;
}

// Readouts.

double XYGraticule::userRealFromXY(double x, double y) const {
    if (!isPolar()) return x;
    if (gridType_ == gridSmith || gridType_ == gridInvSmith) {
        // The real part of (1 + z) / (1 - z) for z = x + iy, times the reference; the inverse
        // chart uses the reciprocal. At x = 0.5, y = 0 with reference 50, D is 0.25 and g is 3,
        // giving 150. Where D vanishes the quotient has its pole, and 1e100 stands for infinity.
        const double D = gridType_ == gridSmith ? (1 - x) * (1 - x) + y * y : (1 + x) * (1 + x) + y * y;
        if (std::fabs(D) < 1e-50) return 1e100;
        const double g = (1 - x * x - y * y) / D;
        return gridType_ == gridSmith ? smithReference_ * g : g / smithReference_;
    }
    return std::hypot(x, y);
}

double XYGraticule::userImaginaryFromXY(double x, double y) const {
    if (!isPolar()) return y;
    if (gridType_ == gridSmith || gridType_ == gridInvSmith) {
        const double D = gridType_ == gridSmith ? (1 - x) * (1 - x) + y * y : (1 + x) * (1 + x) + y * y;
        if (std::fabs(D) < 1e-50) return 1e100;
        // The reciprocal turns the sign: x = 0, y = 1 with reference 50 gives 50, or -0.02 on the
        // inverse chart.
        return gridType_ == gridSmith ? smithReference_ * 2 * y / D : -2 * y / D / smithReference_;
    }
    const double phase = std::atan2(y, x);
    // A quarter turn reads 90 in unit 2, 100 in unit 3 and about 1.571 otherwise.
    return angleUnit_ == 2 ? phase * 57.29577951308232 : angleUnit_ == 3 ? phase * 63.66197723675813 : phase;
}

}  // namespace qel
