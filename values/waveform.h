#pragma once

// Waveform: a sampled time signal, a one-dimensional Real array whose dimension-1
// mapping is the linear time range (0, span). It converts to a Spectrum through the
// FFT and back, each kept as a cached alternate of the other.

#include <cstdint>

#include "values/wavemath.h"

namespace qel {

class Waveform : public WaveMath {
    QEL_CLASS(Waveform, WaveMath)
public:
    static std::int16_t evaltypeClass() { return EVAL_WAVEFORM; }

    std::int16_t evaltype() const override { return EVAL_WAVEFORM; }
    bool isWaveform() const override { return true; }
    // No points, range 0 to 1, linear.
    Object* initialize() override;
    // Kind waveform ("bad type/qdp combo"), then the container check.
    Container* checkQD() override;
    // A new Real scalar.
    Container* newScalar() const override;

    // (upper - lower) / points; 0 without points.
    double stepSize() const;
    // The range becomes (0, span); an alternate refuses (999), and so does a span that
    // is not above 0 or not finite.
    Waveform* timebase(double span);
    using WaveMath::timebase;

    // Scalars refused with 442.
    using Container::numDims;
    Container* numDims(std::int16_t n) override;
    // One dimension only; any range is moved to start at 0 (999 unless upper > lower).
    Container* atDimPutRange(std::int16_t dim, double lower, double upper) override;
    // A waveform conformed to a spectrum of b > 1 bins gets 2b - (b mod 2) points and
    // the time span the inverse FFT would give it.
    Container* conformTo(const Container* other) override;

    using super::getFrom;
    void getFrom(const char* keyword, Stream* reader) override;

    Container* as(ClassRecord* cls) override;
    bool canBe(ClassRecord* cls) const override;
    // The inverse FFT of the spectrum into the receiver, an alternate made writable
    // for it.
    Waveform* updateFromSpectrum(Container* source);
    Container* updateAlternate(Container* alternate) override;
};

}  // namespace qel
