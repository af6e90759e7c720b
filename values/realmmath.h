#pragma once

// The matrix layer of Real, between its statistics and vector layers. It adds nothing
// yet: its functions come with their issue.

#include "values/realvmath.h"

namespace qel {

class RealMMath : public RealVMath {
    QEL_CLASS(RealMMath, RealVMath)
};

}  // namespace qel
