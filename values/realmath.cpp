#include "values/realmath.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(RealMath, nullptr);

}  // namespace qel
