/*
 * Turns the curves of a model into pixel polylines on a scale and keeps them in step as points are
 * added. Data goes from paired x and y curves into one summary per pair, whose limits make up the
 * trace's extent, and then through the scale's axes into pixel segments. needsRescale_ asks for
 * the summaries to be brought up to date and pixelsValid_ tells whether the segments match them;
 * both are settled on demand, with rescale before makePixels. A scale must be set before values
 * are converted to pixels, and its change notices set the rescale flag.
 */
#include "editor/xytrace.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "editor/quietmath.h"
#include "editor/xygraticule.h"
#include "kinds/tracecurve.h"
#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(XYTrace, nullptr);

namespace {

constexpr double xytraceLargest = std::numeric_limits<double>::max();

}  // namespace

Object* XYTrace::initialize() {
    super::initialize();
    penNumber(1);
    resetExtent();
    return this;
}

Object* XYTrace::free() {
    // Leaves the scale's dependents first, so that the scale does not notify a freed trace.
    if (scale_) scale_->removeDependent(this);
    return super::free();
}

XYTrace* XYTrace::modelTraceNum(XYTraceModel* model, int t) {
    model_ = model;
    traceNum_ = t;
    needsRescale_ = true;
    return this;
}

XYTrace* XYTrace::scale(XYGraticule* s) {
    if (scale_) scale_->removeDependent(this);
    scale_ = s;
    needsRescale_ = true;
    if (s) s->addDependent(this);
    return this;
}

XYTrace* XYTrace::penNumber(std::int16_t pen) {
    penNumber_ = pen;
    colorIndex_ = colorIndexForPen(pen);
    return this;
}

XYTrace* XYTrace::lineType(std::int16_t t) {
    if (t < 0 || t > 9) errorNumberWithStrWithIntWithInt(401, "Line Type", 0, 9);
    lineType_ = t;
    return this;
}

XYTrace* XYTrace::pointType(std::int16_t t) {
    if (t < 0 || t > 17) errorNumberWithStrWithIntWithInt(401, "Point Type", 0, 17);
    pointType_ = t;
    return this;
}

void XYTrace::updateBecauseChangedAt(Object* sender, Change change, int index) {
    const int code = static_cast<int>(change);
    // Setting just a flag lets several scale changes in a row cost one rescale.
    if (sender == scale_ && (code == 13 || code == 0)) needsRescale_ = true;
    super::updateBecauseChangedAt(sender, change, index);
}

XYTrace* XYTrace::clear() {
    clearNoRescale();
    needsRescale_ = true;
    return this;
}

XYTrace* XYTrace::clearNoRescale() {
    summaries_.clear();
    segments_.clear();
    // Without points there are no pixels to make, so the empty segments count as valid.
    pixelsValid_ = true;
    ++pixelsVersion_;
    resetExtent();
    return this;
}

void XYTrace::resetExtent() {
    // The extent starts inside out, so the first limits merged set both ends.
    dataMinX_ = dataMinY_ = xytraceLargest;
    dataMaxX_ = dataMaxY_ = -xytraceLargest;
}

std::int32_t XYTrace::numPoints() const {
    std::int32_t n = 0;
    for (const TraceSummary& s : summaries_) n += s.size();
    return n;
}

XYTrace::Curves XYTrace::curves() const {
    // Lets callers read the lists of a trace without a model and needs no null check. The count is
    // that of full pairs: 3 x curves and 2 y curves give 2.
    static const std::vector<TraceCurve*> none;
    if (!model_) return {&none, &none, 0};
    const auto& xs = model_->xmodelForTrace(traceNum_);
    const auto& ys = model_->ymodelForTrace(traceNum_);
    return {&xs, &ys, std::min(xs.size(), ys.size())};
}

// Value to pixel.

std::int32_t XYTrace::scaleValue(double v, bool clip, double scale, double offset, std::int16_t map) {
    return TraceSummary::Axis{scale, offset, map}.pixelAt(v, clip);
}

