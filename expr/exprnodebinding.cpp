// Binding the calls of a tree to the functions they call, and the questions the program
// model asks about callees and names.

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "expr/exprnode.h"
#include "expr/funcnametable.h"
#include "expr/namescope.h"
#include "expr/walkstack.h"
#include "runtime/collection.h"
#include "runtime/kindcast.h"
#include "runtime/namederrors.h"
#include "values/compatmode.h"

namespace qel {

namespace {

// Every node of the tree below and after the first, each once, by an explicit stack:
// long operator chains nest deeply.
template <class F>
void eachNode(const ExprNode* first, F f) {
    // The sibling is pushed before the child, so the child's whole subtree comes off the stack
    // before the next sibling. childNode() keeps the walk off the value objects that constants
    // hold as child.
    WalkStack<const ExprNode*> pending(first);
    while (!pending.empty()) {
        const ExprNode* n = pending.pop();
        f(n);
        if (n->sibling()) pending.push(n->sibling());
        if (const ExprNode* c = n->childNode()) pending.push(c);
    }
}

// Lets a function that can be told of its callers know that node now calls it; an object of
// another kind stays bound without being told. Lookup results are passed on unchecked, so function
// may be nil here.
void tellCaller(Object* function, ExprNode* node) {
    if (auto* callee = crossCast<FormulaCallee>(function)) callee->bindCaller(node);
}

}  // namespace

bool ExprNode::findAndBindToSymFunc(Object* symTab) {
    // A call without a name ends the work at once: neither its operands nor its siblings are
    // bound. The walk below treats such a node inside the tree the same way.
    if (op_ == ExprOp::FUNCTION && !opStr_) return false;
    // Children before parents, so that a call's arguments are bound first.
    std::vector<ExprNode*> order;
    WalkStack<ExprNode*> pending(this);
    while (!pending.empty()) {
        ExprNode* n = pending.pop();
        order.push_back(n);
        if (n->op_ == ExprOp::FUNCTION && !n->opStr_) continue;
        if (n->sibling_) pending.push(n->sibling_);
        if (ExprNode* c = n->childNode()) pending.push(c);
    }
    // For f(g(x), h) the walk lists f, g, x, h, and reading it backwards binds h, x, g, f.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        ExprNode* n = *it;
        // A node that is already bound keeps its function, so a changed name or scope takes effect
        // only after the old binding is cleared. Every other node counts as a change, even an
        // operator that ends up bound to nothing.
        if (n->funcRow_ || n->symFunc_) continue;
        // Counted before: a raise below may leave it bound.
        ++bindingChanges_;
        if (n->op_ == ExprOp::FUNCTION && n->opStr_) {
            NameScope* scope = n->closestScope();
            switch (currentCompatMode()) {
            case COMPAT_50: {
                // The built-ins close the chain of name spaces, also for a formula that
                // has no context.
                NsItem item;
                // A name found as anything but a function hides a built-in of the same name, and
                // the call stays unbound.
                if (!n->findItemInNameSpaceWithNameSymTabInto(n->opStr_, symTab, &item)) {
                    n->funcRow_ = funcTableLookup(n->opStr_);
                } else if (item.type == NS_USER_FUNCTION) {
                    n->symFunc_ = item.value;
                    tellCaller(item.value, n);
                } else if (item.type == NS_BUILTIN_FUNCTION) {
                    n->funcRow_ = funcTableLookup(n->opStr_);
                }
                break;
            }
            case COMPAT_4X:
                // Built-ins win here, and a user function is sought only for a name the table
                // lacks. The next case asks in the opposite order, so a user function sharing a
                // built-in's name is called there but not here.
                n->funcRow_ = funcTableLookup(n->opStr_);
                if (!n->funcRow_ && scope) tellCaller(n->symFunc_ = scope->symFuncNamed(n->opStr_), n);
                break;
            case COMPAT_3X:
                if (scope) tellCaller(n->symFunc_ = scope->symFuncNamed(n->opStr_), n);
                if (!n->symFunc_) n->funcRow_ = funcTableLookup(n->opStr_);
                break;
            default: raiseNamed(this, NamedError::unknownCompatibilityMode);
            }
        } else if (n->op_ == ExprOp::RECORD_SLICE) {
            ExprNode* left = n->childNode();
            ExprNode* right = left ? left->sibling_ : nullptr;
            // A call such as lib.f(x) is a slice whose child is the name lib and whose second
            // operand is the call f. Longer paths such as a.lib.f(x) are left alone. The binding
            // goes to the slice node, not to the call under it.
            if (!right || right->op_ != ExprOp::FUNCTION || left->op_ == ExprOp::RECORD_SLICE) continue;
            if (!left->opStr_ || !right->opStr_) continue;
            NameScope* scope = n->closestScope();
            if (!scope) continue;
            if (currentCompatMode() == COMPAT_50) {
                NsItem library;
                // Any other kind of name before the dot, or an unknown one, leaves the slice
                // unbound.
                if (!scope->findClosestItemNamedInto(left->opStr_, &library) || library.type != NS_IMPORTED_LIBRARY)
                    continue;
                const std::string dotted = std::string(left->opStr_) + "." + right->opStr_;
                NsItem item;
                if (scope->findClosestItemNamedInto(dotted.c_str(), &item) && item.type == NS_USER_FUNCTION)
                    tellCaller(n->symFunc_ = item.value, n);
                else
                    // Name spaces hold a library's functions under their own names.
                    tellCaller(n->symFunc_ = scope->symFuncNamed(dotted.c_str()), n);
            } else if (currentCompatMode() == COMPAT_3X || currentCompatMode() == COMPAT_4X) {
                // Here the left name is not checked to be a library: the lookup of the whole
                // "lib.f" decides, and symFunc_ stays nil when it finds nothing.
                const std::string dotted = std::string(left->opStr_) + "." + right->opStr_;
                tellCaller(n->symFunc_ = scope->symFuncNamed(dotted.c_str()), n);
            } else {
                raiseNamed(this, NamedError::unknownCompatibilityMode);
            }
        }
    }
    // False says nothing about the rest of the tree: an operator at the top answers false even
    // when calls below it were bound.
    return funcRow_ || symFunc_;
}

