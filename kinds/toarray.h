#pragma once

// Set Values: stores the "Datum" input at the place its index inputs (one per
// dimension) give, in a working copy of the "Array" input; when XEQ fires the copy goes
// out and the next datum starts from a new copy.

#include <cstdint>

#include "model/nportdev.h"

namespace qel {

class Container;

class ToArray : public NPortDevice {
    QEL_CLASS(ToArray, NPortDevice)
public:
    static constexpr std::int32_t maxDims = 10;

    Object* initialize() override;
    Object* free() override;
    bool hasImplementation() const override { return false; }
    PropertyList* createPropertyList() override;
    bool wantContextEntryMessage() const override { return true; }

    std::int32_t numDims() const { return numDims_; }
    // 401 below 1, 433 above 10, the count kept. An object with pins gets or loses index
    // inputs to match; one being read takes the pins its file lists.
    ToArray* numDims(std::int32_t n);

    // Drops the working copy and zeroes the output's value.
    void clear();
    bool contextEntry() override;
    NPortDevice* preRun() override;
    // The compiled engines: data arrived, XEQ fired.
    void executeDataPins() override;
    void executeXeqPin() override;
    // The interpretive engine: stores arriving data and outputs only when XEQ fired;
    // otherwise the activation ends without output.
    ControlCode executeWith(InterpThread* thread) override;
    NPortDevice* inferTypes() override;

private:
    // 999 for a missing pin, 400 without a datum, 415 for an array of another number
    // of dimensions, 464 for a datum of no matching type, 417 and 416 for records and
    // coordinates of other fields, 401 for an index outside its dimension.
    void putDataIntoArray();
    void rebuildIndexInputs(std::int32_t from, std::int32_t to);

    std::int32_t numDims_ = 1;
    Container* workArray_ = nullptr;  // owned
};

}  // namespace qel
