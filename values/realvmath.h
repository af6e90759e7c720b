#pragma once

// The vector layer of Real, between its matrix layer and RealMath. Only the ramps are
// here so far; its other functions come with their issue.

#include "values/realmath.h"

namespace qel {

class RealVMath : public RealMath {
    QEL_CLASS(RealVMath, RealMath)
public:
    // Ramps refill the n elements of a vector from start to stop.
    RealVMath* rampFromTo(double start, double stop);
    RealVMath* logRampFromTo(double start, double stop);
    RealVMath* xrampFromTo(double start, double stop);
    RealVMath* logXRampFromTo(double start, double stop);
};

}  // namespace qel