std::int32_t XYTrace::scaleXValue(double v, bool clip) {
    return scaleValue(v, clip, scale_->xscale(), scale_->xoffset(), scale_->domain().map);
}

std::int32_t XYTrace::scaleYValue(double v, bool clip) {
    return scaleValue(v, clip, scale_->yscale(), scale_->yoffset(), scale_->range().map);
}

double XYTrace::realScaleValue(double v, double scale, double offset, std::int16_t map) {
    // Zero and negative values have no logarithm. They go far beyond the low end of the axis, on
    // the side given by the sign of the scale.
    if (map == logMap) return v <= 0 ? -2147483647.0 * (scale >= 0 ? 1 : -1) : offset + scale * std::log10(v);
    return offset + scale * v;
}

double XYTrace::realScaleXValue(double v) {
    return realScaleValue(v, scale_->xscale(), scale_->xoffset(), scale_->domain().map);
}

double XYTrace::realScaleYValue(double v) {
    return realScaleValue(v, scale_->yscale(), scale_->yoffset(), scale_->range().map);
}

TraceSummary::Axis XYTrace::xAxis() const { return {scale_->xscale(), scale_->xoffset(), scale_->domain().map}; }
TraceSummary::Axis XYTrace::yAxis() const { return {scale_->yscale(), scale_->yoffset(), scale_->range().map}; }

void XYTrace::mergeLimits(const TraceSummary& s) {
    double xlo, xhi, ylo, yhi;
    if (!s.limits(&xlo, &xhi, &ylo, &yhi)) return;
    dataMinX_ = std::min(dataMinX_, xlo), dataMaxX_ = std::max(dataMaxX_, xhi);
    dataMinY_ = std::min(dataMinY_, ylo), dataMaxY_ = std::max(dataMaxY_, yhi);
}

// The points already taken in stay as they were: a curve whose values change is cleared first.
XYTrace* XYTrace::rescale() {
    const Curves c = curves();
    // With no curves needsRescale_ is left as it is, so a pending rescale looks at the model again
    // on the next use.
    if (c.count == 0) {
        clearNoRescale();
        return this;
    }
    resetExtent();
    ++pixelsVersion_;
    pixelsValid_ = false;
    // This does not shrink the list: summaries beyond the curve count stay until
    // updateTraceDataWithin finds too many and starts over.
    summaries_.resize(std::max(summaries_.size(), c.count));
    for (std::size_t k = 0; k < c.count; ++k) {
        const TraceCurve& xk = *(*c.xs)[k];
        const TraceCurve& yk = *(*c.ys)[k];
        summaries_[k].extend(xk, yk, std::min(xk.size(), yk.size()));
        mergeLimits(summaries_[k]);
    }
    needsRescale_ = false;
    return this;
}

const std::vector<XYTrace::Points>& XYTrace::segments() {
    if (needsRescale_) rescale();
    makePixels();
    return segments_;
}

void XYTrace::makePixels() {
    if (pixelsValid_) return;
    const Curves c = curves();
    const TraceSummary::Axis ax = xAxis(), ay = yAxis();
    QuietMath quiet;
    segments_.resize(summaries_.size());
    for (std::size_t k = 0; k < summaries_.size(); ++k) {
        Points& seg = segments_[k];
        seg.clear();
        if (k >= c.count) continue;
        const TraceCurve& xk = *(*c.xs)[k];
        const TraceCurve& yk = *(*c.ys)[k];
        // The model may have grown or shrunk since its points were taken in, so the conversion
        // stops at the shortest of the three.
        const std::int32_t m = std::min({summaries_[k].size(), xk.size(), yk.size()});
        seg.resize(static_cast<std::size_t>(m));
        for (std::int32_t j = 0; j < m; ++j)
            seg[static_cast<std::size_t>(j)] = PackedPoint(ax.pixel(xk.at(j)), ay.pixel(yk.at(j)));
    }
    pixelsValid_ = true;
}

