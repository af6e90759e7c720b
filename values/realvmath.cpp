#include "values/realvmath.h"

#include <cmath>

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(RealVMath, nullptr);

namespace {

// Fills element i with first + i x step, or 10 to that power.
void fill(RealVMath* v, double first, double step, bool logarithmic) {
    if (!v->isVector()) v->errorNumberWithInt(413, 1);
    auto* x = static_cast<double*>(v->writableBits());
    for (std::int32_t i = 0; i < v->curNumElements(); ++i) {
        const double e = first + i * step;
        x[i] = logarithmic ? std::pow(10.0, e) : e;
    }
}

}  // namespace

RealVMath* RealVMath::rampFromTo(double start, double stop) {
    const std::int32_t n = curNumElements();
    fill(this, start, start != stop && n != 1 ? (stop - start) / (n - 1) : 0.0, false);
    return this;
}

RealVMath* RealVMath::xrampFromTo(double start, double stop) {
    const std::int32_t n = curNumElements();
    fill(this, start, start != stop && n != 1 ? (stop - start) / n : 0.0, false);
    return this;
}

RealVMath* RealVMath::logRampFromTo(double start, double stop) {
    const std::int32_t n = curNumElements();
    fill(this, std::log10(start), n != 1 ? (std::log10(stop) - std::log10(start)) / (n - 1) : 0.0, true);
    return this;
}

RealVMath* RealVMath::logXRampFromTo(double start, double stop) {
    const std::int32_t n = curNumElements();
    fill(this, std::log10(start), n != 1 ? (std::log10(stop) - std::log10(start)) / n : 0.0, true);
    return this;
}

}  // namespace qel
