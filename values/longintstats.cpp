/*
 * Computes the statistics of Int32 values in two ways. The named methods run the shared loops
 * directly over the stored integers and wrap the number in a new value, after requireElements has
 * refused an empty receiver. The built-in functions reuse only minimum, maximum, median and mode;
 * the rest convert the receiver to Real and run there, so changing mean() or sdev() here leaves
 * the built-in ones as they are.
 */
#include "values/longintstats.h"

#include <cmath>

#include "runtime/classrecord.h"
#include "values/longint.h"
#include "values/real.h"
#include "values/statloops.h"

namespace qel {

QEL_DEFINE_CLASS(LongIntStats, nullptr, QEL_METHOD("minimum", &LongIntStats::minimum),
                 QEL_METHOD("maximum", &LongIntStats::maximum), QEL_METHOD("median", &LongIntStats::median),
                 QEL_METHOD("mode", &LongIntStats::mode), QEL_METHOD("mean", &LongIntStats::mean),
                 QEL_METHOD("variance", &LongIntStats::variance), QEL_METHOD("sdev", &LongIntStats::sdev),
                 QEL_METHOD("rms", &LongIntStats::rms));

namespace {

Container* newLong(std::int32_t v) { return LongInt::new_()->longValue(v); }

}  // namespace

std::int32_t LongIntStats::requireElements() const {
    const std::int32_t n = curNumElements();
    // Must raise, not return, because callers divide by the count or read a first element.
    if (n == 0) errorNumber(400);
    return n;
}

// Both arguments are evaluated before the loop starts, so an empty value raises before an element
// is read.
Container* LongIntStats::minimum() { return newLong(statMinimum(elements(), requireElements())); }

Container* LongIntStats::maximum() { return newLong(statMaximum(elements(), requireElements())); }

Container* LongIntStats::median() { return newReal(statMedian(elements(), requireElements())); }

Container* LongIntStats::mode() { return newLong(statMode(elements(), requireElements())); }

Container* LongIntStats::mean() {
    const std::int32_t n = requireElements();
    return newReal(statSum(elements(), n, this, "mean") / n);
}

Container* LongIntStats::variance() {
    const std::int32_t n = requireElements();
    return newReal(statIntVariance(elements(), n, this, true, "Int32"));
}

Container* LongIntStats::sdev() {
    const std::int32_t n = requireElements();
    // The range test applies to the variance, before the root: 0 and 100000 have variance
    // 5000000000, so this raises although the root is only about 70711.
    return newReal(std::sqrt(statIntVariance(elements(), n, this, true, "Int32")));
}

Container* LongIntStats::rms() {
    const std::int32_t n = requireElements();
    return newReal(statIntRms(elements(), n, this, true, "Int32"));
}

Container* LongIntStats::applyArgsCount(FuncCode code, Container** args, int count) {
    switch (code) {
    case FuncCode::MIN: return minimum();
    case FuncCode::MAX: return maximum();
    case FuncCode::MEDIAN: return median();
    case FuncCode::MODE: return mode();
    case FuncCode::MEAN: case FuncCode::SDEV: case FuncCode::VARI: case FuncCode::RMS:
    case FuncCode::MAGDIST: case FuncCode::LOGMAGDIST: {
        Container* real = as(Real::classRecord());
        // The conversion may answer null, which has to be caught before the call below.
        if (!real) errorNumberWithStrWithStr(464, typeStr(), "Real");
        return real->applyArgsCount(code, args, count);
    }
    default: return super::applyArgsCount(code, args, count);
    }
}

}  // namespace qel
