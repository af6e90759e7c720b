#include "editor/xytracesummary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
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

// A low and a negated high side by side: one packed minimum widens both.
using Pair = double __attribute__((vector_size(2 * sizeof(double))));

Pair least(Pair a, Pair b) { return a < b ? a : b; }

template <class Reach>
Pair pairOf(const Reach& r) {
    static_assert(sizeof(Reach) == sizeof(Pair));
    Pair p;
    std::memcpy(&p, &r, sizeof p);
    return p;
}

// Two values' pixels as Axis::pixel gives them: on a linear axis, values of |v| <= 1e250
// side by side without a branch (the clip keeps them within 32 bits), for the four
// conversions each column takes.
void pixelsOf(const TraceSummary::Axis& axis, Pair v, std::int16_t& a, std::int16_t& b) {
    if (axis.map == logMap || !(std::abs(v[0]) <= 1e250 && std::abs(v[1]) <= 1e250)) {
        a = axis.pixel(v[0]), b = axis.pixel(v[1]);
        return;
    }
    using Whole = decltype(v < v);
    const Pair limit = {pixelLimit, pixelLimit};
    Pair p = axis.offset + axis.scale * v;
    p = p < -limit ? -limit : p;
    p = p > limit ? limit : p;
    const auto t = __builtin_convertvector(p, Whole);
    const Pair rest = p - __builtin_convertvector(t, Pair);
    // A true comparison is -1: half or more away from the truncation moves one further out.
    const Whole r = t - (rest >= 0.5) + (rest <= -0.5);
    a = static_cast<std::int16_t>(r[0]), b = static_cast<std::int16_t>(r[1]);
}

// The packed minimum of p with the n pairs from r on, taken in two chains that overlap.
template <class Reach>
Pair leastOver(Pair p, const Reach* r, std::size_t n) {
    Pair q = p;
    std::size_t k = 0;
    for (; k + 2 <= n; k += 2) p = least(p, pairOf(r[k])), q = least(q, pairOf(r[k + 1]));
    if (k < n) p = least(p, pairOf(r[k]));
    return least(p, q);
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

// Doubles as unsigned integers in the order of their values (NaN aside), so that the
// values between two are searched as the numbers between two.
std::uint64_t orderKey(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    return bits >> 63 ? ~bits : bits | std::uint64_t{1} << 63;
}

double valueOfKey(std::uint64_t k) {
    return std::bit_cast<double>(k >> 63 ? k & ~(std::uint64_t{1} << 63) : ~k);
}

// The last values found on the axis asked about last, a slot for each column modulo the
// table's size: the curves of a plot share their x axis, and each search for a column's
// last value takes several conversions.
class ColumnEdgeMemo {
public:
    double lastValueOn(const TraceSummary::Axis& axis, std::int16_t column) {
        if (!sameAxis(axis)) {
            axis_ = axis;
            // Slots of an older axis no longer match; a wrapped count clears them.
            if (++generation_ == 0) entries_.fill({}), generation_ = 1;
        }
        Entry& e = entries_[static_cast<std::uint16_t>(column) % entries_.size()];
        if (e.generation != generation_ || e.column != column) e = {generation_, column, axis.lastValueOn(column)};
        return e.value;
    }

private:
    struct Entry {
        std::uint32_t generation = 0;
        std::int16_t column = 0;
        double value = 0;
    };
    bool sameAxis(const TraceSummary::Axis& a) const {
        return std::bit_cast<std::uint64_t>(a.scale) == std::bit_cast<std::uint64_t>(axis_.scale) &&
               std::bit_cast<std::uint64_t>(a.offset) == std::bit_cast<std::uint64_t>(axis_.offset) && a.map == axis_.map;
    }
    TraceSummary::Axis axis_;
    std::uint32_t generation_ = 1;  // empty slots hold 0
    std::array<Entry, 1024> entries_{};
};

ColumnEdgeMemo& columnEdges() {
    thread_local ColumnEdgeMemo memo;
    return memo;
}

}  // namespace

// Found from the mapping itself, so that a value compared against it lands on the
// column its conversion puts it on, to the last bit: the inverse mapping only guesses
// where to look.
double TraceSummary::Axis::lastValueOn(std::int16_t column) const {
    const int d = scale >= 0 ? 1 : -1;
    if (d * column >= pixelLimit) return HUGE_VAL;
    const auto past = [&](std::uint64_t k) { return d * pixel(valueOfKey(k)) > d * column; };
    const double u = (column + d * 0.5 - offset) / scale;
    double guess = u;
    if (map == logMap) {
        QuietMath quiet;
        guess = std::pow(10.0, u);
    }
    if (!std::isfinite(guess)) guess = 0;
    // -inf is on the first column or before it, +inf past every column but the last.
    std::uint64_t lo = orderKey(-HUGE_VAL), hi = orderKey(HUGE_VAL);
    const std::uint64_t g = orderKey(guess);
    if (past(g)) {
        hi = g;
        for (std::uint64_t step = 1; step <= (hi - lo) / 2; step *= 2) {
            if (!past(hi - step)) {
                lo = hi - step;
                break;
            }
            hi -= step;
        }
    } else {
        lo = g;
        for (std::uint64_t step = 1; step <= (hi - lo) / 2; step *= 2) {
            if (past(lo + step)) {
                hi = lo + step;
                break;
            }
            lo += step;
        }
    }
    while (hi - lo > 1) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        (past(mid) ? hi : lo) = mid;
    }
    return valueOfKey(lo);
}

