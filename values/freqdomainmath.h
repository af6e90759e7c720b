#pragma once

// The maths layer of spectra: the inverse FFT into a waveform with its time span, the
// windows applied through the time domain, and the refusal of the matrix functions
// and convolve. Everything else is the polar complex maths.

#include "values/pcomplex.h"

namespace qel {

class SpecMath : public PComplex {
    QEL_CLASS(SpecMath, PComplex)
public:
    // upper - lower of dimension 1.
    double freqSpan() const;

    // A new Waveform, or nil for fewer than two bins.
    Container* ifft();
    // The inverse FFT into a Real target; a waveform target gets the time span
    // bins / freqSpan. Only a linear spectrum from 0 Hz has a time signal (464); a
    // span that is zero or not finite gives no time span (450).
    SpecMath* ifft(Container* target);

    // 400 when empty; the matrix functions raise 440, convolve 999; the windows
    // weight the time signal and take its spectrum back; ifft answers a Waveform; the
    // rest are the polar complex ones.
    Container* applyArgsCount(FuncCode code, Container** args, int count) override;

private:
    Container* windowed(FuncCode code, Container** args, int count);
};

}  // namespace qel
