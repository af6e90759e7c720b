/*
 * Computes summary statistics and histograms over the elements of a Real value, answering each
 * result as a new Real. The methods refuse an empty receiver through one shared check and leave
 * the numeric loops to the stat helpers, except for the histogram, which is counted here. The
 * linear and logarithmic histograms share one routine that differs only in its limit checks and
 * the scale on which bins are measured. applyArgsCount routes function codes here and passes other
 * codes to the superclass.
 */
#include "values/realstats.h"

#include <cmath>
#include <limits>

#include "runtime/classrecord.h"
#include "runtime/num.h"
#include "runtime/owned.h"
#include "values/real.h"
#include "values/statloops.h"

namespace qel {

QEL_DEFINE_CLASS(RealStats, nullptr, QEL_METHOD("minimum", &RealStats::minimum),
                 QEL_METHOD("maximum", &RealStats::maximum), QEL_METHOD("median", &RealStats::median),
                 QEL_METHOD("mode", &RealStats::mode), QEL_METHOD("mean", &RealStats::mean),
                 QEL_METHOD("variance", &RealStats::variance), QEL_METHOD("sdev", &RealStats::sdev),
                 QEL_METHOD("rms", &RealStats::rms),
                 QEL_METHOD("linMagDistFrom:thru:by:", &RealStats::linMagDistFromThruBy),
                 QEL_METHOD("logMagDistFrom:thru:by:", &RealStats::logMagDistFromThruBy));

// Raises 400 for an empty receiver, so callers may divide by the answered count.
std::int32_t RealStats::requireElements() const {
    const std::int32_t n = curNumElements();
    if (n == 0) errorNumber(400);
    return n;
}

// Both arguments are evaluated before the helper runs, so it is not entered with an empty
// receiver.
Container* RealStats::minimum() { return newReal(statMinimum(elements(), requireElements())); }

Container* RealStats::maximum() { return newReal(statMaximum(elements(), requireElements())); }

Container* RealStats::median() { return newReal(statMedian(elements(), requireElements())); }

Container* RealStats::mode() { return newReal(statMode(elements(), requireElements())); }

Container* RealStats::mean() {
    const std::int32_t n = requireElements();
    return newReal(statSum(elements(), n, this, "mean") / n);
}

Container* RealStats::variance() {
    const std::int32_t n = requireElements();
    return newReal(statRealVariance(elements(), n, this));
}

// Takes the root of the same helper result that variance answers, so the two stay consistent.
Container* RealStats::sdev() {
    const std::int32_t n = requireElements();
    return newReal(std::sqrt(statRealVariance(elements(), n, this)));
}

// Root of the mean square: 3 and 4 give the root of 25 / 2, about 3.54.
Container* RealStats::rms() {
    const std::int32_t n = requireElements();
    return newReal(std::sqrt(statSumOfSquares(elements(), n, this, "rms") / n));
}

Container* RealStats::linMagDistFromThruBy(Container* lower, Container* upper, Container* step) {
    return histogram(false, lower, upper, step);
}

Container* RealStats::logMagDistFromThruBy(Container* lower, Container* upper, Container* step) {
    return histogram(true, lower, upper, step);
}

Container* RealStats::histogram(bool logarithmic, Container* lower, Container* upper, Container* step) {
    const std::int32_t n = requireElements();
    if (!isArray()) errorNumber(411);
    // Arguments left out of the call arrive as nil and are refused here with 410.
    for (Container* limit : {lower, upper, step})
        if (!limit || !limit->isScalar()) errorNumber(410);
    const char* name = logarithmic ? "logMagDist" : "magDist";
    const auto refuse = [&](const char* why) {
        addErrorInfo(why);
        errorNumberWithStr(500, name);
    };
    double a = lower->realValue(), b = upper->realValue();
    const double w = step->realValue();
    // Negated tests so that a NaN limit is refused too.
    if (logarithmic) {
        if (!(a > 0)) refuse("Lower value must be > 0");
        if (!(b > 0)) refuse("Upper value must be > 0");
    }
    if (!(b > a)) refuse("Upper value must be > lower value");
    if (!(w > 0)) refuse(logarithmic ? "Log step value must be > 0" : "Step value must be > 0");
    // The original limits are kept for the range test on raw elements, since a and b may become
    // logarithms below.
    const double low = a, high = b;
    if (logarithmic) {
        a = std::log10(a);
        b = std::log10(b);
    }
    // In logarithmic form the step is in powers of ten: 1 to 1000 by 1 spans 0 to 3 and gives one
    // bin per decade.
    const double whole = std::trunc((b - a) / w);
    // A step far below the span would ask for more bins than a value can hold.
    if (!(whole < std::numeric_limits<std::int32_t>::max())) errorNumberWithStr(403, "Int32");
    // The bound above keeps the cast in range and leaves room for one more bin.
    auto bins = static_cast<std::int32_t>(whole);
    // A remainder gets a last, narrower bin: 0 to 10 by 3 gives 4 bins. The tolerance absorbs
    // rounding, so a span that the whole steps fill almost exactly gains no sliver bin.
    if (!numAlmostEqual(bins * w, b - a, 1e-7)) ++bins;

    Owned<Real> counts(Real::new_());
    counts->numDims(1);
    counts->curNumElements(bins);
    counts->zeroDataBlock();
    auto* c = static_cast<double*>(counts->writableBits());
    const double* x = elements();
    for (std::int32_t i = 0; i < n; ++i) {
        // Both limits are inclusive, and the negated test also skips NaN elements.
        if (!(x[i] >= low && x[i] <= high)) continue;
        const double at = logarithmic ? std::log10(x[i]) : x[i];
        const double bin = std::trunc((at - a) / w);
        // An element at the upper limit can land one past the end: with 0 to 10 by 2.5, the value
        // 10 gives 4 and is counted in bin 3. Comparing as doubles first means only an index
        // within range is cast.
        c[bin < bins ? static_cast<std::int32_t>(bin) : bins - 1] += 1.0;
    }
    return counts.release();
}

Container* RealStats::applyArgsCount(FuncCode code, Container** args, int count) {
    // Gives nil for a missing argument instead of raising, leaving the refusal to the histogram's
    // own checks.
    const auto arg = [&](int i) { return args && i < count ? args[i] : nullptr; };
    switch (code) {
    case FuncCode::MIN: return minimum();
    case FuncCode::MAX: return maximum();
    case FuncCode::MEDIAN: return median();
    case FuncCode::MODE: return mode();
    case FuncCode::MEAN: return mean();
    case FuncCode::SDEV: return sdev();
    case FuncCode::VARI: return variance();
    case FuncCode::RMS: return rms();
    case FuncCode::MAGDIST: return linMagDistFromThruBy(arg(0), arg(1), arg(2));
    case FuncCode::LOGMAGDIST: return logMagDistFromThruBy(arg(0), arg(1), arg(2));
    default: return super::applyArgsCount(code, args, count);
    }
}

}  // namespace qel
