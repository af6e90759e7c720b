#pragma once

// Spectrum: a frequency-domain signal, a one-dimensional PComplex array (magnitude,
// phase in radians) whose dimension-1 mapping is the frequency range (start, stop). A
// linear spectrum from 0 Hz converts to a Waveform through the inverse FFT; a waveform
// converts to a spectrum through the FFT, each kept as a cached alternate of the other.

#include <cstdint>

#include "values/freqdomainmath.h"

namespace qel {

class Spectrum : public SpecMath {
    QEL_CLASS(Spectrum, SpecMath)
public:
    static std::int16_t evaltypeClass() { return EVAL_SPECTRUM; }

    std::int16_t evaltype() const override { return EVAL_SPECTRUM; }
    bool isSpectrum() const override { return true; }
    // No points, range 0 to 0, linear.
    Object* initialize() override;
    // Kind spectrum ("bad type/qdp combo"), then the container check.
    Container* checkQD() override;
    // A new PComplex scalar.
    Container* newScalar() const override;

    double stepSize() const;
    double centerFreq() const;
    double startFreq() const { return lowerLimitAtDim(1); }
    double stopFreq() const { return upperLimitAtDim(1); }
    Spectrum* centerFreqSpan(double center, double span);

    // Scalars refused with 442.
    using Container::numDims;
    Container* numDims(std::int16_t n) override;
    // A spectrum conformed to a waveform of n > 2 points gets (n + 1) / 2 bins and the
    // frequency range the FFT would give it.
    Container* conformTo(const Container* other) override;

    using super::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

    // A Waveform only from a linear spectrum that starts at 0 Hz.
    Container* as(ClassRecord* cls) override;
    bool canBe(ClassRecord* cls) const override;
    // The FFT of the waveform into the receiver, an alternate made writable for it.
    Spectrum* updateFromWaveform(Container* source);
    Container* updateAlternate(Container* alternate) override;

private:
    bool hasTimeSignal() const;
};

}  // namespace qel
