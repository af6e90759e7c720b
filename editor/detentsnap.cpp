/*
 * Rounds values to a linear step or to equal steps per decade.
 */
#include "editor/detentsnap.h"

#include <algorithm>
#include <cmath>

namespace qel {

long roundedAway(double k) { return static_cast<long>(k >= 0 ? k + 0.5 : k - 0.5); }

double snapToDetent(double v, double d) {
    // fmod keeps the sign of v. For d = 5, 7 leaves 2 and gives 5, 8 leaves 3 and gives 10, and
    // -7.5 leaves -2.5 and gives -10.
    const double r = std::fmod(v, d);
    if (r > 0) return r <= d / 2 ? v - r : v + (d - r);
    return std::abs(r) < d / 2 ? v - r : v - (d + r);
}

double snapToDecades(double v, double min, double max, double d) {
    if (v <= 0) v = min;
    // With min = 1 and d = 3, v = 5 gives 3 * 0.699 = 2.1, so n = 2 and the result is 10^(2/3),
    // about 4.64.
    const long n = roundedAway(d * std::log10(v / min));
    return std::clamp(min * std::pow(10.0, static_cast<double>(n) / d), min, max);
}

}  // namespace qel
