#pragma once

// What the complex layers ask of a container of either form (rectangular or polar).

namespace qel {

class Container;

// A new scalar of the form holding the two parts.
Container* newCpxScalar(bool polar, double a, double b);

// Brings every polar element to a non-negative magnitude and a phase in [-pi, pi].
void normalizeAll(Container* value);

}  // namespace qel
