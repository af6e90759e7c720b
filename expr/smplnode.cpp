#include "expr/smplnode.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "expr/namescope.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/kindcast.h"
#include "runtime/namederrors.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/hal.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/scalararith.h"

namespace qel {

QEL_DEFINE_CLASS(SmplNode, nullptr);

namespace {

void dropValue(SimpleValue* v, bool freeIt) {
    if (freeIt && v->value) v->value->free();
    v->value = nullptr;
}

// The kind a record counts as: a scalar Int32 or Real value as the number it holds.
std::int16_t effectiveKind(const SimpleValue& v) {
    if (v.kind != SimpleValue::Value || !v.value || !v.value->isScalar()) return v.kind;
    const std::int16_t type = v.value->evaltype();
    return type == SimpleValue::Int32 || type == SimpleValue::Double ? type : v.kind;
}

// Frees the value a record still holds when a raise leaves before it is handed on.
class HeldValue {
public:
    explicit HeldValue(SimpleValue& v) : v_(v) {}
    ~HeldValue() {
        if (v_.value) v_.value->free();
    }
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;

private:
    SimpleValue& v_;
};

// An operand that answered no value computes as Real 0, as a name without value does.
void readNothingAsZero(SimpleValue& v) {
    if (v.kind == SimpleValue::Value && !v.value) v = SimpleValue{};
}

// The classes the fast path compares against, fetched once per evaluation: a class
// compare is far cheaper than a walk of the class tree or a fetch of the record.
struct Classes {
    const ClassRecord* smpl;
    const ClassRecord* real;
    const ClassRecord* int32;
};

const Classes& classes() {
    static const Classes known{SmplNode::classRecord(), Real::classRecord(), LongInt::classRecord()};
    return known;
}

// A value the fast path may set in place of making one: a scalar Real or Int32 of the
// answer's kind with nothing (name, alternates) that a new value would lack. A value
// never named answers its class's own name text.
bool isPlainNumberOf(Container* spare, std::int16_t kind) {
    const Classes& c = classes();
    // The class first: it is the cheapest to ask.
    const ClassRecord* wanted = kind == SimpleValue::Double ? c.real : kind == SimpleValue::Int32 ? c.int32 : nullptr;
    if (!spare || spare->class_() != wanted) return false;
    return !spare->alternates() && spare->isScalar() && spare->name() == objectClassName(spare);
}

bool isBinary(ExprOp op) {
    return op == ExprOp::ADD || op == ExprOp::SUBTRACT || op == ExprOp::MULTIPLY || op == ExprOp::DIVIDE;
}

// The nodes below a fast-path node are nodes of the fast path themselves far more often
// than not: their class is checked before the class tree is walked.
inline bool isPlainSmplNode(const Classes& c, const Object* node) { return node && node->class_() == c.smpl; }

inline SmplNode* asSmplNode(const Classes& c, Object* node) {
    return isPlainSmplNode(c, node) ? static_cast<SmplNode*>(node) : kindCast<SmplNode>(node);
}

inline ExprNode* asExprNode(const Classes& c, Object* node) {
    return isPlainSmplNode(c, node) ? static_cast<SmplNode*>(node) : kindCast<ExprNode>(node);
}

// A constant or a name; false for any other node. Errors are raised in the name of
// raiser, the node whose evaluation reached the leaf.
bool evalLeaf(const Classes& c, SmplNode* n, const SmplNode* raiser, Object* symTab, SimpleValue* result) {
    switch (n->op()) {
    case ExprOp::REALCONST: {
        auto* constant = static_cast<Container*>(n->child());
        result->kind = SimpleValue::Double;
        if (!readPlainReal(c.real, constant, &result->d)) result->d = constant->realValue();
        return true;
    }
    case ExprOp::INTCONST:
        result->kind = SimpleValue::Int32;
        result->i = static_cast<Container*>(n->child())->longValue();
        return true;
    case ExprOp::NAMECONST: {
        const char* name = n->opStr() ? n->opStr() : "";
        Container* value = nullptr;
        if (is50CompatMode()) {
            NsItem item;
            if (!n->findItemInNameSpaceWithNameSymTabInto(name, symTab, &item)) raiser->errorNumberWithStr(603, name);
            if (!isVariableNameSpaceType(item.type))
                raiser->errorNumberWithStrWithStr(440, nameSpaceTypeName(item.type), ", expected a container");
            if (!item.isSet) raiser->errorNumberWithStr(445, name);
            value = kindCast<Container>(item.value);
        } else {
            bool found = false;
            value = n->sharedVarFromNameFrom(name, symTab, &found);
            if (!found) raiser->errorNumberWithStr(603, name);
        }
        if (!value) {
            result->kind = SimpleValue::Double;
        } else if (readPlainReal(c.real, value, &result->d)) {
            result->kind = SimpleValue::Double;
        } else if (value->isScalar() && value->evaltype() == SimpleValue::Double) {
            result->kind = SimpleValue::Double;
            result->d = value->realValue();
        } else if (value->isScalar() && value->evaltype() == SimpleValue::Int32) {
            result->kind = SimpleValue::Int32;
            result->i = value->longValue();
        } else {
            result->kind = SimpleValue::Value;
            result->value = static_cast<Container*>(value->copy());
        }
        return true;
    }
    default:
        return false;
    }
}

}  // namespace


void SmplNode::coerceTypes(SimpleValue* a, SimpleValue* b, bool freeIfDropped) {
    // Two numbers of one kind, the usual case, stay as they are.
    if (a->kind == b->kind && a->kind != SimpleValue::Value) return;
    const std::int16_t kind = std::max(effectiveKind(*a), effectiveKind(*b));
    for (SimpleValue* v : {a, b}) {
        if (kind == SimpleValue::Int32) {
            if (v->kind == SimpleValue::Double) v->i = static_cast<std::int32_t>(std::trunc(v->d));
            if (v->kind == SimpleValue::Value) {
                v->i = v->value->longValue();
                dropValue(v, freeIfDropped);
            }
        } else if (kind == SimpleValue::Double) {
            if (v->kind == SimpleValue::Int32) v->d = v->i;
            if (v->kind == SimpleValue::Value) {
                v->d = v->value->realValue();
                dropValue(v, freeIfDropped);
            }
        } else if (v->kind == SimpleValue::Int32) {
            v->value = LongInt::new_()->longValue(v->i);
        } else if (v->kind == SimpleValue::Double) {
            v->value = Real::new_()->realValue(v->d);
        }
        v->kind = kind;
    }
}

SmplNode* SmplNode::simpleEvalWithResult(Object* symTab, SimpleValue* result) {
    // Long chains such as 1+2+...+n nest along the left operands: evaluate that spine in
    // a loop, from the innermost operator outwards.
    // Short spines, the usual case, stay on the stack; a longer one goes on in a vector.
    std::array<SmplNode*, 32> shortSpine;
    std::vector<SmplNode*> longSpine;
    std::size_t depth = 0;
    const Classes& c = classes();
    SmplNode* n = this;
    ExprNode* general = nullptr;  // an operand the fast path does not know
    while (isBinary(n->op())) {
        if (depth < shortSpine.size()) shortSpine[depth] = n;
        else longSpine.push_back(n);
        ++depth;
        auto* left = asExprNode(c, n->child());
        if (!left) raiseNamed(this, NamedError::unknownSimpleNode);
        n = asSmplNode(c, left);
        if (!n) {
            general = left;
            break;
        }
    }
    *result = SimpleValue{};
    if (general) general->simpleEvalWithResult(symTab, result);
    else if (evalLeaf(c, n, this, symTab, result)) {}
    else switch (n->op()) {
    case ExprOp::PAREN: {
        auto* inner = n->childNode();
        if (!inner) raiseNamed(this, NamedError::unknownSimpleNode);
        inner->simpleEvalWithResult(symTab, result);
        break;
    }
    default: raiseNamed(this, NamedError::unknownSimpleNode);
    }
    while (depth > 0) {
        --depth;
        SmplNode* node = depth < shortSpine.size() ? shortSpine[depth] : longSpine[depth - shortSpine.size()];
        ExprNode* right = static_cast<ExprNode*>(node->child())->sibling();
        if (!right) raiseNamed(this, NamedError::unknownSimpleNode);
        SimpleValue other;
        HeldValue holdOther(other);
        // A leaf of this very class is evaluated here; anything else evaluates itself.
        auto* leaf = isPlainSmplNode(c, right) ? static_cast<SmplNode*>(right) : nullptr;
        if (!leaf || !evalLeaf(c, leaf, leaf, symTab, &other)) right->simpleEvalWithResult(symTab, &other);
        readNothingAsZero(*result);
        readNothingAsZero(other);
        // Two numbers of one kind, the usual case, need no coercion.
        if (result->kind != other.kind || result->kind == SimpleValue::Value) coerceTypes(result, &other, true);
        const ExprOp op = node->op();
        if (result->kind == SimpleValue::Value) {
            Container* answer = Hal::executeWith(op, result->value, other.value);
            if (result->value != answer) result->value->free();
            if (other.value != answer) other.value->free();
            other.value = nullptr;
            result->value = answer;
            continue;
        }
        if (result->kind == SimpleValue::Double) {
            result->d = realScalarArith(op, result->d, other.d, node);
        } else if (op == ExprOp::DIVIDE && is50CompatMode()) {
            result->kind = SimpleValue::Double;
            result->d = realScalarArith(op, result->i, other.i, node);
        } else {
            result->i = int32ScalarArith(op, result->i, other.i, node);
        }
    }
    return this;
}

Container* SmplNode::evalWith(Object* symTab) { return evalInto(symTab, nullptr); }

Container* SmplNode::evalInto(Object* symTab, Container* spare) {
    SimpleValue v;
    HeldValue hold(v);
    simpleEvalWithResult(symTab, &v);
    if (isPlainNumberOf(spare, v.kind)) {
        if (v.kind == SimpleValue::Double) static_cast<Real*>(spare)->realValue(v.d);
        else static_cast<LongInt*>(spare)->longValue(v.i);
        return spare;
    }
    switch (v.kind) {
    case SimpleValue::Int32: return LongInt::new_()->longValue(v.i);
    case SimpleValue::Double: return Real::new_()->realValue(v.d);
    case SimpleValue::Value: return std::exchange(v.value, nullptr);
    default: raiseNamed(this, NamedError::unknownSimpleNode);
    }
}

}  // namespace qel