// Counts calls, not functions: f(1) + f(2) gives 2 when f is bound to a function object, where
// allCalleesInto adds f once. Built-ins set only funcRow_ and are left out, as are functions bound
// at a slice node.
int ExprNode::numCallees() const {
    int n = 0;
    eachNode(this, [&](const ExprNode* node) {
        if (node->op_ == ExprOp::FUNCTION && node->symFunc_) ++n;
    });
    return n;
}

Collection* ExprNode::allCalleesInto(Collection* callees) const {
    eachNode(this, [&](const ExprNode* node) {
        if (node->op_ == ExprOp::FUNCTION && node->symFunc_) callees->addIfAbsent(node->symFunc_);
    });
    return callees;
}

// A nil name matches nothing. Names of called functions are not compared, only NAMECONST nodes.
bool ExprNode::referencesVariable(const char* name) const {
    bool found = false;
    eachNode(this, [&](const ExprNode* node) {
        if (node->op_ == ExprOp::NAMECONST && node->opStr_ && name && strcasecmp(node->opStr_, name) == 0)
            found = true;
    });
    return found;
}

// A name refused at two places is listed twice, and the blank also follows the last one: refusing
// a and b gives "a b ".
std::string ExprNode::invalidNamesFor(const std::function<bool(const char*)>& isValidName) const {
    std::string listed;
    auto check = [&](const std::string& name) {
        if (!isValidName(name.c_str())) listed += name + " ";
    };
    // Own part first, then the child's, then the siblings'.
    WalkStack<const ExprNode*> pending(this);
    while (!pending.empty()) {
        const ExprNode* n = pending.pop();
        if (n->op_ == ExprOp::NAMECONST && n->opStr_) check(n->opStr_);
        if (n->op_ == ExprOp::FUNCTION && n->opStr_) {
            // The name splits at its first dot and each part is judged alone: "lib.f" checks "lib"
            // and "f", while "a.b.c" checks "a" and "b.c".
            const char* dot = std::strchr(n->opStr_, '.');
            if (!dot) {
                check(n->opStr_);
            } else {
                check(std::string(n->opStr_, static_cast<std::size_t>(dot - n->opStr_)));
                check(dot + 1);
            }
        }
        if (n->sibling_) pending.push(n->sibling_);
        if (const ExprNode* c = n->childNode()) pending.push(c);
    }
    return listed;
}

}  // namespace qel
