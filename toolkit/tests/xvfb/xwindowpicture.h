#pragma once

// What the X server shows of a window, as 0xRRGGBB pixels row by row: for the tests that wait
// on another program's picture instead of sleeping.

#include <cstdint>
#include <vector>

namespace qel {

// The pixels of the part (in the window's coordinates) through an open connection (a
// Display*); empty when the server cannot give them.
std::vector<std::uint32_t> windowPixels(void* display, unsigned long window, int x, int y, int width, int height);

// The window's whole inside, on the server DISPLAY names; empty when it is gone.
std::vector<std::uint32_t> windowPixels(unsigned long window);

// How many pixels two pictures of one size differ in; all of the larger one's otherwise.
std::size_t differingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

}  // namespace qel
