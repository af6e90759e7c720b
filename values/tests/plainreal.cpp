/*
 * Builds real vectors from lists and refreshes their alternates by copying the bytes unchanged.
 * The failure switch and the refresh counter are static, so all instances share them and their
 * values last from one test to the next.
 */
#include "values/tests/plainreal.h"

#include <cstring>

#include "runtime/classrecord.h"

namespace qel {

QEL_DEFINE_CLASS(PlainReal, nullptr);

PlainReal* PlainReal::of(std::initializer_list<double> values) {
    PlainReal* v = PlainReal::new_();
    v->numDims(1);
    v->curNumElements(static_cast<std::int32_t>(values.size()));
    // An empty list may have a null data pointer, which memcpy must not be given.
    if (values.size() > 0) std::memcpy(v->writableBits(), std::data(values), values.size() * sizeof(double));
    return v;
}

Container* PlainReal::updateAlternate(Container* alternate) {
    // Counted before the failure check, so refreshes made to fail count as well.
    ++refreshes;
    if (failing) errorNumberWithStrWithStr(464, typeStr(), "Real");
    alternate->updateAltFrom(this);
    std::memcpy(alternate->writableBits(), rawBits(), static_cast<std::size_t>(rawBitsSize()));
    return this;
}

int PlainReal::compareNumExplicitFields(const void* a, const void* b, std::int16_t) const {
    const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    // Exact, without tolerance. If either element is NaN both comparisons are false and the answer
    // is 0, equal.
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace qel