std::int32_t TraceSummary::Axis::pixelAt(double v, bool clip) const {
    // The common case first: the checks below pass a linear axis's finite values through to this.
    if (map != logMap && std::abs(v) <= 1e250) {
        const double p = offset + scale * v;
        return roundSaturated(clip ? std::clamp(p, -pixelLimit, pixelLimit) : p);
    }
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
    blockHead.resize(n);
    blockTail.resize(n);
    plain.resize(n);
}

void TraceSummary::Level::joinBlocks(std::size_t i) {
    const std::size_t n = size();
    for (std::size_t first = i & ~std::size_t{fanOut - 1}; first < n; first += fanOut) {
        const std::size_t last = std::min(first + fanOut, n);
        Pair h = pairOf(y[first]), t = pairOf(y[last - 1]);
        for (std::size_t c = first; c < last; ++c) {
            h = least(h, pairOf(y[c]));
            blockHead[c] = {h[0], h[1]};
        }
        for (std::size_t c = last; c-- > first;) {
            t = least(t, pairOf(y[c]));
            blockTail[c] = {t[0], t[1]};
        }
    }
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
        leaves.x[i] = x, leaves.y[i] = {y.lo, -y.hi}, leaves.ends[i] = {ys.at(begin), ys.at(end - 1)};
        leaves.plain[i] = plain;
    }
    leaves.joinBlocks(changed);
    size_ = m;
    for (std::size_t l = 1; levels_[l - 1].size() > 1; ++l) {
        if (levels_.size() == l) levels_.emplace_back();
        const Level& below = levels_[l - 1];
        Level& level = levels_[l];
        changed >>= leafShift;
        level.resize((below.size() + fanOut - 1) >> leafShift);
        for (std::size_t i = changed; i < level.size(); ++i) {
            const std::size_t first = i << leafShift, last = std::min(first + fanOut, below.size());
            Span x = below.x[first];
            bool plain = true;
            for (std::size_t c = first; c < last; ++c) {
                widen(x, below.x[c].lo, below.x[c].hi);
                plain = plain && below.plain[c];
            }
            const Pair y = leastOver(pairOf(below.y[first]), &below.y[first], last - first);
            level.x[i] = x, level.y[i] = {y[0], y[1]}, level.ends[i] = {below.ends[first].lo, below.ends[last - 1].hi};
            level.plain[i] = plain;
        }
        level.joinBlocks(changed);
    }
}

bool TraceSummary::limits(double* xlo, double* xhi, double* ylo, double* yhi) const {
    if (size_ == 0) return false;
    const Level& top = levels_.back();
    *xlo = top.x[0].lo, *xhi = top.x[0].hi, *ylo = top.y[0].lo, *yhi = -top.y[0].negHi;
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
// searched for near where the last column's width puts it, among the runs and then
// point by point in the one run it falls in. The search compares values against the
// column's last value, and the next column is the one after when its first value is
// at most that column's last, so a column converts a handful of values, not one a test.
// Flattened, so that the mapping it calls is inlined.
[[gnu::flatten]] void TraceSummary::inOrderRuns(const TraceCurve& xs, const TraceCurve& ys, const Axis& x,
                                                const Axis& y, std::vector<Run>& out) const {
    const Level& leaves = levels_[0];
    const auto numLeaves = static_cast<std::int32_t>(leaves.size());
    const int d = x.scale >= 0 ? 1 : -1;  // the next column in the order of values
    ColumnEdgeMemo& edges = columnEdges();
    std::int32_t width = 0;
    std::int16_t column = x.pixel(xs.at(0));
    // The points in order take each column between the ends' at most once.
    out.reserve(static_cast<std::size_t>(std::abs(x.pixel(xs.at(size_ - 1)) - column)) + 1);
    // The points after i are on the column while their values are at most this.
    double last = edges.lastValueOn(x, column);
    for (std::int32_t i = 0; i < size_;) {
        const std::int64_t ahead = i + std::int64_t{columnsAhead + 1} * width;
        if (ahead < size_) prefetchEnd(xs, ys, static_cast<std::int32_t>(ahead));
        const auto guess = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{i} + width, size_ - 1));
        const auto leafOff = [&](std::int32_t k) { return leaves.x[static_cast<std::size_t>(k)].hi > last; };
        const std::int32_t k0 = i >> leafShift;
        const std::int32_t k = leafOff(k0) ? k0 : firstOff(k0 + 1, numLeaves, guess >> leafShift, leafOff);
        std::int32_t j = size_;
        if (k < numLeaves) {
            // All that is read from here on, asked for at once rather than one wait after another.
            prefetchEnd(xs, ys, k << leafShift);
            const std::int32_t run = k << leafShift, begin = std::max(i + 1, run);
            const std::int32_t end = run + std::min(fanOut, size_ - run);
            j = firstOff(begin, end, guess, [&](std::int32_t t) { return xs.at(t) > last; });
        }
        const Reach s = yExtremes(ys, i, j);
        std::int16_t a, b, first, end;
        pixelsOf(y, Pair{s.lo, -s.negHi}, a, b);
        pixelsOf(y, Pair{ys.at(i), ys.at(j - 1)}, first, end);
        out.push_back({column, first, end, std::min(a, b), std::max(a, b)});
        width = j - i;
        i = j;
        if (i == size_) break;
        const double v = xs.at(i);
        const auto next = static_cast<std::int16_t>(column + d);
        const double nextLast = edges.lastValueOn(x, next);
        if (v <= nextLast) {
            column = next, last = nextLast;
        } else {
            column = x.pixel(v), last = edges.lastValueOn(x, column);
        }
    }
}

