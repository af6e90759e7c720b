// Formula evaluation: generic operators and built-in calls, casts, slices, the formula
// errors and the default property of automation objects. Field reads are in
// valueinstrfields.cpp.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/coderefs.h"
#include "engine/valueinstr.h"
#include "expr/exprnode.h"
#include "expr/funcnametable.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcdesc.h"
#include "values/comobject.h"
#include "values/conutils.h"
#include "values/exprop.h"
#include "values/scalararith.h"

namespace qel {

using namespace valueinstr;

namespace {

// Containers moved out of their registers, which are left empty; what no callee took
// is freed, on a raise too.
class MovedParms {
public:
    MovedParms(RegisterFiles& regs, const PCodeWord* list, int n) : handles_(static_cast<std::size_t>(n)) {
        for (int i = 0; i < n; ++i) {
            handles_[i] = regs.qdcs[list[i]];
            regs.qdcs[list[i]] = nullptr;
        }
    }
    ~MovedParms() {
        for (QDC* q : handles_) qdcFree(q);
    }
    MovedParms(const MovedParms&) = delete;
    MovedParms& operator=(const MovedParms&) = delete;
    QDC** data() { return handles_.data(); }

private:
    std::vector<QDC*> handles_;
};

// A raise leaves the registers as the general path would have: all three empty.
template <class F>
auto failingEmpties(F compute, QDC*& result, QDC*& left, QDC*& right) {
    try {
        return compute();
    } catch (...) {
        release(result);
        release(left);
        release(right);
        throw;
    }
}

// The value of a Real or Int32 scalar as a Real, as the dispatcher promotes an Int32
// beside a Real.
double realOf(const QDC* q) {
    return q->vs->kind == QEL_DOUBLE ? *static_cast<const double*>(q->data)
                                     : static_cast<double>(*static_cast<const std::int32_t*>(q->data));
}

// +, - and * of two private-or-not scalars, Real or Int32, by the rule the operator
// dispatcher uses for them (a Real beside an Int32 takes it as a Real); false when the
// operands are not such a pair. The result register holds the value as the general
// path leaves it. A parameter register is emptied as there unless it alone holds its
// scalar: the generator hands the instruction registers of its own that nothing else
// reads, so that one stays for the copy that fills the register next turn to write in
// place, rather than a container made and freed each turn (Half(i)*2's literal).
bool scalarPair(ExprOp op, QDC*& result, QDC*& left, QDC*& right) {
    if (op != ExprOp::ADD && op != ExprOp::SUBTRACT && op != ExprOp::MULTIPLY) return false;
    if (&left == &right || &result == &left || &result == &right || !left || !right) return false;
    const auto plain = [](const QDC* q) { return q->vs->kind == QEL_DOUBLE || q->vs->kind == QEL_LONG; };
    if (!plain(left) || !plain(right)) return false;
    const std::int32_t kind = left->vs->kind == QEL_LONG && right->vs->kind == QEL_LONG ? QEL_LONG : QEL_DOUBLE;
    // The container the answer is written into: one no one else holds, else a new one.
    auto privateOf = [&](QDC* q) { return q && q->refCount == 1 && q->vs->kind == kind; };
    if (kind == QEL_DOUBLE) {
        const double x = realOf(left), v = realOf(right);
        const double r = failingEmpties([&] { return realScalarPairArith(op, x, v, source()); }, result, left, right);
        QDC* target = privateOf(result) ? result : privateOf(left) ? left : nullptr;
        if (!target) target = qdcCreateDoubleScalar(r);
        *static_cast<double*>(target->data) = r;
        if (target == left) left = nullptr;
        if (target != result) put(result, target);
    } else {
        const std::int32_t x = *static_cast<std::int32_t*>(left->data), v = *static_cast<std::int32_t*>(right->data);
        const std::int32_t r =
            failingEmpties([&] { return int32ScalarArith(op, x, v, source()); }, result, left, right);
        QDC* target = privateOf(result) ? result : privateOf(left) ? left : nullptr;
        if (!target) target = qdcCreateLongScalar(r);
        *static_cast<std::int32_t*>(target->data) = r;
        if (target == left) left = nullptr;
        if (target != result) put(result, target);
    }
    for (QDC** operand : {&left, &right})
        if (*operand && (*operand)->refCount != 1) release(*operand);
    return true;
}

// The object a built-in call is made for: the current object, or the one owning it
// when it is an expression tree.
Object* callDevice(Object* current) {
    if (auto* node = dynamic_cast<ExprNode*>(current)) return node->owningNPort();
    return current;
}

[[noreturn]] void sliceOfScalar() {
    source()->addErrorInfo("Requested sub-array syntax specifies 1 dim, data has 0 dims (scalar)");
    source()->errorNumber(432);
}

bool isObjectValue(const QDC* qdc) { return qdc && qdcDescKind(qdc->vs) == QEL_OBJECT; }

// The values of a list of registers as borrowed value objects, freed with the list.
class BorrowedList {
public:
    BorrowedList() : list_(Collection::new_()) {}
    ~BorrowedList() {
        list_->freeContents();
        list_->free();
    }
    BorrowedList(const BorrowedList&) = delete;
    BorrowedList& operator=(const BorrowedList&) = delete;
    void add(QDC* qdc) {
        Owned<Container> value = borrow(qdc);
        list_->add(value.get());
        (void)value.release();
    }
    Collection* get() const { return list_; }

private:
    Collection* list_;
};

}  // namespace

void evalExprNode(const PCodeWord* ip, RegisterFiles& regs, const CodeRefs& refs, Object* current) {
    const PCodeWord op = operand<PCodeOp::eval_expr_node, 0>(ip);
    const bool call = op == pcodetag::builtInCall;
    const PCodeWord* p = ip + (call ? 3 : 2);
    QDC*& result = slot(regs, p[0]);
    const int n = p[1];
    const PCodeWord* list = p + 2;
    if (!call && n == 2 && scalarPair(static_cast<ExprOp>(op), result, slot(regs, list[0]), slot(regs, list[1])))
        return;
    release(result);
    const FuncNameEntry* function = nullptr;
    if (call) {
        const FuncTableRow* row = refs.row(ip[2]);
        function = row ? funcTableLookup(row->lookupName) : nullptr;
        if (!function) raiseNamed(source(), NamedError::noBuiltInForCall);
    }
    MovedParms parms(regs, list, n);
    QDC* answer = call ? ExprNode::evalPCodeBuiltInNumParmsParmsCurrentDevice(function, n, parms.data(),
                                                                              callDevice(current))
                       : ExprNode::evalPCodeNumParmsParms(static_cast<ExprOp>(op), n, parms.data());
    put(result, answer);
}

void evalCast(const PCodeWord* ip, RegisterFiles& regs) {
    QDC* converted = ExprNode::evalPCodeCastParm(static_cast<std::int16_t>(operand<PCodeOp::eval_cast, 0>(ip)),
                                                 regs.qdcs[operand<PCodeOp::eval_cast, 2>(ip)]);
    put(slot(regs, operand<PCodeOp::eval_cast, 1>(ip)), converted);
}

void evalArraySlice(const PCodeWord* ip, RegisterFiles& regs) {
    QDC* array = regs.qdcs[operand<PCodeOp::eval_array_slice, 1>(ip)];
    if (!array || !qdcIsArrayDesc(array->vs)) sliceOfScalar();
    SubArraySpec spec;
    readSlices(ip + 4, operand<PCodeOp::eval_array_slice, 2>(ip), array->vs, regs, spec);
    Owned<Container> value = borrow(array);
    QDC* part = takeHandle(value->copySubArrayTo(&spec, nullptr));
    put(slot(regs, operand<PCodeOp::eval_array_slice, 0>(ip)), part);
}

void evalBuildArray(const PCodeWord* ip, RegisterFiles& regs) {
    const std::int32_t n = operand<PCodeOp::eval_build_array, 1>(ip);
    if (n == 0) source()->errorNumberWithStr(400, "[...]");
    BorrowedList values;
    for (std::int32_t i = 0; i < n; ++i) {
        QDC* element = regs.qdcs[ip[3 + i]];
        if (!element) source()->errorNumberWithStr(400, "[...]");
        values.add(element);
    }
    QDC* array = takeHandle(Container::buildArrayFreeCollectionOnError(values.get(), false));
    put(slot(regs, operand<PCodeOp::eval_build_array, 0>(ip)), array);
}

void evalError(const PCodeWord* ip) {
    const PCodeWord code = operand<PCodeOp::eval_error, 0>(ip);
    const std::string name = code >= 1 && code <= 3 ? wordText(ip + 2) : std::string();
    const Object* s = source();
    // Codes 2 and 3 as the formula code generators write them.
    switch (code) {
    case 1:
        s->addErrorInfo("Value must be set in formula or be an input.");
        s->addErrorInfo("Bad combination of Formula expression and output terminals");
        s->errorNumberWithStrWithStrWithStr(405, "Data value", "for output terminal name ", name.c_str());
    case 2:
        // As a line of its own: the message's field would cut it at 50 characters.
        s->addErrorInfo("Multiple Input Terminals with the same name are not allowed");
        s->errorNumberWithStr(621, name.c_str());
    case 3:
        s->addErrorInfo("The Formula expression 'a=tmp', 'tmp[2]=3' or 'tmp.a=2' is not legal for tmp");
        s->addErrorInfo("being an output (local) which has not yet been assigned a value,");
        s->addErrorInfo("or for tmp being an input with a nil value.");
        s->errorNumberWithStr(400, name.c_str());
    case 4:
        s->errorNumberWithStrWithStrWithStr(313, "Using SET", "for left-hand-side of '=' using syntax 'a[2]='",
                                            " or 'a()=', (don't use SET here)");
    case 5:
        s->errorNumberWithStrWithStrWithStr(313, "'obj.prop1().prop2' syntax", "except in Standard Compatibility Mode",
                                            " (or obj.prop1..prop2() syntax) ");
    case 6:
        s->errorNumberWithStrWithStrWithStr(313, "'obj.prop1()=b' syntax", "except in Standard Compatibility Mode",
                                            " (or obj()=b syntax) ");
    default: raiseNamed(s, NamedError::unknownFormulaErrorCode, std::to_string(code).c_str());
    }
}

void formulaYaccError(const PCodeWord* ip) { ExprNode::evalErrorNode(wordText(ip + 1).c_str()); }

void comObjGetProp(const PCodeWord* ip, RegisterFiles& regs) {
    QDC*& dest = slot(regs, operand<PCodeOp::comObjGetProp, 0>(ip));
    QDC* from = regs.qdcs[operand<PCodeOp::comObjGetProp, 1>(ip)];
    if (dest == from) return;
    release(dest);
    if (isObjectValue(from)) {
        Owned<Container> object = borrow(from);
        QDC* property = nullptr;
        // An object without a default value is handed on as it is.
        escGuard([&] { property = takeHandle(static_cast<ComObject*>(object.get())->getFieldNamed(nullptr)); },
                 [](int) { errClear(); });
        if (property) {
            dest = property;
            return;
        }
    }
    share(dest, from);
    if (from && from->vs->kind == QEL_LIBRARY) source()->errorNumberWithStr(440, "Library");
}

bool branchIfContainerFalse(const PCodeWord* ip, RegisterFiles& regs) {
    QDC* qdc = regs.qdcs[operand<PCodeOp::branch_if_container_false, 1>(ip)];
    if (!qdc) return true;
    Owned<Container> value = borrow(qdc);
    // Each value class answers isNonZero in its own way; one that does not is never all non-zero.
    if (value->respondsTo("isNonZero") && value->perform("isNonZero") != 0) return false;
    if (value->isZero()) return true;
    source()->addErrorInfo("Return value is a Record or Array of mixed zero/non-zero values");
    source()->addErrorInfo("Try '(expr) != 0'");
    source()->errorNumber(631);
}

bool evalTriadicJumps(const PCodeWord* ip, RegisterFiles& regs) {
    QDC* qdc = regs.qdcs[operand<PCodeOp::eval_triadic, 0>(ip)];
    Owned<Container> value = borrow(qdc);
    return !value || value->isZero();
}

}  // namespace qel
