/*
 * Implements the node of a formula tree: its links, binding, printing, help topics, copying and
 * freeing. A node owns its first child and its right sibling, and operands or list items hang as a
 * sibling chain below their parent, so copy, free and owningNPort act on the receiver's right
 * siblings as well. Printing starts in text() or str(), runs through appendTo for operator chains
 * and comes back through appendNode for each further operand. Long chains nest deeply on the left,
 * so the walks over them use loops or explicit stacks instead of recursion.
 */
#include "expr/exprnode.h"

#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

#include "expr/funcnametable.h"
#include "expr/namescope.h"
#include "expr/smplnode.h"
#include "expr/walkstack.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/kindcast.h"
#include "runtime/msgruntime.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "values/cstring.h"
#include "values/inferredtype.h"

namespace qel {

QEL_DEFINE_CLASS(ExprNode, nullptr);

namespace {

Object* (*rootContextHook)() = nullptr;
bool (*isRunningHook)() = nullptr;

// The answer of a message the owner may not know; nil when it does not.
Object* ask(Object* receiver, SelectorId selector) {
    if (!receiver || !receiver->respondsTo(selector)) return nullptr;
    return reinterpret_cast<Object*>(receiver->perform(selector));
}

// Whether a kind prints as left, text, right.
bool isInfix(ExprOp op) {
    // RECORD_SLICE is settled before the table is asked; appendInfix spells it as a dot in the
    // same way.
    if (op == ExprOp::RECORD_SLICE) return true;
    const OperatorSpelling* s = operatorSpelling(op);
    return s && s->form == OperatorForm::Infix;
}

void appendInfix(std::string& out, ExprOp op) {
    if (op == ExprOp::RECORD_SLICE) {
        out += ".";
        return;
    }
    // Used without a nil test: call this only for an op that isInfix accepts.
    const OperatorSpelling* s = operatorSpelling(op);
    if (s->spaced) out += " ";
    out += s->text;
    if (s->spaced) out += " ";
}

// A prefix operator stands after a space.
void appendPrefix(std::string& out, ExprOp op) {
    const OperatorSpelling* s = operatorSpelling(op);
    out += " ";
    out += s->text;
    if (s->spaced) out += " ";
}

// Gives the help topic of an operator; nil tells helpLink that its walk down the left operands
// ends here.
const char* operatorTopic(ExprOp op) {
    switch (op) {
    case ExprOp::NE: return "not-equal-to";
    case ExprOp::EQ: return "equal-to";
    case ExprOp::LT: return "less-than";
    case ExprOp::GT: return "greater-than";
    case ExprOp::LE: return "less-than-or-equal-to";
    case ExprOp::GE: return "greater-than-or-equal-to";
    case ExprOp::AEQ: return "almost-equal-to";
    case ExprOp::OR: return "OR";
    case ExprOp::XOR: return "XOR";
    case ExprOp::AND: return "AND";
    case ExprOp::ADD: return "add";
    case ExprOp::SUBTRACT: return "subtract";
    case ExprOp::MULTIPLY: return "multiply";
    case ExprOp::DIVIDE: return "divide";
    case ExprOp::EXPON: return "exponent";
    case ExprOp::MODULO: return "modulo";
    case ExprOp::DIV: return "truncated-division";
    case ExprOp::ARRAY_RANGE: return "Formula_Object";
    default: return nullptr;
    }
}

// A prefix operator's leading blank keeps it apart from an operator before it; after a
// blank or an opening bracket it would only double the blank or pad the bracket.
void appendNode(std::string& out, const ExprNode* node) {
    if (!node) return;
    const std::string text = node->text();
    const bool padded = !text.empty() && text.front() == ' ';
    const bool opened = !out.empty() && (out.back() == ' ' || out.back() == '(' || out.back() == '[');
    // Starting at 1 drops just one leading blank: " -x" after "(" gives "(-x", while after a
    // letter it stays whole.
    out.append(text, padded && opened ? 1 : 0);
}

void appendItems(std::string& out, const ExprNode* first, const char* separator) {
    for (const ExprNode* n = first; n; n = n->sibling()) {
        if (n != first) out += separator;
        appendNode(out, n);
    }
}

}  // namespace

ExprNode* ExprNode::opStr(const char* text) {
    if (text == opStr_) return this;
    char* old = opStr_;
    // The new text is duplicated before the old one is freed, since text may point into the old
    // string.
    opStr_ = text ? sc_strdup(text) : nullptr;
    sc_free(old);
    // A new text may take the old one's address.
    tableMemo_ = {};
    return this;
}

// Answers nil also for a child that is not a node, so code that must reach such a child, as copy
// and free do, uses child_ itself.
ExprNode* ExprNode::childNode() const {
    // Asked several times a call: the two node classes answer before the walk up the
    // class tree.
    static const ClassRecord* const nodeClass = ExprNode::classRecord();
    static const ClassRecord* const smplClass = SmplNode::classRecord();
    if (!child_) return nullptr;
    const ClassRecord* cls = child_->class_();
    return cls == nodeClass || cls == smplClass || child_->isKindOf(nodeClass) ? static_cast<ExprNode*>(child_)
                                                                               : nullptr;
}

void ExprNode::setWorkspaceHooks(Object* (*rootContext)(), bool (*isRunning)()) {
    // Either hook may be nil: closestContext then answers nil for a node without an owner, and
    // unbind acts as if nothing were running.
    rootContextHook = rootContext;
    isRunningHook = isRunning;
}

ExprNode::WorkspaceHooks ExprNode::workspaceHooks() { return {rootContextHook, isRunningHook}; }

Object* ExprNode::closestContext() const {
    static const SelectorId context = msgInternSelector("context")->id;
    if (!owningNPort_) return rootContextHook ? rootContextHook() : nullptr;
    // Every name a formula reads or assigns asks this: the method of the owner's class
    // is looked up once, not on each read.
    // The library is loaded with the program: its thread's slots are found without a call.
    [[gnu::tls_model("initial-exec")]] thread_local const ClassRecord* lastClass = nullptr;
    [[gnu::tls_model("initial-exec")]] thread_local Imp lastImp = nullptr;
    // A class that does not know the message is remembered too, with a nil method, so it is not
    // asked again while owners of that class follow one another.
    if (owningNPort_->class_() != lastClass) {
        lastImp = owningNPort_->respondsTo(context) ? msgLookup(owningNPort_, context) : nullptr;
        lastClass = owningNPort_->class_();
    }
    return lastImp ? reinterpret_cast<Object*>(lastImp(owningNPort_, context, 0, 0, 0)) : nullptr;
}

NameScope* ExprNode::closestScope() const { return asNameScope(closestContext()); }

Object* ExprNode::devCarrier() const {
    static const SelectorId devCarrier = msgInternSelector("devCarrier")->id;
    return ask(owningNPort_, devCarrier);
}

ExprNode* ExprNode::unbind() {
    Object* function = symFunc_;
    // Cleared before the calls below, so whatever they run sees the node as unbound already.
    symFunc_ = nullptr;
    ++bindingChanges_;
    if (auto* callee = dynamic_cast<FormulaCallee*>(function)) callee->unbindCaller(this);
    static const SelectorId uncompile = msgInternSelector("uncompile")->id;
    // The owner is told only if a function was really bound and nothing is running.
    if (function && !(isRunningHook && isRunningHook())) ask(owningNPort_, uncompile);
    return this;
}

ExprNode* ExprNode::inferredType(InferredType* type) {
    // The node owns its type: the one held before is freed, and nil just clears it.
    if (inferredType_) inferredType_->free();
    inferredType_ = type;
    return this;
}

ExprNode* ExprNode::owningNPort(Object* owner) {
    // Children first by an explicit stack: trees of long operator chains are deep.
    WalkStack<ExprNode*> pending(this);
    while (!pending.empty()) {
        ExprNode* n = pending.pop();
        n->owningNPort_ = owner;
        if (ExprNode* c = n->childNode()) pending.push(c);
        // The receiver's own siblings are followed as well, so calling this on one list item also
        // sets every item to its right.
        if (n->sibling_) pending.push(n->sibling_);
    }
    return this;
}

bool ExprNode::isByRefVariable() const { return op_ == ExprOp::NAMECONST && opVal_ == byRefArgument; }

int ExprNode::numSiblings() const {
    // Counts this node and those to its right, not those before it: in a, b, c the answer for b is
    // 2.
    int n = 1;
    for (const ExprNode* s = sibling_; s; s = s->sibling_) ++n;
    return n;
}

ExprNode* ExprNode::rightmostSibling() {
    ExprNode* n = this;
    while (n->sibling_) n = n->sibling_;
    return n;
}

ExprNode* ExprNode::rightmostSibling(ExprNode* last) {
    // The added node may bring its own siblings along, but must not already be in this chain, or
    // the chain would close into a loop.
    rightmostSibling()->sibling_ = last;
    return this;
}

int ExprNode::numOpsInSequence() const {
    // -1 marks a node that is no sequence, as distinct from 0 for an empty one.
    if (op_ != ExprOp::OP_SEQUENCE) return -1;
    const ExprNode* first = childNode();
    return first ? first->numSiblings() : 0;
}

Collection* ExprNode::exprSeqList() {
    Owned<Collection> list(Collection::new_());
    if (op_ == ExprOp::OP_SEQUENCE || op_ == ExprOp::STATEMENT_LIST) {
        for (ExprNode* n = childNode(); n; n = n->sibling_) list->add(n);
    } else {
        // Any other node answers a list of one, itself, so callers can treat a single expression
        // and a sequence alike.
        list->add(this);
    }
    return list.release();
}

std::string ExprNode::text() const {
    std::string out;
    appendTo(out);
    return out;
}

const char* ExprNode::str() const {
    // The result belongs to the node and lasts until the next str() or the node's end. The new
    // text is complete before the old one is freed.
    char* old = printed_;
    printed_ = sc_strdup(text().c_str());
    sc_free(old);
    return printed_;
}

void ExprNode::appendTo(std::string& out) const {
    // The left operands of a chain such as 1+2+...+n nest deeply: walk them in a loop.
    std::vector<const ExprNode*> spine;
    const ExprNode* n = this;
    // For 1+2+3 the spine holds the outer + and then the inner one, and n stops at 1. Once 1 is
    // printed the spine is read backwards, which adds the 2 and then the 3, each after its
    // operator.
    while (isInfix(n->op_) && n->childNode()) {
        spine.push_back(n);
        n = n->childNode();
    }
    // An operator without a left operand joins the spine itself, so no infix kind reaches
    // appendOwnText from here.
    if (isInfix(n->op_)) spine.push_back(n);
    else n->appendOwnText(out);
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        appendInfix(out, (*it)->op_);
        if (const ExprNode* left = (*it)->childNode()) appendNode(out, left->sibling_);
    }
}

