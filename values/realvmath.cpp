#include "values/realvmath.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(RealVMath, nullptr);

}  // namespace qel
