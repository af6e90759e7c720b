/*
 * Computes the statistics of an Int16 value straight from its elements. Each method first refuses
 * an empty value through requireElements, then hands the elements and their count to a shared loop
 * and wraps the answer in a new value. The built-in codes take two paths: MIN, MAX, MEDIAN and
 * MODE call these methods, while MEAN, SDEV, VARI and RMS run on the value converted to Real.
 */
#include "values/intstats.h"

#include <cmath>

#include "runtime/classrecord.h"
#include "values/int.h"
#include "values/real.h"
#include "values/statloops.h"

namespace qel {

QEL_DEFINE_CLASS(IntStats, nullptr, QEL_METHOD("minimum", &IntStats::minimum),
                 QEL_METHOD("maximum", &IntStats::maximum), QEL_METHOD("median", &IntStats::median),
                 QEL_METHOD("mode", &IntStats::mode), QEL_METHOD("mean", &IntStats::mean),
                 QEL_METHOD("variance", &IntStats::variance), QEL_METHOD("sdev", &IntStats::sdev),
                 QEL_METHOD("rms", &IntStats::rms));

namespace {

Container* newShort(std::int16_t v) { return Int::new_()->shortValue(v); }

}  // namespace

// Gives the element count, which is never 0 when it returns; the division in mean relies on that.
std::int32_t IntStats::requireElements() const {
    const std::int32_t n = curNumElements();
    if (n == 0) errorNumber(400);
    return n;
}

Container* IntStats::minimum() { return newShort(statMinimum(elements(), requireElements())); }

Container* IntStats::maximum() { return newShort(statMaximum(elements(), requireElements())); }

Container* IntStats::median() {
    const std::int32_t n = requireElements();
    if (n == 1) return newShort(elements()[0]);
    // A Real can hold a middle lying between two elements, such as 1.5 for 1 and 2.
    return newReal(statMedian(elements(), n));
}

Container* IntStats::mode() { return newShort(statMode(elements(), requireElements())); }

Container* IntStats::mean() {
    const std::int32_t n = requireElements();
    // No overflow test is asked for: even 2^31 elements of size 32768 sum to only about 7.0e13.
    return newReal(statSum(elements(), n, this, nullptr) / n);
}

Container* IntStats::variance() {
    const std::int32_t n = requireElements();
    return newReal(statIntVariance(elements(), n, this, false, "Int16"));
}

Container* IntStats::sdev() {
    const std::int32_t n = requireElements();
    // The range test applies to the variance, before the root: 0 and 300 have the variance 45000,
    // so this raises 403 although the root is only about 212.
    return newReal(std::sqrt(statIntVariance(elements(), n, this, false, "Int16")));
}

Container* IntStats::rms() {
    const std::int32_t n = requireElements();
    return newReal(statIntRms(elements(), n, this, false, "Int16"));
}

Container* IntStats::applyArgsCount(FuncCode code, Container** args, int count) {
    switch (code) {
    case FuncCode::MIN: return minimum();
    case FuncCode::MAX: return maximum();
    case FuncCode::MEDIAN: return median();
    case FuncCode::MODE: return mode();
    case FuncCode::MEAN: case FuncCode::SDEV: case FuncCode::VARI: case FuncCode::RMS: {
        Container* real = as(Real::classRecord());
        // A value that cannot become a Real raises 464 naming both types.
        if (!real) errorNumberWithStrWithStr(464, typeStr(), "Real");
        return real->applyArgsCount(code, args, count);
    }
    default: return super::applyArgsCount(code, args, count);
    }
}

}  // namespace qel
