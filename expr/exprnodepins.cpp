/*
 * Works out the input and output pins of an expression node: how many there are and what each is
 * called, read from the shape of its subtree without evaluating it. Counts and names come from
 * separate methods that switch on the same operator, so a change to one must be matched in the
 * other. Inputs are numbered from 0, the extra outputs from 1, and the result output is decided
 * apart from these. Calls and record slices with a call share the helpers that walk the argument
 * list.
 */
#include <strings.h>

#include "expr/exprnode.h"
#include "runtime/namederrors.h"

namespace qel {

namespace {

// Works on the numeric values of ExprOp, so renumbering the enum would change the answer silently.
// The gaps matter: 15 and 19 are accepted, 16 to 18 and 20 are not.
bool isBinaryOpCode(ExprOp op) {
    const int code = static_cast<int>(op);
    return (code >= 10 && code <= 15) || code == 19 || (code >= 21 && code <= 23) || (code >= 100 && code <= 106);
}

// A missing node or text becomes an empty name, so callers can pass the result of item()
// unchecked.
std::string textOf(const ExprNode* n) { return n && n->opStr() ? n->opStr() : ""; }

// Counts from 0 and gives null past the end of the sibling chain.
const ExprNode* item(const ExprNode* first, int i) {
    while (first && i-- > 0) first = first->sibling();
    return first;
}

// The name the record chain a.b.c starts from.
std::string recordNameOf(const ExprNode* n) {
    while (n && n->op() == ExprOp::RECORD_SLICE) n = n->childNode();
    return textOf(n);
}

bool secondIsName(const ExprNode* list) {
    const ExprNode* second = item(list->childNode(), 1);
    return second && second->op() == ExprOp::NAMECONST;
}

// The call of a RECORD_SLICE's right part when it has arguments.
const ExprNode* fieldCall(const ExprNode* slice) {
    // For r.f(x) this gives the node of f; for a plain field r.b, or a call without a child node,
    // it gives null.
    const ExprNode* left = slice->childNode();
    const ExprNode* right = left ? left->sibling() : nullptr;
    return right && right->op() == ExprOp::FUNCTION && right->childNode() ? right : nullptr;
}

int argumentCount(const ExprNode* call) {
    const ExprNode* list = call->childNode();
    return list && list->childNode() ? list->childNode()->numSiblings() : 0;
}

// n counts from 1 over the by-reference arguments only: in f(x, p, q) with p and q by reference, n
// = 2 passes x, drops to 1 at p and returns q.
const ExprNode* nthByRef(const ExprNode* call, int n) {
    const ExprNode* list = call->childNode();
    for (const ExprNode* a = list ? list->childNode() : nullptr; a; a = a->sibling())
        if (a->isByRefVariable() && --n == 0) return a;
    return nullptr;
}

// Asks for the next one until null comes back; with two such arguments it tries 1, 2 and 3 and
// answers 2.
int byRefCount(const ExprNode* call) {
    int count = 0;
    while (nthByRef(call, count + 1)) ++count;
    return count;
}

// An exact, case-sensitive match. Such a target is no pin, which leaves an ASSIGN with one input
// and no outputs.
bool isGlobalTarget(const ExprNode* target) { return target && target->opStr() && std::string(target->opStr()) == "globalA"; }

}  // namespace

int ExprNode::numFuncParams() const {
    const ExprNode* x = childNode();
    // Tested before the switch, which has no cases for the binary operators and would raise for
    // them.
    if (isBinaryOpCode(op_)) return 2;
    switch (op_) {
    case ExprOp::LNOT: case ExprOp::CAST: case ExprOp::ARRAY_SLICE: return 1;
    case ExprOp::REALCONST: case ExprOp::INTCONST: case ExprOp::NAMECONST: return 0;
    case ExprOp::QUERY: return 3;
    case ExprOp::OP_SEQUENCE: case ExprOp::STATEMENT_LIST: return secondIsName(this) ? 2 : 1;
    case ExprOp::FUNCTION: return opStr_ && strcasecmp(opStr_, "helpLink") == 0 ? 0 : argumentCount(this);
    case ExprOp::ASSIGN: return isGlobalTarget(x) ? 1 : 2;
    case ExprOp::ARRAY_BUILD: {
        const ExprNode* first = x ? x->childNode() : nullptr;
        return textOf(first) == "a" ? 3 : 0;
    }
    case ExprOp::RECORD_SLICE: {
        const ExprNode* call = fieldCall(this);
        // The extra one is the record itself: r.f(x, y) has three inputs.
        return call ? argumentCount(call) + 1 : 1;
    }
    default: raiseNamed(this, NamedError::unhandledPinNode);
    }
}

std::string ExprNode::nameOfFuncParamAt(int i) const {
    const ExprNode* x = childNode();
    // Operands use text() where most other cases take opStr through textOf, so operand names come
    // from a different accessor.
    if (isBinaryOpCode(op_)) return i == 0 ? (x ? x->text() : "") : (x && x->sibling_ ? x->sibling_->text() : "");
    switch (op_) {
    case ExprOp::LNOT: case ExprOp::CAST: return x ? x->text() : "";
    case ExprOp::ARRAY_SLICE: return textOf(this);
    case ExprOp::QUERY: return textOf(item(x, i));
    case ExprOp::OP_SEQUENCE: case ExprOp::STATEMENT_LIST: return i == 0 ? "a" : "b";
    case ExprOp::FUNCTION: return textOf(item(x ? x->childNode() : nullptr, i));
    case ExprOp::ASSIGN: case ExprOp::SET_ASSIGN:
        // For a.b := v the inputs are a, the whole record, and v.
        if (x && x->op_ == ExprOp::RECORD_SLICE) return i == 0 ? recordNameOf(x) : textOf(x->sibling_);
        if (isGlobalTarget(x)) return "b";
        return textOf(item(x, i));
    case ExprOp::ARRAY_BUILD: return textOf(item(x ? x->childNode() : nullptr, i));
    case ExprOp::RECORD_SLICE: {
        if (i == 0) return textOf(x);
        const ExprNode* call = fieldCall(this);
        if (!call) raiseNamed(this, NamedError::sliceOfParameterName);
        // Input 0 is the record, so arguments are shifted by one: for r.f(x, y), i = 2 reads item
        // 1, which is y.
        const ExprNode* argument = item(call->childNode()->childNode(), i - 1);
        if (!argument) raiseNamed(this, NamedError::unhandledPinNode);
        return textOf(argument);
    }
    default: raiseNamed(this, NamedError::unhandledPinNode);
    }
}

bool ExprNode::wantsResultOutput() const {
    switch (op_) {
    case ExprOp::OP_SEQUENCE: case ExprOp::STATEMENT_LIST: case ExprOp::ASSIGN: case ExprOp::SET_ASSIGN: return false;
    default: return true;
    }
}

int ExprNode::numOutputsWanted() const {
    const ExprNode* x = childNode();
    switch (op_) {
    // The outputs are a, b and tmp when the second item is a name, otherwise a and tmp;
    // nameOfOutputWantedAt follows the same split.
    case ExprOp::OP_SEQUENCE: case ExprOp::STATEMENT_LIST: return secondIsName(this) ? 3 : 2;
    case ExprOp::ASSIGN: case ExprOp::SET_ASSIGN:
        return x && x->op_ != ExprOp::RECORD_SLICE && isGlobalTarget(x) ? 0 : 1;
    case ExprOp::FUNCTION: return byRefCount(this);
    case ExprOp::RECORD_SLICE: {
        const ExprNode* call = fieldCall(this);
        return call ? byRefCount(call) : 0;
    }
    default: return 0;
    }
}

std::string ExprNode::nameOfOutputWantedAt(int n) const {
    const ExprNode* x = childNode();
    switch (op_) {
    case ExprOp::OP_SEQUENCE: case ExprOp::STATEMENT_LIST:
        if (n == 1) return "a";
        if (secondIsName(this)) return n == 2 ? "b" : "tmp";
        return "tmp";
    case ExprOp::ASSIGN: case ExprOp::SET_ASSIGN:
        // Assigning to a field outputs the whole record, so a.b.c := v names its output a.
        return x && x->op_ == ExprOp::RECORD_SLICE ? recordNameOf(x) : textOf(x);
    case ExprOp::FUNCTION: return textOf(nthByRef(this, n));
    case ExprOp::RECORD_SLICE: {
        const ExprNode* call = fieldCall(this);
        return call ? textOf(nthByRef(call, n)) : "output";
    }
    default: return "output";
    }
}

}  // namespace qel
