// Type inference: each node's type from its operands', bottom-up, and whether the p-code
// generator may emit typed code for it. Whatever cannot be told before the run is
// Any/Any and untyped; nothing here raises.

#include <cstdint>
#include <vector>

#include "expr/exprnode.h"
#include "expr/funcnametable.h"
#include "expr/namescope.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/kindcast.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/inferredtype.h"
#include "values/termsymtab.h"

namespace qel {

namespace {

// Defaults to Any/Any, so a missing type reads as unknown and fails the specific tests in the
// rules.
struct TypeShape {
    std::int16_t type = EVAL_ANY;
    std::int16_t shape = SHAPE_ANY;
};

TypeShape of(const InferredType* t) {
    TypeShape ts;
    if (t) t->queryUnionShape(ts.type, ts.shape);
    return ts;
}

TypeShape typeOf(const ExprNode* n) { return of(n ? n->inferredType() : nullptr); }

// Accepts null, which lets rules pass the type of a missing operand without checking first.
bool isNumericScalar(const InferredType* t) { return t && (t->isIntScalar() || t->isRealScalar()); }
bool isIntOrReal(std::int16_t type) { return type == EVAL_INT32 || type == EVAL_REAL; }

// A rule's answer: a type (one reference) and whether it is typed.
struct Outcome {
    // The reference is handed on to the node. A default Outcome means that no rule applied, and
    // inferTypesWith turns it into Any/Any.
    InferredType* type = nullptr;
    bool typed = false;
};

// Takes over the reference of a newly made type; a type that already belongs to a node or table
// must go through shared(), which adds one.
Outcome typed(InferredType* t) { return {t, true}; }
Outcome untyped(InferredType* t) { return {t, false}; }
Outcome shared(InferredType* t, bool isTyped) { return {t ? t->addRef() : nullptr, isTyped}; }

// Null can mean no table, no such name or a name without a type; tableHas separates the last case
// from the others.
InferredType* tableType(Object* types, const char* name) {
    auto* table = dynamic_cast<TermSymTab*>(types);
    return table && name ? dynamic_cast<InferredType*>(table->atName(name)) : nullptr;
}

bool tableHas(Object* types, const char* name) {
    auto* table = dynamic_cast<TermSymTab*>(types);
    return table && name && table->offsetOfName(name) >= 0;
}

// Arguments of a call: the children of its sequence.
std::vector<ExprNode*> argumentsOf(const ExprNode* call) {
    std::vector<ExprNode*> args;
    const ExprNode* list = call->childNode();
    if (!list) return args;
    // A child that is not a sequence is itself the single argument.
    if (list->op() != ExprOp::OP_SEQUENCE && list->op() != ExprOp::STATEMENT_LIST) return {const_cast<ExprNode*>(list)};
    for (ExprNode* a = list->childNode(); a; a = a->sibling()) args.push_back(a);
    return args;
}

// The operands' types decide the result, the weaker giving way to the stronger: int with real is
// real, a number with a real array is an array. Two arrays match no rule and stay untyped.
Outcome arithmetic(ExprOp op, const InferredType* l, const InferredType* r) {
    if (!l || !r) return {};
    const bool ls = isNumericScalar(l), rs = isNumericScalar(r);
    if ((l->isRealScalar() && rs) || (r->isRealScalar() && ls)) return typed(InferredType::newRealScalar());
    if (l->isIntScalar() && r->isIntScalar()) {
        // Only DIVIDE depends on the mode here: 7 / 2 is typed real in Standard mode and int in
        // the others.
        if (op == ExprOp::DIVIDE && is50CompatMode()) return typed(InferredType::newRealScalar());
        return typed(InferredType::newIntScalar());
    }
    if ((ls && r->isRealArray1D()) || (rs && l->isRealArray1D())) return typed(InferredType::newRealArray1D());
    if ((ls && r->isWaveform()) || (rs && l->isWaveform())) return typed(InferredType::newWaveform());
    // Complex operands are typed for these four operators only; the rest, such as EXPON, stop
    // here.
    const bool basic = op == ExprOp::ADD || op == ExprOp::SUBTRACT || op == ExprOp::MULTIPLY || op == ExprOp::DIVIDE;
    if (!basic) return {};
    // True when both operands are of the given kind, or one is and the other is a plain number.
    // Complex + int is therefore complex, while a complex with a pcomplex fails both calls and
    // stays untyped.
    auto pairWith = [&](bool (InferredType::*is)() const) {
        return ((l->*is)() && ((r->*is)() || rs)) || ((r->*is)() && ls);
    };
    if (pairWith(&InferredType::isComplexScalar)) return typed(InferredType::newComplexScalar());
    if (pairWith(&InferredType::isPComplexScalar)) return typed(InferredType::newPComplexScalar());
    return {};
}

// The type is an int scalar in every case; only the flag varies. Comparing two vectors, for
// example, is int but untyped.
Outcome relational(const InferredType* l, const InferredType* r) {
    const bool ls = isNumericScalar(l), rs = isNumericScalar(r);
    auto vector = [](const InferredType* t) { return t && (t->isRealArray1D() || t->isWaveform()); };
    return {InferredType::newIntScalar(), (ls && rs) || (ls && vector(r)) || (rs && vector(l))};
}

// Types a built-in by its function code, argument count and argument types. A combination without
// a rule answers an empty Outcome, so a new function remains untyped until it is given a rule
// here.
Outcome builtIn(int code, const std::vector<ExprNode*>& args) {
    // A call without arguments gets Any/Any here, which is harmless because the switch has no case
    // for zero arguments.
    const TypeShape a = args.empty() ? TypeShape{} : typeOf(args[0]);
    const bool scalar = a.shape == SHAPE_SCALAR;
    const bool realOrIntScalar = isIntOrReal(a.type) && scalar;
    const bool realOrIntVector = (isIntOrReal(a.type) && a.shape == SHAPE_ARRAY_1D) || a.type == EVAL_WAVEFORM;
    switch (args.size()) {
    case 1:
        if ((code == 2 || code == 12 || code == 13) && a.type == EVAL_PCOMPLEX && scalar)
            return typed(InferredType::newRealScalar());
        // An int scalar does not match here, unlike in the rules that use realOrIntScalar.
        if (code >= 5 && code <= 9 && a.type == EVAL_REAL && scalar) return typed(InferredType::newRealScalar());
        // Shares the argument's own type, so its shape carries over. A complex scalar is not in
        // this list and falls to the next rule, which gives real.
        if (code == 10 &&
            (a.type == EVAL_INT32 || a.type == EVAL_REAL || a.type == EVAL_COORD || a.type == EVAL_WAVEFORM))
            return shared(args[0]->inferredType(), true);
        if ((code == 10 || code == 11) && a.type == EVAL_COMPLEX && scalar)
            return typed(InferredType::newRealScalar());
        // Code 34 is deliberately outside both ranges, so it falls through to the untyped answer.
        if (((code >= 19 && code <= 33) || (code >= 35 && code <= 38)) && realOrIntScalar)
            return typed(InferredType::newRealScalar());
        // Code 26 also lies in the range above, which has already answered for scalars; only a
        // real 1D array reaches this rule.
        if (code == 26 && a.type == EVAL_REAL && a.shape == SHAPE_ARRAY_1D) return typed(InferredType::newRealArray1D());
        if (code == 58 && realOrIntScalar) return typed(InferredType::newIntScalar());
        if ((code == 63 || code == 64 || (code >= 106 && code <= 113)) &&
            ((a.type == EVAL_REAL && a.shape == SHAPE_ARRAY_1D) || a.type == EVAL_WAVEFORM))
            return typed(InferredType::newRealScalar());
        if (code == 86 && a.type == EVAL_WAVEFORM && a.shape == SHAPE_ARRAY_1D)
            return typed(InferredType::newTypeShape(EVAL_SPECTRUM, SHAPE_ARRAY_1D));
        if (code == 87 && a.type == EVAL_SPECTRUM && a.shape == SHAPE_ARRAY_1D)
            return typed(InferredType::newTypeShape(EVAL_WAVEFORM, SHAPE_ARRAY_1D));
        if (code == 129 && (isIntOrReal(a.type) || a.type == EVAL_WAVEFORM) && a.shape != SHAPE_ANY)
            return typed(InferredType::newIntScalar());
        if (code == 130 && realOrIntVector) return shared(args[0]->inferredType(), true);
        if (code == 162 && realOrIntScalar) return typed(InferredType::newRealArray1D());
        return {};
    case 2: {
        const TypeShape b = typeOf(args[1]);
        const bool secondScalar = isIntOrReal(b.type) && b.shape == SHAPE_SCALAR;
        // Both arguments must be int or real scalars; one unknown type is enough to leave the call
        // untyped.
        if (((code >= 53 && code <= 57) || code == 59) && realOrIntScalar && secondScalar)
            return typed(InferredType::newIntScalar());
        if (code == 130 && realOrIntVector && secondScalar) return shared(args[0]->inferredType(), true);
        return {};
    }
    case 3:
        if (code == 162) {
            // One argument that is not an int or real scalar makes the whole call untyped.
            for (ExprNode* arg : args) {
                const TypeShape t = typeOf(arg);
                if (!isIntOrReal(t.type) || t.shape != SHAPE_SCALAR) return {};
            }
            return typed(InferredType::newRealArray1D());
        }
        return {};
    default: return {};
    }
}

// The type and shape of a declared variable's current value (or, not set yet, its
// declared one): from the name space in Standard mode, from the closest declaring
// context in the compatibility modes.
bool declaredTypeOf(const ExprNode* node, const char* name, TypeShape* out, bool* declared) {
    *declared = false;
    if (!name) return false;
    if (is50CompatMode()) {
        NsItem item;
        // The table argument is null because both callers consult the types table first; only the
        // enclosing contexts are wanted here.
        if (!node->findItemInNameSpaceWithNameSymTabInto(name, nullptr, &item)) return false;
        // Constants, controls and undeclared globals are left out: only a declaration ties a name
        // to a type.
        if (item.type != NS_GLOBAL_DECLARED && item.type != NS_LIBRARY_DECLARED && item.type != NS_CONTEXT_DECLARED)
            return false;
        *declared = true;
        auto* value = dynamic_cast<Container*>(item.value);
        // A variable not set yet has the type its declaration fixes.
        if (!value)
            if (auto* scope = dynamic_cast<NameScope*>(node->closestContext())) value = scope->declaredValueOf(name);
        // Here declared is already true although the answer is false: the name is declared, but
        // its type could not be found.
        if (!value) return false;
        *out = {value->evaltype(), value->shape()};
        return true;
    }
    auto* scope = node->closestScope();
    Container* value = scope ? scope->declaredValueOf(name) : nullptr;
    if (!value) return false;
    *declared = true;
    *out = {value->evaltype(), value->shape()};
    return true;
}

Outcome nameType(const ExprNode* n, Object* types) {
    // A name in the table hides a declared variable of the same name even when its entry has no
    // type; the node then stays untyped instead of borrowing the outer type.
    if (tableHas(types, n->opStr())) {
        InferredType* entry = tableType(types, n->opStr());
        return shared(entry, entry && !entry->isAnyAny());
    }
    TypeShape ts;
    bool declared = false;
    if (declaredTypeOf(n, n->opStr(), &ts, &declared)) return typed(InferredType::newTypeShape(ts.type, ts.shape));
    return {};
}

// The element type of a subscripted array, when every subscript is a number and their
// count matches the array's dimensions.
bool sliceElementType(const ExprNode* slice, Object* types, std::int16_t* element) {
    TypeShape array;
    if (tableHas(types, slice->opStr())) {
        array = of(tableType(types, slice->opStr()));
    } else {
        bool declared = false;
        if (!declaredTypeOf(slice, slice->opStr(), &array, &declared)) return false;
    }
    // A waveform's elements are reals, so subscripting one is treated like subscripting a real
    // array.
    if (array.type == EVAL_WAVEFORM) array.type = EVAL_REAL;
    if (!isIntOrReal(array.type)) return false;
    const std::vector<ExprNode*> subscripts = argumentsOf(slice);
    // A subscript whose type is null or an array fails this test, since the result would then not
    // surely be one element.
    for (const ExprNode* s : subscripts)
        if (!isNumericScalar(s->inferredType())) return false;
    const auto count = static_cast<std::int16_t>(subscripts.size());
    // The shape number is compared directly with the subscript count, so a[i, j] matches only
    // shape 2. The limits 1 to 3 keep other shape numbers from matching by accident.
    if (count < 1 || count > 3 || array.shape != count) return false;
    *element = array.type;
    return true;
}

Outcome callType(ExprNode* n, Object* types) {
    // Binding is attempted only when the node has neither a built-in row nor a bound function, so
    // calls resolved earlier keep their target.
    if (!n->funcRow() && !n->symFunc()) n->findAndBindToSymFunc(types);
    if (n->symFunc()) {
        // A callee that is no TypedCallee, or is imported, reveals no result type, so the call
        // becomes Any/Any.
        auto* callee = crossCast<TypedCallee>(n->symFunc());
        if (!callee || callee->isImported()) return {};
        InferredType* result = callee->resultType();
        // The type is passed up to the parent but the call itself is not typed. A callee without a
        // result type counts as a real scalar.
        return result ? shared(result, false) : untyped(InferredType::newRealScalar());
    }
    if (!n->funcRow()) return {};
    return builtIn(static_cast<int>(n->funcRow()->funcCode), argumentsOf(n));
}

Outcome assignType(const ExprNode* n, Object* types) {
    const ExprNode* target = n->childNode();
    const ExprNode* value = target ? target->sibling() : nullptr;
    if (!value) return {};
    InferredType* v = value->inferredType();
    if (target->op() == ExprOp::NAMECONST) {
        if (is50CompatMode()) return {};
        if (tableHas(types, target->opStr())) {
            // Records the value's type under the name, so that nodes visited later see it; this
            // happens even when the assignment itself ends up untyped. The table gets its own
            // reference, and a missing type is stored as null. The cast is valid because tableHas
            // has just checked the class.
            static_cast<TermSymTab*>(types)->atNamePutValueOwnedDirty(target->opStr(), v ? v->addRef() : nullptr, 1, 0);
            return isNumericScalar(v) ? shared(v, true) : Outcome{};
        }
        TypeShape declared;
        bool isDeclared = false;
        if (!declaredTypeOf(target, target->opStr(), &declared, &isDeclared) || declared.shape != SHAPE_SCALAR)
            return {};
        // The types must match exactly: an int assigned to a declared real leaves the node
        // untyped, since the value would need converting.
        if ((declared.type == EVAL_INT32 && v && v->isIntScalar()) || (declared.type == EVAL_REAL && v && v->isRealScalar()))
            return typed(InferredType::newTypeShape(declared.type, SHAPE_SCALAR));
        return {};
    }
    if (target->op() == ExprOp::ARRAY_SLICE && isNumericScalar(v)) {
        std::int16_t element = 0;
        // The result is the array's element type, not the value's: storing an int in a real array
        // element gives real.
        if (sliceElementType(target, types, &element)) return typed(InferredType::newTypeShape(element, SHAPE_SCALAR));
    }
    return {};
}

// Reads the children's types as they stand, so it must run after they have been inferred. A
// missing operand is passed to the rules as null.
Outcome ownType(ExprNode* n, Object* types) {
    const ExprNode* left = n->childNode();
    const InferredType* l = left ? left->inferredType() : nullptr;
    const InferredType* r = left && left->sibling() ? left->sibling()->inferredType() : nullptr;
    switch (n->op()) {
    case ExprOp::NE: case ExprOp::EQ: case ExprOp::LT: case ExprOp::GT: case ExprOp::LE: case ExprOp::GE:
    case ExprOp::AEQ:
        return relational(l, r);
    case ExprOp::OR: case ExprOp::XOR: case ExprOp::AND:
        return isNumericScalar(l) && isNumericScalar(r) ? typed(InferredType::newIntScalar()) : Outcome{};
    case ExprOp::ADD: case ExprOp::SUBTRACT: case ExprOp::MULTIPLY: case ExprOp::DIVIDE: case ExprOp::EXPON:
    case ExprOp::MODULO: case ExprOp::DIV:
        return arithmetic(n->op(), l, r);
    case ExprOp::STRCONST: return typed(InferredType::newCStringScalar());
    case ExprOp::REALCONST: return typed(InferredType::newRealScalar());
    case ExprOp::INTCONST: return typed(InferredType::newIntScalar());
    case ExprOp::COMPLEXCONST: return typed(InferredType::newComplexScalar());
    case ExprOp::PCOMPLEXCONST: return typed(InferredType::newPComplexScalar());
    case ExprOp::NAMECONST: return nameType(n, types);
    case ExprOp::FUNCTION: return callType(n, types);
    case ExprOp::ASSIGN: return assignType(n, types);
    // Marked typed even when the inner type is Any/Any; inferTypesWith withdraws the flag in that
    // case.
    case ExprOp::PAREN: return left ? shared(left->inferredType(), true) : Outcome{};
    case ExprOp::ARRAY_SLICE: {
        std::int16_t element = 0;
        if (sliceElementType(n, types, &element)) return typed(InferredType::newTypeShape(element, SHAPE_SCALAR));
        return {};
    }
    default: return {};
    }
}

}  // namespace

// Each node is pushed twice: the first visit queues its children above it, the second applies its
// rule. For a + b the order is a, b, then the sum.
ExprNode* ExprNode::inferTypesWith(Object* types) {
    // Children first, by an explicit stack: long operator chains nest deeply. Each node's
    // own rule runs once all of its children have their types.
    std::vector<std::pair<ExprNode*, bool>> pending{{this, false}};
    while (!pending.empty()) {
        // Plain variables: a lambda below captures n, which clang refuses for a binding.
        ExprNode* n = pending.back().first;
        const bool childrenDone = pending.back().second;
        pending.pop_back();
        if (!childrenDone) {
            // Cleared before anything else, so that a repeated run does not keep the flag of an
            // earlier one.
            n->typedCode_ = false;
            pending.push_back({n, true});
            std::vector<ExprNode*> children;
            if (n->childNode()) {
                if (n->op_ == ExprOp::RECORD_SLICE) {
                    // The record's first part is typed; of the later parts only the
                    // subscripts and arguments are, and the parts themselves are Any/Any.
                    children.push_back(n->childNode());
                    for (ExprNode* c = n->childNode()->sibling_; c; c = c->sibling_) {
                        if (c->op_ != ExprOp::ARRAY_SLICE && c->op_ != ExprOp::FUNCTION) continue;
                        c->inferredType(InferredType::newAnyAny());
                        c->typedCode_ = false;
                        // Pushing the argument list is enough: its own first visit queues the
                        // single arguments.
                        if (ExprNode* inner = c->childNode()) children.push_back(inner);
                    }
                } else {
                    for (ExprNode* c = n->childNode(); c; c = c->sibling_) children.push_back(c);
                }
            }
            // Pushed in reverse so that the first child is popped first. Source order matters
            // because an assignment writes into the types table: in a := 1 followed by a + 2, the
            // sum must see the type recorded for a.
            for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back({*it, false});
            continue;
        }
        Outcome outcome;
        // A lookup that raises (an unset declared variable) leaves the node untyped.
        escGuard([&] { outcome = ownType(n, types); }, [](int) { errClear(); });
        // Also reached after a raise, because the assignment inside the guard did not take place
        // and outcome is still empty.
        if (!outcome.type) outcome = {InferredType::newAnyAny(), false};
        n->inferredType(outcome.type);
        // A rule may claim typed code for a type it merely passed on; Any/Any gives the generator
        // nothing to work with, so the flag is refused here.
        n->typedCode_ = outcome.typed && !outcome.type->isAnyAny();
    }
    return this;
}

void ExprNode::inferChildrenTypesWith(Object* types) {
    // The children share one types table and run in order, so an assignment in one affects the
    // names in the next. This node's own type and flag are not touched.
    for (ExprNode* c = childNode(); c; c = c->sibling_) c->inferTypesWith(types);
}

}  // namespace qel
