#pragma once

// Real FFT routines over the containers' storage. A spectrum of n real samples is
// floor(n/2) + 1 bins, bin 0 the DC term and, for even n, the last bin the Nyquist
// term; each bin is a pair of doubles, (re, im) or (magnitude, phase in radians).
// The forward transform is unscaled, the inverse scaled by 1/n, so a round trip gives
// the samples back. Any n of at least 1 works; n below 1 does nothing. The caller owns
// every array; only the per-size plans are kept, and a repeated size allocates nothing.
// Any thread may call them; the transforms over the kept plans take turns.

namespace qel {

// Makes the plans of size n ready (done by every transform too).
void fftWorkSize(int n);

// Spectrum bins as (re, im); the imaginary parts of DC and Nyquist are 0. The sign
// convention: bin k = sum of x[j] exp(-2 pi i jk/n).
void fftRealToComplex(int n, const double* in, double* out);
// The inverse; the imaginary parts of the DC and Nyquist bins are ignored.
void ifftComplexToReal(int n, double* out, const double* in);
// The forward transform in polar form. A negative real bin (DC, Nyquist, or an inner
// bin with phase pi) takes -pi when the bin before it has a negative phase, else +pi.
void fftRealToPolar(int n, const double* in, double* out);
// The inverse from polar form; a DC or Nyquist bin with a non-zero phase is negative.
void ifftPolarToReal(int n, double* out, const double* in);

// Spectrum length of n samples.
inline int fftBinCount(int n) { return n < 1 ? 0 : n / 2 + 1; }

}  // namespace qel
