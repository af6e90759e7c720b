/*
 * Computes the value of a formula text after checking that it is made only of permitted kinds of
 * node. The text is parsed to a tree, checkConstant walks the tree and binds each call to the
 * built-in function it has just looked up, and only then is the tree evaluated. The order matters:
 * evaluation relies on those bindings and does not repeat the check.
 */
#include "expr/constantformula.h"

#include <string>

#include "expr/exprnode.h"
#include "expr/funcnametable.h"
#include "expr/symbolicexpr.h"
#include "expr/walkstack.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "values/container.h"

namespace qel {

namespace {

// Built-in functions that act on the world or on hidden state.
bool hasSideEffects(FuncCode code) {
    // The default accepts: a new built-in function that acts on anything outside its arguments
    // must be added here, or saved formulas could call it.
    switch (code) {
    case FuncCode::RANDOM: case FuncCode::RANDOMSEED: case FuncCode::RANDOMIZE: case FuncCode::HELP:
    case FuncCode::SHOWPANEL: case FuncCode::HIDEPANEL: case FuncCode::PANELPOSITION: case FuncCode::PANELSIZE:
    case FuncCode::LOCKPOSITION: case FuncCode::UNLOCKPOSITION: case FuncCode::SAVEPANELIMAGE:
    case FuncCode::CREATEOBJECT: case FuncCode::GETOBJECT: case FuncCode::GETENV: case FuncCode::ERRORINFO:
        return true;
    default: return false;
    }
}

bool isConstantKind(ExprOp op) {
    // Here the default refuses, so a new kind of node stays barred until it is listed. NAMECONST
    // and ASSIGN are among the kinds left out.
    switch (op) {
    case ExprOp::NE: case ExprOp::EQ: case ExprOp::LT: case ExprOp::GT: case ExprOp::LE: case ExprOp::GE:
    case ExprOp::AEQ: case ExprOp::LNOT: case ExprOp::OR: case ExprOp::XOR: case ExprOp::AND: case ExprOp::ADD:
    case ExprOp::SUBTRACT: case ExprOp::MULTIPLY: case ExprOp::DIVIDE: case ExprOp::EXPON: case ExprOp::MODULO:
    case ExprOp::DIV: case ExprOp::UPLUS: case ExprOp::UMINUS: case ExprOp::STRCONST: case ExprOp::REALCONST:
    case ExprOp::INTCONST: case ExprOp::COMPLEXCONST: case ExprOp::PCOMPLEXCONST: case ExprOp::CAST:
    case ExprOp::QUERY: case ExprOp::PAREN: case ExprOp::BUILDCOORD: case ExprOp::ARRAY_BUILD:
    case ExprOp::OP_SEQUENCE: case ExprOp::FUNCTION:
        return true;
    default: return false;
    }
}

[[noreturn]] void refuse(const std::string& found) {
    errNumberWithStrStrStr(640, "a formula of constants", found.c_str(), " in the 'expr' of a saved value");
}

// Binds every call to its built-in function and refuses whatever is not constant.
void checkConstant(ExprNode* tree) {
    // OP_SEQUENCE is a permitted kind because it carries a call's arguments, so a bare list such
    // as 1, 2 has to be caught at the root.
    if (tree->op() == ExprOp::OP_SEQUENCE) refuse("a list");
    WalkStack<ExprNode*> pending(tree);
    while (!pending.empty()) {
        ExprNode* n = pending.pop();
        if (!isConstantKind(n->op())) refuse("'" + n->text() + "'");
        if (n->op() == ExprOp::FUNCTION) {
            const FuncNameEntry* function = n->opStr() ? funcTableLookup(n->opStr()) : nullptr;
            if (!function || hasSideEffects(function->funcCode)) refuse("the call " + n->text());
            n->funcRow(function);
        }
        if (n->sibling()) pending.push(n->sibling());
        // Pushed after the sibling and so popped first: the walk goes left to right, and the error
        // names the first offender in reading order.
        if (ExprNode* c = n->childNode()) pending.push(c);
    }
}

}  // namespace

Container* evalConstantFormula(const char* text) {
    Owned<Object> parsed(SymbolicExpr::parseIsIOAllowGuzinta(text ? text : "", false, false));
    auto* tree = dynamic_cast<ExprNode*>(parsed.get());
    if (!tree) refuse("no formula");
    // Raised before the check, which would otherwise report a syntax error as 640.
    if (tree->op() == ExprOp::ERROR_NODE) ExprNode::evalErrorNode(tree->opStr());
    checkConstant(tree);
    Container* value = tree->evalWith(nullptr);
    if (!value) refuse("no value");
    return value;
}

}  // namespace qel