void ExprNode::appendOwnText(std::string& out) const {
    const char* own = opStr_ ? opStr_ : "";
    const ExprNode* x = childNode();
    // Operands go by position, x first and then its siblings. appendNode skips a nil one, so an
    // incomplete tree still prints its fixed parts.
    switch (op_) {
    case ExprOp::LNOT:
    case ExprOp::UPLUS:
    case ExprOp::UMINUS:
        appendPrefix(out, op_);
        appendNode(out, x);
        break;
    case ExprOp::SET_ASSIGN:
        out += "Set ";
        appendNode(out, x);
        out += " = ";
        if (x) appendNode(out, x->sibling_);
        break;
    case ExprOp::OP_SEQUENCE: appendItems(out, x, ", "); break;
    case ExprOp::STATEMENT_LIST: appendItems(out, x, "; "); break;
    // opStr_ holds the plain text, so the quotes and escapes that a literal needs are put back
    // here.
    case ExprOp::STRCONST: out += CString::convertToQStr(own); break;
    case ExprOp::REALCONST: case ExprOp::INTCONST: case ExprOp::ERROR_NODE: out += own; break;
    case ExprOp::NAMECONST:
        if (opVal_ == byRefArgument) out += "ByRef ";
        out += own;
        break;
    case ExprOp::COMPLEXCONST: case ExprOp::PCOMPLEXCONST:
        out += "(";
        appendNode(out, x);
        out += op_ == ExprOp::COMPLEXCONST ? ", " : ", @";
        if (x) appendNode(out, x->sibling_);
        out += ")";
        break;
    case ExprOp::COMMENT: out += "//"; out += own; break;
    case ExprOp::FUNCTION: case ExprOp::CAST: out += own; out += "("; appendNode(out, x); out += ")"; break;
    case ExprOp::ARRAY_SLICE: out += own; out += "["; appendNode(out, x); out += "]"; break;
    case ExprOp::QUERY:
        out += "(";
        appendNode(out, x);
        out += " ? ";
        if (x) appendNode(out, x->sibling_);
        out += " : ";
        if (x && x->sibling_) appendNode(out, x->sibling_->sibling_);
        out += ")";
        break;
    case ExprOp::PAREN: out += "("; appendNode(out, x); out += ")"; break;
    case ExprOp::BUILDCOORD: out += "coord("; appendNode(out, x); out += ")"; break;
    case ExprOp::ARRAY_BUILD:
        out += "[";
        if (x && x->op_ == ExprOp::OP_SEQUENCE) appendItems(out, x->childNode(), ", ");
        else appendNode(out, x);
        out += "]";
        break;
    case ExprOp::ARRAY_SPLAT: out += "*"; break;
    default: out += "str not set"; break;
    }
}

