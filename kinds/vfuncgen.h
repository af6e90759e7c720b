#pragma once

// Function Generator: fills its waveform with a periodic function (sine, cosine, square,
// triangle, rising and falling ramps) or a constant, scaled by an amplitude and shifted
// by an offset. Every setting is a component that an input of its name can feed.

#include <cstdint>

#include "kinds/wavesource.h"

namespace qel {

class Enum;

class VFuncGen : public WaveSource {
    QEL_CLASS(VFuncGen, NPortDevice)
public:
    enum Function : std::int32_t { sine, cosine, square, triangle, posRamp, negRamp, dcOnly };

    Object* initialize() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }

    std::int32_t function() const;
    VFuncGen* function(std::int32_t ordinal);  // 405 for an ordinal that is no function
    void frequency(double* value) const;
    VFuncGen* frequency(const double* value);
    void amplitude(double* value) const;
    VFuncGen* amplitude(const double* value);
    void dcOffset(double* value) const;
    VFuncGen* dcOffset(const double* value);
    std::int32_t phaseUnits() const;
    VFuncGen* phaseUnits(std::int32_t unit);
    void phaseShift(double* value) const;
    VFuncGen* phaseShift(const double* value);
    void interval(double* value) const;
    VFuncGen* interval(const double* value);
    std::int32_t numPoints() const;
    VFuncGen* numPoints(std::int32_t n);
    bool errorOnAlias() const { return aliasCheck_; }
    VFuncGen* errorOnAlias(bool on);

    NPortDevice* preRun() override;
    // 402 for points, span or frequency not above 0; 314 (after the samples are
    // written) when the sample rate is at most twice the frequency and the check is on.
    void execute() override;

private:
    Enum* function_ = nullptr;  // components
    Real* frequency_ = nullptr;
    Real* amplitude_ = nullptr;
    Real* offset_ = nullptr;
    Real* phase_ = nullptr;
    LongInt* points_ = nullptr;
    Real* span_ = nullptr;
    Enum* units_ = nullptr;
    bool aliasCheck_ = true;
};

}  // namespace qel
