#include "values/lintvmath.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(LIntVMath, nullptr);

}  // namespace qel
