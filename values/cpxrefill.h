#pragma once

// Refilling the pairs of a complex value, rectangular or polar, from another value's
// elements: one reader turns a source element into a pair.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "values/container.h"

namespace qel {

// Element i of the source into the pair at i, for as many elements as both have.
template <class Read>
void cpxRefill(Container* self, Container* source, Read read) {
    const std::int32_t n = std::min(self->curNumElements(), source->curNumElements());
    const auto* from = static_cast<const unsigned char*>(source->rawBits());
    const std::int64_t size = source->elementSize();
    auto* x = static_cast<double*>(self->writableBits());
    for (std::int32_t i = 0; i < n; ++i) read(from + i * size, x + 2 * i);
    self->changed();
}

// A real number of type T as the pair (v, 0).
template <class T>
void cpxWidenedPair(const void* at, double* pair) {
    T v{};
    std::memcpy(&v, at, sizeof v);
    pair[0] = static_cast<double>(v);
    pair[1] = 0;
}

inline void cpxCopiedPair(const void* at, double* pair) { std::memcpy(pair, at, 2 * sizeof(double)); }

}  // namespace qel