// New points at the end of curve k, up to m.
void XYTrace::appendPoints(std::size_t k, std::int32_t m) {
    const Curves c = curves();
    const TraceCurve& xk = *(*c.xs)[k];
    const TraceCurve& yk = *(*c.ys)[k];
    TraceSummary& s = summaries_[k];
    const std::int32_t have = s.size();
    s.extend(xk, yk, m);
    mergeLimits(s);
    // Invalid pixels are left to makePixels, which converts the whole curve. Valid ones stay, and
    // points have to m - 1 are added behind them.
    if (!pixelsValid_) return;
    segments_.resize(summaries_.size());
    const TraceSummary::Axis ax = xAxis(), ay = yAxis();
    QuietMath quiet;
    for (std::int32_t j = have; j < m; ++j) segments_[k].emplace_back(ax.pixel(xk.at(j)), ay.pixel(yk.at(j)));
}

void XYTrace::updateTraceDataWithin(DispDriver& d, Region* clip, bool draw) {
    if (needsRescale_) {
        rescale();
        if (draw) displayClipBy(d, clip);
        return;
    }
    const Curves c = curves();
    if (c.count == 0) {
        clearNoRescale();
        return;
    }
    // Extending summaries cannot take anything back, so fewer curves, or further down a curve with
    // fewer points, means starting from nothing.
    if (summaries_.size() > c.count) {
        clearNoRescale();
        rescale();
        if (draw) displayClipBy(d, clip);
        return;
    }
    summaries_.resize(c.count);
    if (pixelsValid_) segments_.resize(c.count);
    for (std::size_t k = 0; k < c.count; ++k) {
        const TraceCurve& xk = *(*c.xs)[k];
        const TraceCurve& yk = *(*c.ys)[k];
        const std::int32_t m = std::min(xk.size(), yk.size());
        const std::int32_t have = summaries_[k].size();
        if (have > m) {
            clearNoRescale();
            rescale();
            if (draw) displayClipBy(d, clip);
            return;
        }
        // With 10 points before and 12 now, points 10 and 11 are appended and drawing starts at
        // index 9, which joins the old end to the new part. A curve without new points is drawn
        // from index 0.
        if (have < m) appendPoints(k, m);
        // Only what is new is drawn, from the last point that was there before.
        if (draw) drawCurve(d, k, have == m ? 0 : std::max(have - 1, 0), clip);
    }
}

void XYTrace::displayClipBy(DispDriver& d, Region* clip) {
    if (needsRescale_) rescale();
    for (std::size_t k = 0; k < summaries_.size(); ++k) drawCurve(d, k, 0, clip);
}

// Auto-scaling limits.

void XYTrace::findMinMax(bool domain, double* lo, double* hi) {
    // Half the largest value marks that no point was seen: an empty curve leaves mn and mx at the
    // full value, which cannot displace it. The scan reads the model and not the summaries, so
    // points not yet taken in count too.
    double wmin = xytraceLargest / 2, wmax = -xytraceLargest / 2;
    const Curves c = curves();
    for (std::size_t k = 0; k < c.count; ++k) {
        const TraceCurve& xk = *(*c.xs)[k];
        const TraceCurve& yk = *(*c.ys)[k];
        const TraceCurve& v = domain ? xk : yk;
        const std::int32_t n = std::min(xk.size(), yk.size());
        double mn = xytraceLargest, mx = -xytraceLargest;
        for (std::int32_t j = 0; j < n; ++j) {
            // With the running value as first argument, a NaN fails the comparison and is passed
            // over.
            mn = std::min(mn, v.at(j));
            mx = std::max(mx, v.at(j));
        }
        wmin = std::min(wmin, mn);
        wmax = std::max(wmax, mx);
    }
    const XYGraticule::Axis& axis = domain ? scale_->domain() : scale_->range();
    if (wmax != -xytraceLargest / 2) {
        // These point types bring 0 into a linear range: values from 3 to 8 give 0 to 8.
        if (!domain && axis.map == linearMap && (pointType_ == 5 || pointType_ == 6)) {
            wmax = std::max(wmax, 0.0);
            wmin = std::min(wmin, 0.0);
        }
        *lo = wmin;
        *hi = wmax;
        // Holds the low end within logCycles decades of the top: a top of 1000 with 3 cycles gives
        // at least 1. The extent stored below keeps the minimum without this floor.
        if (axis.map == logMap) *lo = std::max(*lo, wmax / std::pow(10.0, axis.logCycles));
    } else {
        *lo = axis.min;
        *hi = axis.max;
    }
    (domain ? dataMinX_ : dataMinY_) = wmin;
    (domain ? dataMaxX_ : dataMaxY_) = wmax;
}

