#pragma once

// Allocate Array: outputs an array of a fixed type with one to ten dimensions of given
// sizes, filled with one initial value or, for one-dimensional Int32 and Real arrays,
// with a linear or logarithmic ramp. The sizes, the initial value and the ramp's ends
// are components that inputs of the same names can feed.

#include <cstdint>
#include <vector>

#include "kinds/componentset.h"

namespace qel {

class Container;
class LongInt;

class AllocAry : public WithComponents<NPortDevice> {
    QEL_CLASS(AllocAry, NPortDevice)
public:
    enum Fill : std::int16_t { initValueFill = 0, linRamp = 1, logRamp = 2 };
    static constexpr std::int16_t maxDims = 10;

    Object* initialize() override;
    const char* helpLinkName() const override;

    std::int16_t numDimsValue() const { return static_cast<std::int16_t>(dimSizes_.size()); }
    // More dimensions get sizes of 10; fewer drop the last sizes and the inputs that
    // fed them. 433 beyond what the type allows.
    AllocAry* numDimsValue(std::int16_t n);
    LongInt* dimSizesAt(int index) const { return dimSizes_.at(static_cast<std::size_t>(index)); }
    std::int16_t type() const { return arrayType_; }
    // Makes the components of that element type.
    AllocAry* type(std::int16_t evaltype);
    Fill initEnum() const { return fill_; }
    // Drops the inputs of the other way of filling.
    AllocAry* initEnum(Fill fill);
    Container* initValue() const { return initValue_; }
    Container* from() const { return rampFrom_; }
    Container* thru() const { return rampThru_; }
    // Nil unless the type is Coord.
    LongInt* numCoordDims() const { return numCoordDims_; }

    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;

    // 432 for a size below 1, 413 for a ramp of more than one dimension.
    void execute() override;
    NPortDevice* inferTypes() override;

private:
    void setMaxNumInputs();

    std::vector<LongInt*> dimSizes_;  // the components' own
    Fill fill_ = initValueFill;
    std::int16_t arrayType_ = 0;
    Container* initValue_ = nullptr;     // components
    Container* rampFrom_ = nullptr;
    Container* rampThru_ = nullptr;
    LongInt* numCoordDims_ = nullptr;
    Container* outArray_ = nullptr;  // the output's
};

}  // namespace qel
