#pragma once

// Statistics of Real values.

#include "values/realmmath.h"

namespace qel {

class RealStats : public RealMMath {
    QEL_CLASS(RealStats, RealMMath)
};

}  // namespace qel
