#pragma once

// Build Record, UnBuild Record, Sub Record and Merge Record: a record (or a 1-D array of
// records) from the inputs, one field per input under its name; the field names, the
// field types and any named field of a record; a record of some of the fields of
// another; the fields of records of one shape joined. Field names match without regard
// to case, as in every record operation.

#include <cstdint>

#include "model/nportdev.h"

namespace qel {

class Enum;

class ToRecord : public NPortDevice {
    QEL_CLASS(ToRecord, NPortDevice)
public:
    enum Shape : std::int32_t { scalarShape = 0, arrayShape = 4 };

    Object* initialize() override;
    Object* free() override;
    bool hasImplementation() const override { return false; }
    PropertyList* createPropertyList() override;
    // The choice the editor shows: "Scalar" or "Array 1D".
    Enum* outputType() const { return outputType_; }
    std::int32_t outputShape() const;
    ToRecord* outputShape(std::int32_t shape);
    // A shape chosen in the editor changes the output's type.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    StrArray* dataInputNames() const override;
    // A pin name must be a name formulas can use.
    bool isValidName(const char* text) const override;
    // 999 without an output, 304 for an input without a value; duplicate names, Object
    // values and arrays of different lengths are refused by the record itself.
    void execute() override;
    NPortDevice* inferTypes() override;

private:
    Enum* outputType_ = nullptr;  // owned
};

class FromRecord : public NPortDevice {
    QEL_CLASS(FromRecord, NPortDevice)
public:
    Object* initialize() override;
    bool hasImplementation() const override { return false; }
    StrArray* dataOutputNames() const override;
    // Each output by its name: "Name List", "Type List" or a field (405 when the record
    // has none of that name).
    void execute() override;
    NPortDevice* inferTypes() override;
};

class SubRecord : public NPortDevice {
    QEL_CLASS(SubRecord, NPortDevice)
public:
    Object* initialize() override;
    Object* free() override;
    // The choice the editor shows: "Include fields" or "Exclude fields".
    Enum* excludeEnum() const { return exclude_; }
    bool excludeFields() const;
    SubRecord* excludeFields(bool flag);
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;
    StrArray* dataInputNames() const override;

    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;

    // 999 for a missing pin, 628 for a name that is no field; no field left gives the
    // output no value.
    void execute() override;
    NPortDevice* inferTypes() override;

private:
    Enum* exclude_ = nullptr;  // owned
};

class MergeRec : public NPortDevice {
    QEL_CLASS(MergeRec, NPortDevice)
public:
    Object* initialize() override;
    bool hasImplementation() const override { return false; }
    StrArray* dataInputNames() const override;
    // A new input takes Records only.
    InputTerm* addDataInputAt(const char* name, std::int16_t n) override;
    // Inputs without a value are left out; 418 for what cannot be merged.
    void execute() override;
    NPortDevice* inferTypes() override;
};

}  // namespace qel
