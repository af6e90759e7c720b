#include "values/longintmath.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(LongIntMath, nullptr);

}  // namespace qel
