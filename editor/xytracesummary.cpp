#include "editor/xytracesummary.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "editor/quietmath.h"
#include "editor/xygraticule.h"
#include "kinds/tracecurve.h"

namespace qel {

namespace {

// Runs of 16 points, and 16 runs to a run of the level above.
constexpr int leafShift = 4;
constexpr int fanOut = 1 << leafShift;
// How many columns ahead of the one being found their memory is asked for.
constexpr std::int32_t columnsAhead = 4;
constexpr double summaryLargest = std::numeric_limits<double>::max();

std::int32_t roundSaturated(double p) {
    // Within 32 bits the part truncation cuts off is exact, so this rounds as std::round
    // does without its library call, which the column search makes often.
    if (p > -2147483648.0 && p < 2147483647.0) {
        const auto t = static_cast<std::int32_t>(p);
        const double rest = p - t;
        return rest >= 0.5 ? t + 1 : rest <= -0.5 ? t - 1 : t;
    }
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

template <class Span>
void widen(Span& s, double lo, double hi) {
    s.lo = std::min(s.lo, lo), s.hi = std::max(s.hi, hi);
}

// The first t from lo up to hi where off(t) holds, hi when nowhere; off holds from some t
// on. Searched outward from the guess, so a good guess costs a few tests.
template <class Off>
std::int32_t firstOff(std::int32_t lo, std::int32_t hi, std::int32_t guess, Off off) {
    if (lo >= hi) return hi;
    std::int32_t a = lo, b = hi;  // off fails before a and holds at b, or b is hi
    guess = std::clamp(guess, lo, hi - 1);
    if (off(guess)) {
        b = guess;
        for (std::int32_t step = 1; a < b; step *= 2) {
            const std::int32_t t = std::max(a, b - step);
            if (!off(t)) {
                a = t + 1;
                break;
            }
            b = t;
        }
    } else {
        a = guess + 1;
        for (std::int32_t step = 1; a < b; step *= 2) {
            const std::int32_t t = std::min(b - 1, a - 1 + step);
            if (off(t)) {
                b = t;
                break;
            }
            a = t + 1;
        }
    }
    while (a < b) {
        const std::int32_t mid = a + (b - a) / 2;
        if (off(mid)) b = mid;
        else a = mid + 1;
    }
    return a;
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

void TraceSummary::Level::resize(std::size_t n) {
    x.resize(n);
    y.resize(n);
    ends.resize(n);
    plain.resize(n);
}

void TraceSummary::clear() {
    levels_.clear();
    size_ = 0;
    xInOrder_ = true;
}

void TraceSummary::extend(const TraceCurve& xs, const TraceCurve& ys, std::int32_t m) {
    if (m < size_) clear();
    if (m == size_) return;
    if (levels_.empty()) levels_.emplace_back();
    for (std::int32_t j = std::max(size_, 1); xInOrder_ && j < m; ++j) xInOrder_ = !(xs.at(j) < xs.at(j - 1));
    // The last run may be part full: it is made again from its first point.
    std::size_t changed = static_cast<std::size_t>(size_) >> leafShift;
    Level& leaves = levels_[0];
    leaves.resize((static_cast<std::size_t>(m) + fanOut - 1) >> leafShift);
    for (std::size_t i = changed; i < leaves.size(); ++i) {
        const auto begin = static_cast<std::int32_t>(i << leafShift);
        const std::int32_t end = begin + std::min(fanOut, m - begin);
        Span x{summaryLargest, -summaryLargest}, y = x;
        bool plain = true;
        for (std::int32_t j = begin; j < end; ++j) {
            const double a = xs.at(j), b = ys.at(j);
            plain = plain && !std::isnan(a) && !std::isnan(b);
            widen(x, a, a);
            widen(y, b, b);
        }
        leaves.x[i] = x, leaves.y[i] = y, leaves.ends[i] = {ys.at(begin), ys.at(end - 1)}, leaves.plain[i] = plain;
    }
    size_ = m;
    for (std::size_t l = 1; levels_[l - 1].size() > 1; ++l) {
        if (levels_.size() == l) levels_.emplace_back();
        const Level& below = levels_[l - 1];
        Level& level = levels_[l];
        changed >>= leafShift;
        level.resize((below.size() + fanOut - 1) >> leafShift);
        for (std::size_t i = changed; i < level.size(); ++i) {
            const std::size_t first = i << leafShift, last = std::min(first + fanOut, below.size());
            Span x = below.x[first], y = below.y[first];
            bool plain = true;
            for (std::size_t c = first; c < last; ++c) {
                widen(x, below.x[c].lo, below.x[c].hi);
                widen(y, below.y[c].lo, below.y[c].hi);
                plain = plain && below.plain[c];
            }
            level.x[i] = x, level.y[i] = y, level.ends[i] = {below.ends[first].lo, below.ends[last - 1].hi};
            level.plain[i] = plain;
        }
    }
}

bool TraceSummary::limits(double* xlo, double* xhi, double* ylo, double* yhi) const {
    if (size_ == 0) return false;
    const Level& top = levels_.back();
    *xlo = top.x[0].lo, *xhi = top.x[0].hi, *ylo = top.y[0].lo, *yhi = top.y[0].hi;
    return true;
}

void TraceSummary::columnRuns(const TraceCurve& xs, const TraceCurve& ys, const Axis& x, const Axis& y,
                              std::vector<Run>& out) const {
    out.clear();
    if (size_ == 0) return;
    if (xInOrder_ && levels_.back().plain[0]) return inOrderRuns(xs, ys, x, y, out);
    walk(levels_.size() - 1, 0, xs, ys, x, y, out);
}

// With x in order, the points on a column are one stretch: each column's end is
// searched for among the runs near where the last column's width puts it, and only the
// run it falls in is read point by point. Flattened, so that the mapping it calls a dozen
// times a column is inlined: a tenth of its time.
[[gnu::flatten]] void TraceSummary::inOrderRuns(const TraceCurve& xs, const TraceCurve& ys, const Axis& x,
                                                const Axis& y, std::vector<Run>& out) const {
    const Level& leaves = levels_[0];
    const auto numLeaves = static_cast<std::int32_t>(leaves.size());
    std::int32_t stride = 1, width = 0;
    for (std::int32_t i = 0; i < size_;) {
        const std::int64_t ahead = i + std::int64_t{columnsAhead + 1} * width;
        if (ahead < size_) prefetchEnd(xs, ys, static_cast<std::int32_t>(ahead));
        const std::int16_t column = x.pixel(xs.at(i));
        const auto leafOff = [&](std::int32_t k) {
            return x.pixel(leaves.x[static_cast<std::size_t>(k)].hi) != column;
        };
        const std::int32_t k0 = i >> leafShift;
        const std::int32_t k = leafOff(k0) ? k0 : firstOff(k0 + 1, numLeaves, k0 + stride, leafOff);
        std::int32_t j = size_;
        if (k < numLeaves) {
            // All that is read from here on, asked for at once rather than one wait after another.
            prefetchEnd(xs, ys, k << leafShift);
            const std::int32_t run = k << leafShift, begin = std::max(i + 1, run);
            const std::int32_t end = run + std::min(fanOut, size_ - run);
            j = firstOff(begin, end, (begin + end) / 2, [&](std::int32_t t) { return x.pixel(xs.at(t)) != column; });
        }
        const Span s = yExtremes(ys, i, j);
        const std::int16_t a = y.pixel(s.lo), b = y.pixel(s.hi);
        out.push_back({column, y.pixel(ys.at(i)), y.pixel(ys.at(j - 1)), std::min(a, b), std::max(a, b)});
        stride = std::max(1, k - k0);
        width = j - i;
        i = j;
    }
}

// What finding a column's end near point p reads: the points of its run, the run's x
// and the runs around it whose extremes the columns on either side take.
void TraceSummary::prefetchEnd(const TraceCurve& xs, const TraceCurve& ys, std::int32_t p) const {
    if (p >= size_) return;
    const std::int32_t leaf = p >> leafShift, run = leaf << leafShift;
    for (const std::int32_t j : {run, run + fanOut / 2, run + fanOut - 1}) xs.prefetch(j), ys.prefetch(j);
    const Level& leaves = levels_[0];
    __builtin_prefetch(&leaves.x[static_cast<std::size_t>(leaf)]);
    const std::size_t block = static_cast<std::size_t>(leaf) & ~std::size_t{fanOut - 1};
    for (std::size_t k = block; k < std::min(block + fanOut, leaves.size()); k += 4) __builtin_prefetch(&leaves.y[k]);
    if (levels_.size() > 1) __builtin_prefetch(&levels_[1].y[block >> leafShift]);
}

// Points from begin to end: the part runs at either end point by point, the whole runs
// between from the levels, each level's runs up to where the level above takes over.
TraceSummary::Span TraceSummary::yExtremes(const TraceCurve& ys, std::int32_t begin, std::int32_t end) const {
    Span s{HUGE_VAL, -HUGE_VAL};
    auto a = (static_cast<std::size_t>(begin) + fanOut - 1) >> leafShift;
    auto b = static_cast<std::size_t>(end) >> leafShift;
    if (a >= b) {
        for (std::int32_t j = begin; j < end; ++j) widen(s, ys.at(j), ys.at(j));
        return s;
    }
    for (auto j = begin; j < static_cast<std::int32_t>(a << leafShift); ++j) widen(s, ys.at(j), ys.at(j));
    for (auto j = static_cast<std::int32_t>(b << leafShift); j < end; ++j) widen(s, ys.at(j), ys.at(j));
    for (std::size_t l = 0; a < b; ++l) {
        const std::vector<Span>& y = levels_[l].y;
        for (; a < b && (a & (fanOut - 1)); ++a) widen(s, y[a].lo, y[a].hi);
        for (; a < b && (b & (fanOut - 1)); --b) widen(s, y[b - 1].lo, y[b - 1].hi);
        a >>= leafShift, b >>= leafShift;
    }
    return s;
}

// A run whose values all land on one column is taken whole: the mapping keeps the
// order of values, so its extremes' pixels are the extremes of its points' pixels.
void TraceSummary::walk(std::size_t level, std::size_t i, const TraceCurve& xs, const TraceCurve& ys, const Axis& x,
                        const Axis& y, std::vector<Run>& out) const {
    const Level& n = levels_[level];
    if (n.plain[i]) {
        const std::int16_t column = x.pixel(n.x[i].lo);
        if (x.pixel(n.x[i].hi) == column) {
            addToRuns(out, column, y.pixel(n.ends[i].lo), y.pixel(n.ends[i].hi), y.pixel(n.y[i].lo),
                      y.pixel(n.y[i].hi));
            return;
        }
    }
    if (level == 0) {
        const auto begin = static_cast<std::int32_t>(i << leafShift);
        const std::int32_t end = begin + std::min(fanOut, size_ - begin);
        for (std::int32_t j = begin; j < end; ++j) {
            const std::int16_t py = y.pixel(ys.at(j));
            addToRuns(out, x.pixel(xs.at(j)), py, py, py, py);
        }
        return;
    }
    const std::size_t first = i << leafShift, last = std::min(first + fanOut, levels_[level - 1].size());
    for (std::size_t c = first; c < last; ++c) walk(level - 1, c, xs, ys, x, y, out);
}

}  // namespace qel
