#pragma once

// Record: values made of named fields, each a value of its own (scalar, array or
// record). One record, or a one-dimensional array of records sharing one schema (the
// Record descriptor: ordered field names and field descriptors). Field names are
// unique and compare ignoring case. Field indices count from 0.

#include <cstdint>
#include <string>

#include "values/recmath.h"

namespace qel {

class Formatter;
class StrArray;

class Record : public RecMath {
    QEL_CLASS(Record, RecMath)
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
    // The same, raising 405 naming the field when none has the name.
    std::int16_t fieldNdxNamed(const char* name) const;
    // The first of A..Z, AA..ZZ not yet a field name; "" when all are taken. The text
    // is overwritten by the next call.
    const char* nextFieldName() const;

    // Field values: new values the caller owns (FieldView, fieldview.h, reads one in place).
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

    // Field editing. Adding copies the value into every element (628 for an empty
    // name, 621 for a name taken, 401 for an index past the count); renaming to a name
    // another field has changes nothing and answers nil; 431 for a bad index or name.
    Record* addFieldNamed(Container* value, const char* name);
    Record* addFieldNamedAtFieldNdx(Container* value, const char* name, std::int16_t index);
    Record* deleteField(const char* name);
    Record* atRenameField(std::int16_t index, const char* name);
    Record* atNameRenameField(const char* oldName, const char* newName);
    std::int16_t typeOfSchemaFieldAt(std::int16_t i) const;
    // An empty value of the field's class and descriptor, the caller's.
    Container* schemaFieldAt(std::int16_t i) const;
    bool isNumericSchemaFieldAt(std::int16_t i) const;
    // A copy of the value's data into one field of one element; the value must have the
    // field's shape (999 otherwise).
    Record* copyDataBlockFromIntoFieldNdxAtOffset(const Container* value, std::int16_t field, std::int32_t element);

    // A new record of the named fields only, in that order (628 for an unknown name).
    static Record* copyRecordWithFields(const Record* record, const StrArray* names);
    // The error record: Number, Message, More (the lines, a Text array), Title, Type.
    static Record* buildErrorRecord(std::int32_t number, const char* message, const StrArray* more, const char* title,
                                    const char* type);

    // Text of one element: fields joined by ", " ("{...}" when dressed), a scalar record
    // field formatted the same way, an array field as "<Real Array 1D>". Past width - 1
    // characters the text stops after the last field that fits, followed by "...". With
    // a formatter the numbers follow it, without one they take their saved-text form.
    static std::string formatRecordText(const VS* record, const void* element, Formatter* format, int width, bool dressed);
    // The same as a new Text value the caller owns.
    static Container* formatRecord(const VS* record, const void* element, Formatter* format, int width, bool dressed);
    const char* convertToStr(const void* value) const override;
    const char* convertToStrUsing(const void* value, const char* format, int length) const override;
    const char* formatValueAtUsingWidth(const std::int32_t* indices, Formatter* format, int width) const override;

    // Conversion and conformance. fieldConformTo converts one field of every element
    // to the value's type and shape (628 for an unknown name); conformTo takes the other
    // record's schema and shape with zeroed elements (999 for a value that is not a record).
    Record* fieldConformToNamed(Container* value, const char* name);
    Container* conformTo(const Container* other) override;
    bool schemaConformsToDegree(const Container* other, std::int16_t level) const;
    bool conformsToDegree(const Container* other, std::int16_t level) const override;
    Container* as(ClassRecord* cls) override;
    bool canBe(ClassRecord* cls) const override;

    // Take the descriptor as the schema (of the elements for an array), shared with its
    // giver; refused (999) once data is allocated, each with its own message.
    using Container::vsp;
    Record* vsp(VS* descriptor);
    Record* useSchemaFrom(VS* descriptor);
    // Clears the bytes past the last element up to the capacity of the data block.
    Record* zeroDataBlockToEnd();

    // Saved text: "schema" replaces the record's schema (of its elements for an array).
    using Container::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

private:
    VS* schema() const;
    void checkField(std::int16_t i) const;
    void renameAt(std::int16_t i, const char* name);
    // Puts the descriptor, which the record then holds, in place of the schema and drops
    // the data block.
    void replaceSchema(VS* record);
};

}  // namespace qel
