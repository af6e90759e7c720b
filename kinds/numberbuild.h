#pragma once

// Build and UnBuild of the composite numbers: Coord values of 2 to 10 fields from their
// X, Y, Z ... inputs, Complex from real and imaginary parts, PComplex from magnitude and
// phase, and the reverse, element by element over arrays. Phases cross in the angle
// unit of the run and are held in radians.

#include <cstdint>

#include "model/nportdev.h"

namespace qel {

class ToCoord : public NPortDevice {
    QEL_CLASS(ToCoord, NPortDevice)
public:
    static constexpr std::int16_t maxFields = 10;

    Object* initialize() override;
    bool hasImplementation() const override { return false; }
    StrArray* dataInputNames() const override;
    bool allowsInputPinInsertion() const override { return false; }
    // A Real input tagged with its name's letter ("Z Data" is "Z"), as the run finds it.
    InputTerm* addDataInputAt(const char* name, std::int16_t n) override;
    // The inputs after the one deleted take the names and tags before them, so that
    // they stay X, Y, Z, W ...
    NPortDevice* deleteInput(std::int16_t n) override;
    // 308 without an output, 306 without X or Y, 400 for a missing value, 412 for an
    // input of more than one dimension, 416 for arrays of different sizes.
    void execute() override;
    NPortDevice* inferTypes() override;
};

// Build Complex and Build PComplex: the pair from inputs 1 and 2.
class ToCpx : public NPortDevice {
    QEL_CLASS(ToCpx, NPortDevice)
public:
    Object* initialize() override;
    bool hasImplementation() const override { return false; }
    // 400 for a missing part, 416 for arrays of different sizes.
    void execute() override;
    NPortDevice* inferTypes() override;

protected:
    virtual std::int16_t pairType() const;
};

class ToPcx : public ToCpx {
    QEL_CLASS(ToPcx, ToCpx)
protected:
    std::int16_t pairType() const override;
};

class FromCoord : public NPortDevice {
    QEL_CLASS(FromCoord, NPortDevice)
public:
    Object* initialize() override;
    bool hasImplementation() const override { return false; }
    StrArray* dataOutputNames() const override;
    bool allowsOutputPinInsertion() const override { return false; }
    NPortDevice* deleteOutput(std::int16_t n) override;
    // Output i gets field i; a count of fields other than of outputs is cautioned, and
    // outputs beyond the fields get no value.
    void execute() override;
    NPortDevice* inferTypes() override;
};

// UnBuild Complex and UnBuild PComplex: the pair's two parts on outputs 1 and 2.
class FromCpx : public NPortDevice {
    QEL_CLASS(FromCpx, NPortDevice)
public:
    Object* initialize() override;
    bool hasImplementation() const override { return false; }
    void execute() override;
    NPortDevice* inferTypes() override;

protected:
    virtual std::int16_t pairType() const;
};

class FromPcx : public FromCpx {
    QEL_CLASS(FromPcx, FromCpx)
protected:
    std::int16_t pairType() const override;
};

}  // namespace qel
