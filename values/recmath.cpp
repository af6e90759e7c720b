/*
 * Applies operators, comparisons, initialising, concatenation and sorting to records by walking
 * their elements and, inside each, the fields in declared order. A FieldView presents one field as
 * a container, Hal computes on it, and storeField converts the answer and writes it into a copied
 * QDC. install then swaps that QDC into the result as the last step, so an error on the way leaves
 * the old data in place and the result may also be an operand. pairedCount has to run before any
 * pairing, since it both checks that the records conform and decides how many elements are
 * visited.
 */
#include "values/recmath.h"

#include <cstring>
#include <optional>

#include "runtime/classrecord.h"
#include "runtime/msgruntime.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/qdcconform.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "runtime/qdcrecord.h"
#include "runtime/qdctext.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "values/exprop.h"
#include "values/fieldview.h"
#include "values/hal.h"
#include "values/record.h"

namespace qel {

// The strings are the selectors that message sends use. RecMath's own isNonZero sends "isNonZero"
// to each field, so the selector and that send must change together.
QEL_DEFINE_CLASS(RecMath, nullptr, QEL_METHOD("isNonZero", &RecMath::isNonZero),
                 QEL_METHOD("initWith:", &RecMath::initWith),
                 QEL_METHOD("execute:with:result:", &RecMath::executeWithResult),
                 QEL_METHOD("concat:result:", &RecMath::concatResult),
                 QEL_METHOD("apply:args:count:", &RecMath::applyArgsCount));

namespace {

// Nothing checks i against the element count; callers must keep it in range. The index is widened
// first because the byte offset can pass 32 bits: element 100,000 of a 40,000-byte record starts
// at 4,000,000,000.
const unsigned char* elementAt(const QDC* qdc, std::int32_t i) {
    return qdcBytes(qdc->data) + std::int64_t{i} * recordDesc(qdc->vs)->numBytesRequired;
}

unsigned char* elementAt(QDC* qdc, std::int32_t i) {
    return qdcBytes(qdc->data) + std::int64_t{i} * recordDesc(qdc->vs)->numBytesRequired;
}

// Built on less-than alone, so a NaN compares as 0, equal to whatever it is paired with.
template <class T>
int numericOrder(const void* a, const void* b) {
    T x;
    T y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x < y ? -1 : (y < x ? 1 : 0);
}

// An index outside the enum's names gives empty text, which compareValues orders before every
// non-empty name.
const char* enumText(const VS* field, const void* element) {
    std::int16_t index;
    std::memcpy(&index, element, sizeof index);
    return index >= 0 && index < field->curNumPairs ? field->strings[index] : "";
}

// Writes the converted answer of one field into its place in the element, after the
// checks that it is of the field's class and shape.
void storeField(const Container* owner, Container* answer, const QdcField& f, unsigned char* element) {
    // Both checks come before the element is touched. A field type without a class is reported
    // like a failed conversion. The error calls must not return, since converted is used straight
    // after them.
    ClassRecord* fieldClass = Container::ClassFor(f.vs);
    Container* converted = fieldClass ? answer->as(fieldClass) : nullptr;
    if (!converted) owner->errorNumberWithStrWithStr(464, answer->typeStr(), qdcTypeName(f.vs));
    if (!qdcConforms(converted->vsp(), f.vs, QDC_SAME_MAPPINGS)) owner->errorNumberWithStrWithStrWithStr(416, "", "", "");
    unsigned char* to = element + f.offset;
    // The order matters: the texts of the old value are freed while their pointers are still
    // there, then the bytes are zeroed so that a copy failing halfway leaves no stale pointer to
    // be freed again.
    qdcFreeValueTexts(f.vs, to);
    std::memset(to, 0, static_cast<std::size_t>(f.vs->numBytesRequired));
    qdcCopyValue(to, converted->rawBits(), f.vs);
}

// The built answer takes the place of the result's container.
Container* install(Container* result, QdcPtr& out) {
    // The old container is freed only after the result has its new one. Pointers and views into
    // the old data are invalid from then on, so install must follow the last read of the operands.
    QDC* old = result->writableQdp();
    result->qdp(out.release());
    qdcFree(old);
    result->updateAlternates();
    return result;
}

}  // namespace

// Orders two values of one field as -1, 0 or 1. A null pointer comes before a value, and two nulls
// are equal.
int compareValues(const VS* field, const void* a, const void* b, bool caseSensitive) {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    switch (field->kind) {
    case QEL_SHORT: return numericOrder<std::int16_t>(a, b);
    case QEL_LONG: return numericOrder<std::int32_t>(a, b);
    case QEL_DOUBLE: return numericOrder<double>(a, b);
    case QEL_STRING: {
        const char* x = qdcLoadText(a);
        const char* y = qdcLoadText(b);
        // A null text counts as empty, so it equals "".
        const int c = caseSensitive ? sc_strcmp(x ? x : "", y ? y : "") : sc_stricmp(x ? x : "", y ? y : "");
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case QEL_COORD: {
        // Coordinates are ordered by their last dimension alone: with 3 dimensions the compared
        // double lies 16 bytes in, and (1, 9) comes after (5, 2).
        const std::size_t last = sizeof(double) * static_cast<std::size_t>(field->numCoordDims - 1);
        return numericOrder<double>(static_cast<const unsigned char*>(a) + last,
                                    static_cast<const unsigned char*>(b) + last);
    }
    case QEL_ENUM: {
        // Enums are ordered by the text of their names, not by index.
        const int c = std::strcmp(enumText(field, a), enumText(field, b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Complex numbers have no order, so both kinds raise 440; the cases do not fall through
    // because the error call does not return.
    case QEL_COMPLEX: Record::classRecord()->errorNumberWithStr(440, "Complex");
    case QEL_PCOMPLEX: Record::classRecord()->errorNumberWithStr(440, "PComplex");
    default: raiseNamed(Record::classRecord(), NamedError::recordCompareOfType);
    }
}

// The cast is unchecked: it holds only while each RecMath object is the base part of a Record.
Record* RecMath::self() { return static_cast<Record*>(this); }
const Record* RecMath::self() const { return static_cast<const Record*>(this); }

// Truth

template <class Test>
bool RecMath::everyField(Test test) {
    // Stops at the first field that fails the test. With no elements nothing fails, so the answer
    // is true for any test.
    for (std::int32_t i = 0; i < curNumElements(); ++i)
        for (std::int16_t j = 0; j < self()->numFields(); ++j) {
            FieldView field(*self(), j, i);
            if (!test(field.value())) return false;
        }
    return true;
}

bool RecMath::isZero() {
    return everyField([](Container* field) { return field->isZero(); });
}

// Not the opposite of isZero: a record with fields 0 and 3 answers false to both, as each asks
// about every field.
bool RecMath::isNonZero() {
    return everyField([](Container* field) { return msgSend(field, "isNonZero") != 0; });
}

// Comparisons

std::int32_t RecMath::pairedCount(const char* opText, const Record* partner) const {
    // Without a record partner the other operand is applied to each field whole, so only the
    // receiver's elements count.
    if (!partner) return curNumElements();
    const VS* mine = recordDesc(vsp());
    const VS* theirs = recordDesc(partner->vsp());
    // When either side is scalar only the record descriptions have to agree; two arrays must match
    // in shape as well.
    const bool conforming = partner->isScalar() || isScalar()
                                ? qdcRecordsConform(theirs, mine, QDC_SAME_SIZES)
                                : conformsToDegree(partner, QDC_SAME_SIZES) && qdcRecordsConform(theirs, mine, QDC_SAME_SIZES);
    if (!conforming) errorNumberWithStrWithStr(417, "for math operation ", opText);
    // A scalar side is stretched over the other: a scalar receiver with a 4-element partner gives
    // 4, and so does a 4-element receiver with a scalar partner.
    return partner->isArray() && isScalar() ? partner->curNumElements() : curNumElements();
}

// True only if the comparison holds for every field of every paired element. NE therefore needs
// each pair to differ: {1, 2} against {1, 3} is false because the first fields are equal.
bool RecMath::compareForFunc(ExprOp op, Container* other) {
    if (!other) raiseNamed(this, NamedError::otherIsNilRecord);
    const Record* partner = other->isRecord() ? static_cast<Record*>(other) : nullptr;
    const std::int32_t count = pairedCount(exprOpText(op), partner);
    for (std::int32_t i = 0; i < count; ++i) {
        for (std::int16_t j = 0; j < self()->numFields(); ++j) {
            // A scalar side is read at element 0 throughout.
            FieldView field(*self(), j, isScalar() ? 0 : i);
            std::optional<FieldView> paired;
            if (partner) paired.emplace(*partner, j, partner->isScalar() ? 0 : i);
            Owned<Container> holds(Hal::executeWith(op, field.value(), paired ? paired->value() : other));
            if (holds->isZero()) return false;
        }
    }
    return true;
}

// Here the plain value stands on the left: 5 LT {6, 9} is true, while 5 LT {6, 4} fails at the
// second field. Unlike compareForFunc, a nil or non-record operand answers false instead of
// raising.
bool RecMath::compareForFuncWithOther(ExprOp op, Container* value, Container* record) {
    if (!value || !record || !record->isRecord()) return false;
    const auto* r = static_cast<Record*>(record);
    for (std::int32_t i = 0; i < r->curNumElements(); ++i) {
        for (std::int16_t j = 0; j < r->numFields(); ++j) {
            FieldView view(*r, j, i);
            Container* field = view.value();
            bool holds = false;
            switch (op) {
            case ExprOp::EQ: holds = value->isEqualTo(field); break;
            case ExprOp::LT: holds = value->isLessThan(field); break;
            case ExprOp::GT: holds = value->isGreaterThan(field); break;
            case ExprOp::LE: holds = value->isLessThanOrEqual(field); break;
            case ExprOp::GE: holds = value->isGreaterThanOrEqual(field); break;
            case ExprOp::AEQ: holds = value->almostEqualTo(field); break;
            // Holds only when the value differs from each field, not merely from one of them.
            case ExprOp::NE: holds = !value->isEqualTo(field); break;
            // Any other operator leaves holds false, so the answer is false as soon as there is a
            // field to test.
            default: break;
            }
            if (!holds) return false;
        }
    }
    return true;
}

// Initialising

Container* RecMath::initWith(Container* source) {
    if (!source || !source->isRecord()) errorNumberWithStrWithStrWithStr(402, "Init", typeStr(), "");
    if (!qdcRecordsConform(recordDesc(source->vsp()), recordDesc(vsp()), QDC_SAME_MAPPINGS))
        errorNumberWithStrWithStr(417, "for math operation ", "init");
    if (source == this) return this;
    // An array source must match the receiver's shape, and its container is copied whole. A scalar
    // source is instead repeated through the receiver's existing shape.
    if (source->isArray()) {
        if (!conformsToDegree(source, QDC_SAME_SIZES)) errorNumberWithStrWithStrWithStr(416, "", "", "");
        QdcPtr out(qdcCopy(source->qdp()));
        return install(this, out);
    }
    // The source's element in every element: built aside, so a failed copy leaves the receiver.
    QdcPtr out(qdcCopy(qdp()));
    const VS* record = recordDesc(out->vs);
    for (std::int32_t i = 0; i < curNumElements(); ++i) {
        unsigned char* to = elementAt(out.get(), i);
        // Same order as in storeField: free the old texts, zero the bytes, then copy.
        qdcFreeValueTexts(record, to);
        std::memset(to, 0, static_cast<std::size_t>(record->numBytesRequired));
        qdcCopyValue(to, elementAt(source->qdp(), 0), record);
    }
    return install(this, out);
}

// Field-wise operators

Container* RecMath::executeWithResult(ExprOp op, Container* right, Container* result) {
    if (curNumElements() == 0) errorNumber(400);
    switch (op) {
    // Only operators whose answer is again a record, field by field, are let through; comparisons
    // raise 440 here and are handled by compareForFunc.
    case ExprOp::OR: case ExprOp::XOR: case ExprOp::AND: case ExprOp::ADD: case ExprOp::SUBTRACT:
    case ExprOp::MULTIPLY: case ExprOp::DIVIDE: case ExprOp::EXPON: case ExprOp::MODULO: case ExprOp::DIV:
        return executeGuts(op, right, result);
    default: errorNumberWithStr(440, typeStr());
    }
}

Container* RecMath::executeGuts(ExprOp op, Container* other, Container* result) {
    if (!result || !result->isRecord()) errorNumberWithStrWithStr(464, "target", typeStr());
    // With no right operand the result simply becomes a copy of the receiver.
    if (!other) {
        if (result != this) {
            result->copyFrom(this);
            result->updateAlternates();
        }
        return result;
    }
    const Record* partner = other->isRecord() ? static_cast<Record*>(other) : nullptr;
    // A scalar receiver with an array partner takes the partner's shape: {1, 2} plus a 3-element
    // record yields 3 elements, so the answer starts as a copy of the partner and each field is
    // then overwritten.
    const bool widened = partner && partner->isArray() && isScalar();
    const std::int32_t count = pairedCount(exprOpText(op), partner);
    // The answer is built aside and replaces the result's container at the end, so the
    // receiver may be the result and an error leaves the result as it was.
    QdcPtr out(qdcCopy(widened ? partner->qdp() : qdp()));
    const VS* record = recordDesc(out->vs);
    for (std::int32_t i = 0; i < count; ++i) {
        for (std::int16_t j = 0; j < self()->numFields(); ++j) {
            // Both operands read in place: the operators copy a view before computing into it.
            FieldView field(*self(), j, isScalar() ? 0 : i);
            std::optional<FieldView> paired;
            if (partner) paired.emplace(*partner, j, partner->isScalar() ? 0 : i);
            Container* right = paired ? paired->value() : other;
            Container* answer = Hal::executeWith(op, field.value(), right);
            // The operator may answer one of its operands, which belongs to a view or to the
            // caller. Only a separate, new container is owned and deleted here.
            Owned<Container> computed(answer != field.value() && answer != right ? answer : nullptr);
            storeField(this, answer, record->fields[j], elementAt(out.get(), i));
        }
    }
    return install(result, out);
}

// Computes value op record, with the value on the left. The record alone sets the shape of the
// answer, and errors are raised on the class.
Container* RecMath::executeGutsWithWithResult(ExprOp op, Container* value, Container* record, Container* result) {
    const ClassRecord* cls = classRecord();
    if (!record) raiseNamed(cls, NamedError::recordMathOfNil);
    if (!result || !result->isRecord()) cls->errorNumberWithStrWithStr(464, "target", record->typeStr());
    if (!record->isRecord()) raiseNamed(cls, NamedError::recordMathOfNonRecord);
    const auto* r = static_cast<Record*>(record);
    QdcPtr out(qdcCopy(r->qdp()));
    const VS* desc = recordDesc(out->vs);
    for (std::int32_t i = 0; i < r->curNumElements(); ++i) {
        for (std::int16_t j = 0; j < r->numFields(); ++j) {
            // The value is copied for every field: arithmetic computes into its left operand.
            Owned<Container> left(static_cast<Container*>(value->copy()));
            FieldView field(*r, j, i);
            // For 10 minus {1, 4} the fields become 9 and 6. With one shared left operand the
            // second field would start from 9 and give 5.
            Container* answer = Hal::executeWith(op, left.get(), field.value());
            // When the answer is the copied left operand, left already owns it, and a second owner
            // would delete it twice.
            Owned<Container> computed(answer != left.get() && answer != field.value() ? answer : nullptr);
            storeField(r, answer, desc->fields[j], elementAt(out.get(), i));
        }
    }
    return install(result, out);
}

// Concatenating

ContMath* RecMath::concatResult(Container* other, Container* result) {
    if (!result || !result->isRecord()) raiseNamed(this, NamedError::targetNotRecord);
    if (!result->isVector()) errorNumberWithInt(413, 1);
    Container* more = nullptr;
    Owned<Container> copied;
    if (other) {
        more = other->as(Record::classRecord());
        if (!more) errorNumberWithStrWithStr(464, "operand", typeStr());
        if (!qdcRecordsConform(recordDesc(more->vsp()), recordDesc(vsp()), QDC_SAME_MAPPINGS))
            errorNumberWithStrWithStrWithStr(416, "", "", "");
        // The operand is copied before the inherited concatenation is handed the result, because
        // its elements are still read afterwards.
        if (more == result) {
            copied.reset(static_cast<Container*>(more->copy()));
            more = copied.get();
        }
    }
    if (!qdcRecordsConform(recordDesc(result->vsp()), recordDesc(vsp()), QDC_SAME_MAPPINGS))
        errorNumberWithStrWithStrWithStr(416, "", "", "");
    // Runs after all the checks above, so a mismatch is raised before the result is changed.
    super::concatResult(other, result);
    const std::int32_t mine = curNumElements();
    const std::int32_t theirs = more ? more->curNumElements() : 0;
    const std::int32_t total = mine + theirs;
    // Built aside: the elements are deep copies, and a failure leaves the result as it was.
    QdcPtr out(qdcCopy(result->qdp()));
    // Resized to the total before any element is written: with 3 and 2 elements the total is 5,
    // the receiver filling places 0 to 2 and the other operand 3 and 4.
    qdcSetDimSizes(out.get(), &total);
    const VS* record = recordDesc(out->vs);
    // Replaces one element of the new container; at must be below total. The source's own texts
    // stay with the source.
    const auto copyInto = [&](std::int32_t at, const QDC* from, std::int32_t i) {
        unsigned char* to = elementAt(out.get(), at);
        qdcFreeValueTexts(record, to);
        std::memset(to, 0, static_cast<std::size_t>(record->numBytesRequired));
        qdcCopyValue(to, elementAt(from, i), record);
    };
    // When the result is the receiver, the copied container already holds these elements at the
    // front, and they need no copying.
    if (result != this)
        for (std::int32_t i = 0; i < mine; ++i) copyInto(i, qdp(), i);
    for (std::int32_t i = 0; i < theirs; ++i) copyInto(mine + i, more->qdp(), more->isScalar() ? 0 : i);
    install(result, out);
    // Answers the receiver, not the result.
    return this;
}

// Built-in functions

Container* RecMath::applyArgsCount(FuncCode code, Container** args, int count) {
    // The total size is the one function an empty record can answer.
    if (curNumElements() == 0 && code != FuncCode::TOTSIZE) errorNumber(400);
    if (code != FuncCode::SORT) return super::applyArgsCount(code, args, count);
    // Sorting is ascending unless the first argument is given and is zero.
    const int descending = count >= 1 && args[0] && args[0]->isZero() ? 1 : 0;
    std::int16_t field = 0;
    // The second argument picks the field to sort by, as a name or a zero-based index. Without it,
    // the first field is used.
    if (count == 2 && args[1]) {
        Container* which = args[1];
        if (!which->isScalar()) errorNumber(410);
        if (which->isCString()) {
            field = self()->schemaFieldNdx(which->str());
            if (field < 0) errorNumberWithStrWithStr(405, "Record field", which->str());
        } else {
            const std::int32_t n = which->longValue();
            // Checked at full width before narrowing: 65536 would otherwise turn into 0 and
            // quietly choose the first field.
            if (n < 0 || n >= self()->numFields()) boundsErrorRange(n, 0, self()->numFields() - 1);
            field = static_cast<std::int16_t>(n);
        }
    }
    return self()->sortField(descending, field);
}

}  // namespace qel
