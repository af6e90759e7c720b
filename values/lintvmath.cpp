/*
 * Fills Int32 vectors with linear or logarithmic ramps and passes convolution and correlation to a
 * shared integer loop. A linear ramp first tries to give every integer between its ends an equal
 * run of elements, and otherwise uses evenly spaced values. Those are rounded to the nearest
 * integer, as are the logarithmic ones. The built-in codes create the result and call the same
 * methods as direct callers.
 */
#include "values/lintvmath.h"

#include <cmath>
#include <cstdint>

#include "runtime/classrecord.h"
#include "runtime/num.h"
#include "runtime/owned.h"
#include "values/vectorloops.h"

namespace qel {

QEL_DEFINE_CLASS(LIntVMath, nullptr, QEL_METHOD("convolveWith:result:", &LIntVMath::convolveWithResult),
                 QEL_METHOD("correlateWith:result:", &LIntVMath::correlateWithResult));

namespace {

// v rounded half away from zero; 403 outside the Int32 range.
std::int32_t int32Rounded(const LIntVMath* self, double v) {
    const double r = std::round(v);
    // Written as a negation so that NaN raises 403 as well.
    if (!(r >= INT32_MIN && r <= INT32_MAX)) self->errorNumberWithStr(403, "Int32");
    return static_cast<std::int32_t>(r);
}

void fillInt32Ramp(LIntVMath* v, double first, double step, bool logarithmic) {
    auto* x = static_cast<std::int32_t*>(v->writableBits());
    for (std::int32_t i = 0; i < v->curNumElements(); ++i) {
        const double e = first + i * step;
        x[i] = int32Rounded(v, logarithmic ? std::pow(10.0, e) : e);
    }
}

}  // namespace

LIntVMath* LIntVMath::rampFromTo(double start, double stop) {
    vecRequireVector(this);
    const std::int32_t n = curNumElements();
    // Holds when the count divides evenly among the integers spanned. From 0 to 2 over 9 elements
    // gives 0 0 0 1 1 1 2 2 2, where rounding an even step of 0.25 would give 0 0 1 1 1 1 2 2 2.
    if (n > 0 && numFmodSafe(n, std::fabs(stop - start) + 1) == 0) {
        const std::int32_t f = int32Rounded(this, start), g = int32Rounded(this, stop);
        // Taken in 64 bits, since the full Int32 range spans 2^32 integers.
        const std::int64_t values = (g > f ? std::int64_t{g} - f : std::int64_t{f} - g) + 1;
        const std::int64_t repeats = n / values;
        // Rounded ends may span more integers than there are elements: then the plain
        // linear ramp below.
        if (repeats > 0) {
            auto* x = static_cast<std::int32_t*>(writableBits());
            const int direction = g >= f ? 1 : -1;
            for (std::int32_t i = 0; i < n; ++i) {
                // Rounded ends can leave a remainder, which goes to the last value: 0.25 to 0.5
                // over 5 elements passes the test above, has the ends 0 and 1 with 2 repeats, and
                // gives 0 0 1 1 1.
                const std::int64_t k = i / repeats < values ? i / repeats : values - 1;
                x[i] = static_cast<std::int32_t>(f + direction * k);
            }
            return this;
        }
    }
    // From 0 to 10 over 4 elements gives 0, 3, 7 and 10.
    fillInt32Ramp(this, start, start != stop && n != 1 ? (stop - start) / (n - 1) : 0.0, false);
    return this;
}

LIntVMath* LIntVMath::logRampFromTo(double start, double stop) {
    vecRequireVector(this);
    const std::int32_t n = curNumElements();
    // The step is even in the exponent: from 1 to 1000 over 3 elements the exponents are 0, 1.5
    // and 3, and the middle element is 31.6 rounded to 32.
    fillInt32Ramp(this, std::log10(start), n != 1 ? (std::log10(stop) - std::log10(start)) / (n - 1) : 0.0, true);
    return this;
}

LIntVMath* LIntVMath::convolveWithResult(Container* filter, Container* result) {
    vecConvolveInts<std::int32_t>(this, filter, result, false, "convolve");
    return this;
}

LIntVMath* LIntVMath::correlateWithResult(Container* filter, Container* result) {
    vecConvolveInts<std::int32_t>(this, filter, result, true, "xcorrelate");
    return this;
}

Container* LIntVMath::applyArgsCount(FuncCode code, Container** args, int count) {
    if (code != FuncCode::CONVOLVE && code != FuncCode::XCORRELATE) return super::applyArgsCount(code, args, count);
    // Made from the receiver's own class; Owned holds it until release hands it to the caller.
    Owned<Container> result(static_cast<Container*>(class_()->new_()));
    Container* filter = args && count >= 1 ? args[0] : nullptr;
    if (code == FuncCode::CONVOLVE)
        convolveWithResult(filter, result.get());
    else
        correlateWithResult(filter, result.get());
    return result.release();
}

}  // namespace qel
