#include "kinds/loopexit.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(Continue, nullptr);
QEL_DEFINE_CLASS(Break, nullptr);

}  // namespace qel
