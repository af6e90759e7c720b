#pragma once

// Real maths layer: element arithmetic, comparisons and the built-in functions of Real values.

#include "values/container.h"

namespace qel {

class RealMath : public Container {
    QEL_CLASS(RealMath, Container)
};

}  // namespace qel
