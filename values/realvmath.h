#pragma once

// Real vector maths layer: ramps, transforms, windows, filters, derivatives and integrals.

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