// What finding a column's end near point p reads: the points of its run, the run's x
// and extremes, and the block extremes the columns on either side take on the two
// lowest levels.
void TraceSummary::prefetchEnd(const TraceCurve& xs, const TraceCurve& ys, std::int32_t p) const {
    if (p >= size_) return;
    const std::int32_t leaf = p >> leafShift, run = leaf << leafShift;
    for (const std::int32_t j : {run, run + fanOut / 2, run + fanOut - 1}) xs.prefetch(j), ys.prefetch(j);
    const auto k = static_cast<std::size_t>(leaf);
    const Level& leaves = levels_[0];
    __builtin_prefetch(&leaves.x[k]);
    for (const Reach* r : {&leaves.y[k], &leaves.blockHead[k], &leaves.blockTail[k]}) __builtin_prefetch(r);
    if (levels_.size() > 1) {
        const Level& above = levels_[1];
        const std::size_t c = k >> leafShift;
        for (const Reach* r : {&above.y[c], &above.blockHead[c], &above.blockTail[c]}) __builtin_prefetch(r);
    }
}

// Points from begin to end: the whole runs from the levels, a part block at either end in
// one read and the blocks between on the level above; then the part runs at either end
// point by point, unless their run's extremes lie within what the whole runs hold.
TraceSummary::Reach TraceSummary::yExtremes(const TraceCurve& ys, std::int32_t begin, std::int32_t end) const {
    Span s{HUGE_VAL, -HUGE_VAL};
    auto a = (static_cast<std::size_t>(begin) + fanOut - 1) >> leafShift;
    auto b = static_cast<std::size_t>(end) >> leafShift;
    if (a >= b) {
        for (std::int32_t j = begin; j < end; ++j) widen(s, ys.at(j), ys.at(j));
        return {s.lo, -s.hi};
    }
    const auto firstWhole = static_cast<std::int32_t>(a << leafShift);
    const auto pastWhole = static_cast<std::int32_t>(b << leafShift);
    Pair p = {HUGE_VAL, HUGE_VAL};
    constexpr std::size_t inBlock = fanOut - 1;
    for (std::size_t l = 0; a < b; ++l) {
        const Level& level = levels_[l];
        if (a >> leafShift == (b - 1) >> leafShift) {
            if ((a & inBlock) == 0) p = least(p, pairOf(level.blockHead[b - 1]));
            else if ((b & inBlock) == 0 || b == level.size()) p = least(p, pairOf(level.blockTail[a]));
            else p = leastOver(p, &level.y[a], b - a);
            break;
        }
        // The blocks between the two part ones are taken whole on the level above.
        if (a & inBlock) p = least(p, pairOf(level.blockTail[a]));
        if (b & inBlock) p = least(p, pairOf(level.blockHead[b - 1]));
        a = (a + inBlock) >> leafShift, b >>= leafShift;
    }
    const auto part = [&](std::int32_t from, std::int32_t to) {
        if (from >= to) return;
        const Pair r = pairOf(levels_[0].y[static_cast<std::size_t>(from) >> leafShift]);
        if (r[0] >= p[0] && r[1] >= p[1]) return;
        for (std::int32_t j = from; j < to; ++j) widen(s, ys.at(j), ys.at(j));
    };
    part(begin, firstWhole);
    part(pastWhole, end);
    p = least(p, Pair{s.lo, -s.hi});
    return {p[0], p[1]};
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
                      y.pixel(-n.y[i].negHi));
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
