#pragma once

// Int32 maths layer: element arithmetic, comparisons and the built-in functions of Int32 values.

#include "values/container.h"

namespace qel {

class LongIntMath : public Container {
    QEL_CLASS(LongIntMath, Container)
};

}  // namespace qel
