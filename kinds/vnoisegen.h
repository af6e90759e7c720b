#pragma once

// Noise Generator: fills its waveform with samples uniform on [-A, A), drawn from the
// process's one random sequence (so a Random Seed before it reproduces them). Amplitude,
// Num Points and Time Span are components that inputs of their names can feed.

#include <cstdint>

#include "kinds/wavesource.h"

namespace qel {

class VNoiseGen : public WaveSource {
    QEL_CLASS(VNoiseGen, NPortDevice)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }

    void amplitude(double* value) const;
    VNoiseGen* amplitude(const double* value);
    std::int32_t numPoints() const;
    VNoiseGen* numPoints(std::int32_t n);
    void interval(double* value) const;
    VNoiseGen* interval(const double* value);

    NPortDevice* preRun() override;
    // 402 for a negative amplitude (before the waveform is touched), for points below
    // 1 or a span not above 0.
    void execute() override;

private:
    Real* amplitude_ = nullptr;  // components
    LongInt* points_ = nullptr;
    Real* span_ = nullptr;
};

}  // namespace qel
