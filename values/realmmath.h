#pragma once

// Real matrix maths layer: identity, products, minors, determinants and inverses.

#include "values/realvmath.h"

namespace qel {

class RealMMath : public RealVMath {
    QEL_CLASS(RealMMath, RealVMath)
};

}  // namespace qel