const char* ExprNode::helpLink() const {
    // An operator answers its left operand's topic when that has one; the left operands
    // of long chains nest deeply, so walk them in a loop.
    const ExprNode* n = this;
    const char* topic = nullptr;
    // Each operator passed replaces the topic, so the deepest one wins: a*b+c gives "multiply".
    // For Sin(a)+1 the walk ends at the call, whose own topic goes before "add".
    while (n && operatorTopic(n->op_)) {
        topic = operatorTopic(n->op_);
        n = n->childNode();
    }
    const char* own = n ? n->ownHelpLink() : nullptr;
    return own ? own : topic;
}

const char* ExprNode::ownHelpLink() const {
    const ExprNode* x = childNode();
    switch (op_) {
    case ExprOp::LNOT: return "NOT";
    case ExprOp::UPLUS: case ExprOp::UMINUS: return "Formula_Object";
    case ExprOp::ASSIGN: case ExprOp::SET_ASSIGN: return "Assignment";
    // Parentheses and lists have no topic of their own and answer for their first item.
    case ExprOp::OP_SEQUENCE: case ExprOp::STATEMENT_LIST: case ExprOp::PAREN: return x ? x->helpLink() : nullptr;
    case ExprOp::FUNCTION: case ExprOp::CAST: {
        const FuncNameEntry* entry = opStr_ ? funcTableLookup(opStr_) : nullptr;
        return entry && entry->displayName ? entry->displayName : "Formula_Object";
    }
    case ExprOp::QUERY: return "Triadic-Operator";
    case ExprOp::BUILDCOORD: return "Build-Coord";
    case ExprOp::RECORD_SLICE: return "Get_Field";
    case ExprOp::COMPLEXCONST: case ExprOp::PCOMPLEXCONST: case ExprOp::ARRAY_SLICE: case ExprOp::ARRAY_BUILD:
    case ExprOp::ARRAY_SPLAT: case ExprOp::ERROR_NODE: return "Formula_Object";
    default: return nullptr;
    }
}

