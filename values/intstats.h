#pragma once

// The statistics layer of Int (Int16), the class just above it (Int < IntStats <
// IntVMath). It adds nothing yet: its functions come with their issue.

#include "values/intvmath.h"

namespace qel {

class IntStats : public IntVMath {
    QEL_CLASS(IntStats, IntVMath)
};

}  // namespace qel
