#pragma once

// The vector layer of Int (Int16), between its statistics layer and IntMath. It adds
// nothing yet: its functions come with their issue.

#include "values/intmath.h"

namespace qel {

class IntVMath : public IntMath {
    QEL_CLASS(IntVMath, IntMath)
};

}  // namespace qel
