#include "values/realmmath.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(RealMMath, nullptr);

}  // namespace qel
