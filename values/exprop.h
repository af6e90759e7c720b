#pragma once

// Operator codes: the operators of formulas and the kinds of expression-tree nodes. The
// operator dispatcher takes them and names them in its messages; the expression trees
// above build on the same codes.

#include <cstdint>

namespace qel {

enum class ExprOp : std::int16_t {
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

// Print text of an operator code (a static text); "unknown op" for any other code.
const char* exprOpText(ExprOp op);

}  // namespace qel
