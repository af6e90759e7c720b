#include "values/hal.h"

#include <cstring>
#include <utility>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "runtime/qdcconform.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/exprop.h"
#include "values/functable.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/realarith.h"
#include "values/recmath.h"
#include "values/scalararith.h"

namespace qel {

QEL_DEFINE_CLASS(Hal, nullptr);

namespace {

// Values the dispatcher made; freed when it is done, except the answer.
class Intermediates {
public:
    Intermediates() = default;
    Intermediates(const Intermediates&) = delete;
    Intermediates& operator=(const Intermediates&) = delete;
    ~Intermediates() {
        for (Container* value : made_)
            if (value != kept_) value->free();
    }
    Container* add(Container* value) {
        made_.push_back(value);
        return value;
    }
    bool holds(const Container* value) const {
        for (const Container* v : made_)
            if (v == value) return true;
        return false;
    }
    void keep(Container* value) { kept_ = value; }

private:
    std::vector<Container*> made_;
    Container* kept_ = nullptr;
};

Container* containerCopy(const Container* value) { return static_cast<Container*>(value->copy()); }

Container* zeroedCopyOf(const Container* value) { return containerCopy(value)->zeroDataBlock(); }

// A copy of an alternate for the answer to be computed in. Real and Int32 operators
// write every element of an answer apart from the receiver, so theirs need not carry
// the elements over.
Container* answerCopyOf(const Container* alternate) {
    const ClassRecord* cls = alternate->class_();
    if (cls == Real::classRecord() || cls == LongInt::classRecord()) return alternate->zeroedCopy();
    return containerCopy(alternate);
}

ClassRecord* classForEvaltype(std::int16_t evaltype) { return Container::classForType(evaltype); }

[[noreturn]] void cannotConvert(const char* role, const char* target) {
    Hal::classRecord()->errorNumberWithStrWithStr(464, role, target);
}

// The value converted to the class of the evaluation type; 464 with the role and the
// type name when it has no such form.
Container* convertedTo(Container* value, std::int16_t evaltype, const char* role) {
    Container* converted = value->as(classForEvaltype(evaltype));
    if (!converted) cannotConvert(role, Container::strForType(evaltype));
    return converted;
}

// Expands a scalar to the model's shape and fills it with its former value.
void expand(Container* scalar, const Container* model) {
    Owned<Container> kept(containerCopy(scalar));
    scalar->conformTo(model);
    scalar->initWith(kept.get());
}

// A copy of the model filled from the source (initWith:), freed when that fails.
Container* filledCopy(const Container* model, Container* source) {
    Owned<Container> filled(containerCopy(model));
    filled->initWith(source);
    return filled.release();
}

// A left or right operand of a Spectrum or Waveform operation that has no form of
// that class but converts element by element: a copy of the other operand filled
// with it as a value of the element class.
Container* filledLike(Container* value, Container* model, std::int16_t elementType) {
    Container* elements = value->as(classForEvaltype(elementType));
    if (value->isScalar()) return filledCopy(model, elements);
    const std::int16_t degree = value->isMapped() ? QDC_SAME_MAPPINGS : QDC_SAME_SIZES;
    if (!value->conformsToDegree(model, degree)) value->errorNumber(416);
    Container* filled = containerCopy(model);
    std::memcpy(filled->writableBits(), elements->rawBits(),
                static_cast<std::size_t>(model->elementSize()) * model->curNumElements());
    return filled;
}

// Rules for Spectrum (element type PComplex) and Waveform (element type Real); one of
// the operands is of the type.
void promoteToMapped(Container** left, Container** right, std::int16_t type, std::int16_t elementType,
                     const char* leftTarget, const char* rightTarget) {
    Owned<Container> madeLeft;  // freed when the right operand fails
    if ((*left)->evaltype() != type) {
        if (Container* converted = (*left)->as(classForEvaltype(type)))
            *left = converted;
        else if ((*left)->canBe(classForEvaltype(elementType)))
            madeLeft.reset(*left = filledLike(*left, *right, elementType));
        else
            cannotConvert("left arg", leftTarget);
    }
    if ((*right)->evaltype() != type) {
        Container* converted = (*right)->as(classForEvaltype(type));
        if (!converted) converted = (*right)->as(classForEvaltype(elementType));
        if (!converted) cannotConvert("right operand", rightTarget);
        *right = converted;
    }
    madeLeft.release();
}

// The Coord rule for one operand against the Coord operand.
Container* promoteToCoord(Container* value, Container* coord, const char* role) {
    if (value->evaltype() == EVAL_COORD) return value;
    if (!value->canBe(Real::classRecord())) cannotConvert(role, "coord or real");
    if (value->isScalar()) return filledCopy(coord, value->as(Real::classRecord()));
    if (value->numFields() != coord->numFields()) value->errorNumber(435);
    if (value->curNumElements() != coord->curNumElements()) value->errorNumber(416);
    if (value->isMapped()) return convertedTo(value, EVAL_COORD, role);
    return filledCopy(coord, value->as(Real::classRecord()));
}

// A record on the right of another value takes the field-wise path with the value on
// the left of every field.
void recordOperation(ExprOp op, Container* left, Container* right, Container* result) {
    if (right->isRecord() && !left->isRecord())
        RecMath::executeGutsWithWithResult(op, left, right, result);
    else
        left->executeWithResult(op, right, result);
}

bool relation(ExprOp op, Container* left, Container* right) {
    switch (op) {
    case ExprOp::NE: return !left->isEqualTo(right);
    case ExprOp::EQ: return left->isEqualTo(right);
    case ExprOp::LT: return left->isLessThan(right);
    case ExprOp::GT: return left->isGreaterThan(right);
    case ExprOp::LE: return left->isLessThanOrEqual(right);
    case ExprOp::GE: return left->isGreaterThanOrEqual(right);
    default: return left->almostEqualTo(right);
    }
}

// The classes whose scalar pairs take the short path, looked up once.
const ClassRecord* realClass() {
    static const ClassRecord* const cls = Real::classRecord();
    return cls;
}

const ClassRecord* int32Class() {
    static const ClassRecord* const cls = LongInt::classRecord();
    return cls;
}

bool scalarHandle(const QDC* qdc) {
    return qdc && qdc->vs && qdc->vs->kind != QEL_ARRAY && qdc->vs->kind != QEL_WAVEFORM && qdc->vs->kind != QEL_SPECTRUM;
}

// Add, subtract or multiply of two scalars of the same plain class, Real or Int32,
// computed into the left one as the general path would, without its type and shape
// queries; nil when the operands are not such a pair. Scalar programs meet this on
// every operator, so it reads the handles directly.
Container* scalarPair(ExprOp op, Container* left, Container* right) {
    if (op != ExprOp::ADD && op != ExprOp::SUBTRACT && op != ExprOp::MULTIPLY) return nullptr;
    const ClassRecord* cls = left->class_();
    if (right->class_() != cls || left->isAlternate()) return nullptr;
    const QDC* l = left->qdp();
    const QDC* r = right->qdp();
    if (!scalarHandle(l) || !scalarHandle(r)) return nullptr;
    if (cls == realClass()) {
        const double v = *static_cast<const double*>(r->data);
        // Neutral operands leave the left one as it is (a -0 stays -0).
        if (op == ExprOp::MULTIPLY ? v == 1 : v == 0) return left;
        const double x = *static_cast<const double*>(l->data);
        const double answer = realScalarArith(op, x, v, left);
        *static_cast<double*>(left->writableQdp()->data) = answer;
        return left;
    }
    if (cls == int32Class()) {
        const std::int32_t v = *static_cast<const std::int32_t*>(r->data);
        const std::int32_t x = *static_cast<const std::int32_t*>(l->data);
        const std::int32_t answer = int32ScalarArith(op, x, v, left);
        *static_cast<std::int32_t*>(left->writableQdp()->data) = answer;
        return left;
    }
    return nullptr;
}

// Int32 array +, - or * a Real array of the same shape, neither mapped: a new Real
// computed from the Int32 elements as they are read, as the general path would compute
// it into a copy of the left operand's Real form, without making or refreshing that form
// and without clearing the answer's block first; nil for any other pair.
Container* int32WithReal(ExprOp op, Container* left, Container* right) {
    if (op != ExprOp::ADD && op != ExprOp::SUBTRACT && op != ExprOp::MULTIPLY) return nullptr;
    if (left->class_() != LongInt::classRecord() || right->class_() != Real::classRecord()) return nullptr;
    if (!left->isArray() || !right->isArray() || left->isMapped() || right->isMapped() ||
        !left->conformsToDegree(right, QDC_SAME_MAPPINGS))
        return nullptr;
    // The right operand's layout is the Real form's: same sizes, no mappings.
    Owned<Container> result(Container::makeContainerWrapperFor(qdcNewUnfilledValue(qdcCopyDesc(right->vsp())).release()));
    result->updateAltFrom(left);  // the name, as the Real form takes it
    const RealOp combined = op == ExprOp::ADD ? RealOp::Add : op == ExprOp::SUBTRACT ? RealOp::Subtract : RealOp::Multiply;
    realCombineInt32(combined, static_cast<const std::int32_t*>(left->rawBits()),
                     static_cast<const double*>(right->rawBits()), 1, static_cast<double*>(result->writableBits()),
                     left->curNumElements(), result.get());
    return result.release();
}

}  // namespace

void Hal::autoPromoteFor(Container** left, Container** right, ExprOp op) {
    const std::pair<std::int16_t, const char*> refused[] = {{EVAL_LIBRARY, "Library for operation"},
                                                            {EVAL_OBJECT, "Object for operation"}};
    for (const auto& [type, text] : refused)
        if ((*left)->evaltype() == type || (*right)->evaltype() == type)
            classRecord()->errorNumberWithStrWithStr(440, text, exprOpText(op));
    for (Container** operand : {left, right})
        if ((*operand)->evaltype() == EVAL_ENUM) *operand = convertedTo(*operand, EVAL_TEXT, "operand");
    const std::int16_t l = (*left)->evaltype(), r = (*right)->evaltype();
    auto either = [&](std::int16_t type) { return l == type || r == type; };
    // Converts the operands that are not of the type.
    auto bothAs = [&](std::int16_t type) {
        if (l != type) *left = convertedTo(*left, type, "operand");
        if (r != type) *right = convertedTo(*right, type, "operand");
    };
    if (either(EVAL_RECORD)) return;
    if (either(EVAL_TEXT)) {
        if (op != ExprOp::MULTIPLY) return bothAs(EVAL_TEXT);
        if (l == EVAL_TEXT && r == EVAL_TEXT) {
            errAddInfo("Cannot multiply two strings");
            classRecord()->errorNumberWithStr(440, (*left)->typeStr());
        }
        if (r == EVAL_TEXT) std::swap(*left, *right);
        return;
    }
    if (either(EVAL_SPECTRUM))
        return promoteToMapped(left, right, EVAL_SPECTRUM, EVAL_PCOMPLEX, "Spectrum", "spectrum or pcomplex");
    if (either(EVAL_COORD)) {
        Container* coord = l == EVAL_COORD ? *left : *right;
        Container* promoted = promoteToCoord(*left, coord, "left operand");
        const bool made = promoted != *left && !promoted->isAlternate();
        Owned<Container> madeLeft(made ? promoted : nullptr);
        *right = promoteToCoord(*right, coord, "right operand");
        *left = promoted;
        madeLeft.release();
        return;
    }
    if (either(EVAL_PCOMPLEX)) return bothAs(EVAL_PCOMPLEX);
    if (either(EVAL_COMPLEX)) return bothAs(EVAL_COMPLEX);
    if (either(EVAL_WAVEFORM))
        return promoteToMapped(left, right, EVAL_WAVEFORM, EVAL_REAL, "Waveform", "waveform or real");
    if (either(EVAL_REAL)) return bothAs(EVAL_REAL);
    if (l == EVAL_INT32 && r == EVAL_INT32 && op == ExprOp::DIVIDE && is50CompatMode()) return bothAs(EVAL_REAL);
    if (either(EVAL_INT32)) bothAs(EVAL_INT32);
}

namespace {

// executeWith past its short path for scalar pairs, kept apart so that path stays small.
[[gnu::noinline]] Container* executeGeneral(ExprOp op, Container* left, Container* right) {
    if (left && right)
        if (Container* result = int32WithReal(op, left, right)) return result;
    Intermediates made;
    if (!left) left = made.add(right ? zeroedCopyOf(right) : Real::new_());
    if (!right) right = made.add(zeroedCopyOf(left));
    Container* const heldLeft = left;
    Container* const heldRight = right;
    Hal::autoPromoteFor(&left, &right, op);
    // Alternates stay with their owners.
    for (Container* promoted : {left, right})
        if (promoted != heldLeft && promoted != heldRight && !promoted->isAlternate() && !made.holds(promoted))
            made.add(promoted);
    if (left->isScalar() && right->isArray() && !left->isRecord() && !right->isRecord()) {
        if (left->isAlternate()) left = made.add(containerCopy(left));
        expand(left, right);
    }
    Container* result;
    switch (op) {
    case ExprOp::NE: case ExprOp::EQ: case ExprOp::LT: case ExprOp::GT: case ExprOp::LE: case ExprOp::GE:
    case ExprOp::AEQ: {
        // The relation may raise (complex values have no order): nothing is made before it.
        const bool holds = relation(op, left, right);
        result = made.add(LongInt::new_()->longValue(holds ? 1 : 0));
        break;
    }
    case ExprOp::LNOT: case ExprOp::OR: case ExprOp::XOR: case ExprOp::AND:
        // A record answers field by field, so its answer is a new record of its schema.
        if (op != ExprOp::LNOT && (left->isRecord() || right->isRecord())) {
            result = made.add(containerCopy(left->isRecord() ? left : right));
            recordOperation(op, left, right, result);
            break;
        }
        result = made.add(LongInt::new_());
        result->conformTo(left);
        left->executeWithResult(op, op == ExprOp::LNOT ? nullptr : right, result);
        break;
    case ExprOp::ADD: case ExprOp::SUBTRACT: case ExprOp::MULTIPLY: case ExprOp::DIVIDE: case ExprOp::EXPON:
    case ExprOp::MODULO: case ExprOp::DIV:
        result = right->isRecord() && !left->isRecord() ? right : left;
        if (result->isAlternate()) result = made.add(answerCopyOf(result));
        recordOperation(op, left, right, result);
        if (!result->isMapped()) {
            if (left->isMapped())
                result->makeMappingsSame(left);
            else if (right->isMapped())
                result->makeMappingsSame(right);
        }
        break;
    default: raiseNamed(Hal::classRecord(), NamedError::halUnsupportedFunction, static_cast<long>(op));
    }
    made.keep(result);
    return result;
}

}  // namespace

Container* Hal::executeWith(ExprOp op, Container* left, Container* right) {
    if (left && right)
        if (Container* result = scalarPair(op, left, right)) return result;
    return executeGeneral(op, left, right);
}

void Hal::autoPromoteCountForResult(Container** values, int n, FuncCode code, Container** result) {
    int leader = 0;
    for (int i = 1; i < n; ++i)
        if (values[i]->evaltypeGroup() > values[leader]->evaltypeGroup()) leader = i;
    std::int16_t target = values[leader]->evaltype();
    if (target == EVAL_ENUM) target = EVAL_TEXT;
    if (target == EVAL_RECORD && code != FuncCode::INIT && code != FuncCode::CONCAT && code != FuncCode::TOTSIZE &&
        code != FuncCode::SORT)
        classRecord()->errorNumberWithStrWithStr(313, "Function", "yet for type Records");
    for (int i = 0; i < n; ++i) {
        result[i] = values[i];
        if (values[i]->evaltype() == target) continue;
        Container* left = values[leader];
        // The function code stands in for the operator code: the pairwise rules that test
        // MULTIPLY and DIVIDE meet the functions of those numbers.
        autoPromoteFor(&left, &result[i], static_cast<ExprOp>(code));
    }
}

void Hal::makeConformalCount(Container** values, int n) {
    Container* pattern = nullptr;
    for (int i = 0; i < n && !pattern; ++i)
        if (!values[i]->isScalar()) pattern = values[i];
    if (!pattern) return;
    for (int i = 0; i < n; ++i)
        if (!values[i]->isScalar() && !values[i]->conformsToDegree(pattern, QDC_SAME_SIZES))
            values[i]->errorNumber(416);
    for (int i = 0; i < n; ++i)
        if (values[i]->isScalar()) expand(values[i], pattern);
}

Container* Hal::applyToCount(FuncCode code, Container** args, int n) {
    Container* slot = nullptr;
    Container** first = n > 0 ? args : &slot;
    Intermediates made;
    const bool making = n == 0 || !*first;
    if (making) *first = made.add(Real::new_());
    Container* result = (*first)->applyArgsCount(code, n > 0 ? args + 1 : nullptr, n - 1);
    if (!making) return result;
    if (result == *first) {
        made.keep(result);
        return result;
    }
    if (result && result->isAlternate()) result = containerCopy(result);
    *first = nullptr;
    return result;
}

Container* Hal::applyTo(FuncCode code, Container* value) {
    Intermediates made;
    Container* receiver = value ? value : made.add(Real::new_());
    Container* result = receiver->applyArgsCount(code, nullptr, 0);
    if (result == receiver) {
        made.keep(result);
        return result;
    }
    if (!value && result && result->isAlternate()) result = containerCopy(result);
    return result;
}

}  // namespace qel
