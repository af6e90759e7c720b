/*
 * Turns an expression tree into code words, choosing for each node between typed and generic
 * generation. genPCodeInto is the full entry: it generates long operator chains ahead, then the
 * node through genPCodeGutsInto, then the step for values that may be COM objects;
 * genPCodeGutsInto alone leaves out the first and last. Results travel upward only as register
 * numbers in qdcReg, so a child must be generated before its parent reads it. The remaining
 * helpers emit and patch words for both kinds of generator.
 */
#include "engine/exprgen.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/pcode.h"
#include "engine/registertable.h"
#include "expr/exprnode.h"
#include "expr/namescope.h"
#include "model/nportdev.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "values/inferredtype.h"

namespace qel {

namespace {

bool isChainOperator(const ExprNode* n) {
    if (!n) return false;
    switch (n->op()) {
    case ExprOp::NE: case ExprOp::EQ: case ExprOp::LT: case ExprOp::GT: case ExprOp::LE: case ExprOp::GE:
    case ExprOp::AEQ: case ExprOp::OR: case ExprOp::XOR: case ExprOp::AND: case ExprOp::ADD: case ExprOp::SUBTRACT:
    case ExprOp::MULTIPLY: case ExprOp::DIVIDE: case ExprOp::EXPON: case ExprOp::MODULO: case ExprOp::DIV:
        return true;
    default: return false;
    }
}

bool isLiteral(const ExprNode* n) {
    switch (n->op()) {
    case ExprOp::STRCONST: case ExprOp::REALCONST: case ExprOp::INTCONST: case ExprOp::COMPLEXCONST:
    case ExprOp::PCOMPLEXCONST:
        return true;
    default: return false;
    }
}

}  // namespace

std::vector<ExprNode*> ExprGen::itemsOf(const ExprNode* list) {
    std::vector<ExprNode*> items;
    for (ExprNode* c = list ? list->childNode() : nullptr; c; c = c->sibling()) items.push_back(c);
    return items;
}

bool ExprGen::isAnyAny(const ExprNode* node) { return !node->inferredType() || node->inferredType()->isAnyAny(); }

void ExprGen::raiseWithKind(NamedError which, ExprOp kind) {
    errNamed(which, static_cast<int>(kind));
}

bool ExprGen::isGenericNode(const ExprNode* node) const {
    if (!node->typedCode()) return true;
    // Literals have no generic form.
    return genericOnly_ && !isLiteral(node);
}

void ExprGen::genLeftChainAhead(ExprNode* node) {
    // Operator chains nest to the left as deep as they are long. Every binary operator
    // generates its left operand first, so the operands down the chain are generated
    // here deepest first, each through the entry its parent would use; the parent then
    // finds its left operand done and recursion stays as deep as the right operands.
    std::vector<std::pair<ExprNode*, ExprNode*>> spine;  // parent, left operand
    // For a + b + c + d, nested as ((a + b) + c) + d, the spine holds (a + b) + c and then a + b,
    // and stops there because a is no operator. Generation runs backwards: a + b first, then (a +
    // b) + c. The node passed in is left to the caller. A left operand already marked ends the
    // walk, so no part of the chain is generated twice.
    for (ExprNode* n = node; isChainOperator(n) && isChainOperator(n->childNode()) && !aheadDone_.count(n->childNode());
         n = n->childNode())
        spine.emplace_back(n, n->childNode());
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        auto [parent, left] = *it;
        if (isGenericNode(parent) && isAnyAny(left)) genGenericPCodeInto(left);
        else genPCodeInto(left);
        // Marked only after its code is written; a mark set earlier would make genPCodeInto return
        // at once without generating anything.
        aheadDone_.insert(left);
    }
}

ExprNode* ExprGen::genPCodeInto(ExprNode* node) {
    // A node generated ahead already has its code and its qdcReg. Erasing the mark uses it up, so
    // it answers for one visit only.
    if (aheadDone_.erase(node)) return node;
    genLeftChainAhead(node);
    genPCodeGutsInto(node);
    // Comes after the node's own code because the wrapping reads the qdcReg that code recorded.
    // Assignments keep the register they set.
    if (node->op() != ExprOp::ASSIGN && node->op() != ExprOp::SET_ASSIGN) wrapComObject(node);
    return node;
}

