#include "values/intvmath.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(IntVMath, nullptr);

}  // namespace qel
