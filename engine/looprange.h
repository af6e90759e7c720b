#pragma once

// How a range loop counts, the same in every engine: whether an index is past the end,
// and the next index.

#include <cmath>

namespace qel {

inline bool loopFinished(double index, double thru, double step) {
    // Negated so that a NaN bound or index ends the loop instead of spinning.
    bool finished = !(step > 0 ? index <= thru : index >= thru);
    // A fractional step forgives an overshoot of rounding size.
    if (finished && std::floor(step) != step && (index - thru) / step <= 1e-7) [[unlikely]]
        finished = false;
    return finished;
}

// A zero step makes a one-value range: the index turns NaN, which the test takes as
// finished, so the loop runs its one pass instead of forever.
inline void stepLoopIndex(double& index, double step) { index = step == 0 ? std::nan("") : index + step; }

}  // namespace qel
