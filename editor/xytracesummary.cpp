#include "editor/xytracesummary.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "editor/quietmath.h"
#include "editor/xygraticule.h"
#include "kinds/tracecurve.h"

namespace qel {

namespace {

constexpr int leafShift = 4;
constexpr double summaryLargest = std::numeric_limits<double>::max();

std::int32_t roundSaturated(double p) {
    const double r = std::round(p);
    if (!(r >= -2147483648.0)) return r > 0 ? 2147483647 : -2147483647 - 1;
    return r > 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(r);
}

// The pieces of a column's run as they are found, merged while they stay on one column.
void addToRuns(std::vector<TraceSummary::Run>& out, std::int16_t x, std::int16_t first, std::int16_t last,
               std::int16_t a, std::int16_t b) {
    const std::int16_t lo = std::min(a, b), hi = std::max(a, b);
    if (!out.empty() && out.back().x == x) {
        TraceSummary::Run& r = out.back();
        r.last = last;
        r.lo = std::min(r.lo, lo);
        r.hi = std::max(r.hi, hi);
        return;
    }
    out.push_back({x, first, last, lo, hi});
}

}  // namespace

std::int32_t TraceSummary::Axis::pixelAt(double v, bool clip) const {
    const double s = scale >= 0 ? 1 : -1;
    if (std::isnan(v) || v > summaryLargest / 2) return static_cast<std::int32_t>(pixelLimit * s);
    if (v < -summaryLargest / 2) return static_cast<std::int32_t>(-pixelLimit * s);
    double u = v;
    if (map == logMap) {
        if (v <= 0) return static_cast<std::int32_t>(-pixelLimit * s);
        QuietMath quiet;
        u = std::log10(v);
    }
    double p = u > 1e250 ? HUGE_VAL * s : u < -1e250 ? -HUGE_VAL * s : offset + scale * u;
    if (clip) p = std::clamp(p, -pixelLimit, pixelLimit);
    return roundSaturated(p);
}

std::int16_t TraceSummary::Axis::pixel(double v) const {
    if (std::isnan(v)) return static_cast<std::int16_t>(-pixelLimit);
    return static_cast<std::int16_t>(pixelAt(v, true));
}

void TraceSummary::clear() {
    levels_.clear();
    size_ = 0;
}

void TraceSummary::extend(const TraceCurve& xs, const TraceCurve& ys, std::int32_t m) {
    if (m < size_) clear();
    if (m == size_) return;
    if (levels_.empty()) levels_.emplace_back();
    // The last leaf may be part full: it is made again from its first point.
    std::size_t changed = static_cast<std::size_t>(size_) >> leafShift;
    std::vector<Node>& leaves = levels_[0];
    leaves.resize((static_cast<std::size_t>(m) + (1u << leafShift) - 1) >> leafShift);
    for (std::size_t i = changed; i < leaves.size(); ++i) {
        const auto begin = static_cast<std::int32_t>(i << leafShift);
        const std::int32_t end = std::min(begin + (1 << leafShift), m);
        Node n{summaryLargest, -summaryLargest, summaryLargest, -summaryLargest, ys.at(begin), ys.at(end - 1), true};
        for (std::int32_t j = begin; j < end; ++j) {
            const double x = xs.at(j), y = ys.at(j);
            n.plain = n.plain && !std::isnan(x) && !std::isnan(y);
            n.xlo = std::min(n.xlo, x), n.xhi = std::max(n.xhi, x);
            n.ylo = std::min(n.ylo, y), n.yhi = std::max(n.yhi, y);
        }
        leaves[i] = n;
    }
    size_ = m;
    for (std::size_t l = 1; levels_[l - 1].size() > 1; ++l) {
        if (levels_.size() == l) levels_.emplace_back();
        const std::vector<Node>& below = levels_[l - 1];
        std::vector<Node>& level = levels_[l];
        changed >>= 1;
        level.resize((below.size() + 1) / 2);
        for (std::size_t i = changed; i < level.size(); ++i) {
            Node n = below[2 * i];
            if (2 * i + 1 < below.size()) {
                const Node& b = below[2 * i + 1];
                n.plain = n.plain && b.plain;
                n.xlo = std::min(n.xlo, b.xlo), n.xhi = std::max(n.xhi, b.xhi);
                n.ylo = std::min(n.ylo, b.ylo), n.yhi = std::max(n.yhi, b.yhi);
                n.ylast = b.ylast;
            }
            level[i] = n;
        }
    }
}

bool TraceSummary::limits(double* xlo, double* xhi, double* ylo, double* yhi) const {
    if (size_ == 0) return false;
    const Node& top = levels_.back()[0];
    *xlo = top.xlo, *xhi = top.xhi, *ylo = top.ylo, *yhi = top.yhi;
    return true;
}

void TraceSummary::columnRuns(const TraceCurve& xs, const TraceCurve& ys, const Axis& x, const Axis& y,
                              std::vector<Run>& out) const {
    out.clear();
    if (size_ > 0) walk(levels_.size() - 1, 0, xs, ys, x, y, out);
}

// A run whose values all land on one column is taken whole: the mapping keeps the
// order of values, so its extremes' pixels are the extremes of its points' pixels.
void TraceSummary::walk(std::size_t level, std::size_t i, const TraceCurve& xs, const TraceCurve& ys, const Axis& x,
                        const Axis& y, std::vector<Run>& out) const {
    const Node& n = levels_[level][i];
    if (n.plain) {
        const std::int16_t column = x.pixel(n.xlo);
        if (x.pixel(n.xhi) == column) {
            addToRuns(out, column, y.pixel(n.yfirst), y.pixel(n.ylast), y.pixel(n.ylo), y.pixel(n.yhi));
            return;
        }
    }
    if (level == 0) {
        const auto begin = static_cast<std::int32_t>(i << leafShift);
        const std::int32_t end = std::min(begin + (1 << leafShift), size_);
        for (std::int32_t j = begin; j < end; ++j) {
            const std::int16_t py = y.pixel(ys.at(j));
            addToRuns(out, x.pixel(xs.at(j)), py, py, py, py);
        }
        return;
    }
    walk(level - 1, 2 * i, xs, ys, x, y, out);
    if (2 * i + 1 < levels_[level - 1].size()) walk(level - 1, 2 * i + 1, xs, ys, x, y, out);
}

}  // namespace qel
