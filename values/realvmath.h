#pragma once

// The vector layer of Real, between its matrix layer and RealMath: ramps, reversal, the
// real FFT, convolution and correlation, spectral windows, smoothing, numerical
// derivatives and integrals, and the dot and cross products. Operations work on the
// receiver's doubles in place unless they name a result or answer a new value. A mapped
// vector's abscissae are spaced by the step of its dimension-1 range over n elements (in
// log10 for a logarithmic mapping); the derivatives and integrals measure in that step.
// A range of zero width is no mapping; a step too small for a double leaves derivatives
// nothing to divide by (511).

#include "values/realmath.h"

namespace qel {

class RealVMath : public RealMath {
    QEL_CLASS(RealVMath, RealMath)
public:
    // Ramps refill the n elements of a vector from start to stop.
    RealVMath* rampFromTo(double start, double stop);
    RealVMath* logRampFromTo(double start, double stop);
    RealVMath* xrampFromTo(double start, double stop);
    RealVMath* logXRampFromTo(double start, double stop);
    RealVMath* reverse();

    // The real FFT of the n samples into a target vector of n / 2 + 1 bins, unscaled:
    // rectangular bins into a Complex target, magnitude and phase into a PComplex one.
    // A vector of two or fewer samples leaves the target alone.
    RealVMath* fftInto(Container* target);
    RealVMath* fftz(Container* target);
    RealVMath* fftp(Container* target);
    // A new Complex vector of the spectrum; nil for two or fewer samples.
    Container* fft();

    // The result (a Real) becomes the receiver convolved with the filter, or
    // correlated with it (the filter is left as it was), through power-of-two FFTs.
    // Both must be vectors (413), the filter no longer than the receiver (500), neither
    // empty (400). The result takes the receiver's mapping stretched over its length.
    RealVMath* convolveWithResult(Container* filter, Container* result);
    RealVMath* correlateWithResult(Container* filter, Container* result);

    // Windows multiply element i by w((i + 0.5) / n); vectors of two or fewer elements
    // are left alone.
    RealVMath* applyRectWin();
    RealVMath* applyHannWin();
    RealVMath* applyHammWin();
    RealVMath* applyBlackWin();
    RealVMath* applyBartWin();

    // Output i is the mean of the points inputs ending at i (fewer at the start); the
    // result may be the receiver.
    RealVMath* movingAvgResult(int points, Container* result);
    // Centred mean of points samples (an even count is raised by one), the window
    // shrinking towards both ends; 500 when it is wider than the vector.
    RealVMath* meanSmoothResult(int points, Container* result);
    // Five-point polynomial smoothing; at least five elements (502).
    RealVMath* polySmooth(Container* result);
    // Rows of a square filter matrix with an odd size g applied to g samples: the
    // middle row centred on each inner output, the first and last rows at the ends.
    RealVMath* applyFilterResult(Container* filter, Container* result);

    // Order 1 or 2 derivative of a vector of five or more elements, a new value (order
    // 0 answers the receiver, -1 a new running integral; another order raises 522).
    Container* derivative(int order);
    // The derivative of order 0 to 3 at element index, a new Real (431 out of range).
    Container* polyDerivativeAt(int order, std::int32_t index);
    // At a point: an element index, or an abscissa of a mapped vector (403 outside it)
    // interpolated between the elements around it.
    Container* derivativeAt(int order, Container* point);

    // The running integral in place, by Simpson's rules on unit spacing; integral
    // scales it by the mapped step.
    RealVMath* normalizedIntegral();
    RealVMath* integral();
    // The definite integral between two limits (indices, or abscissae of a mapped
    // vector), a new Real.
    Container* integralFromTo(Container* lower, Container* upper);

    // The receiver's elements become the products; answers their sum, a new Real.
    Container* dotProdWith(Container* other);
    // A new 3-element Real vector, the receiver crossed with other.
    Container* crossProdWith(Container* other);
    // The result vector becomes a x b; both have exactly 3 elements (402).
    Container* vectorProdOfCrossedWithResult(Container* a, Container* b, Container* result);

    // fft, integral, deriv, defIntegral, derivAt, polySmooth, meanSmooth, movingAvg,
    // convolve, xcorrelate and the windows; other codes go to the superclass.
    Container* applyArgsCount(FuncCode code, Container** args, int count) override;

private:
    RealVMath* window(double (*weight)(double t, std::int32_t i, std::int32_t n));
    RealVMath* convolve(Container* filter, Container* result, bool correlate);
    RealVMath* transformInto(Container* target, bool polar);
    void applyTable(const double (*table)[5], double scale, Container* result);
    double mappedStepOrOne() const;
};

}  // namespace qel
