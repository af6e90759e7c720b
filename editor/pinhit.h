#pragma once

// The answer of a pin search on a work area: the line end found, its pin and the point
// where a line meets that pin. Nothing found: no end and pin -1.

#include <cstdint>

#include "toolkit/packedpoint.h"

namespace qel {

class LineEnd;

struct PinHit {
    LineEnd* end = nullptr;
    std::int16_t pin = -1;
    PackedPoint at;

    bool found() const { return end != nullptr; }
};

}  // namespace qel
