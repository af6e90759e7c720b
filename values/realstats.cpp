#include "values/realstats.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(RealStats, nullptr);

}  // namespace qel
