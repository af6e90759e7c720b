/*
 * Supplies the out-of-line class definition for DeclaringScope, whose methods are inline.
 */
#include "engine/tests/declaringscope.h"

namespace qel {

QEL_DEFINE_CLASS(DeclaringScope, nullptr);

}  // namespace qel
