#pragma once

// Statistics of Int16 values.

#include "values/intvmath.h"

namespace qel {

class IntStats : public IntVMath {
    QEL_CLASS(IntStats, IntVMath)
};

}  // namespace qel
