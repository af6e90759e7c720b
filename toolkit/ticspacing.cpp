/*
 * Picks round major and minor tick steps and widens the limits to fit them.
 */
#include "toolkit/ticspacing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/num.h"

namespace qel {

void snapAxis(double& min, double& max, double& major, double& step) {
    if (max == 0 && min == 0) {
        max = 1;
        min = -1;
    } else if (numAlmostEqual(max, min, 1e-14)) {
        max *= 1.05;
        min *= 0.95;
        if (min > max) std::swap(min, max);
    }
    const bool reversed = min > max;
    if (reversed) std::swap(min, max);
    const double range = numAbsDiff(max, min);
    const double e = std::clamp(std::floor(std::log10(range)), -306.0, 309.0);
    double p = std::pow(10.0, e);
    double g = range / p;
    // Keeps g above 1 so that a digit of 2, 5 or 10 fits. Limits 3 and 47 give p = 10 and g = 4.4,
    // so step is 5, major is 5 and the limits become 0 and 50.
    if (g <= 1) {
        g *= 10;
        p = range / g;
    }
    step = g <= 2 ? 2 : g <= 5 ? 5 : 10;
    major = p * step * 0.1;
    double r = numFmodSafe(max, major);
    if (r != 0) {
        max = max - r + major;
        if (r < 0) max += major;
    }
    r = numFmodSafe(min, major);
    min -= r;
    if (r < 0) min -= major;
    if (reversed) {
        std::swap(min, max);
        major = -major;
        step = -step;
    }
}

double minorFromMajor(double major, double step, double scale) {
    const auto roomy = [&](double fraction) { return std::fabs(scale * major * fraction) > 10; };
    // With major 5 and step 5, a scale of 12 gives a fifth 12 pixels and minor 1; a scale of 8
    // leaves only 8, so the half, 2.5, is taken.
    const double fallBack = roomy(0.5) ? major * 0.5 : 0;
    const double fraction = std::fabs(step) == 5 ? 0.2 : 0.25;
    return roomy(fraction) ? major * fraction : fallBack;
}

}  // namespace qel
