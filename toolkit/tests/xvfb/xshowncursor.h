#pragma once

// The cursor the X server shows, for the tests that check which cursor another program's
// window gives the pointer.

#include <cstdint>
#include <vector>

namespace qel {

struct ShownCursor {
    int width = 0, height = 0;
    int hotX = 0, hotY = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row
    bool operator==(const ShownCursor&) const = default;
};

// The cursor shown now on the server DISPLAY names; empty when the server cannot tell.
ShownCursor shownCursor();

}  // namespace qel
