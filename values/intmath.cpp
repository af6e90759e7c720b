#include "values/intmath.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(IntMath, nullptr);

}  // namespace qel
