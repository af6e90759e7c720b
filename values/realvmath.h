#pragma once

// Real vector maths layer: ramps, transforms, windows, filters, derivatives and integrals.

#include "values/realmath.h"

namespace qel {

class RealVMath : public RealMath {
    QEL_CLASS(RealVMath, RealMath)
};

}  // namespace qel
