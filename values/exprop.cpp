#include "values/exprop.h"

namespace qel {

const char* exprOpText(ExprOp op) {
    switch (op) {
    case ExprOp::NE: return "!=";
    case ExprOp::EQ: return "==";
    case ExprOp::LT: return "<";
    case ExprOp::GT: return ">";
    case ExprOp::LE: return "<=";
    case ExprOp::GE: return ">=";
    case ExprOp::AEQ: return "~=";
    case ExprOp::LNOT: return "NOT";
    case ExprOp::OR: return "OR";
    case ExprOp::XOR: return "XOR";
    case ExprOp::AND: return "AND";
    case ExprOp::OP_SEQUENCE: return "op_sequence";
    case ExprOp::STATEMENT_LIST: return "stmt list";
    case ExprOp::ADD: case ExprOp::UPLUS: return "+";
    case ExprOp::SUBTRACT: case ExprOp::UMINUS: return "-";
    case ExprOp::MULTIPLY: return "*";
    case ExprOp::DIVIDE: return "/";
    case ExprOp::EXPON: return "^";
    case ExprOp::MODULO: return "MOD";
    case ExprOp::DIV: return "DIV";
    }
    return "unknown op";
}

}  // namespace qel