ExprNode* ExprGen::genPCodeGutsInto(ExprNode* node) {
    // Tested first, so the switch below sees only nodes that get typed code.
    if (isGenericNode(node)) return genGenericPCodeGutsInto(node);
    switch (node->op()) {
    case ExprOp::NE: case ExprOp::EQ: case ExprOp::LT: case ExprOp::GT: case ExprOp::LE: case ExprOp::GE:
    case ExprOp::AEQ: case ExprOp::OR: case ExprOp::XOR: case ExprOp::AND:
        genTypedRelational(node);
        break;
    case ExprOp::ADD: case ExprOp::SUBTRACT: case ExprOp::MULTIPLY: case ExprOp::DIVIDE: case ExprOp::EXPON:
    case ExprOp::MODULO: case ExprOp::DIV:
        genTypedArithmetic(node);
        break;
    case ExprOp::STRCONST: case ExprOp::REALCONST: case ExprOp::INTCONST: case ExprOp::COMPLEXCONST:
    case ExprOp::PCOMPLEXCONST:
        genTypedConstant(node);
        break;
    case ExprOp::NAMECONST: genTypedName(node); break;
    case ExprOp::FUNCTION: genTypedCall(node); break;
    case ExprOp::ASSIGN: genTypedAssign(node); break;
    case ExprOp::PAREN:
        genChildrenPCodeInto(node);
        // Parentheses add no instruction of their own and share the register of their content.
        // Empty ones get 0, which stands for no value.
        node->qdcReg(node->childNode() ? node->childNode()->qdcReg() : 0);
        break;
    case ExprOp::ARRAY_SLICE: genTypedArraySlice(node); break;
    default: break;
    }
    return node;
}

PCodeWord ExprGen::newReg() { return code_.nextQDCVar(); }

void ExprGen::emit(std::initializer_list<PCodeWord> words) { code_.emit(words); }

void ExprGen::emit(const std::vector<PCodeWord>& words) { code_.emit(std::span<const PCodeWord>(words)); }

void ExprGen::emitText(const char* text) {
    std::vector<PCodeWord> words;
    appendText(text, words);
    emit(words);
}

// Writes the length, then one word per byte: "ab" becomes 2, 97, 98, and a byte of 0xE9 becomes
// -23. Null text is written like an empty one, as a single 0.
void ExprGen::appendText(const char* text, std::vector<PCodeWord>& out) const {
    const std::size_t n = text ? std::strlen(text) : 0;
    out.push_back(static_cast<PCodeWord>(n));
    // Bytes above 127 read as negative words, as the interpreter expects.
    for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<signed char>(text[i]));
}

PCodeWord ExprGen::here() const { return *code_.curSizePtr(); }

// The place is an offset from the start of the code, as here() gives it, and the start is looked
// up anew for each patch, so callers hold no pointer into the buffer.
void ExprGen::patch(PCodeWord at, PCodeWord value) { code_.firstInstr()[at] = value; }

void ExprGen::genChildrenPCodeInto(ExprNode* list) {
    for (ExprNode* c = list ? list->childNode() : nullptr; c; c = c->sibling()) genPCodeInto(c);
}

// Skips the COM step for each child, so an object is passed on as itself and not replaced by its
// default property.
void ExprGen::genChildrenPCodeGutsInto(ExprNode* list) {
    for (ExprNode* c = list ? list->childNode() : nullptr; c; c = c->sibling()) genPCodeGutsInto(c);
}

bool ExprGen::couldBeComObj(const ExprNode* node) {
    // A triadic's value is one of its branches'.
    if (node->op() == ExprOp::QUERY) {
        // The first child is the condition, which never becomes the value; both branches must be
        // present. The recursion also covers a triadic nested in a branch.
        const ExprNode* then = node->childNode()->sibling();
        return couldBeComObj(then) || couldBeComObj(then->sibling());
    }
    const InferredType* type = node->inferredType();
    // A node without an inferred type counts as a possible object, so it gets the run-time check.
    return !type || type->couldBeComObj();
}

void ExprGen::wrapComObject(ExprNode* node) {
    // A node that leaves no value has nothing to wrap.
    if (node->qdcReg() == 0 || !couldBeComObj(node)) return;
    // The result needs a register of its own because the old one may be shared, as parentheses
    // share their child's. Only this node's qdcReg moves to the new one.
    const PCodeWord wrapped = newReg();
    emit({w(PCodeOp::comObjGetProp), wrapped, node->qdcReg()});
    node->qdcReg(wrapped);
}

PCodeWord ExprGen::declaringContextRef(ExprNode* node, const char* name) {
    auto* scope = asNameScope(node->closestContext());
    Object* owner = scope ? scope->findClosestContextDeclaringVariable(name) : nullptr;
    return owner ? code_.referOwner(owner) : -1;
}

// The container is created first and then filled from the operand. The operand's qdcReg stays as
// it was, so the caller must use the returned register to get the Real.
PCodeWord ExprGen::convertedToReal(ExprNode* operand) {
    const PCodeWord x = newReg();
    emit({w(PCodeOp::create_real_scalar), x, w(PCodeOp::int_to_real), x, operand->qdcReg()});
    return x;
}

PCodeWord ExprGen::convertedToInt(ExprNode* operand) {
    const PCodeWord x = newReg();
    emit({w(PCodeOp::create_int_scalar), x, w(PCodeOp::real_to_int), x, operand->qdcReg()});
    return x;
}

}  // namespace qel
