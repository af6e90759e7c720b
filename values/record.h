#pragma once

// Record: values made of named fields, each a value of its own (scalar, array or
// record). One record, or a one-dimensional array of records sharing one schema (the
// Record descriptor: ordered field names and field descriptors). Field names are
// unique and compare ignoring case. Field indices count from 0.

#include <cstdint>

#include "values/container.h"
#include "values/functable.h"

namespace qel {

class Record : public Container {
    QEL_CLASS(Record, Container)
public:
    static std::int16_t evaltypeClass() { return EVAL_RECORD; }

    std::int16_t evaltype() const override { return EVAL_RECORD; }
    bool isRecord() const override { return true; }
    bool isHetero() const { return true; }
    int isIndirect() const { return 2; }
    const char* defaultFormatStr() const override { return "%s"; }
    int maxStrWidth() const override { return 10000; }
    // A scalar record of no fields.
    Object* initialize() override;
    // A Record or an array of Records ("bad type/qdp combo"), then the container check.
    Container* checkQD() override;

    // Schema. A bad index raises 401 with the range 0 to numFields - 1.
    std::int16_t numFields() const;
    const char* fieldNameAt(std::int16_t i) const;
    const char* fieldTypeAt(std::int16_t i) const;
    // -1 when no field has the name.
    std::int16_t schemaFieldNdx(const char* name) const;
    // The first of A..Z, AA..ZZ not yet a field name; "" when all are taken. The text
    // is overwritten by the next call.
    const char* nextFieldName() const;

    // Field values: new values the caller owns.
    Container* getFieldAtOffset(std::int16_t field, std::int32_t element) const;
    // Field of every element; an array of n records gives n elements of the field's shape.
    Container* getFieldAt(std::int16_t field) const;
    Container* getFieldNamed(const char* name) const;
    double sumOfFieldNamed(const char* name) const;

    // New records from copies of the values; the caller keeps the values.
    static Record* buildRecordScalar(std::int16_t count, Container* const* values, const char* const* names);
    // One record per element of the array values, which share their first dimension.
    static Record* buildRecordArray(std::int16_t count, Container* const* values, const char* const* names);

    // Appends the other record's fields to every element; on error nothing changes.
    Record* mergeRecord(Container* other);

    // Reorders whole elements by one field: ascending when direction is 0.
    Record* sortField(int direction, std::int16_t field, bool caseSensitive);
    Record* sortField(int direction, std::int16_t field) { return sortField(direction, field, true); }

    // Field-wise operators: codes OR, XOR, AND and the arithmetic codes, each field
    // computed by Hal with the other operand (the matching field of a record of the same
    // schema, or the whole of any other value). A scalar record pairs with every element
    // of an array of records. Other codes raise 440; mismatched schemas 417; a field
    // whose result changes its shape 416.
    Container* executeWithResult(ExprOp op, Container* right, Container* result) override;

    // Comparisons hold when they hold for every field of every element.
    bool compareForFunc(ExprOp op, Container* other);
    bool isEqualTo(Container* other) override { return compareForFunc(ExprOp::EQ, other); }
    bool isLessThan(Container* other) override { return compareForFunc(ExprOp::LT, other); }
    bool isGreaterThan(Container* other) override { return compareForFunc(ExprOp::GT, other); }
    bool isLessThanOrEqual(Container* other) override { return compareForFunc(ExprOp::LE, other); }
    bool isGreaterThanOrEqual(Container* other) override { return compareForFunc(ExprOp::GE, other); }
    bool almostEqualTo(Container* other) override { return compareForFunc(ExprOp::AEQ, other); }

    // sort(direction, field): a direction of 0 sorts descending, any other or none
    // ascending; the field is an index or a name (field 0 without it).
    Container* applyArgsCount(FuncCode code, Container** args, int count) override;

    // Saved text: "schema" replaces the record's schema (of its elements for an array).
    using Container::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    VS* schema() const;
    Container* executeGuts(ExprOp op, Container* other, Container* result);
    // The elements an operation with the other value runs over; 417 when a record
    // partner's schema or shape does not match.
    std::int32_t pairedCount(ExprOp op, const Record* partner) const;
    void checkField(std::int16_t i) const;
};

}  // namespace qel
