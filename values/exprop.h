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
    UMINUS = 108,
    // Kinds of tree nodes.
    LIN = 1,
    LOG = 2,
    STRCONST = 3000,
    REALCONST = 3002,
    INTCONST = 3003,
    COMPLEXCONST = 3004,
    PCOMPLEXCONST = 3005,
    NAMECONST = 3006,
    COMMENT = 3007,
    FUNCTION = 3010,
    CAST = 3012,
    ASSIGN = 3013,
    QUERY = 3014,
    PAREN = 3020,
    TOT_SIZE = 3023,
    BUILDCOORD = 3025,
    SET_ASSIGN = 3048,
    ARRAY_SLICE = 3080,
    ARRAY_BUILD = 3081,
    ARRAY_RANGE = 3083,
    ARRAY_SPLAT = 3084,
    ARRAY_LIST = 3085,
    RECORD_SLICE = 3090,
    ERROR_NODE = 3100,
    MAX_INT16_OP = 4001,
    MIN_INT16_OP = 4002,
    MAX_INT32_OP = 4003,
    MIN_INT32_OP = 4004,
    MAX_REAL_OP = 4005,
    MIN_REAL_OP = 4006,
    EPSILON_OP = 4007
};

// How a formula writes an operator: between its operands or before its one operand;
// the word operators and the assignment are set off by spaces when a tree prints.
enum class OperatorForm : std::uint8_t { Infix, Prefix };

struct OperatorSpelling {
    ExprOp op;
    const char* text;
    OperatorForm form;
    bool spaced;
};

// The one list of operator spellings; nil for a code that is no operator.
const OperatorSpelling* operatorSpelling(ExprOp op);

// Print text of an operator code (a static text); "unknown op" for any other code and
// for the kinds that print as their own text (constants and names).
const char* exprOpText(ExprOp op);

}  // namespace qel
