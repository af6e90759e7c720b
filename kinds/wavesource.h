#pragma once

// What the virtual signal sources share: the waveform they put on output 1 at pre-run
// and refill in place at every run, the checks of their settings, and the error that
// refuses a combination of them.

#include <cstdint>
#include <initializer_list>

#include "kinds/componentset.h"

namespace qel {

class LongInt;
class Real;
class Waveform;

class WaveSource : public WithComponents<NPortDevice> {
public:
    // Output 1 carries a one-dimensional waveform.
    NPortDevice* inferTypes() override;

protected:
    // Output 1 (308 naming `missing` without it) gets a waveform when it holds no value.
    void keepWaveform(const char* missing, const char* waveName = nullptr);
    // The waveform output 1 holds, a new one when the pin lost it.
    Waveform* waveform();
    // 402 "<setting> value must be > 0" unless the setting is above 0 (NaN too).
    double positive(Container* setting) const;
    // N samples (402 below 1); the waveform takes that length.
    std::int32_t sizeTo(Waveform* wave, LongInt* points) const;
    // The time span (402 unless above 0); the waveform's time axis runs over it.
    double spanTo(Waveform* wave, Real* span) const;
    // Adds the lines to the error, then raises 314 naming the settings.
    [[noreturn]] void refuse(std::initializer_list<const char*> lines, const char* settings) const;
    // The two lines of an aliasing or missed-pulse refusal.
    [[noreturn]] void refuseSampling(const char* first, const char* settings) const;
};

}  // namespace qel
