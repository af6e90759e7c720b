#pragma once

// The maths layer of waveforms: arithmetic that checks the time bases and keeps the
// result a waveform, the FFT into a spectrum with its frequency mapping, and the
// refusal of the matrix functions and poly, which mean nothing for a time signal.

#include <cmath>

#include "values/real.h"

namespace qel {

// Whether a time or frequency span can scale an axis: positive and finite.
inline bool usableSpan(double span) { return span > 0 && std::isfinite(span); }

class WaveMath : public Real {
    QEL_CLASS(WaveMath, Real)
public:
    // The time span: upper - lower of dimension 1.
    double timebase() const;

    // +, -, *, /, mod, div and ^ into a waveform result (999 otherwise): a waveform
    // operand must have the receiver's time span within 1e-7 (451), a scalar or a
    // vector is taken as Real (464), anything else raises 412. The other operators are
    // the Real ones.
    Container* executeWithResult(ExprOp op, Container* operand, Container* result) override;

    // A new Spectrum of n / 2 + 1 bins, or nil for fewer than three samples.
    Container* fft();
    // The real FFT into the target (Complex, PComplex or Spectrum); a spectrum target
    // gets the frequency range (0, bins / timebase). A span that is not above zero or
    // not finite has no frequencies to give (450). Fewer than three samples leave the
    // target alone.
    WaveMath* fft(Container* target);

    // 400 when empty; poly and the matrix functions raise 440; fft answers a Spectrum;
    // the rest are the Real ones.
    Container* applyArgsCount(FuncCode code, Container** args, int count) override;

private:
    WaveMath* arithmetic(ExprOp op, Container* operand, Container* result);
};

}  // namespace qel
