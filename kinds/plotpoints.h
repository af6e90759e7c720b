#pragma once

// How the elements of a value a graph receives become X and Y values: each element is a
// run of doubles (one for reals, waveforms and mapped arrays, two for complex values and
// spectra, as many as its fields for coordinates), and each axis takes them one way.

#include <cstdint>

namespace qel {

class Container;
class Object;
class TraceCurve;

enum class PlotTake : std::int8_t {
    field0,
    field1,
    implied,   // the graph's shared implied X values
    mapping,   // the value's mapping of dimension 1
    realPart01,
    realPart12,
    imagPart01,
    imagPart12,
    phase1,    // in the current angle unit
    phase2,
};

struct PlotTakes {
    PlotTake x;
    PlotTake y;
};

// The takes for a graph mode and a converted value; 999 "cannot plot data" or "bad
// display mode" when the mode cannot show values of its field count.
PlotTakes plotTakesFor(int mode, const Container* value, const Object* source);

// Radians into the unit phases are shown in: degrees (2), gradians (3), else unchanged.
double phaseFactor(int unit);

// Appends the n elements' values as `take` reads them; `angleUnit` turns phases.
void appendTaken(TraceCurve& curve, PlotTake take, const double* elements, std::int16_t fields, std::int32_t n,
                 int angleUnit);

// Appends n X values from the value's mapping of dimension 1 (520 for a logarithmic
// mapping from 0 or below, 999 for a mapping of no known kind).
void appendMappedX(TraceCurve& curve, const Container* value, std::int32_t n, const Object* source);

}  // namespace qel
