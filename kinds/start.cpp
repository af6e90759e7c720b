#include "kinds/start.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(Start, nullptr);

}  // namespace qel
