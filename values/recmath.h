#pragma once

// Record maths: operators applied field by field, each field computed by Hal with the
// other operand (the matching field of a record of the same schema, or the whole of
// any other value); comparisons that must hold for every field; initialising from and
// concatenating records; the record sort function. A scalar record pairs with every
// element of an array of records.

#include <cstdint>

#include "values/container.h"
#include "values/functable.h"

namespace qel {

class Record;

// The descriptor of a record, or of the records of an array of them.
inline const VS* recordDesc(const VS* vs) { return vs && vs->kind == QEL_ARRAY ? vs->element : vs; }

class RecMath : public Container {
    QEL_CLASS(RecMath, Container)
public:
    // Every field of every element answers the test.
    bool isZero() override;
    bool isNonZero();

    // Comparisons hold when they hold for every field of every element. 999 for a nil
    // value, 417 for a record of another schema or shape.
    bool compareForFunc(ExprOp op, Container* other);
    bool isEqualTo(Container* other) override { return compareForFunc(ExprOp::EQ, other); }
    bool isLessThan(Container* other) override { return compareForFunc(ExprOp::LT, other); }
    bool isGreaterThan(Container* other) override { return compareForFunc(ExprOp::GT, other); }
    bool isLessThanOrEqual(Container* other) override { return compareForFunc(ExprOp::LE, other); }
    bool isGreaterThanOrEqual(Container* other) override { return compareForFunc(ExprOp::GE, other); }
    bool almostEqualTo(Container* other) override { return compareForFunc(ExprOp::AEQ, other); }
    // The value on the left of every field of the record.
    static bool compareForFuncWithOther(ExprOp op, Container* value, Container* record);

    // A copy of the source record, or its one element in every element (402 for a
    // value that is not a record, 417 for another schema, 416 for another shape).
    Container* initWith(Container* source) override;

    // Codes OR, XOR, AND and the arithmetic codes; others raise 440. 400 without
    // elements, 417 for another schema, 416 for a field whose result changes shape,
    // 464 for a result that is not a record or a field answer of no field's class.
    // The answer replaces the result's container only when every field is done.
    Container* executeWithResult(ExprOp op, Container* right, Container* result) override;
    Container* executeGuts(ExprOp op, Container* other, Container* result);
    // The same with the value on the left of every field of the record.
    static Container* executeGutsWithWithResult(ExprOp op, Container* value, Container* record, Container* result);

    // The receiver's elements, then those of the other value converted to Record, into
    // the result (a one-dimensional record array of the same schema).
    ContMath* concatResult(Container* other, Container* result) override;

    // sort(direction, field): a direction of 0 sorts descending, any other or none
    // ascending; the field is an index or a name (field 0 without it).
    Container* applyArgsCount(FuncCode code, Container** args, int count) override;

private:
    Record* self();
    const Record* self() const;
    // The elements an operation with the other value runs over; 417 when a record
    // partner's schema or shape does not match.
    std::int32_t pairedCount(const char* opText, const Record* partner) const;
    template <class Test>
    bool everyField(Test test);
};

// Order of two field values of one record field for sorting: -1, 0 or 1. A missing
// value sorts first; reals that are unordered compare equal; texts byte-wise or
// ignoring case; coordinates by their last field; enumerations by their texts.
// Complex fields raise 440, fields of other kinds 999.
int compareValues(const VS* field, const void* a, const void* b, bool caseSensitive);

}  // namespace qel
