#pragma once

// Pulse Generator: fills its waveform with a train of trapezoidal pulses (low level,
// linear rising edge, high level, linear falling edge), one per period or, in burst
// mode, a burst of several per period. Its settings are components that inputs of
// their names can feed, saved in its implementation block.

#include <cstdint>

#include "kinds/wavesource.h"

namespace qel {

class Enum;

class VPulseGen : public WaveSource {
    QEL_CLASS(VPulseGen, NPortDevice)
public:
    Object* initialize() override;
    Object* free() override;
    // Burst Mode's changes go on to the object's own dependents, the component as
    // sender, so an open view can follow the burst settings' editability.
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    // The components, by the names the saved block and the inputs use.
    Enum* thresholds() const { return thresholds_; }
    Real* riseTime() const { return rise_; }
    Real* fallTime() const { return fall_; }
    Real* low() const { return low_; }
    Real* high() const { return high_; }
    Real* pulseWidth() const { return width_; }
    Real* pulseDelay() const { return delay_; }
    Real* frequency() const { return frequency_; }
    Enum* burstMode() const { return burstMode_; }
    Real* burstRate() const { return burstRate_; }
    LongInt* burstCount() const { return burstCount_; }
    LongInt* numPoints() const { return points_; }
    Real* interval() const { return span_; }
    bool errorOnAlias() const { return aliasCheck_; }
    VPulseGen* errorOnAlias(bool on);

    // After the pins, one line per setting.
    void documentTo(Stream* stream) override;
    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;

    NPortDevice* preRun() override;
    // 402 for a setting out of its range, 314 for edges, widths and bursts that do not
    // fit each other; with the check on, 314 after the samples are written when the
    // sampling is too coarse for the pulses.
    void execute() override;

private:
    Real* frequency_ = nullptr;  // components
    Real* width_ = nullptr;
    Real* delay_ = nullptr;
    Real* high_ = nullptr;
    Real* low_ = nullptr;
    Enum* thresholds_ = nullptr;
    Real* rise_ = nullptr;
    Real* fall_ = nullptr;
    Enum* burstMode_ = nullptr;
    Real* burstRate_ = nullptr;
    LongInt* burstCount_ = nullptr;
    Real* span_ = nullptr;
    LongInt* points_ = nullptr;
    bool aliasCheck_ = true;
};

}  // namespace qel
