#pragma once

// Statistics of Int32 values.

#include "values/lintvmath.h"

namespace qel {

class LongIntStats : public LIntVMath {
    QEL_CLASS(LongIntStats, LIntVMath)
};

}  // namespace qel