void XYTrace::findDomainMinMax(double* lo, double* hi) { findMinMax(true, lo, hi); }
void XYTrace::findRangeMinMax(double* lo, double* hi) { findMinMax(false, lo, hi); }

double XYTrace::maxRadius() {
    double best = 0;
    const Curves c = curves();
    for (std::size_t k = 0; k < c.count; ++k) {
        const TraceCurve& xk = *(*c.xs)[k];
        const TraceCurve& yk = *(*c.ys)[k];
        const std::int32_t n = std::min(xk.size(), yk.size());
        // Squares are compared and the root is taken once at the end; without points the answer is
        // 0.
        for (std::int32_t j = 0; j < n; ++j) best = std::max(best, xk.at(j) * xk.at(j) + yk.at(j) * yk.at(j));
    }
    return std::sqrt(best);
}

std::int32_t XYTrace::minXValue() {
    if (needsRescale_) rescale();
    double v = dataMinX_;
    // The merged extent has no log floor, so the one from findMinMax is applied here again: a
    // maximum of 1000 with 2 cycles starts at 10 or above. The answer is the pixel of the smallest
    // value, which need not be the smallest pixel.
    if (scale_->domain().map == logMap) v = std::max(v, dataMaxX_ / std::pow(10.0, scale_->domain().logCycles));
    return scaleXValue(v, false);
}

std::int32_t XYTrace::maxXValue() {
    if (needsRescale_) rescale();
    return scaleXValue(dataMaxX_, false);
}

std::int32_t XYTrace::minYValue() {
    if (needsRescale_) rescale();
    double v = dataMinY_;
    if (scale_->range().map == logMap) v = std::max(v, dataMaxY_ / std::pow(10.0, scale_->range().logCycles));
    return scaleYValue(v, false);
}

std::int32_t XYTrace::maxYValue() {
    if (needsRescale_) rescale();
    return scaleYValue(dataMaxY_, false);
}

XYTrace* XYTrace::deltaPixelOffset(int dx, int dy) {
    ++pixelsVersion_;
    // Pixels not made yet are made from the scale, which has moved already.
    if (!pixelsValid_) return this;
    for (Points& seg : segments_)
        for (PackedPoint& p : seg) {
            int x = p.x(), y = p.y();
            if (dx > 0) {
                // A pixel at the limit may have been cut off there, its true place lost. Pushing
                // it further out changes nothing, but bringing it back in needs the data, so the
                // trace asks for a rescale and stops; the segments, shifted in part, are then made
                // anew.
                if (x <= -pixelLimit) return needsRescale_ = true, this;
                x = std::min<int>(x + dx, pixelLimit);
            } else if (dx < 0) {
                if (x >= pixelLimit) return needsRescale_ = true, this;
                x = std::max<int>(x + dx, -pixelLimit);
            }
            if (dy > 0) {
                if (y <= -pixelLimit) return needsRescale_ = true, this;
                y = std::min<int>(y + dy, pixelLimit);
            } else if (dy < 0) {
                if (y >= pixelLimit) return needsRescale_ = true, this;
                y = std::max<int>(y + dy, -pixelLimit);
            }
            p = PackedPoint(x, y);
        }
    return this;
}

}  // namespace qel
