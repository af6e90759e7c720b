/*
 * Does signal mathematics on vectors of doubles: ramps, Fourier transforms, convolution, windows,
 * smoothing, derivatives, integrals and products. Ramps, windows and running integrals rewrite the
 * receiver and answer it, while smoothing and filtering write to a result that may be the
 * receiver, so they read from copies of the samples. New objects sit in an Owned until they are
 * released to the caller, which frees them if an error unwinds the call. Polynomial smoothing and
 * derivatives share the five-point tables, which assume samples one unit apart; for mapped vectors
 * the step is brought in afterwards. applyArgsCount maps function codes to these methods.
 */
#include "values/realvmath.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "runtime/num.h"
#include "runtime/owned.h"
#include "values/containerdoubles.h"
#include "values/equaltolerance.h"
#include "values/fftroutines.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/vectorloops.h"

namespace qel {

// The colons in a name match the number of arguments the method takes. The ramp methods have no
// entry in this table.
QEL_DEFINE_CLASS(RealVMath, nullptr, QEL_METHOD("reverse", &RealVMath::reverse),
                 QEL_METHOD("fft:", &RealVMath::fftInto), QEL_METHOD("fftz:", &RealVMath::fftz),
                 QEL_METHOD("fftp:", &RealVMath::fftp), QEL_METHOD("fft", &RealVMath::fft),
                 QEL_METHOD("convolveWith:result:", &RealVMath::convolveWithResult),
                 QEL_METHOD("correlateWith:result:", &RealVMath::correlateWithResult),
                 QEL_METHOD("applyRectWin", &RealVMath::applyRectWin),
                 QEL_METHOD("applyHannWin", &RealVMath::applyHannWin),
                 QEL_METHOD("applyHammWin", &RealVMath::applyHammWin),
                 QEL_METHOD("applyBlackWin", &RealVMath::applyBlackWin),
                 QEL_METHOD("applyBartWin", &RealVMath::applyBartWin),
                 QEL_METHOD("movingAvg:result:", &RealVMath::movingAvgResult),
                 QEL_METHOD("meanSmooth:result:", &RealVMath::meanSmoothResult),
                 QEL_METHOD("polySmooth:", &RealVMath::polySmooth),
                 QEL_METHOD("applyFilter:result:", &RealVMath::applyFilterResult),
                 QEL_METHOD("derivative:", &RealVMath::derivative),
                 QEL_METHOD("polyDerivative:at:", &RealVMath::polyDerivativeAt),
                 QEL_METHOD("derivative:at:", &RealVMath::derivativeAt),
                 QEL_METHOD("normalizedIntegral", &RealVMath::normalizedIntegral),
                 QEL_METHOD("integral", &RealVMath::integral),
                 QEL_METHOD("integral::", &RealVMath::integralFromTo),
                 QEL_METHOD("dotProdWith:", &RealVMath::dotProdWith),
                 QEL_METHOD("crossProdWith:", &RealVMath::crossProdWith),
                 QEL_METHOD("vectorProdOf:crossedWith:result:", &RealVMath::vectorProdOfCrossedWithResult));

namespace {

// Five-point tables: row r is applied to five consecutive samples (see filterInto).
constexpr double polySmoothTable[5][5] = {
    {31, 9, -3, -5, 3}, {9, 13, 12, 6, -5}, {-3, 12, 17, 12, -3}, {-5, 6, 12, 13, 9}, {3, -5, -3, 9, 31}};
// Row 2 is for a sample with two neighbours on both sides, the other rows for the two samples at
// either end. The weights of a row add up to 0, so constant samples give 0. For the samples 0, 1,
// 2, 3, 4 row 2 gives -8 + 24 - 4 = 12, and the scale of 1/12 makes it the slope 1.
constexpr double firstDerivTable[5][5] = {{-25, 48, -36, 16, -3},
                                          {-3, -10, 18, -6, 1},
                                          {1, -8, 0, 8, -1},
                                          {-1, 6, -18, 10, 3},
                                          {3, -16, 36, -48, 25}};
// Also scaled by 1/12: for the squares 0, 1, 4, 9, 16 row 2 gives 16 - 120 + 144 - 16 = 24, thus
// 2.
constexpr double secondDerivTable[5][5] = {{35, -104, 114, -56, 11},
                                           {11, -20, 6, 4, -1},
                                           {-1, 16, -30, 16, -1},
                                           {-1, 4, 6, -20, 11},
                                           {11, -56, 114, -104, 35}};
// Scaled by 1/2: for the cubes 0, 1, 8, 27, 64 row 2 gives 2 - 54 + 64 = 12, thus 6. derivative
// refuses order 3, so this table serves the derivatives at a point.
constexpr double thirdDerivTable[5][5] = {
    {-5, 18, -24, 14, -3}, {-3, 10, -12, 6, -1}, {-1, 2, 0, -2, 1}, {1, -6, 12, -10, 3}, {3, -14, 24, -18, 5}};

// Keeps whole-number weights apart from their common factor; users must multiply by scale.
struct Table {
    const double (*rows)[5];
    double scale;
};

// The derivative table of an order from 1 to 3; nothing for another.
const Table* derivativeTable(int order) {
    static const Table tables[] = {
        {firstDerivTable, 1.0 / 12}, {secondDerivTable, 1.0 / 12}, {thirdDerivTable, 1.0 / 2}};
    // A null answer means the order has no table; polyDerivativeAt turns it into error 522.
    return order >= 1 && order <= 3 ? &tables[order - 1] : nullptr;
}

// Positions computed as start plus k steps carry rounding errors, so grid points and limits are
// compared with a tolerance.
bool same(double a, double b) { return numAlmostEqual(a, b, equalTolerance); }


// out = the g x g filter f (row-major) applied to n >= g samples x; out and x apart.
void filterInto(const double* f, std::int32_t g, const double* x, std::int32_t n, double* out) {
    // c is the middle row and also the number of samples at either end that lack a full window.
    // With g = 5 and n = 8, outputs 0 and 1 use rows 0 and 1 on samples 0 to 4, outputs 2 to 5 use
    // row 2 on a sliding window, and outputs 6 and 7 use rows 3 and 4 on samples 3 to 7.
    const std::int32_t c = (g - 1) / 2;
    const auto row = [&](std::int32_t r, const double* samples) {
        double s = 0;
        for (std::int32_t j = 0; j < g; ++j) s += f[r * g + j] * samples[j];
        return s;
    };
    for (std::int32_t k = 0; k < c; ++k) out[k] = row(k, x);
    for (std::int32_t i = c; i < n - c; ++i) out[i] = row(c, x + i - c);
    for (std::int32_t t = 0; t < c; ++t) out[n - c + t] = row(c + 1 + t, x + n - g);
}

// 999 unless the result holds doubles; then it takes the receiver's shape.
void prepareResult(const Container* self, Container* result) {
    // The type is tested before the shape changes, so a refused result keeps its shape and
    // elements.
    if (!result || !result->isReal()) raiseNamed(self, NamedError::targetNotReal);
    result->conformTo(self);
}

// The number of points of a smoothing function: an Int32 from 0 (502, 401).
int pointsArgument(const Container* self, Container** args, int count, const char* name) {
    Container* arg = args && count >= 1 ? args[0] : nullptr;
    Container* points = arg ? arg->as(LongInt::classRecord()) : nullptr;
    // A missing argument, a null one and one that does not convert to LongInt all end in this
    // error.
    if (!points) self->errorNumberWithStrWithStr(502, name, "integer");
    const std::int32_t p = points->longValue();
    // Zero passes here; both smoothing methods then raise it to one point.
    if (p < 0) self->errorNumberWithIntWithStrWithStr(401, p, "0", "2147483647");
    return p;
}

// The grid index at or before a position counted in steps, kept within 0 ... n - 1
// (a limit almost equal to an end may lie just outside it).
std::int32_t gridIndex(double steps, std::int32_t n) {
    // Written as a negation so that NaN, which a zero step can produce, also gives index 0.
    if (!(steps > 0)) return 0;
    // Clamping comes before the cast, because converting a double outside the integer range is
    // undefined. n must be at least 1; with n = 5, 2.7 gives 2 and 9 gives 4.
    return static_cast<std::int32_t>(std::clamp(std::trunc(steps), 0.0, n - 1.0));
}

Container* presentArgument(const Container* self, Container** args, int count, int i) {
    // Too few arguments and a null argument raise the same error, so callers can use the answer
    // without a test.
    if (!args || i >= count || !args[i]) self->errorNumber(400);
    return args[i];
}

}  // namespace

// Ramps

namespace {

// Fills element i with first + i x step, or 10 to that power.
void fillRealRamp(RealVMath* v, double first, double step, bool logarithmic) {
    vecRequireVector(v);
    auto* x = static_cast<double*>(v->writableBits());
    for (std::int32_t i = 0; i < v->curNumElements(); ++i) {
        // Computing from the index instead of adding step repeatedly keeps rounding errors from
        // building up along the ramp.
        const double e = first + i * step;
        x[i] = logarithmic ? std::pow(10.0, e) : e;
    }
}

}  // namespace

RealVMath* RealVMath::rampFromTo(double start, double stop) {
    const std::int32_t n = curNumElements();
    // The n elements span n - 1 steps, so the last one is stop: 0 to 10 in five elements gives 0,
    // 2.5, 5, 7.5, 10. A single element would divide by zero and gets step 0 instead.
    fillRealRamp(this, start, start != stop && n != 1 ? (stop - start) / (n - 1) : 0.0, false);
    return this;
}

RealVMath* RealVMath::xrampFromTo(double start, double stop) {
    const std::int32_t n = curNumElements();
    // Dividing by n leaves stop out: 0 to 10 in five elements gives 0, 2, 4, 6, 8.
    fillRealRamp(this, start, start != stop && n != 1 ? (stop - start) / n : 0.0, false);
    return this;
}

RealVMath* RealVMath::logRampFromTo(double start, double stop) {
    const std::int32_t n = curNumElements();
    // The ramp is even in the exponent, so both limits must be positive. From 1 to 1000 in four
    // elements the exponents are 0, 1, 2, 3 and the values 1, 10, 100, 1000.
    fillRealRamp(this, std::log10(start), n != 1 ? (std::log10(stop) - std::log10(start)) / (n - 1) : 0.0, true);
    return this;
}

RealVMath* RealVMath::logXRampFromTo(double start, double stop) {
    const std::int32_t n = curNumElements();
    // As with xrampFromTo, stop is left out: 1 to 1000 in three elements gives 1, 10, 100.
    fillRealRamp(this, std::log10(start), n != 1 ? (std::log10(stop) - std::log10(start)) / n : 0.0, true);
    return this;
}

RealVMath* RealVMath::reverse() {
    // A receiver that is not an array is answered unchanged, without an error.
    if (isArray()) std::reverse(writableElements(), writableElements() + curNumElements());
    return this;
}

// Fourier transform

RealVMath* RealVMath::fftInto(Container* target) {
    // The target's own element type picks the form of the spectrum; a null target falls through to
    // the error.
    if (target && target->isComplex()) return fftz(target);
    if (target && target->isPComplex()) return fftp(target);
    raiseNamed(this, NamedError::unknownDatatype);
}

RealVMath* RealVMath::fftz(Container* target) { return transformInto(target, false); }

RealVMath* RealVMath::fftp(Container* target) { return transformInto(target, true); }

RealVMath* RealVMath::transformInto(Container* target, bool polar) {
    vecRequireVector(this);
    if (!target || !target->isVector()) errorNumberWithInt(413, 1);
    if (polar ? !target->isPComplex() : !target->isComplex())
        raiseNamed(this, polar ? NamedError::targetNotPComplex : NamedError::targetNotComplex);
    const std::int32_t n = curNumElements();
    // With two elements or fewer the target is neither resized nor written, so it keeps its
    // earlier contents.
    if (n <= 2) return this;
    // The target must have its final size before its storage is taken as the output of the
    // transform.
    target->curNumElements(fftBinCount(n));
    if (polar)
        fftRealToPolar(n, elements(), writableDoubles(target));
    else
        fftRealToComplex(n, elements(), writableDoubles(target));
    return this;
}

Container* RealVMath::fft() {
    ClassRecord* complex = classForType(EVAL_COMPLEX);
    if (!complex) errorNumberWithStr(440, typeStr());
    vecRequireVector(this);
    // Callers must expect a null answer for vectors of two elements or fewer; no spectrum object
    // is made then.
    if (curNumElements() <= 2) return nullptr;
    Owned<Container> spectrum(static_cast<Container*>(complex->new_()));
    // transformInto accepts a vector as target, so the new object is made one-dimensional first.
    spectrum->numDims(1);
    fftz(spectrum.get());
    return spectrum.release();
}

// Convolution and correlation

namespace {

// The n1 + n2 - 1 values (and zeros after them) of x convolved with b, or with b
// reversed, by transforms twice the power of two that holds x: the circular product
// then holds the whole linear one.
std::vector<double> fftConvolution(const Object* self, const double* x, std::int32_t n1, const double* b,
                                   std::int32_t n2, bool correlate) {
    // Counted in 64 bits because doubling can pass the 32-bit limit, which is tested before the
    // cast to int. For n1 = 5 and n2 = 3 the size goes to 8 and then 16, enough for the 7 values.
    // This relies on n2 being no larger than n1, as convolve checks.
    std::int64_t size = 1;
    while (size < n1) size *= 2;
    size *= 2;
    if (size > INT32_MAX) self->errorNumberWithStr(403, "Int32");
    const auto n = static_cast<int>(size);
    const auto bins = static_cast<std::size_t>(fftBinCount(n));
    // Both vectors start as zeros, and the part behind the copied samples must stay zero so that
    // the circular product does not wrap into wanted values.
    std::vector<double> xs(size), bs(size);
    std::copy_n(x, n1, xs.begin());
    if (correlate)
        std::reverse_copy(b, b + n2, bs.begin());
    else
        std::copy_n(b, n2, bs.begin());
    std::vector<std::complex<double>> xf(bins), bf(bins);
    // The standard lets an array of std::complex<double> be read as pairs of doubles, real part
    // first, which makes these casts valid.
    fftRealToComplex(n, xs.data(), reinterpret_cast<double*>(xf.data()));
    fftRealToComplex(n, bs.data(), reinterpret_cast<double*>(bf.data()));
    // Multiplying the spectra bin by bin is convolution in the sample domain; for correlation the
    // reversal above has already been done.
    for (std::size_t k = 0; k < bins; ++k) xf[k] *= bf[k];
    ifftComplexToReal(n, xs.data(), reinterpret_cast<const double*>(xf.data()));
    return xs;
}

}  // namespace

RealVMath* RealVMath::convolveWithResult(Container* filter, Container* result) {
    return convolve(filter, result, false);
}

RealVMath* RealVMath::correlateWithResult(Container* filter, Container* result) {
    return convolve(filter, result, true);
}

RealVMath* RealVMath::convolve(Container* filter, Container* result, bool correlate) {
    if (!filter) errorNumber(400);
    vecRequireVector(this);
    vecRequireVector(filter);
    const std::int32_t n1 = curNumElements(), n2 = filter->curNumElements();
    // fftConvolution sizes its transforms from the signal alone, so a longer filter has to be
    // refused before it is called.
    if (n1 < n2) {
        addErrorInfo("Filter size must be <= signal size");
        errorNumberWithStr(500, correlate ? "xcorrelate" : "convolve");
    }
    // The filter is converted to the receiver's own class if possible, otherwise to Real; error
    // 413 follows when neither works.
    Container* b = filter->as(class_());
    if (!b) b = filter->as(Real::classRecord());
    if (!b) errorNumberWithStrWithStr(413, "1", "real");
    if (n1 == 0 || n2 == 0) errorNumber(400);
    if (!result || !result->isReal()) raiseNamed(this, NamedError::targetNotReal);

    const std::int32_t count = n1 + n2 - 1;
    const double* filterElements = writableDoubles(b);
    const auto finite = [](const double* v, std::int32_t k) {
        return std::all_of(v, v + k, [](double e) { return std::isfinite(e); });
    };
    std::vector<double> sums;
    // An infinity or NaN would reach every output of the transforms: such operands
    // are summed directly, where it reaches only the outputs it is part of.
    if (finite(writableElements(), n1) && finite(filterElements, n2)) {
        sums = fftConvolution(this, writableElements(), n1, filterElements, n2, correlate);
    } else {
        sums.resize(static_cast<std::size_t>(count));
        vecConvolveDirect(writableElements(), n1, filterElements, n2, sums.data(), correlate);
    }
    // The sums are complete before the result is resized, so a result that is also the signal or
    // the filter does not spoil the input.
    result->numDims(1);
    result->curNumElements(count);
    // The transform's vector is longer than count; its tail of padding is not copied.
    std::copy_n(sums.begin(), count, writableDoubles(result));
    vecConvolutionMapping(this, b, result, count);
    return this;
}

// Windows

RealVMath* RealVMath::window(double (*weight)(double t, std::int32_t i, std::int32_t n)) {
    vecRequireVector(this);
    const std::int32_t n = curNumElements();
    if (n <= 2) return this;
    double* x = writableElements();
    // Weights are taken at the middle of each sample's interval, which keeps them symmetric: for n
    // = 4, t is 0.125, 0.375, 0.625 and 0.875. Vectors of one or two elements are left unweighted.
    for (std::int32_t i = 0; i < n; ++i) x[i] *= weight((i + 0.5) / n, i, n);
    return this;
}

RealVMath* RealVMath::applyRectWin() {
    // A rectangular window weighs every sample by 1, so what remains is the check of the shape.
    vecRequireVector(this);
    return this;
}

RealVMath* RealVMath::applyHannWin() {
    // For n = 4 the weights are about 0.146, 0.854, 0.854 and 0.146.
    return window([](double t, std::int32_t, std::int32_t) { return 0.5 * (1 - std::cos(2 * std::numbers::pi * t)); });
}

RealVMath* RealVMath::applyHammWin() {
    // The weight rises from 0.08 at the edges of the interval to 1 in its middle, so the end
    // samples are not suppressed completely.
    return window([](double t, std::int32_t, std::int32_t) { return 0.54 - 0.46 * std::cos(2 * std::numbers::pi * t); });
}

RealVMath* RealVMath::applyBlackWin() {
    return window([](double t, std::int32_t, std::int32_t) {
        // In the middle, at t = 0.5, the terms add up to 0.42 + 0.5 + 0.08 = 1; towards the edges
        // they cancel to 0.
        return 0.42 - 0.5 * std::cos(2 * std::numbers::pi * t) + 0.08 * std::cos(2 * 2 * std::numbers::pi * t);
    });
}

RealVMath* RealVMath::applyBartWin() {
    return window([](double, std::int32_t i, std::int32_t n) {
        // h is half the length rounded up, so that an odd length has one peak: n = 5 gives 0.5/3,
        // 1.5/3, 2.5/3, 1.5/3, 0.5/3. The second half counts back from the end, and t is not
        // needed.
        const std::int32_t h = (n + 1) / 2;
        return ((i < h ? i : n - 1 - i) + 0.5) / h;
    });
}

// Smoothing

namespace {

// Means of windows of the samples. Prefix sums read each window in two steps; an
// infinity or NaN would spoil every later difference of them, so samples holding one
// are summed window by window instead.
class WindowMeans {
public:
    // The samples are copied, so the means stay right while the caller writes its output over the
    // source.
    WindowMeans(const double* x, std::int32_t n) : x_(x, x + n) {
        direct_ = !std::all_of(x, x + n, [](double v) { return std::isfinite(v); });
        if (direct_) return;
        sums_.resize(static_cast<std::size_t>(n) + 1);
        // sums_[i] holds the sum of the first i samples, with sums_[0] = 0; hence the one extra
        // element. long double reduces what is lost when two large sums are subtracted.
        for (std::int32_t i = 0; i < n; ++i) sums_[i + 1] = sums_[i] + x[i];
    }
    double operator()(std::int32_t first, std::int32_t last) const {
        const std::int32_t count = last - first + 1;
        // For the samples 2, 4, 6, 8 the sums are 0, 2, 6, 12, 20, and the window from 1 to 2
        // gives (12 - 2) / 2 = 5. Both bounds are inclusive.
        if (!direct_) return static_cast<double>((sums_[last + 1] - sums_[first]) / count);
        double s = 0;
        for (std::int32_t i = first; i <= last; ++i) s += x_[i];
        return s / count;
    }

private:
    std::vector<double> x_;
    std::vector<long double> sums_;
    bool direct_;
};

}  // namespace

RealVMath* RealVMath::movingAvgResult(int points, Container* result) {
    if (!isVector() || !result || !result->isVector()) errorNumberWithStrWithStr(502, "movingAve", "1D array");
    prepareResult(this, result);
    const std::int32_t n = curNumElements();
    // The window is limited to the length of the vector. The inner max keeps the clamp valid for
    // an empty vector, whose upper bound would otherwise lie below the lower one.
    const std::int32_t p = std::clamp<std::int32_t>(points, 1, std::max(n, 1));
    const WindowMeans mean(writableElements(), n);
    double* out = writableDoubles(result);
    // Each output is the mean of its sample and up to p - 1 samples before it. With p = 3, output
    // 0 averages one sample, output 1 two, and the later ones three.
    for (std::int32_t i = n - 1; i >= 0; --i) out[i] = mean(std::max(0, i - p + 1), i);
    return this;
}

RealVMath* RealVMath::meanSmoothResult(int points, Container* result) {
    if (!isVector() || !result || !result->isVector()) errorNumberWithStrWithStr(502, "meanSmooth", "1D array");
    const std::int32_t n = curNumElements();
    // An even number of points becomes the next odd one, so that the window has a middle sample: 4
    // is used as 5. The length test below applies to the raised number.
    const std::int32_t p = points < 1 ? 1 : points % 2 ? points : points + 1;
    if (p > n) {
        addErrorInfo("Sliding mean size must be <= target size");
        errorNumberWithStr(500, "meanSmooth");
    }
    prepareResult(this, result);
    const std::int32_t c = (p - 1) / 2;
    const WindowMeans mean(writableElements(), n);
    double* out = writableDoubles(result);
    // The rows of a p x p averaging filter: k + 2 samples at the start, p inside,
    // likewise at the end (a filter of one point copies).
    for (std::int32_t i = 0; i < n; ++i) {
        // For p = 5 and n = 8, outputs 0 and 1 average samples 0 to 1 and 0 to 2, outputs 2 to 5
        // average five samples, and outputs 6 and 7 average samples 5 to 7 and 6 to 7.
        if (i < c)
            out[i] = mean(0, i + 1);
        else if (i < n - c)
            out[i] = mean(i - c, i + c);
        else
            out[i] = mean(i - 1, n - 1);
    }
    return this;
}

RealVMath* RealVMath::polySmooth(Container* result) {
    if (!isVector() || !result || !result->isVector()) errorNumberWithStrWithStr(502, "polySmooth", "1D array");
    // Every row of the table spans five consecutive samples, and filterInto relies on having that
    // many.
    if (curNumElements() < 5) errorNumberWithStrWithStr(502, "polySmooth", ">= 5 element");
    applyTable(polySmoothTable, 1.0 / 35, result);
    return this;
}

void RealVMath::applyTable(const double (*table)[5], double scale, Container* result) {
    double f[25];
    for (int r = 0; r < 5; ++r)
        for (int j = 0; j < 5; ++j) f[r * 5 + j] = table[r][j] * scale;
    // filterInto needs its input and output apart, while result may be the receiver: derivative,
    // for one, passes the same object as both.
    const std::vector<double> x(writableElements(), writableElements() + curNumElements());
    prepareResult(this, result);
    filterInto(f, 5, x.data(), curNumElements(), writableDoubles(result));
}

RealVMath* RealVMath::applyFilterResult(Container* filter, Container* result) {
    if (!filter || !filter->isReal() || filter->numDims() != 2) errorNumberWithIntWithStr(413, 2, "Real");
    // An even number of columns has no middle row to use for the inner samples.
    if (filter->dimSizeAt(2) % 2 == 0) errorNumber(422);
    // Rows are read as long as the columns: only a square filter has them.
    const std::int32_t g = filter->dimSizeAt(1);
    if (filter->dimSizeAt(2) != g) errorNumber(420);
    vecRequireVector(this);
    const std::int32_t n = curNumElements();
    if (n < g) {
        addErrorInfo("Filter size must be <= signal size");
        errorNumberWithStr(500, "applyFilter");
    }
    // The filter is copied before the result is shaped, in case the two are the same object. Its
    // element count is computed in 64 bits because g * g can exceed 32.
    const std::vector<double> f(writableDoubles(filter), writableDoubles(filter) + std::int64_t{g} * g);
    const std::vector<double> x(writableElements(), writableElements() + n);
    prepareResult(this, result);
    filterInto(f.data(), g, x.data(), n, writableDoubles(result));
    return this;
}

// Derivatives

double RealVMath::mappedStepOrOne() const { return isMapped() ? vecMappedStep(this) : 1.0; }

Container* RealVMath::derivative(int order) {
    vecRequireVector(this);
    if (curNumElements() < 5) errorNumberWithStrWithStr(502, "deriv", ">= 5 element");
    // Order 0 answers the receiver itself, whereas the other accepted orders answer a new object.
    // The length test comes first, so five elements are needed here too.
    if (order == 0) return this;
    if (order != -1 && order != 1 && order != 2) errorNumberWithInt(522, order);
    Owned<RealVMath> copy(static_cast<RealVMath*>(this->copy()));
    // Order -1 stands for the running integral, which is made on the copy so that the receiver
    // keeps its samples.
    if (order == -1) {
        copy->integral();
        return copy.release();
    }
    const Table* table = derivativeTable(order);
    copy->applyTable(table->rows, table->scale, copy.get());
    if (isMapped()) {
        // The tables assume unit spacing, so the values are divided by the step to the power of
        // the order: with step 0.5, order 2 divides by 0.25. A zero step is refused before the
        // division.
        const double s = std::pow(vecMappedStep(this), order);
        if (s == 0) errorNumber(511);
        for (double& v : std::span(copy->writableElements(), copy->curNumElements())) v /= s;
    }
    return copy.release();
}

Container* RealVMath::polyDerivativeAt(int order, std::int32_t index) {
    vecRequireVector(this);
    const std::int32_t n = curNumElements();
    if (index < 0 || index >= n) errorNumberWithIntWithIntWithInt(431, index, 0, n - 1);
    const double* x = writableElements();
    // The sample itself is answered before the length test, so order 0 also works on vectors
    // shorter than five.
    if (order == 0) return Real::new_()->realValue(x[index]);
    const Table* table = derivativeTable(order);
    if (!table) errorNumberWithInt(522, order);
    if (n < 5) errorNumberWithStrWithStr(502, "deriv", ">= 5 element");
    // Row and window are chosen so that the five samples stay inside the vector. With n = 8, index
    // 3 uses row 2 on samples 1 to 5, index 1 row 1 on samples 0 to 4, and index 6 row 3 on
    // samples 3 to 7.
    std::int32_t row = 2, first = index - 2;
    if (index <= 1)
        row = index, first = 0;
    else if (index == n - 2)
        row = 3, first = index - 3;
    else if (index == n - 1)
        row = 4, first = index - 4;
    double s = 0;
    // The result is per index step; derivativeAt divides by the mapped step itself.
    for (int i = 0; i < 5; ++i) s += table->rows[row][i] * table->scale * x[first + i];
    return Real::new_()->realValue(s);
}

Container* RealVMath::derivativeAt(int order, Container* point) {
    vecRequireVector(this);
    if (!point) errorNumber(400);
    // Without a mapping the point is an element index, and range errors come from
    // polyDerivativeAt.
    if (!isMapped()) return polyDerivativeAt(order, point->longValue());
    const bool logarithmic = mappingAtDim(1) == 2;
    const double h = vecMappedStep(this);
    // On a logarithmic axis, positions, limits and the step are all handled as decimal logarithms,
    // so the derivative is taken per decade.
    const auto scale = [logarithmic](double v) { return logarithmic ? std::log10(v) : v; };
    const double x = scale(point->realValue());
    const double from = scale(lowerLimitAtDim(1));
    const std::int32_t n = curNumElements();
    const double last = from + (n - 1) * h;
    // A point that misses an end by no more than the tolerance is accepted. The negated
    // comparisons are also true for NaN, where plain ones would be false.
    if ((!(x >= from) && !same(x, from)) || (!(x <= last) && !same(x, last)))
        errorNumberWithStrWithStr(403, "domain arg", "for function");
    // For order 0 the power is 1 even when h is 0. The quotient below is then NaN, which gridIndex
    // turns into index 0.
    const double s = std::pow(h, order);
    if (s == 0) errorNumber(511);
    const std::int32_t j = gridIndex((x - from) / h, n);
    const auto at = [&](std::int32_t k) {
        // The temporary Real is freed as soon as its value has been read.
        Owned<Container> d(polyDerivativeAt(order, k));
        return d->realValue();
    };
    const double xj = from + j * h;
    // On a grid point no interpolation is needed, and at the last index there is no right
    // neighbour to read.
    if (same(xj, x) || j == n - 1) return Real::new_()->realValue(at(j) / s);
    // Rounding can leave the quotient just below a whole number, such as 2.9999999, so the next
    // grid point is tested as well.
    if (same(xj + h, x)) return Real::new_()->realValue(at(j + 1) / s);
    const double d1 = at(j), d2 = at(j + 1);
    // Interpolates linearly between the derivatives at the two neighbours: a quarter of the way
    // along, the result is d1 + 0.25 * (d2 - d1).
    return Real::new_()->realValue((d1 + (d2 - d1) * (x - xj) / h) / s);
}

// Integrals

RealVMath* RealVMath::normalizedIntegral() {
    vecRequireVector(this);
    const std::int32_t n = curNumElements();
    if (n == 0) return this;
    // The results overwrite the samples, while later steps still need earlier samples, so the
    // originals are kept in a copy.
    const std::vector<double> x(writableElements(), writableElements() + n);
    double* y = writableElements();
    y[0] = 0;
    // With four or more samples the first interval is integrated under a cubic through the first
    // four; shorter vectors get a trapezoid. For samples all equal to 1 this gives (9 + 19 - 5 +
    // 1) / 24 = 1.
    if (n >= 2) y[1] = n >= 4 ? (9 * x[0] + 19 * x[1] - 5 * x[2] + x[3]) / 24 : (x[0] + x[1]) / 2;
    if (n >= 3) y[2] = (x[0] + 4 * x[1] + x[2]) / 3;
    if (n >= 4) y[3] = 3.0 / 8 * (x[0] + 3 * x[1] + 3 * x[2] + x[3]);
    // Each step adds Simpson's rule over two intervals to the value two places back. Even and odd
    // indices therefore form separate chains, started by y[2] and y[3], which must be set before
    // the loop.
    for (std::int32_t i = 4; i < n; ++i) y[i] = y[i - 2] + (x[i - 2] + 4 * x[i - 1] + x[i]) / 3;
    return this;
}

RealVMath* RealVMath::integral() {
    normalizedIntegral();
    if (isMapped()) {
        // One element spans no interval and its integral is 0, so no step is asked for.
        const double h = curNumElements() == 1 ? 0.0 : vecMappedStep(this);
        for (double& v : std::span(writableElements(), curNumElements())) v *= h;
    }
    return this;
}

namespace {

// The composite rule over the points first ... last: a trapezoid for two, else the
// 3/8 rule over the first three intervals when their count is odd, then Simpson's
// rule over pairs.
double composite(const double* x, std::int32_t first, std::int32_t last) {
    const std::int32_t points = last - first + 1;
    // Covers a single point and also a first index above the last one, both of which integrate to
    // 0.
    if (points < 2) return 0;
    if (points == 2) return (x[first] + x[last]) / 2;
    double s = 0;
    std::int32_t m = first;
    // Simpson's rule needs an even number of intervals. For points 0 to 5 the 3/8 rule takes 0 to
    // 3 and one Simpson step takes 3 to 5. Two points were answered above, so an odd count here
    // means at least three intervals.
    if ((points - 1) % 2) {
        s = (x[m] + 3 * x[m + 1] + 3 * x[m + 2] + x[m + 3]) * 3 / 8;
        m += 3;
    }
    for (; m + 2 <= last; m += 2) s += (x[m] + 4 * x[m + 1] + x[m + 2]) / 3;
    return s;
}

}  // namespace

Container* RealVMath::integralFromTo(Container* lower, Container* upper) {
    vecRequireVector(this);
    const std::int32_t n = curNumElements();
    if (n < 2) {
        addErrorInfo("Integral requires at least two values");
        errorNumberWithInt(413, 1);
    }
    if (!lower || !upper) errorNumber(400);
    const double* x = writableElements();
    if (!isMapped()) {
        const std::int32_t a = lower->longValue(), b = upper->longValue();
        if (a < 0) errorNumberWithIntWithIntWithInt(431, a, 0, n - 1);
        // The lower index needs no such upper bound: if it lies above the upper index, composite
        // answers 0 without reading samples.
        if (b < 0 || b > n - 1) errorNumberWithIntWithIntWithInt(431, b, 0, n - 1);
        return Real::new_()->realValue(composite(x, a, b));
    }
    const bool logarithmic = mappingAtDim(1) == 2;
    const double h = vecMappedStep(this);
    const auto scale = [logarithmic](double v) { return logarithmic ? std::log10(v) : v; };
    const double rawA = lower->realValue(), rawB = upper->realValue();
    // The raw limits are kept beside the scaled ones, because evalRealAt is given the unscaled
    // position.
    const double a = scale(rawA), b = scale(rawB);
    const double from = scale(lowerLimitAtDim(1));
    const double last = from + (n - 1) * h;
    for (const double limit : {a, b})
        if ((!(limit >= from) && !same(limit, from)) || (!(limit <= last) && !same(limit, last)))
            errorNumberWithStrWithStr(403, "domain arg", "for function");
    // A range of zero width has every abscissa at from: nothing to integrate over.
    if (h == 0) return Real::new_()->realValue(0);
    const auto grid = [&](std::int32_t k) { return from + k * h; };
    const auto index = [&](double v) { return gridIndex((v - from) / h, n); };
    // g becomes the first grid point at or after a, and i the last one at or before b. With from =
    // 0, h = 1, a = 0.5 and b = 3.25, g is 1 and i is 3.
    std::int32_t g = index(a);
    if (a > grid(g) && !same(a, grid(g))) ++g;
    std::int32_t i = index(b);
    // Catches an upper limit that lies on a grid point but was truncated to the one before it by
    // rounding.
    if (same(grid(i + 1), b)) ++i;
    // The corrections above can step past the last element, so both indices are cut back before
    // samples are read.
    g = std::min(g, n - 1);
    i = std::min(i, n - 1);
    double s = composite(x, g, i) * h;
    // The downcast requires the receiver to be a Real, since evalRealAt is called through it.
    auto* self = static_cast<Real*>(static_cast<Container*>(this));
    // The piece between a and the first grid point is added as a trapezoid, using the value at a.
    // In the example above it is 0.5 wide, and the piece behind grid point 3 is 0.25 wide.
    if (a < grid(g) && !same(a, grid(g))) s += (self->evalRealAt(&rawA) + x[g]) * (grid(g) - a) / 2;
    if (b > grid(i) && !same(b, grid(i))) s += (self->evalRealAt(&rawB) + x[i]) * (b - grid(i)) / 2;
    return Real::new_()->realValue(s);
}

// Products

Container* RealVMath::dotProdWith(Container* other) {
    // The products are stored in the receiver, whose former elements are gone afterwards; the sum
    // is then taken over them.
    multiplyByResult(other, this);
    return sum();
}

Container* RealVMath::crossProdWith(Container* other) {
    Owned<Real> product(Real::new_());
    // The result has to be a vector already, as the method called below tests for that before
    // shaping it.
    product->numDims(1);
    product->curNumElements(3);
    vectorProdOfCrossedWithResult(this, other, product.get());
    return product.release();
}

Container* RealVMath::vectorProdOfCrossedWithResult(Container* a, Container* b, Container* result) {
    Container* ra = a ? a->as(Real::classRecord()) : nullptr;
    Container* rb = b ? b->as(Real::classRecord()) : nullptr;
    // An operand that is null, does not convert to Real or does not have exactly three elements
    // ends here.
    if (!ra || ra->curNumElements() != 3 || !rb || rb->curNumElements() != 3)
        errorNumberWithStrWithStrWithStr(402, "", typeStr(), shapeStrClass(1));
    if (!result || !result->isReal() || !result->isVector())
        raiseNamed(this, NamedError::targetNotRealArray);
    const double* p = writableDoubles(ra);
    const double* q = writableDoubles(rb);
    // All three components are computed before the result is touched, so the result may be one of
    // the operands. For (1, 0, 0) and (0, 1, 0) they are 0, 0 and 1.
    const double cross[3] = {p[1] * q[2] - q[1] * p[2], q[0] * p[2] - p[0] * q[2], p[0] * q[1] - q[0] * p[1]};
    result->conformTo(ra);
    std::copy_n(cross, 3, writableDoubles(result));
    return result;
}

// Built-in functions

Container* RealVMath::applyArgsCount(FuncCode code, Container** args, int count) {
    switch (code) {
    case FuncCode::FFT: return fft();
    // Answers the receiver, rewritten in place, as do the smoothing and window codes below; FFT,
    // definite integrals and convolutions answer something new.
    case FuncCode::INTEGRAL: return integral();
    case FuncCode::DERIV: return derivative(presentArgument(this, args, count, 0)->shortValue());
    case FuncCode::DEFINTEGRAL:
        return integralFromTo(presentArgument(this, args, count, 0), presentArgument(this, args, count, 1));
    case FuncCode::DERIVAT:
        return derivativeAt(presentArgument(this, args, count, 0)->shortValue(), presentArgument(this, args, count, 1));
    // Passing the receiver as the result makes the smoothing work in place.
    case FuncCode::POLYSMOOTH: return polySmooth(this);
    case FuncCode::MEANSMOOTH: return meanSmoothResult(pointsArgument(this, args, count, "meanSmooth"), this);
    case FuncCode::MOVINGAVG: return movingAvgResult(pointsArgument(this, args, count, "movingAvg"), this);
    case FuncCode::CONVOLVE:
    case FuncCode::XCORRELATE: {
        // The result is created in the receiver's own class and is freed if convolve raises an
        // error.
        Owned<Container> result(static_cast<Container*>(class_()->new_()));
        // A missing filter is passed on as null, and convolve raises 400 for it.
        convolve(args && count >= 1 ? args[0] : nullptr, result.get(), code == FuncCode::XCORRELATE);
        return result.release();
    }
    case FuncCode::BARTLET: return applyBartWin();
    case FuncCode::HAMMING: return applyHammWin();
    case FuncCode::HANNING: return applyHannWin();
    case FuncCode::BLACKMAN: return applyBlackWin();
    case FuncCode::RECT: return applyRectWin();
    default: return super::applyArgsCount(code, args, count);
    }
}

}  // namespace qel
