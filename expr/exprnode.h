#pragma once

// Nodes of expression trees. Operator codes (ExprOp) are shared with the operator
// dispatcher, which names them in its messages.

#include <cstdint>

#include "runtime/depobject.h"

namespace qel {

enum ExprOp : std::int16_t {
    NE = 10,
    EQ = 11,
    LT = 12,
    GT = 13,
    LE = 14,
    GE = 15,
    AEQ = 19,
    LNOT = 20,
    OR = 21,
    XOR = 22,
    AND = 23,
    OP_SEQUENCE = 90,
    STATEMENT_LIST = 91,
    ADD = 100,
    SUBTRACT = 101,
    MULTIPLY = 102,
    DIVIDE = 103,
    EXPON = 104,
    MODULO = 105,
    DIV = 106,
    UPLUS = 107,
    UMINUS = 108
};

class ExprNode : public DepObject {
    QEL_CLASS(ExprNode, DepObject)
public:
    // Print text of an operator code; "unknown op" for any other code.
    static const char* strForOp(std::int16_t op);
};

}  // namespace qel
