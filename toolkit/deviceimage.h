#pragma once

// An image made for a drawing driver: pixel rows stored bottom-up, each padded to a
// multiple of 4 bytes, with the header that describes them and the colours the image
// keeps allocated in the colour table.

#include <cstdint>
#include <vector>

#include "toolkit/drawingtypes.h"

namespace qel {

struct DeviceImage {
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::int16_t depth = 0;
    std::int16_t rowLength = 0;  // bytes of one source row, padded
    ColorIndex color1 = 0;       // set bits of a one-bit image
    ColorIndex color2 = 0;       // clear bits
    std::vector<std::uint8_t> pixels;
    struct Header {
        int width = 0;  // pixels of one stored row
        int height = 0;
        int bitCount = 0;
        std::vector<std::uint32_t> colors;  // 0xRRGGBB
    } header;
    std::vector<ColorIndex> allocatedColors;
};

}  // namespace qel
