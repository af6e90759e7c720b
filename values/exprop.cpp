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
    case ExprOp::COMPLEXCONST: return "cpx constant";
    case ExprOp::PCOMPLEXCONST: return "pcx constant";
    case ExprOp::COMMENT: return "comment";
    case ExprOp::FUNCTION: return "function";
    case ExprOp::CAST: return "cast";
    case ExprOp::ASSIGN: return "=";
    case ExprOp::QUERY: return "triadic";
    case ExprOp::PAREN: return "paren";
    case ExprOp::BUILDCOORD: return "buildcoord";
    case ExprOp::SET_ASSIGN: return "Set =";
    case ExprOp::ARRAY_SLICE: return "array slice";
    case ExprOp::ARRAY_BUILD: return "array build";
    case ExprOp::ARRAY_RANGE: return ":";
    case ExprOp::ARRAY_SPLAT: return "array_splat";
    case ExprOp::RECORD_SLICE: return "record slice";
    case ExprOp::ERROR_NODE: return "error_node";
    default: break;
    }
    return "unknown op";
}

}  // namespace qel
