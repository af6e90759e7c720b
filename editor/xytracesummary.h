#pragma once

// The extremes of one curve of a trace over runs of its points, kept as values so that
// they hold whatever the scale. A plot whose scale changed finds which points share a
// pixel column from these runs instead of converting every point, so that drawing costs
// what the plot's columns cost. Built as the points arrive; the points before stay as
// they were until the curve is cleared.

#include <cstdint>
#include <vector>

namespace qel {

class TraceCurve;

class TraceSummary {
public:
    // One axis's value-to-pixel mapping, rounded half away from zero; the one every
    // trace drawing uses, so a reduced trace lands on the pixels of its points.
    struct Axis {
        double scale = 1, offset = 0;
        std::int16_t map = 1;
        // Clipped to the drawable range or not (then saturated to 32 bits).
        std::int32_t pixelAt(double v, bool clip) const;
        // Clipped; a NaN point goes to the left edge of that range.
        std::int16_t pixel(double v) const;
        // The largest value whose pixel is this column or one before it in the axis's
        // order; +inf on the last column there is.
        double lastValueOn(std::int16_t column) const;
    };
    // A run of consecutive points on one column: the pixel rows of its first, last,
    // lowest and highest point.
    struct Run {
        std::int16_t x, first, last, lo, hi;
    };

    void clear();
    std::int32_t size() const { return size_; }
    // Takes in the points from size() up to m (the first m points when fewer are held).
    void extend(const TraceCurve& xs, const TraceCurve& ys, std::int32_t m);
    // The data's limits, NaN left out; false without points.
    bool limits(double* xlo, double* xhi, double* ylo, double* yhi) const;
    // The curve's runs on one column, in order, as the two axes place them.
    void columnRuns(const TraceCurve& xs, const TraceCurve& ys, const Axis& x, const Axis& y,
                    std::vector<Run>& out) const;

private:
    struct Span {
        double lo, hi;
    };
    // The y extremes with the highest negated, so that one packed minimum widens both.
    struct Reach {
        double lo, negHi;
    };
    // Level 0 holds runs of 16 points, each level above joins 16 runs of the level below;
    // each kind of extreme has its own array, so that a scan reads only what it compares.
    // The runs a level takes 16 at a time also make blocks: the y extremes of a block up to
    // each run and from it on let a stretch that starts or ends inside a block be taken in
    // one read instead of up to 15.
    struct Level {
        std::vector<Span> x, ends;  // ends: the first and the last y
        std::vector<Reach> y, blockHead, blockTail;
        std::vector<bool> plain;       // no NaN among its values
        std::size_t size() const { return x.size(); }
        void resize(std::size_t n);
        // Makes blockHead and blockTail again from the block that holds run i on.
        void joinBlocks(std::size_t i);
    };
    void walk(std::size_t level, std::size_t i, const TraceCurve& xs, const TraceCurve& ys, const Axis& x,
              const Axis& y, std::vector<Run>& out) const;
    void inOrderRuns(const TraceCurve& xs, const TraceCurve& ys, const Axis& x, const Axis& y,
                     std::vector<Run>& out) const;
    void prefetchEnd(const TraceCurve& xs, const TraceCurve& ys, std::int32_t p) const;
    Reach yExtremes(const TraceCurve& ys, std::int32_t begin, std::int32_t end) const;

    std::vector<Level> levels_;
    std::int32_t size_ = 0;
    bool xInOrder_ = true;  // no point's x below the one before it
};

}  // namespace qel
