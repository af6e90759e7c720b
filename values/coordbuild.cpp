/*
 * Packs n parallel value arrays into one new Coord, each array supplying one field of every tuple,
 * once makeConformalCount has run over the inputs; the caller takes ownership of the result.
 */
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "values/coord.h"
#include "values/hal.h"
#include "values/real.h"

namespace qel {

Coord* Coord::buildCoordCount(Container** values, std::int16_t n) {
    Hal::makeConformalCount(values, n);
    Owned<Coord> coord(Coord::new_());
    coord->numExplicitFields(n);
    const Container* first = values[0];
    const std::int32_t count = first->isScalar() ? 1 : first->curNumElements();
    if (!first->isScalar()) {
        coord->numDims(1);
        coord->curNumElements(count);
    }
    const auto stride = static_cast<std::int32_t>(coord->elementSize() / sizeof(double));
    auto* tuples = static_cast<double*>(coord->writableBits());
    for (std::int16_t i = 0; i < n; ++i) {
        Container* real = values[i]->as(Real::classRecord());
        if (!real) classRecord()->errorNumberWithStrWithStrWithInt(405, "real data", "from parameter ", i + 1);
        const auto* x = static_cast<const double*>(real->rawBits());
        // Fields interleave: arrays {1, 2} and {10, 20} with a stride of 2 become 1, 10, 2, 20.
        for (std::int32_t k = 0; k < count; ++k) tuples[k * stride + i] = x[k];
    }
    return coord.release();
}

}  // namespace qel
