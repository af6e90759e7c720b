#pragma once

// Nodes of expression trees. Their operator codes (ExprOp) live with the operator
// dispatcher, which names them in its messages.

#include "runtime/depobject.h"
#include "values/exprop.h"

namespace qel {

class ExprNode : public DepObject {
    QEL_CLASS(ExprNode, DepObject)
public:
    // Print text of an operator code; "unknown op" for any other code.
    static const char* strForOp(ExprOp op) { return exprOpText(op); }
};

}  // namespace qel
