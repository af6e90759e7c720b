#pragma once

// Build Arb Waveform: resamples the polyline through a list of (x, y) points at Num
// Points equally spaced positions by linear interpolation; the waveform's time axis
// spans the points' x range. Num Points is a component an input of its name can feed.

#include <cstdint>

#include "kinds/wavesource.h"

namespace qel {

class ArbWaveGen : public WaveSource {
    QEL_CLASS(ArbWaveGen, NPortDevice)
public:
    Object* initialize() override;
    PropertyList* createPropertyList() override;
    bool hasImplementation() const override { return false; }

    std::int32_t numPoints() const;
    ArbWaveGen* numPoints(std::int32_t n);

    // 306 without the input tagged "InCoords", 308 without output 1.
    NPortDevice* preRun() override;
    // 400 without points, 434 unless they have two fields, 402 for fewer than two, 463
    // when x falls back, 402 for Num Points below 1; 403 (after the samples are
    // written) when the last x is not above the first.
    void execute() override;

private:
    LongInt* points_ = nullptr;  // component
};

}  // namespace qel
