#pragma once

// Set Mappings and Get Mappings: an array's mapping of each dimension (linear or
// logarithmic, from a first to a last coordinate) set from the object's settings, or
// put out with the array itself unmapped.

#include <cstdint>
#include <vector>

#include "model/nportdev.h"

namespace qel {

class Enum;
class Real;

class ToFunc : public NPortDevice {
    QEL_CLASS(ToFunc, NPortDevice)
public:
    static constexpr std::int32_t maxDims = 10;

    Object* initialize() override;
    Object* free() override;
    std::int32_t numDims() const { return static_cast<std::int32_t>(mappings_.size()); }
    // 401 below 1, 433 above 10, the count kept; fewer dimensions drop the inputs that
    // fed the From and To of those that go. The views are told (40).
    ToFunc* numDims(std::int32_t n);
    // Dimension d from 0: 1 linear, 2 logarithmic.
    std::int16_t xMappingsAt(std::int32_t d) const;
    ToFunc* xMappingsAt(std::int32_t d, std::int16_t mapping);
    // The choice the editor shows for dimension d: "Linear" or "Log".
    Enum* mappingChoiceAt(std::int32_t d) const { return mappings_.at(static_cast<std::size_t>(d)); }
    Real* mapFromsAt(std::int32_t d) const { return froms_.at(static_cast<std::size_t>(d)); }
    Real* mapTosAt(std::int32_t d) const { return tos_.at(static_cast<std::size_t>(d)); }

    Container* componentNamed(const char* name) override;
    StrArray* dataInputNames() const override;
    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;

    // 400 without an input value, 304 for a Coord, 415 for another number of
    // dimensions, 440 and 402 for what a waveform's time axis cannot take, 520 for a
    // logarithmic range that does not start above 0, 402 for From equal to To.
    void execute() override;
    NPortDevice* inferTypes() override;

private:
    std::vector<Enum*> mappings_;  // owned, one per dimension
    std::vector<Real*> froms_;     // owned components
    std::vector<Real*> tos_;
};

class FromFunc : public NPortDevice {
    QEL_CLASS(FromFunc, NPortDevice)
public:
    Object* initialize() override;
    std::int32_t numDims() const { return numDims_; }
    // 401 and 433 as for Set Mappings. An object with pins gets or loses the three
    // outputs of each dimension; one being read takes the pins its file lists.
    FromFunc* numDims(std::int32_t n);

    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;

    // Nothing without an input value; 304 for a Coord, 415 for another number of
    // dimensions, 308 for a dimension's output that is missing.
    void execute() override;
    NPortDevice* inferTypes() override;

private:
    std::int32_t numDims_ = 1;
};

}  // namespace qel