Object* ExprNode::copy() const {
    // Pre-order with an explicit stack: trees of long operator chains are deep. Each job
    // copies a source into the child or sibling slot of a copied parent.
    struct Job {
        const Object* source;
        ExprNode* parent;
        bool asSibling;
    };
    Owned<ExprNode> root;
    WalkStack<Job> jobs(Job{this, nullptr, false});
    while (!jobs.empty()) {
        const Job job = jobs.pop();
        const auto* node = kindCast<ExprNode>(job.source);
        Object* made = nullptr;
        if (node) {
            auto* twin = static_cast<ExprNode*>(node->DepObject::copy());
            // These pointers are cleared so that twin and source do not own the same memory; the
            // twin also starts unbound, without type or printed text. Clearing opStr_ matters for
            // the call below: given the very pointer it already holds, opStr would return early
            // and duplicate nothing.
            twin->opStr_ = nullptr;
            twin->child_ = nullptr;
            twin->sibling_ = nullptr;
            twin->symFunc_ = nullptr;
            twin->inferredType_ = nullptr;
            twin->printed_ = nullptr;
            made = twin;
        } else {
            // A child that is not a node copies itself and is not walked further.
            made = job.source->copy();
        }
        if (!job.parent) root.reset(static_cast<ExprNode*>(made));
        else if (job.asSibling) job.parent->sibling_ = static_cast<ExprNode*>(made);
        else job.parent->child_ = made;
        if (!node) continue;
        auto* twin = static_cast<ExprNode*>(made);
        twin->opStr(node->opStr_);
        if (node->sibling_) jobs.push({node->sibling_, twin, true});
        if (node->child_) jobs.push({node->child_, twin, false});
    }
    return root.release();
}

Object* ExprNode::free() {
    // Detach the links of every node before it is freed, so that no free recurses.
    WalkStack<Object*> pending;
    // Takes each link out of the node as it goes on the stack, so a node freed later finds no
    // links and its own loop ends at once.
    auto detach = [&pending](ExprNode* n) {
        if (n->child_) pending.push(std::exchange(n->child_, nullptr));
        if (n->sibling_) pending.push(std::exchange(n->sibling_, nullptr));
    };
    detach(this);
    while (!pending.empty()) {
        Object* o = pending.pop();
        if (auto* n = kindCast<ExprNode>(o)) detach(n);
        o->free();
    }
    // The owner is dropped before unbind, so a node being freed sends no uncompile, while the
    // callee is still told that this caller is gone.
    owningNPort_ = nullptr;
    unbind();
    inferredType(nullptr);
    opStr(nullptr);
    sc_free(printed_);
    printed_ = nullptr;
    return super::free();
}

}  // namespace qel
