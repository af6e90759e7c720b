#pragma once

// Coordinate arrays made from lists of numbers, as the coordinate tests write them.

#include <cstdint>
#include <vector>

#include "runtime/qdc.h"
#include "values/coord.h"
#include "values/tests/valuetesting.h"

namespace qel {

// Points of FIELDS numbers each, given one after the other.
inline Coord* coords(std::int16_t fields, std::vector<double> values) {
    const auto n = static_cast<std::int32_t>(values.size()) / fields;
    return static_cast<Coord*>(wrap(qdcCreateCoord1DArray(n, fields, values.data())));
}

}  // namespace qel
