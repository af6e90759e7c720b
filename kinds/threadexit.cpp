#include "kinds/threadexit.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(ExitThread, nullptr);
QEL_DEFINE_CLASS(ExitContext, nullptr);

}  // namespace qel
