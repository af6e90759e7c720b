/*
 * Wraps a new scalar of the chosen form in a container, and normalises polar data in place as
 * interleaved pairs, magnitude at 2i and phase at 2i + 1.
 */
#include "values/cpxcontainers.h"

#include <cstdint>

#include "runtime/qdc.h"
#include "values/container.h"
#include "values/containerdoubles.h"
#include "values/cpxparts.h"

namespace qel {

Container* newCpxScalar(bool polar, double a, double b) {
    return Container::makeContainerWrapperFor(polar ? qdcCreatePComplexScalar(a, b) : qdcCreateComplexScalar(a, b));
}

void normalizeAll(Container* value) {
    double* x = writableDoubles(value);
    for (std::int32_t i = 0; i < value->curNumElements(); ++i) pcxNormalize(x[2 * i], x[2 * i + 1]);
}

}  // namespace qel
