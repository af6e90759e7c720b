/*
 * Keeps the domain and range limits of one graph scale and turns them into a mapping from values,
 * or their log10, to pixels, with tic spacings to match. New limits are clipped, then snapped or
 * checked for logarithmic use, and finally the mapping is marked stale. Scaling is lazy: the next
 * conversion recomputes factors and offsets from the limits and the plot rectangle, so code that
 * writes a limit directly must also clear scaled_. Panning and zooming run the mapping backwards,
 * from pixels to new limits. A polar scale refuses the limit setters and has its own branches for
 * scaling, panning and zooming.
 */
#include "editor/xygraticule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "editor/genfield.h"
#include "editor/quietmath.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "toolkit/dispdriver.h"

namespace qel {

QEL_DEFINE_CLASS(XYGraticule, nullptr);

namespace {

constexpr double xygraticuleLargest = 1.7976931348623157e308;

// The coordinate that the pixel mapping is linear in. On a logarithmic axis v must be above 0,
// which scaleRect ensures before it calls this.
double u(double v, std::int16_t map) { return map == logMap ? std::log10(v) : v; }

}  // namespace

ColorIndex colorIndexForPen(int pen) {
    char name[32];
    std::snprintf(name, sizeof name, "Trace Pen %d", pen);
    // Without a current driver the answer is 0, and a graticule keeps that index until penNumber
    // is called again.
    return currentDispDriver ? currentDispDriver->allocColorByName(name) : 0;
}

Object* XYGraticule::initialize() {
    super::initialize();
    // The member's default is already 9, but the call is still needed to look up the colour that
    // goes with it.
    penNumber(9);
    return this;
}

PackedPoint XYGraticule::defaultExtent() {
    // The cast truncates: a magnification of 1.3 gives 20.8, so 20 pixels.
    const int side = static_cast<int>(16 * (currentDispDriver ? currentDispDriver->magnification() : 1.0));
    return {side, side};
}

Object* XYGraticule::copy() const {
    auto* c = static_cast<XYGraticule*>(super::copy());
    // The copy needs formatters of its own because free releases the ones a scale holds. Null
    // stays null, so a scale that used the shared format still does.
    c->domainFormatter_ = domainFormatter_ ? GenField::copyFormatter(domainFormatter_) : nullptr;
    c->rangeFormatter_ = rangeFormatter_ ? GenField::copyFormatter(rangeFormatter_) : nullptr;
    return c;
}

Object* XYGraticule::free() {
    // Setting null releases the scale's own formatter through replaceFormatter and leaves the
    // shared one alone.
    domainFormatter(nullptr);
    rangeFormatter(nullptr);
    return super::free();
}

Formatter* XYGraticule::domainFormatter() const {
    return domainFormatter_ ? domainFormatter_ : GenField::defaultFormatter();
}

Formatter* XYGraticule::rangeFormatter() const {
    return rangeFormatter_ ? rangeFormatter_ : GenField::defaultFormatter();
}

namespace {

void replaceFormatter(Formatter*& own, Formatter* f) {
    // Without this test, setting the formatter already held would free it and then store the
    // dangling pointer.
    if (f == own) return;
    if (own) GenField::freeFormatter(own);
    // The shared formatter is stored as null, so a later replacement or free cannot release it.
    own = f == GenField::defaultFormatter() ? nullptr : f;
}

}  // namespace

XYGraticule* XYGraticule::domainFormatter(Formatter* f) {
    replaceFormatter(domainFormatter_, f);
    return this;
}

XYGraticule* XYGraticule::rangeFormatter(Formatter* f) {
    replaceFormatter(rangeFormatter_, f);
    return this;
}

XYGraticule* XYGraticule::penNumber(std::int16_t pen) {
    penNumber_ = pen;
    colorIndex_ = colorIndexForPen(pen);
    return this;
}

XYGraticule* XYGraticule::graphType(std::int16_t t) {
    if (t == graphType_) return this;
    graphType_ = t;
    // Smith grids belong to polar graphs, so a Cartesian graph falls back to plain grid lines.
    if (t == cartesianGraph && (gridType_ == gridSmith || gridType_ == gridInvSmith)) gridType_ = gridLines;
    if (isPolar()) {
        // Polar scales are linear on both axes, so one logarithmic axis is enough to reset the
        // pair. Going through setMap also brings back a lower minimum saved when the axis became
        // logarithmic.
        if (range_.map == logMap || domain_.map == logMap) {
            rangeMap(linearMap);
            domainMap(linearMap);
        }
        notScaled();
    }
    return this;
}

XYGraticule* XYGraticule::showLeftRightTopBottom(bool l, bool r, bool t, bool b) {
    showLeft_ = l;
    showRight_ = r;
    showTop_ = t;
    showBottom_ = b;
    return this;
}

double XYGraticule::domainMajor() {
    // Polar tics depend on the scaling, so a stale scale is brought up to date before the spacing
    // is read.
    if (isPolar()) ensureScaled();
    return domain_.major;
}

namespace {

// A polar scale keeps the tics of its two axes alike.
void setTic(XYGraticule::Axis& a, XYGraticule::Axis& other, bool polar, double XYGraticule::Axis::* tic, double v) {
    a.*tic = v;
    if (polar) other.*tic = v;
}

}  // namespace

XYGraticule* XYGraticule::domainMajor(double v) { return setTic(domain_, range_, isPolar(), &Axis::major, v), this; }
XYGraticule* XYGraticule::domainMinor(double v) { return setTic(domain_, range_, isPolar(), &Axis::minor, v), this; }
XYGraticule* XYGraticule::rangeMajor(double v) { return setTic(range_, domain_, isPolar(), &Axis::major, v), this; }
XYGraticule* XYGraticule::rangeMinor(double v) { return setTic(range_, domain_, isPolar(), &Axis::minor, v), this; }

XYGraticule* XYGraticule::domainLabelSpacing(std::int16_t code) {
    // A negative code is ignored and the earlier spacing stays.
    if (code >= 0) domain_.labelSpacing = code;
    return this;
}

XYGraticule* XYGraticule::rangeLabelSpacing(std::int16_t code) {
    if (code >= 0) range_.labelSpacing = code;
    return this;
}

// Limits.

void XYGraticule::clipToValue(double& limit, double v) const {
    // Checked first, so the stored limit is still untouched when a polar scale refuses.
    if (isPolar()) raiseNamed(this, NamedError::limitsInPolarMode);
    // The upper bound is a tenth of the largest double, which leaves room for the widening in
    // snapAxis and for the difference of two limits. Values nearer to zero than the lower bound
    // move out to it with their sign kept, but an exact 0 passes unchanged.
    constexpr double big = 1.7976931348623158e+307, tiny = 2.2250738585072014e-304;
    if (v > big) v = big;
    else if (v < -big) v = -big;
    else if (v > 0 && v < tiny) v = tiny;
    else if (v < 0 && v > -tiny) v = -tiny;
    limit = v;
}

// The limit must be a member of a, because remapAxis may change it through a before the
// comparison. With autoSnap on and limits 0 to 1, a new maximum of 9.7 snaps to 10, so the answer
// is false. Snapping can move the other limit as well.
bool XYGraticule::setLimit(Axis& a, double& limit, double v) {
    if (a.map == logMap && v <= 0) errorNumber(520);
    clipToValue(limit, v);
    remapAxis(a);
    return limit == v;
}

bool XYGraticule::domainMin(double v) { return setLimit(domain_, domain_.min, v); }
bool XYGraticule::domainMax(double v) { return setLimit(domain_, domain_.max, v); }
bool XYGraticule::rangeMin(double v) { return setLimit(range_, range_.min, v); }
bool XYGraticule::rangeMax(double v) { return setLimit(range_, range_.max, v); }

// Both limits are stored before the axis is remapped, so snapping sees the new pair and not one
// new and one old value. On a logarithmic axis a limit of 0 or less is replaced by checkLogLimits,
// which then raises 520.
bool XYGraticule::setLimits(Axis& a, double min, double max) {
    clipToValue(a.min, min);
    clipToValue(a.max, max);
    remapAxis(a);
    return a.min == min && a.max == max;
}

bool XYGraticule::mapDomain(double min, double max) { return setLimits(domain_, min, max); }
bool XYGraticule::mapRange(double min, double max) { return setLimits(range_, min, max); }

// Limits, mapping and decades together: the mapping's minimum raise uses the
// decades the axis had before.
bool XYGraticule::mapAxis(Axis& a, double min, double max, double cycles, std::int16_t map) {
    // A minimum of 0 or less is accepted here because setMap raises it. With 4 decades, limits 0
    // and 1000 become 0.1 and 1000, and the answer is false.
    if (map == logMap && max <= 0) errorNumber(520);
    clipToValue(a.min, min);
    clipToValue(a.max, max);
    // The mapping is set before remapAxis, which chooses between snapping and the logarithmic
    // check by it.
    setMap(a, map);
    remapAxis(a);
    setLogCycles(a, cycles);
    return a.min == min && a.max == max;
}

bool XYGraticule::mapDomain(double min, double max, double cycles, std::int16_t map) {
    return mapAxis(domain_, min, max, cycles, map);
}

bool XYGraticule::mapRange(double min, double max, double cycles, std::int16_t map) {
    return mapAxis(range_, min, max, cycles, map);
}

XYGraticule* XYGraticule::setMap(Axis& a, std::int16_t map) {
    // Undoes the raise made for a logarithmic axis: a minimum of -5 that had become 0.01 returns
    // to -5. The initial savedMin is the largest double, so an axis that was never logarithmic
    // keeps its minimum.
    if (map == linearMap) a.min = std::min(a.min, a.savedMin);
    if (map == logMap) {
        // The axis is linear while the checks run, so an error leaves it with a mapping that fits
        // its limits.
        a.map = linearMap;
        if (isPolar()) raiseNamed(this, NamedError::logScalingInPolarMode);
        if (a.max <= 0) errorNumber(520);
        // The minimum is saved before it is raised to at most logCycles decades below the maximum:
        // with a maximum of 100 and 4 decades it becomes at least 0.01.
        a.savedMin = a.min;
        a.min = std::max(a.min, a.max / std::pow(10.0, a.logCycles));
    }
    a.map = map;
    notScaled();
    return this;
}

XYGraticule* XYGraticule::setLogCycles(Axis& a, double c) {
    // The negated comparison also refuses NaN. Counts above 0 and up to 100 pass.
    if (!(c > 0) || c > 100) errorNumberWithStrWithStrWithStr(401, std::to_string(c).c_str(), "1", "10");
    a.logCycles = c;
    return this;
}

void XYGraticule::remapAxis(Axis& a) {
    // Snapping also chooses the major spacing, so it runs even when autoSnap is off and the limits
    // stay put.
    if (a.map == linearMap) snapAxis(a.min, a.max, a.major, a.majorStep);
    else if (a.map == logMap) checkLogLimits();
    else raiseNamed(this, NamedError::badMappingValue);
    notScaled();
}

void XYGraticule::checkLogLimits() {
    bool replaced = false;
    // Both axes are checked, whichever one was remapped. The replacements are finished before the
    // error is raised, so the limits are already positive when a handler runs.
    for (Axis* a : {&domain_, &range_}) {
        if (a->map != logMap) continue;
        if (a->max <= 0) a->max = 1e-7, replaced = true;
        if (a->min <= 0) a->min = 1e-8, replaced = true;
    }
    if (replaced) errorNumber(520);
}

// Picks a spacing of 2, 5 or 10 tenths of a power of ten, which divides the span into 4 to 10
// parts. Limits 0.3 and 7.2 span 6.9, so the spacing is 1 and snapping gives 0 to 8. The limits
// change only with autoSnap and the tics only with autoTic.
void XYGraticule::snapAxis(double& min, double& max, double& major, double& majorStep) const {
    double lo = min, hi = max;
    // An empty span has no logarithm to choose a spacing from, so it is opened first: 0 and 0
    // become -1 and 1, and 100 and 100 become 95 and 105. For negative values the factors reverse
    // the order, hence the swap.
    if (hi == 0 && lo == 0) {
        hi = 1;
        lo = -1;
    } else if (numAlmostEqual(hi, lo, 1e-14)) {
        hi *= 1.05;
        lo *= 0.95;
        if (lo > hi) std::swap(lo, hi);
    }
    // A reversed axis is worked out in ascending order. Its limits are swapped back at the end,
    // and its spacing and step become negative.
    const bool reversed = lo > hi;
    if (reversed) std::swap(lo, hi);
    const double d = numAbsDiff(hi, lo);
    const double e = std::clamp(std::floor(std::log10(d)), -306.0, 309.0);
    double p = std::pow(10.0, e);
    double m = d / p;
    // A span that is an exact power of ten counts as 10 of the next lower power. A span of 100
    // thus gets a spacing of 10, where a mantissa of 1 would have given 20.
    if (m <= 1) {
        m *= 10;
        p = d / m;
    }
    const double step = m <= 2 ? 2 : m <= 5 ? 5 : 10;
    const double spacing = step * p * 0.1;
    if (autoSnap_) {
        // A limit that is a multiple of the spacing but for the rounding of the spacing
        // itself stays where it is rather than moving a whole step.
        const auto remainder = [spacing](double v) {
            const double r = std::fmod(v, spacing);
            return std::fabs(r) < 1e-9 * spacing || std::fabs(std::fabs(r) - spacing) < 1e-9 * spacing ? 0 : r;
        };
        // fmod takes the sign of the value, so the two signs are treated differently to make both
        // limits move outward. With a spacing of 1, an upper limit of -7.2 goes to -7 and a lower
        // limit of -0.3 goes to -1.
        double r = remainder(hi);
        if (r > 0) hi = hi - r + spacing;
        else if (r < 0) hi = hi - r;
        r = remainder(lo);
        lo -= r;
        if (r < 0) lo -= spacing;
        min = reversed ? hi : lo;
        max = reversed ? lo : hi;
    }
    if (autoTic_) {
        major = reversed ? -spacing : spacing;
        majorStep = reversed ? -step : step;
    }
}

double XYGraticule::minorFromMajor(double major, double step, double scale) {
    // Splits a step of 5 into fifths and the others into quarters, provided the minor tics lie
    // more than 6 pixels apart; failing that it tries halves, then answers 0 for none. A major of
    // 1 with step 10 gives 0.25 at 30 pixels per unit, 0.5 at 20 and 0 at 10.
    const double factor = std::fabs(step) == 5 ? 0.2 : 0.25;
    if (std::fabs(major * scale * factor) > 6) return major * factor;
    if (std::fabs(major * scale * 0.5) > 6) return major * 0.5;
    return 0;
}

// The pixel mapping.

XYGraticule* XYGraticule::traceOrigin(PackedPoint p) {
    // An unchanged rectangle neither discards the mapping nor sends a change notice.
    if (p == traceOrigin_) return this;
    traceOrigin_ = p;
    return notScaled();
}

XYGraticule* XYGraticule::traceExtent(PackedPoint e) {
    if (e == traceExtent_) return this;
    traceExtent_ = e;
    return notScaled();
}

XYGraticule* XYGraticule::notScaled() {
    scaled_ = false;
    changedAt(static_cast<Change>(13), 0);
    return this;
}

XYGraticule* XYGraticule::scale() {
    if (isPolar()) scalePolar();
    else scaleRect();
    // Set last. The scaling code may correct limits by writing them directly, since the setters
    // would mark the mapping stale again.
    scaled_ = true;
    return this;
}

// The minimum lands on the first pixel and the maximum on the last, hence w - 1. Limits 0 to 10
// over 101 pixels give a factor of 10. The y factor is negative because pixel rows grow downward,
// and its offset starts from the bottom row.
void XYGraticule::scaleRect() {
    QuietMath quiet;
    const double w = traceExtent_.x(), h = traceExtent_.y();
    Axis& x = domain_;
    // Equal limits would divide by zero. A factor of 0 marks the axis as having no usable mapping,
    // and the code that reads pixels back tests for it.
    if (x.max == x.min) {
        xscale_ = 0;
    } else if (x.map == logMap) {
        // The maximum is repaired first because the minimum is derived from it. With 4 decades,
        // two unusable limits become 10000 and 1.
        if (x.max <= 0) x.max = std::pow(10.0, x.logCycles), caution("Bounds for LOG mapping must be > 0");
        if (x.min <= 0) x.min = x.max / std::pow(10.0, x.logCycles), caution("Bounds for LOG mapping must be > 0");
        xscale_ = (w - 1) / (std::log10(x.max) - std::log10(x.min));
    } else {
        // The magnitude and the direction are taken separately, so a reversed axis gets a factor
        // of the opposite sign.
        const double d = std::copysign(numAbsDiff(x.max, x.min), x.max - x.min);
        // Dividing a pixel width by so small a span could overflow, so the factor is held at the
        // largest finite double with the span's sign.
        if (d > 0 && d < 1.8227248780426369e-304) xscale_ = xygraticuleLargest;
        else if (d < 0 && d > -1.8227805048890998e-304) xscale_ = -xygraticuleLargest;
        else xscale_ = (w - 1) / d;
    }
    Axis& y = range_;
    if (y.max == y.min) {
        yscale_ = 0;
    } else if (y.map == logMap) {
        if (y.max <= 0) y.max = std::pow(10.0, y.logCycles), caution("Bounds for LOG mapping must be > 0");
        if (y.min <= 0) y.min = y.max / std::pow(10.0, y.logCycles), caution("Bounds for LOG mapping must be > 0");
        yscale_ = (1 - h) / (std::log10(y.max) - std::log10(y.min));
    } else {
        yscale_ = (1 - h) / std::copysign(numAbsDiff(y.max, y.min), y.max - y.min);
    }
    xoffset_ = traceOrigin_.x() - xscale_ * u(x.min, x.map);
    yoffset_ = (traceOrigin_.y() + h - 1) - yscale_ * u(y.min, y.map);
    // Minor tics depend on how many pixels a major division takes, so they are chosen here and not
    // in snapAxis.
    if (autoTic_) {
        x.minor = minorFromMajor(x.major, x.majorStep, xscale_);
        y.minor = minorFromMajor(y.major, y.majorStep, yscale_);
    }
}

double XYGraticule::xUserCoordAtReal(double p) {
    ensureScaled();
    // With practically no factor each pixel reads as the minimum, which avoids a division by zero.
    if (std::fabs(xscale_) <= 1e-50) return domain_.min;
    const double v = (p - xoffset_) / xscale_;
    return domain_.map == logMap ? std::pow(10.0, v) : v;
}

double XYGraticule::yUserCoordAtReal(double p) {
    ensureScaled();
    if (std::fabs(yscale_) <= 1e-50) return range_.min;
    const double v = (p - yoffset_) / yscale_;
    return range_.map == logMap ? std::pow(10.0, v) : v;
}

XYGraticule* XYGraticule::deltaPixelOffset(int a, int b) {
    QuietMath quiet;
    ensureScaled();
    // The sign makes the contents follow the movement: with 0 to 10 over 101 pixels, a shift of 20
    // to the right gives limits of -2 to 8.
    const double dx = xscale_ == 0 ? 0 : -a / xscale_;
    const double dy = yscale_ == 0 ? 0 : -b / yscale_;
    if (isPolar()) {
        // The polar reference is shifted as a complex number: to real and imaginary parts, moved,
        // then back to magnitude and phase.
        const double re = refMagnitude_ * std::cos(refPhase_) + dx, im = refMagnitude_ * std::sin(refPhase_) + dy;
        refMagnitude_ = std::hypot(re, im);
        refPhase_ = std::atan2(im, re);
    } else {
        for (auto [axis, delta] : {std::pair{&domain_, dx}, std::pair{&range_, dy}}) {
            if (axis->map == logMap) {
                // On a logarithmic axis the shift is in decades, so it multiplies both limits and
                // keeps their ratio.
                axis->min *= std::pow(10.0, delta);
                axis->max *= std::pow(10.0, delta);
            } else {
                axis->min += delta;
                axis->max += delta;
            }
        }
    }
    // Clears the flag directly, so panning sends no change 13 from here, unlike notScaled.
    scaled_ = false;
    return this;
}

XYGraticule* XYGraticule::mapPixelDomainRange(int x1, int x2, int y1, int y2) {
    ensureScaled();
    // An axis whose factor is 0 cannot be read back and keeps these current limits.
    double d1 = domain_.min, d2 = domain_.max, r1 = range_.min, r2 = range_.max;
    {
        QuietMath quiet;
        auto value = [](int p, double offset, double scale, std::int16_t map) {
            const double v = (p - offset) / scale;
            return map == logMap ? std::pow(10.0, v) : v;
        };
        // Both axes are read back before a setter runs, because the setters make the mapping
        // stale. With 0 to 10 over 101 pixels from origin 0, pixels 20 and 50 give 2 and 5. y1
        // supplies the range minimum, so on an upright axis it is the lower edge.
        if (xscale_ != 0) d1 = value(x1, xoffset_, xscale_, domain_.map), d2 = value(x2, xoffset_, xscale_, domain_.map);
        if (yscale_ != 0) r1 = value(y1, yoffset_, yscale_, range_.map), r2 = value(y2, yoffset_, yscale_, range_.map);
    }
    if (isPolar()) {
        // The ordinary limit setters raise an error on a polar scale, so the rectangle goes
        // through the polar mapping instead.
        mapPolarDomainRange(d1, d2, r1, r2);
        notScaled();
    } else {
        mapDomain(d1, d2);
        mapRange(r1, r2);
    }
    return this;
}

// Tic lengths.

int XYGraticule::minorTicSize() const {
    const PackedPoint e = extent();
    // A hundredth of the longer side in whole pixels, but at least 4: a side of 800 gives 8, and
    // one of 300 gives 4.
    return std::max(4, std::max<int>(e.x(), e.y()) / 100);
}

int XYGraticule::topTicSize() const {
    switch (gridType_) {
    case gridFrame: return majorTicSize() + 1;
    case gridAxis: return majorTicSize() + 2;
    // Polar and logarithmic scales get the same 2 as the grids that fall to the default. At a
    // minor size of 8, a linear scale gets 9 here, against 17 for a frame and 18 for axes.
    case gridLines: return isPolar() || domain_.map == logMap ? 2 : minorTicSize() + 1;
    default: return 2;
    }
}

int XYGraticule::sideTicSize() const {
    switch (gridType_) {
    case gridFrame: return majorTicSize() + 1;
    case gridAxis: return majorTicSize() + 2;
    // The same rule as topTicSize, but decided by the range's mapping, so a graph with one
    // logarithmic axis can have different sizes at its top and its sides.
    case gridLines: return isPolar() || range_.map == logMap ? 2 : minorTicSize() + 1;
    default: return 2;
    }
}

}  // namespace qel
