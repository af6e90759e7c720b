#pragma once

// The statistics layer of LongInt (Int32), the class just above it (LongInt <
// LongIntStats < LIntVMath). It adds nothing yet: its functions come with their issue.

#include "values/lintvmath.h"

namespace qel {

class LongIntStats : public LIntVMath {
    QEL_CLASS(LongIntStats, LIntVMath)
};

}  // namespace qel
