#include "values/longintstats.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(LongIntStats, nullptr);

}  // namespace qel
