#pragma once

// Subscripts of a part of an array, as the array tests write them.

#include <array>
#include <cstdint>
#include <vector>

#include "values/conutils.h"

namespace qel {

using Subscript = std::array<std::int32_t, 3>;  // kind, first, last

inline SubArraySpec specOf(std::vector<Subscript> subscripts) {
    SubArraySpec spec{};
    spec.numDims = static_cast<std::int16_t>(subscripts.size());
    for (std::size_t k = 0; k < subscripts.size(); ++k) {
        spec.kind[k] = subscripts[k][0];
        spec.first[k] = subscripts[k][1];
        spec.last[k] = subscripts[k][2];
    }
    return spec;
}

}  // namespace qel
