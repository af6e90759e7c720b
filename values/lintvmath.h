#pragma once

// Int32 vector maths layer: ramps, convolution and correlation.

#include "values/longintmath.h"

namespace qel {

class LIntVMath : public LongIntMath {
    QEL_CLASS(LIntVMath, LongIntMath)
};

}  // namespace qel
