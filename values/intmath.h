#pragma once

// Int16 maths layer: element arithmetic, comparisons and the built-in functions of Int16 values.

#include "values/container.h"

namespace qel {

class IntMath : public Container {
    QEL_CLASS(IntMath, Container)
};

}  // namespace qel
