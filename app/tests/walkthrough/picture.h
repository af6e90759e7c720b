#pragma once

// A picture of the screen or of a part of it, as 0xRRGGBB pixels, with what the
// walkthrough asks of pictures: parts, comparison with tolerance, and PNG files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel {

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool empty() const { return width <= 0 || height <= 0; }
};

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool operator==(const Picture&) const = default;
    // The part inside box, cut to the picture.
    Picture crop(Box box) const;
    // Pixels of box whose colour is c.
    int count(Box box, std::uint32_t c) const;
    // The smallest box holding every pixel that differs from other's (same size), inside area.
    Box changed(const Picture& other, Box area) const;
    // The smallest box holding every pixel of area whose colour is c.
    Box bounds(Box area, std::uint32_t c) const;
};

// The share of pixels (0 to 1) whose channels differ by more than tolerance; pictures
// of different sizes differ wholly.
double differingShare(const Picture& a, const Picture& b, int tolerance);

bool writePng(const Picture& picture, const std::string& path);
std::optional<Picture> readPng(const std::string& path);

}  // namespace qel
