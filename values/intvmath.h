#pragma once

// Int16 vector maths layer: ramps, convolution and correlation.

#include "values/intmath.h"

namespace qel {

class IntVMath : public IntMath {
    QEL_CLASS(IntVMath, IntMath)
};

}  // namespace qel
