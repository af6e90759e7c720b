// Tree evaluation: every node computes a new value that its caller owns; a node frees
// the operand values it computed unless the operator answers one of them.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "expr/exprnode.h"
#include "expr/funcnametable.h"
#include "expr/namescope.h"
#include "expr/smplnode.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "values/comobject.h"
#include "values/compatmode.h"
#include "values/complex.h"
#include "values/container.h"
#include "values/coord.h"
#include "values/cpxtext.h"
#include "values/conutils.h"
#include "values/cstring.h"
#include "values/fieldview.h"
#include "values/hal.h"
#include "values/longint.h"
#include "values/pcomplex.h"
#include "values/real.h"
#include "values/record.h"
#include "values/runsession.h"
#include "values/trigmode.h"

namespace qel {

namespace {

// The limit for one call. The area arrays of the bound-function calls have one slot more than
// this, which stays null even with 32 arguments.
constexpr int maxArguments = 32;
// Ten fields are accepted; an eleventh raises error 610 in the BUILDCOORD case.
constexpr int maxCoordFields = 10;

// Tested first in evalWithGuts. A kind listed here goes to evalOperator, which reads two children
// without checking for them.
bool isBinaryOperator(ExprOp op) {
    switch (op) {
    case ExprOp::NE: case ExprOp::EQ: case ExprOp::LT: case ExprOp::GT: case ExprOp::LE: case ExprOp::GE:
    case ExprOp::AEQ: case ExprOp::OR: case ExprOp::XOR: case ExprOp::AND: case ExprOp::ADD: case ExprOp::SUBTRACT:
    case ExprOp::MULTIPLY: case ExprOp::DIVIDE: case ExprOp::EXPON: case ExprOp::MODULO: case ExprOp::DIV:
        return true;
    default: return false;
    }
}

// Both kinds hold their items as a chain of siblings under the first child. evalOpSeqGutsWith is
// stricter and takes OP_SEQUENCE alone.
bool isList(const ExprNode* node) {
    return node->op() == ExprOp::OP_SEQUENCE || node->op() == ExprOp::STATEMENT_LIST;
}

// A collection of values, freed with them unless handed on.
class Values {
public:
    Values() : list_(Collection::new_()) {}
    // Takes over a collection made elsewhere, such as the one evalItemsWith answers, together with
    // its values.
    explicit Values(Collection* taken) : list_(taken) {}
    ~Values() {
        if (!list_) return;
        list_->freeContents();
        list_->free();
    }
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;

