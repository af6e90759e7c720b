/*
 * One table maps operator codes to spelling, form and spacing, and both functions read it.
 * exprOpText asks operatorSpelling first and falls back to its own switch for the tree-node kinds
 * that have a print text but no operator entry.
 */
#include "values/exprop.h"

namespace qel {

namespace {

using F = OperatorForm;

// Look entries up by code, not by text: "+" stands for both ADD and UPLUS, and "-" for both
// SUBTRACT and UMINUS, told apart only by form.
constexpr OperatorSpelling operators[] = {
    {ExprOp::NE, "!=", F::Infix, false},
    {ExprOp::EQ, "==", F::Infix, false},
    {ExprOp::LT, "<", F::Infix, false},
    {ExprOp::GT, ">", F::Infix, false},
    {ExprOp::LE, "<=", F::Infix, false},
    {ExprOp::GE, ">=", F::Infix, false},
    {ExprOp::AEQ, "~=", F::Infix, false},
    {ExprOp::LNOT, "NOT", F::Prefix, true},
    {ExprOp::OR, "OR", F::Infix, true},
    {ExprOp::XOR, "XOR", F::Infix, true},
    {ExprOp::AND, "AND", F::Infix, true},
    {ExprOp::ADD, "+", F::Infix, false},
    {ExprOp::SUBTRACT, "-", F::Infix, false},
    {ExprOp::MULTIPLY, "*", F::Infix, false},
    {ExprOp::DIVIDE, "/", F::Infix, false},
    {ExprOp::EXPON, "^", F::Infix, false},
    {ExprOp::MODULO, "MOD", F::Infix, true},
    {ExprOp::DIV, "DIV", F::Infix, true},
    {ExprOp::UPLUS, "+", F::Prefix, false},
    {ExprOp::UMINUS, "-", F::Prefix, false},
    {ExprOp::ASSIGN, "=", F::Infix, true},
    {ExprOp::ARRAY_RANGE, ":", F::Infix, false},
};

}  // namespace

const OperatorSpelling* operatorSpelling(ExprOp op) {
    // The result points into the static table, so it stays valid and is not the caller's to free.
    for (const OperatorSpelling& s : operators)
        if (s.op == op) return &s;
    return nullptr;
}

const char* exprOpText(ExprOp op) {
    if (const OperatorSpelling* s = operatorSpelling(op)) return s->text;
    // SET_ASSIGN prints "Set =" from here although operatorSpelling gives nil for it, while
    // ARRAY_RANGE has already returned ":" from the table.
    switch (op) {
    case ExprOp::OP_SEQUENCE: return "op_sequence";
    case ExprOp::STATEMENT_LIST: return "stmt list";
    case ExprOp::COMPLEXCONST: return "cpx constant";
    case ExprOp::PCOMPLEXCONST: return "pcx constant";
    case ExprOp::COMMENT: return "comment";
    case ExprOp::FUNCTION: return "function";
    case ExprOp::CAST: return "cast";
    case ExprOp::QUERY: return "triadic";
    case ExprOp::PAREN: return "paren";
    case ExprOp::BUILDCOORD: return "buildcoord";
    case ExprOp::SET_ASSIGN: return "Set =";
    case ExprOp::ARRAY_SLICE: return "array slice";
    case ExprOp::ARRAY_BUILD: return "array build";
    case ExprOp::ARRAY_SPLAT: return "array_splat";
    case ExprOp::RECORD_SLICE: return "record slice";
    case ExprOp::ERROR_NODE: return "error_node";
    default: break;
    }
    return "unknown op";
}

}  // namespace qel
