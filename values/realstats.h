#pragma once

// The statistics layer of Real, the class just above it (Real < RealStats < RealMMath).
// It adds nothing yet: its functions come with their issue.

#include "values/realmmath.h"

namespace qel {

class RealStats : public RealMMath {
    QEL_CLASS(RealStats, RealMMath)
};

}  // namespace qel
