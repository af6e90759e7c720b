#pragma once

// Round tick spacing for a scale: the limits widened to multiples of a 1-2-5 major
// step, and the finer step that still leaves room between minor ticks.

namespace qel {

// Widens min and max (in-out) to multiples of major; step answers the 1-2-5 digit of
// major scaled to 2, 5 or 10. Limits given high to low stay so, with major and step
// negated.
void snapAxis(double& min, double& max, double& major, double& step);

// The minor spacing for major ticks at scale pixels a unit: a fifth or a quarter of
// major, else a half, else 0 when minor ticks would come closer than 11 pixels.
double minorFromMajor(double major, double step, double scale);

}  // namespace qel
