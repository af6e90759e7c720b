/*
 * Fills Int16 vectors with linear or logarithmic ramps and passes convolution and correlation to a
 * shared integer loop. Both ramps reduce to a first value and a step for fill, the logarithmic one
 * working on exponents of 10. The built-in codes create the result value themselves and then use
 * the same two methods.
 */
#include "values/intvmath.h"

#include <cmath>
#include <cstdint>

#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "values/vectorloops.h"

namespace qel {

QEL_DEFINE_CLASS(IntVMath, nullptr, QEL_METHOD("convolveWith:result:", &IntVMath::convolveWithResult),
                 QEL_METHOD("correlateWith:result:", &IntVMath::correlateWithResult));

namespace {

// Element i = trunc(first + i x step), or of 10 to that power.
void fill(IntVMath* v, double first, double step, bool logarithmic) {
    auto* x = static_cast<std::int16_t*>(v->writableBits());
    for (std::int32_t i = 0; i < v->curNumElements(); ++i) {
        // Computed from the index rather than by adding steps, so rounding errors do not build up.
        const double e = first + i * step;
        const double t = std::trunc(logarithmic ? std::pow(10.0, e) : e);
        // The negated form also catches NaN, which a logarithmic ramp from a negative start
        // produces.
        if (!(t >= INT16_MIN && t <= INT16_MAX)) v->errorNumberWithStr(403, "Int16");
        x[i] = static_cast<std::int16_t>(t);
    }
}

}  // namespace

IntVMath* IntVMath::rampFromTo(double start, double stop) {
    vecRequireVector(this);
    const std::int32_t n = curNumElements();
    // From 0 to 10 over 4 elements the step is 3.33 and the elements are 0, 3, 6 and 10. A single
    // element takes start, and the test of n avoids dividing by zero.
    fill(this, start, start != stop && n != 1 ? (stop - start) / (n - 1) : 0.0, false);
    return this;
}

IntVMath* IntVMath::logRampFromTo(double start, double stop) {
    vecRequireVector(this);
    const std::int32_t n = curNumElements();
    fill(this, std::log10(start), n != 1 ? (std::log10(stop) - std::log10(start)) / (n - 1) : 0.0, true);
    return this;
}

IntVMath* IntVMath::convolveWithResult(Container* filter, Container* result) {
    vecConvolveInts<std::int16_t>(this, filter, result, false, "convolve");
    return this;
}

IntVMath* IntVMath::correlateWithResult(Container* filter, Container* result) {
    vecConvolveInts<std::int16_t>(this, filter, result, true, "xcorrelate");
    return this;
}

Container* IntVMath::applyArgsCount(FuncCode code, Container** args, int count) {
    if (code != FuncCode::CONVOLVE && code != FuncCode::XCORRELATE) return super::applyArgsCount(code, args, count);
    Owned<Container> result(static_cast<Container*>(class_()->new_()));
    // A missing argument is passed on as a null filter.
    Container* filter = args && count >= 1 ? args[0] : nullptr;
    if (code == FuncCode::CONVOLVE)
        convolveWithResult(filter, result.get());
    else
        correlateWithResult(filter, result.get());
    return result.release();
}

}  // namespace qel
