#pragma once

// Random Number and Random Seed, over the one pseudo-random sequence of the process
// (numRandomUnit, numSeedRandom) that the noise generator and the values' randomising
// operations share: a seed reproduces every later draw, in every mode.

#include "kinds/componentset.h"

namespace qel {

// Outputs lo + u (hi - lo) for the next unit draw u: in [lo, hi) when lo < hi. The
// limits are the components "Low" and "High".
class RandomValue : public WithComponents<NPortDevice> {
    QEL_CLASS(RandomValue, NPortDevice)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }

    void lowerLimit(double* value) const;
    RandomValue* lowerLimit(const double* value);
    void upperLimit(double* value) const;
    RandomValue* upperLimit(const double* value);
    Real* rangeLow() const { return low_; }
    Real* rangeHigh() const { return high_; }

    NPortDevice* preRun() override;
    void execute() override;
    NPortDevice* inferTypes() override;

private:
    Real* low_ = nullptr;  // components
    Real* high_ = nullptr;
};

// Seeds the sequence with the integer value of its input.
class RandomSeed : public NPortDevice {
    QEL_CLASS(RandomSeed, NPortDevice)
public:
    Object* initialize() override;
    bool hasImplementation() const override { return false; }
    // 400 without a value.
    void execute() override;
};

}  // namespace qel
