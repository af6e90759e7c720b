#pragma once

// Snapping a number to a detent, shared by the slider, the knob and the spin field.

namespace qel {

// The nearest multiple of d counted from zero: a half rounds down for positive values
// and away from zero for negative ones.
double snapToDetent(double v, double d);
// The nearest of d equal steps per decade counted from min (> 0), kept in [min, max];
// a value not above zero counts as min.
double snapToDecades(double v, double min, double max, double d);
// Half-way rounds away from zero.
long roundedAway(double k);

}  // namespace qel
