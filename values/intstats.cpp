#include "values/intstats.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(IntStats, nullptr);

}  // namespace qel
