#include "expr/exprnode.h"

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(ExprNode, nullptr);

const char* ExprNode::strForOp(std::int16_t op) {
    switch (op) {
    case NE: return "!=";
    case EQ: return "==";
    case LT: return "<";
    case GT: return ">";
    case LE: return "<=";
    case GE: return ">=";
    case AEQ: return "~=";
    case LNOT: return "NOT";
    case OR: return "OR";
    case XOR: return "XOR";
    case AND: return "AND";
    case OP_SEQUENCE: return "op_sequence";
    case STATEMENT_LIST: return "stmt list";
    case ADD: case UPLUS: return "+";
    case SUBTRACT: case UMINUS: return "-";
    case MULTIPLY: return "*";
    case DIVIDE: return "/";
    case EXPON: return "^";
    case MODULO: return "MOD";
    case DIV: return "DIV";
    default: return "unknown op";
    }
}

}  // namespace qel
