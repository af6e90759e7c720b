#pragma once

// A range a logarithmic scale can show: both ends above zero, kept in the order given
// (an upside-down range stays upside down); an empty or non-positive end is replaced.
namespace qel {

inline void makeLogRange(double& lo, double& hi) {
    if (hi > lo) {
        if (hi <= 0)
            lo = 0.1, hi = 10.0;
        else if (lo <= 0)
            lo = hi * 0.01;
    } else if (hi == lo) {
        lo = hi * 0.01;
    } else if (lo <= 0) {
        lo = 10.0, hi = 0.1;
    } else if (hi <= 0) {
        hi = lo * 0.01;
    }
}

}  // namespace qel
