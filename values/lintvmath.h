#pragma once

// The vector layer of LongInt (Int32), between its statistics layer and LongIntMath.
// It adds nothing yet: its functions come with their issue.

#include "values/longintmath.h"

namespace qel {

class LIntVMath : public LongIntMath {
    QEL_CLASS(LIntVMath, LongIntMath)
};

}  // namespace qel
