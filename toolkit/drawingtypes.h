#pragma once

// Values every drawing operation takes besides points: table indices of colours and
// fonts, line types and raster rules.

#include <cstdint>

namespace qel {

// Position of an entry in the one colour table or font table.
using ColorIndex = std::int32_t;
using FontIndex = std::int32_t;

// Stroke of lines, traces and arcs; values outside 0 to 9 raise error 630.
enum LineType : std::int16_t {
    lineNone = 0,
    lineSolid = 1,
    linePoints = 2,  // a pixel at the start of a line, at every vertex of a trace
    lineDotted = 3,
    lineDashed = 4,
    lineDashed2 = 5,
    lineDashDot = 6,
    lineDashed3 = 7,
    lineDashDotDot = 8,
    lineAlternate = 9,  // every other pixel: marquees
};

// Raster rules: 6 and 10 draw exclusive-or, so that drawing twice restores the
// picture; any other value draws as plain copy.
enum RasterRule : std::uint8_t {
    ruleCopy = 3,
    ruleXor = 6,
    ruleXor2 = 10,
};

constexpr bool isXorRule(std::uint8_t rule) { return rule == ruleXor || rule == ruleXor2; }

}  // namespace qel
