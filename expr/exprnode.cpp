#include "expr/exprnode.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(ExprNode, nullptr);

}  // namespace qel