    Collection* get() const { return list_; }
    int size() const { return list_->size(); }
    Container* at(int i) const { return static_cast<Container*>(list_->at(i)); }
    void add(Container* value) {
        // Holds the value until the list has it, so a raise while the list grows still frees it.
        // Null is accepted and keeps its place, for requireValues to find later.
        Owned<Container> held(value);
        list_->add(value);
        (void)held.release();
    }
    // After this the object has no list, so size, at and get()-> must not be used any more; read
    // what is needed first.
    Collection* release() {
        Collection* l = list_;
        list_ = nullptr;
        return l;
    }
    // An item that answered nothing (an empty list included) cannot be computed with.
    void requireValues(const Object* source, const char* what) const {
        for (int i = 0; i < list_->size(); ++i)
            if (!list_->at(i)) source->errorNumberWithStr(400, what);
    }
    // Frees every value but the kept one, and the list.
    void freeAllBut(const Container* kept) {
        Collection* l = release();
        for (int i = 0; i < l->size(); ++i)
            if (Object* v = l->at(i); v && v != kept) v->free();
        l->free();
    }

private:
    Collection* list_;
};

// The operand value a node answered, freed unless it became the result.
Container* freeOperandsBut(Container* result, Owned<Container>& a, Owned<Container>& b) {
    // Only the holder that owns the result lets go. The other operand, or both when the result is
    // new, is freed when the caller's holders go out of scope.
    if (a.get() == result) (void)a.release();
    if (b.get() == result) (void)b.release();
    return result;
}

[[noreturn]] void noScalarSubscripts(const Object* source) {
    source->addErrorInfo("Requested sub-array syntax specifies 1 dim, data has 0 dims (scalar)");
    source->errorNumber(432);
}

// A field read (rec.field) whose field is neither subscripted nor called.
bool readsAField(const ExprNode* n) {
    if (n->op() != ExprOp::RECORD_SLICE) return false;
    // Of a slice's two children the second is the part being read. For a.b this is true; for
    // a.b[1] or a.b() it is false, which ends the field path in evalRecordSlice and makes that
    // node its base.
    const ExprOp part = n->childNode()->sibling()->op();
    return part != ExprOp::ARRAY_SLICE && part != ExprOp::FUNCTION;
}

const char* fieldNameOf(const ExprNode* read) {
    const char* name = read->childNode()->sibling()->opStr();
    return name ? name : "";
}

// The record a field read takes its field from, nil for an object; anything else raises.
Record* recordRead(const ExprNode* read, Container* from, const char* field) {
    // Objects count only in 5.0 compatibility mode; elsewhere an object raises error 440 like any
    // other value that is not a record. The null answer for an object is what makes fieldCopy
    // choose the object's route.
    const bool object = is50CompatMode() && from && from->isComObject();
    if (!from || (!from->isRecord() && !object))
        read->errorNumberWithStrWithStrWithStr(440, from ? from->typeStr() : "nil",
                                               is50CompatMode() ? ", a Record or Object is required for Rec."
                                                                : ", a Record is required for Rec.",
                                               field);
    return object ? nullptr : static_cast<Record*>(from);
}

// The field as a new value; fields is the record read, nil for an object.
Container* fieldCopy(const char* field, Container* from, Record* fields) {
    // Valid only with the answer of recordRead for the same value: null there has already
    // established that from is a ComObject, which the static_cast depends on.
    return fields ? fields->getFieldNamed(field) : static_cast<ComObject*>(from)->getFieldNamed(field);
}

}  // namespace

namespace {

// The cross-cast costs more than a small call: the last answer is kept while no callee
// has been freed since, so that its address still holds the same function.
FormulaCallee* calleeOf(Object* function) {
    static Object* lastFunction = nullptr;
    static FormulaCallee* lastCallee = nullptr;
    static std::uint64_t lastGeneration = 0;
    // The null test keeps a missing function from matching the cache's initial state.
    if (function && function == lastFunction && FormulaCallee::generation() == lastGeneration) return lastCallee;
    FormulaCallee* callee = dynamic_cast<FormulaCallee*>(function);
    // Only a successful cast is stored, so a failed one leaves the previous answer in place and
    // the cache never holds a null callee for a function.
    if (callee) {
        lastFunction = function;
        lastCallee = callee;
        lastGeneration = FormulaCallee::generation();
    }
    return callee;
}

// The values a call has not handed on are freed with it.
struct Leftovers {
    // A null slot means the value has been handed on or was never made. Setting n to 0 gives up
    // the whole area without freeing anything.
    Container** area;
    int n;
    ~Leftovers() {
        for (int i = 0; i < n; ++i)
            if (area[i]) area[i]->free();
    }
};

// The function takes the arguments it accepts; the caller frees what is left.
Container* callBoundIn(ExprNode* node, Container** area, int n, Container* spare = nullptr) {
    // The function must already be bound to the node. Without a value from the callee a new Real
    // is answered, so the call always has something to compute with.
    FormulaCallee* callee = calleeOf(node->symFunc());
    if (!callee) raiseNamed(node, NamedError::functionNodeUnbound);
    Container* value = spare ? callee->callFromFormulaInto(node, area, n, spare) : callee->callFromFormula(node, area, n);
    return value ? value : Real::new_();
}

// The number of arguments of a call of a bound user function that takes them straight
// into its own area; -1 for any other node, and for more than the most, which go the
// long way to raise once they all ran.
int directArguments(const ExprNode* node) {
    const ExprNode* list = node->childNode();
    if (node->op() != ExprOp::FUNCTION || !node->symFunc() || node->funcRow() ||
        (list && list->op() != ExprOp::OP_SEQUENCE))
        return -1;
    int n = 0;
    // A call without a list counts 0 and still qualifies, which is why callers test for n >= 0.
    // With 33 arguments the answer is -1, and evalFunction raises after evaluating them.
    for (const ExprNode* a = list ? list->childNode() : nullptr; a; a = a->sibling()) ++n;
    return n <= maxArguments ? n : -1;
}

// Every argument of the list a plain name.
bool namesOnly(const ExprNode* list) {
    // Also true for a missing or empty list, so the caller tests n > 0 separately before lending.
    for (const ExprNode* a = list ? list->childNode() : nullptr; a; a = a->sibling())
        if (a->op() != ExprOp::NAMECONST) return false;
    return true;
}

// The arguments, all plain names, lent to the function as their own values: its value,
// or nil with area holding what evaluating each argument gives (a copy of its value),
// as the whole call takes them.
Container* callLending(ExprNode* node, ExprNode* list, int n, Object* symTab, Container* spare, Container** area) {
    bool lendable = true;
    int i = 0;
    // A name not found raises before anything is copied: the caller frees nothing.
    for (ExprNode* a = list->childNode(); a; a = a->sibling()) {
        bool found = false;
        // The pointers stored here belong to the variables, not to this call, and must not be
        // freed. That is why the caller sets up its Leftovers only after this function has
        // returned.
        area[i] = a->sharedVarFromNameFrom(a->opStr(), symTab, &found);
        if (!found) a->errorNumberWithStr(603, a->opStr());
        lendable = lendable && area[i++];
    }
    // The callee may decline by answering nil, and the call then goes on with copies.
    if (lendable && is3xCompatMode())
        if (FormulaCallee* callee = calleeOf(node->symFunc()))
            if (Container* value = callee->callFromFormulaLent(area, n, spare)) return value;
    // Counts only the slots already copied: if the copy at i = 2 raises, slots 0 and 1 are freed
    // while the later ones still hold borrowed values and are left alone.
    Leftovers copies{area, 0};
    for (i = 0; i < n; ++i, copies.n = i) area[i] = area[i] ? static_cast<Container*>(area[i]->copy()) : Real::new_();
    // Gives up the copies, which the caller's own Leftovers now takes over.
    copies.n = 0;
    return nullptr;
}

// The n arguments of the list evaluated straight into the call's own area.
Container* callBoundWith(ExprNode* node, ExprNode* list, int n, Object* symTab, Container* spare = nullptr) {
    Container* area[maxArguments + 1] = {};
    // Lending is tried only when the caller offered a spare for the result.
    const bool lent = spare && n > 0 && namesOnly(list);
    if (lent)
        if (Container* value = callLending(node, list, n, symTab, spare, area)) return value;
    // Has to come after callLending, because until then area may hold borrowed values. From here
    // on the slots are owned; those not yet evaluated are null and are skipped.
    Leftovers leftovers{area, n};
    int i = 0;
    // Arguments are evaluated with evalWithGuts, so an object is passed as itself and not as its
    // default property.
    if (!lent)
        for (ExprNode* a = list ? list->childNode() : nullptr; a; a = a->sibling()) area[i++] = a->evalWithGuts(symTab);
    // Reached only after all arguments have run, so their side effects happen even when one of
    // them answers nothing and error 400 follows.
    for (i = 0; i < n; ++i)
        if (!area[i]) node->errorNumberWithStr(400, node->opStr() ? node->opStr() : "");
    return callBoundIn(node, area, n, spare);
}

}  // namespace

Container* ExprNode::evalWith(Object* symTab) {
    Container* value = evalWithGuts(symTab);
    // Assignments are left out so that they answer the object they assigned rather than its
    // property.
    if (!is50CompatMode() || op_ == ExprOp::ASSIGN || op_ == ExprOp::SET_ASSIGN || !value || !value->isComObject())
        return value;
    // An ActiveX object reads as its default property when it has one.
    Container* property = nullptr;
    // A failure to read the property is not an error here: it is cleared, property stays null, and
    // the object itself is the value.
    escGuard([&] { property = static_cast<ComObject*>(value)->getFieldNamed(nullptr); }, [](int) { errClear(); });
    if (!property) return value;
    // The property is a separate value, so the object is freed once it has been read.
    value->free();
    return property;
}

// The answer is either the spare or another value the caller owns, and the caller tells them apart
// by address, as evalAssign does. The spare is only an offer; the evalWith route ignores it.
Container* ExprNode::evalInto(Object* symTab, Container* spare) {
    if (op_ == ExprOp::ASSIGN) return evalAssign(symTab, spare);
    // A called function's value may go into the spare; an object's default property is
    // read in Standard mode alone.
    if (const int n = spare && !is50CompatMode() ? directArguments(this) : -1; n >= 0)
        return callBoundWith(this, childNode(), n, symTab, spare);
    return evalWith(symTab);
}

// Computes the node's value without turning an object of its own into its default property.
// Operands are mostly evaluated through evalWith, which does. Callers that need the object itself,
// such as function arguments and SET, call this directly.
Container* ExprNode::evalWithGuts(Object* symTab) {
    if (isBinaryOperator(op_)) return evalOperator(symTab);
    ExprNode* x = childNode();
    switch (op_) {
    case ExprOp::LNOT: {
        Owned<Container> a(x ? x->evalWith(symTab) : nullptr);
        // A missing operand counts as false, so the answer is 1, as in evalPCodeNumParmsParms.
        if (!a) return LongInt::new_()->longValue(1);
        Container* r = Hal::executeWith(ExprOp::LNOT, a.get(), nullptr);
        if (a.get() == r) (void)a.release();
        return r;
    }
    case ExprOp::UPLUS: case ExprOp::PAREN: return x ? x->evalWith(symTab) : nullptr;
    case ExprOp::UMINUS: {
        Owned<Container> a(x ? x->evalWith(symTab) : nullptr);
        Container* r = Hal::applyTo(FuncCode::NEGATE, a.get());
        if (a.get() == r) (void)a.release();
        return r;
    }
    case ExprOp::OP_SEQUENCE: case ExprOp::STATEMENT_LIST: return evalSingleExprWith(symTab);
    case ExprOp::STRCONST: return CString::new_()->str(opStr_ ? opStr_ : "");
    case ExprOp::REALCONST: case ExprOp::INTCONST: {
        // Here the child is the constant value, not a node. It is copied because the tree keeps
        // its own for the next evaluation while the caller owns and may free the answer.
        auto* constant = dynamic_cast<Container*>(child_);
        return constant ? static_cast<Container*>(constant->copy()) : nullptr;
    }
    case ExprOp::COMPLEXCONST: case ExprOp::PCOMPLEXCONST: {
        Owned<Container> a(x->evalWith(symTab));
        Owned<Container> b(x->sibling()->evalWith(symTab));
        // A part that answers nothing counts as 0.0.
        double pair[2] = {a ? a->realValue() : 0.0, b ? b->realValue() : 0.0};
        if (op_ == ExprOp::COMPLEXCONST) return Complex::new_()->complexValue(pair[0], pair[1]);
        // Only the polar pair is converted, using the session's angle unit at the time of
        // evaluation; the rectangular constant has already returned.
        pcxRevertFromUnits(pair, runSession().angleUnit, this);
        return PComplex::new_()->pcomplexValue(pair[0], pair[1]);
    }
    case ExprOp::NAMECONST: {
        Container* value = varFromNameFrom(opStr_, symTab);
        return value ? value : Real::new_();
    }
    case ExprOp::FUNCTION: return evalFunction(symTab);
    case ExprOp::CAST: {
        Owned<Container> a(x ? x->evalWith(symTab) : nullptr);
        if (!a) errorNumberWithStr(400, opStr_ ? opStr_ : "");
        // The cast may answer the operand itself, which is handed on, or an alternate owned by the
        // operand. The alternate is copied here, before the operand is freed on return.
        Container* r = evalCastOn(opVal_, a.get());
        if (r == a.get()) return a.release();
        return static_cast<Container*>(r->copy());
    }
    case ExprOp::ASSIGN: case ExprOp::SET_ASSIGN: return evalAssign(symTab, nullptr);
    case ExprOp::QUERY: {
        bool zero = true;
        {
            // The inner block frees the condition before the chosen branch runs. Only that branch
            // is evaluated, whereas the generic code receives both already computed.
            Owned<Container> c(x->evalWith(symTab));
            zero = !c || c->isZero();
        }
        ExprNode* chosen = zero ? x->sibling()->sibling() : x->sibling();
        return chosen->evalWith(symTab);
    }
    case ExprOp::BUILDCOORD: {
        Values items(x ? x->evalItemsWith(symTab) : Collection::new_());
        const int n = items.size();
        // Missing items are reported before the count is checked, so a list with both problems
        // raises error 400, not 610.
        items.requireValues(this, "coord");
        if (n > maxCoordFields) errorNumberWithIntWithStr(610, maxCoordFields, " for function coord()");
        std::vector<Container*> values;
        for (int i = 0; i < n; ++i) values.push_back(items.at(i));
        Container* r = Coord::buildCoordCount(values.data(), static_cast<std::int16_t>(n));
        items.freeAllBut(r);
        return r;
    }
    case ExprOp::ARRAY_SLICE: return evalArraySlice(symTab);
    case ExprOp::ARRAY_BUILD: {
        Values items(x ? x->evalItemsWith(symTab) : Collection::new_());
        // Both a missing item and an empty list raise error 400. The items keep owning the list,
        // which is freed with its values once the array has been built.
        items.requireValues(this, "[...]");
        if (items.size() == 0) errorNumberWithStr(400, "[...]");
        return Container::buildArrayFreeCollectionOnError(items.get(), false);
    }
    case ExprOp::RECORD_SLICE: return evalRecordSlice(symTab);
    // No return is needed: evalErrorNode raises on every path, so control does not run on into the
    // default case.
    case ExprOp::ERROR_NODE: evalErrorNode(opStr_);
    default: return nullptr;
    }
}

// Answers one entry per item, in order, with null for an item that gave nothing. A node that is
// not a list counts as a list of one. The caller owns the collection and its values.
Collection* ExprNode::evalItemsWith(Object* symTab) {
    Values items;
    if (isList(this)) {
        for (ExprNode* n = childNode(); n; n = n->sibling_) items.add(n->evalWith(symTab));
    } else {
        items.add(evalWith(symTab));
    }
    return items.release();
}

Container* ExprNode::evalOperator(Object* symTab) {
    ExprNode* left = childNode();
    // The left operand is computed first and held, so it is freed if computing the right one
    // raises.
    Owned<Container> a(left->evalWith(symTab));
    Owned<Container> b(left->sibling_->evalWith(symTab));
    return freeOperandsBut(Hal::executeWith(op_, a.get(), b.get()), a, b);
}

Container* ExprNode::evalSingleExprInto(Object* symTab, Container* spare) {
    if (!isList(this)) return evalInto(symTab, spare);
    Owned<Container> last;
    for (ExprNode* n = childNode(); n; n = n->sibling_) {
        // Only the last item's value is the answer, so it alone may use the spare. In a list of a,
        // b and c, the value of a is dropped once b is computed, and b's before c starts. An empty
        // list answers null.
        if (!n->sibling_) {
            last.reset();
            return n->evalInto(symTab, spare);
        }
        last.reset(n->evalWith(symTab));
    }
    return last.release();
}

Collection* ExprNode::evalListExprWith(Object* symTab) { return evalItemsWith(symTab); }

Collection* ExprNode::evalOpSeqGutsWith(Object* symTab) {
    // Used for argument lists. Unlike evalItemsWith it does not treat a single node as a list of
    // one, and it leaves objects as they are.
    if (op_ != ExprOp::OP_SEQUENCE) raiseNamed(this, NamedError::notASequenceNode);
    Values items;
    for (ExprNode* n = childNode(); n; n = n->sibling_) items.add(n->evalWithGuts(symTab));
    return items.release();
}

// Leaves the last item's value in result, for the caller to free. Earlier contents of result are
// overwritten, not freed.
ExprNode* ExprNode::simpleEvalWithResult(Object* symTab, SimpleValue* result) {
    *result = SimpleValue{};
    result->kind = SimpleValue::Value;
    // Each item's value replaces the one before it.
    auto take = [&](ExprNode* n) {
        Container* value = n->evalWith(symTab);
        // The old value goes only after the new one has been computed, so a raise midway leaves
        // the last finished value in result.
        if (result->value) result->value->free();
        result->value = value;
    };
    if (!isList(this)) take(this);
    else
        for (ExprNode* n = childNode(); n; n = n->sibling_) take(n);
    return this;
}

Container* ExprNode::evalFunction(Object* symTab) {
    ExprNode* list = childNode();
    // The short route for a function already bound to the node. Everything below serves built-in
    // functions, names not bound yet and calls with too many arguments.
    if (const int n = directArguments(this); n >= 0) return callBoundWith(this, list, n, symTab);
    // Arguments are evaluated before the name is looked up, so an error in an argument is reported
    // ahead of an unknown function.
    Values args(list ? list->evalOpSeqGutsWith(symTab) : Collection::new_());
    const int n = args.size();
    if (n > maxArguments) errorNumberWithInt(610, maxArguments);
    args.requireValues(this, opStr_ ? opStr_ : "");
    const char* name = opStr_ ? opStr_ : "";
    if (!funcRow_ && !symFunc_ && is50CompatMode()) {
        // A variable of the name shadows the functions: obj(params) calls an object.
        NsItem item;
        // Runs only while the node is unbound. A variable of this name ends in a raise whatever it
        // holds, so going on to the function lookup means that no such variable was found.
        if (findItemInNameSpaceWithNameSymTabInto(name, symTab, &item) && isVariableNameSpaceType(item.type)) {
            if (!item.isSet) errorNumberWithStr(445, name);
            if (!item.value) errorNumberWithStr(400, name);
            if (auto* held = dynamic_cast<Container*>(item.value); held && held->isComObject()) {
                addErrorInfo("Formulas cannot call ActiveX methods yet");
                errorNumberWithStr(997, "Sorry, feature is under construction");
            }
            addErrorInfo("'obj(params)' requires a type ActiveX Automation for 'obj'");
            errorNumberWithStrWithStr(440, nameSpaceTypeName(item.type), ", expected type ActiveX Object or Function");
        }
    }
    // Binding fills funcRow_ for a built-in function; otherwise callBoundFunction takes the
    // function from symFunc(). Error 602 means neither was found.
    if (!funcRow_ && !symFunc_ && !findAndBindToSymFunc(symTab)) errorNumberWithStr(602, name);
    if (!funcRow_) return callBoundFunction(args.release());
    // Only built-in functions have their count checked here; a user function is handed its
    // arguments as they are.
    if (!argCountAllowed(funcRow_->argCount, n)) {
        char line[160];
        std::snprintf(line, sizeof line, "Expected %s parameter(s), got %ld", argCountText(funcRow_->argCount),
                      static_cast<long>(n));
        addErrorInfo(line);
        classRecord()->errorNumberWithStr(611, funcRow_->displayName ? funcRow_->displayName : funcRow_->name);
    }
    opVal_ = static_cast<std::int16_t>(funcRow_->funcCode);
    Container* area[maxArguments] = {};
    // The pointers must be copied out before args.release() below, after which the list can no
    // longer be read through args. Positions in area and in the list have to match for the
    // argument promotion.
    for (int i = 0; i < n; ++i) area[i] = args.at(i);
    // The text takes the port of this node; generic code passes the device in as a parameter
    // instead.
    if (funcRow_->funcCode == FuncCode::SHOWPANEL && n > 0)
        if (auto* text = dynamic_cast<CString*>(area[0])) text->owningNPort(owningNPort_);
    return evalFunctionNumParmsParmListParms(funcRow_->funcCode, n, args.release(), area);
}

Container* ExprNode::callBoundFunction(Collection* taken) {
    Container* area[maxArguments + 1] = {};
    const int n = taken->size();
    // The values move to area and then only the empty shell of the list is freed, so each value
    // has one owner again. Both callers have checked the count against maxArguments, so area is
    // large enough.
    for (int i = 0; i < n; ++i) area[i] = static_cast<Container*>(taken->at(i));
    taken->free();
    Leftovers leftovers{area, n};
    return callBoundIn(this, area, n);
}

// lib.func(...): the function of that name in the library named on the left.
Container* ExprNode::evalLibraryCall(Object* symTab) {
    ExprNode* left = childNode();
    ExprNode* call = left->sibling_;
    const char* name = call->opStr_ ? call->opStr_ : "";
    // Only a plain name on the left can stand for a library. Anything else raises, with a message
    // that depends on the compatibility mode.
    if (left->op_ != ExprOp::NAMECONST) {
        if (!is50CompatMode())
            errorNumberWithStrWithStrWithStr(313, "'obj.prop1().prop2' syntax", " (or obj.prop1..prop2() syntax) ",
                                             "except in Standard Compatibility Mode");
        addErrorInfo("Formulas cannot call ActiveX methods yet");
        errorNumberWithStr(997, "Sorry, feature is under construction");
    }
    ExprNode* list = call->childNode();
    Values args(list ? list->evalOpSeqGutsWith(symTab) : Collection::new_());
    if (args.size() > maxArguments) errorNumberWithInt(610, maxArguments);
    args.requireValues(this, name);
    // The function is bound to this slice node, not to the call node under it, so
    // callBoundFunction finds it on this and later evaluations skip the search.
    if (!symFunc_ && !findAndBindToSymFunc(symTab)) {
        const char* library = left->opStr_ ? left->opStr_ : "";
        NsItem item;
        auto* scope = dynamic_cast<NameScope*>(closestContext());
        // The lookup has already failed; this only decides the message, telling a missing library
        // from a library without that function.
        if (!scope || !scope->findClosestItemNamedInto(library, &item) || item.type != NS_IMPORTED_LIBRARY)
            errorNumberWithStrWithStr(602, "no Library named ", library);
        errorNumberWithStrWithStrWithStr(602, name, " in Library ", library);
    }
    return callBoundFunction(args.release());
}

Container* ExprNode::evalAssign(Object* symTab, Container* spare) {
    if (op_ == ExprOp::SET_ASSIGN && !is50CompatMode()) raiseNamed(this, NamedError::setWasParsed);
    ExprNode* target = childNode();
    ExprNode* right = target->sibling_;
    // SET needs the object itself, so its right side skips the default property; a plain
    // assignment reads it through evalInto and may compute into the spare.
    Container* answer = op_ == ExprOp::ASSIGN ? right->evalInto(symTab, spare) : right->evalWithGuts(symTab);
    // The spare stays the caller's whatever happens.
    Owned<Container> held(answer == spare ? nullptr : answer);
    if (op_ == ExprOp::SET_ASSIGN) {
        const VS* vs = answer ? answer->vsp() : nullptr;
        // For an array the element type decides, so an array of objects can be SET too. A missing
        // value has no type and raises error 313 here, before the test for 400 below.
        const VS* element = vs && vs->kind == QEL_ARRAY ? vs->element : vs;
        if (!element || element->kind != QEL_OBJECT)
            errorNumberWithStrWithStr(313, "'SET x=a'", "for 'a' not an Object, don't use SET");
    }
    if (!answer) errorNumberWithStr(400, target->opStr_ ? target->opStr_ : "");
    switch (target->op_) {
    case ExprOp::NAMECONST:
        // The answer stays held during the assignment, so a raise there frees it. Afterwards it
        // passes to the caller as the value of the assignment expression.
        target->assignNameValue(target->opStr_, symTab, answer, op_ == ExprOp::SET_ASSIGN);
        (void)held.release();
        return answer;
    case ExprOp::ARRAY_SLICE: case ExprOp::RECORD_SLICE: return evalAssignPart(symTab, target, answer);
    case ExprOp::FUNCTION:
        addErrorInfo("Formulas cannot assign into parts of variables yet");
        errorNumberWithStr(997, "Sorry, feature is under construction");
    default: raiseNamed(classRecord(), NamedError::unknownAssignOp);
    }
}

Container* ExprNode::evalArraySlice(Object* symTab) {
    const char* name = opStr_ ? opStr_ : "";
    // The value itself: the slice copies only the part it selects.
    if (is50CompatMode()) addErrorInfo("'ary[1, 2]' requires a Container for 'ary'");
    bool found = false;
    Container* source = sharedVarFromNameFrom(name, symTab, &found);
    // A name that does not exist raises error 603, while a known variable without a value raises
    // 400. The extra information added above is meant for a failing lookup and is removed once the
    // name is found.
    if (!found) errorNumberWithStr(603, name);
    if (is50CompatMode()) clearOnlyErrorInfo();
    if (!source) errorNumberWithStr(400, name);
    return evalArraySliceWith(symTab, source);
}

Container* ExprNode::evalArraySliceWith(Object* symTab, Container* source) {
    const VS* vs = source ? source->vsp() : nullptr;
    // Only arrays, waveforms and spectra have dimensions to select from. A null source takes the
    // same route, so callers may pass on a field that answered nothing.
    if (!vs || (vs->kind != QEL_ARRAY && vs->kind != QEL_WAVEFORM && vs->kind != QEL_SPECTRUM))
        noScalarSubscripts(this);
    SubArraySpec spec{};
    subscriptSpecOf(symTab, source, spec);
    // The selected part is a new value for the caller; the source stays with its owner.
    return source->copySubArrayTo(&spec, nullptr);
}

void ExprNode::subscriptSpecOf(Object* symTab, const Container* source, SubArraySpec& spec) const {
    ExprNode* list = childNode();
    // A subscript's value as an index; an item that answers nothing cannot be one.
    auto index = [&](ExprNode* item) {
        // The value is needed only for its number and is freed as soon as the index has been read.
        Owned<Container> value(item->evalWith(symTab));
        if (!value) errorNumberWithStr(400, opStr_ ? opStr_ : "");
        return value->longValue();
    };
    for (ExprNode* item = list ? list->childNode() : nullptr; item; item = item->sibling_) {
        // spec.numDims doubles as the position being filled, so the caller must pass a spec that
        // starts at zero. It goes up only once the item is complete.
        const int i = spec.numDims;
        // Tested before anything is written, since the arrays in spec are indexed by i.
        if (i >= QDC_MAX_DIMS) errorNumberWithInt(433, QDC_MAX_DIMS);
        if (item->op_ == ExprOp::ARRAY_SPLAT) {
            spec.kind[i] = SUBSCRIPT_ALL;
        } else if (item->op_ == ExprOp::ARRAY_RANGE) {
            ExprNode* from = item->childNode();
            ExprNode* thru = from->sibling_;
            spec.kind[i] = SUBSCRIPT_RANGE;
            spec.first[i] = index(from);
            if (thru->op_ == ExprOp::ARRAY_SPLAT) {
                const int dims = source ? source->numDims() : 0;
                // An open end needs the size of dimension i + 1: for i = 1, data with one
                // dimension is refused because 1 < 2. A null source counts as 0 dimensions and so
                // never reaches the size lookup below.
                if (dims < i + 1) {
                    char line[120];
                    std::snprintf(line, sizeof line, "Requested sub-array specifies %d dims, data has %d dims", i, dims);
                    addErrorInfo(line);
                    errorNumber(432);
                }
                // Subscripts count from 0 while dimSizeAt counts dimensions from 1. For a size of
                // 10 the open end becomes 9, the last valid index.
                spec.last[i] = source->dimSizeAt(static_cast<std::int16_t>(i + 1)) - 1;
            } else {
                spec.last[i] = index(thru);
            }
        } else {
            spec.kind[i] = SUBSCRIPT_INDEX;
            spec.first[i] = index(item);
        }
        spec.numDims = static_cast<std::int16_t>(i + 1);
    }
}

Container* ExprNode::evalRecordSlice(Object* symTab) {
    ExprNode* left = childNode();
    ExprNode* part = left->sibling_;
    if (part->op_ == ExprOp::FUNCTION) return evalLibraryCall(symTab);
    // The reads down a path of fields (a.b.c), this one the last: the records on the way
    // are read where they lie when they are single records, so only the last read copies.
    ExprNode* first = this;
    ExprNode* base = left;
    std::size_t depth = 1;
    // For a.b.c the loop stops with base = a, first = the read a.b, and depth = 2, this node's own
    // read included. first is the read next to the variable and is the one that reports a missing
    // name.
    for (; readsAField(base); ++depth) {
        first = base;
        base = base->childNode();
    }
    // Read k of the path, 1 the one on the left of this.
    auto readAt = [left](std::size_t k) {
        ExprNode* n = left;
        while (--k > 0) n = n->childNode();
        return n;
    };
    // Owns the intermediate values until the final read is done. It is declared before views so
    // that the views, which may look into these values, are destroyed first.
    std::vector<Owned<Container>> made;
    std::vector<std::unique_ptr<FieldView>> views;  // into the variable or into what was made
    Container* record = nullptr;
    if (base->op_ == ExprOp::NAMECONST) {
        // The variable itself: only what the field read selects is copied.
        bool found = false;
        record = sharedVarFromNameFrom(base->opStr_, symTab, &found);
        if (!found) first->errorNumberWithStr(603, base->opStr_);
        if (!record) first->errorNumberWithStrWithStr(400, "for Record or Object ", base->opStr_);
    } else {
        // Evaluated without reading a default property, so an object can still have its field
        // read. A null answer is refused by recordRead.
        record = made.emplace_back(base->evalWithGuts(symTab)).get();
    }
    for (std::size_t k = depth - 1; k > 0; --k) {
        const ExprNode* read = readAt(k);
        const char* field = fieldNameOf(read);
        // Each step checks the value reached so far, so an error names the read in the path that
        // failed, not the whole expression.
        Record* fields = recordRead(read, record, field);
        record = fields && fields->isScalar()
                     ? views.emplace_back(std::make_unique<FieldView>(*fields, fields->fieldNdxNamed(field), 0))->value()
                     : made.emplace_back(fieldCopy(field, record, fields)).get();
    }
    const char* field = part->opStr_ ? part->opStr_ : "";
    Record* fields = recordRead(this, record, field);
    // The plain read answers a new value for the caller, independent of the record and of the
    // intermediate values freed on return.
    if (part->op_ != ExprOp::ARRAY_SLICE) return fieldCopy(field, record, fields);
    if (fields && fields->isScalar()) {
        // Slicing through the view copies only the selected elements instead of the whole field
        // first.
        FieldView view(*fields, fields->fieldNdxNamed(field), 0);
        return part->evalArraySliceWith(symTab, view.value());
    }
    // An object or an array of records has no single field to view, so the whole field is fetched,
    // sliced, and freed once the slice has been copied out.
    Owned<Container> whole(fieldCopy(field, record, fields));
    return part->evalArraySliceWith(symTab, whole.get());
}

}  // namespace qel
