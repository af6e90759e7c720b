#pragma once

// One-pixel solid lines that run straight down or across, coloured straight into the
// pixels of the raster image a painter draws on. Qt's raster engine colours such a line a
// pixel at a time, and a dense graph draws hundreds of them, one per pixel column, each
// redraw. Only where the painter itself would colour exactly these pixels (an image of
// 32-bit pixels, no transform but a shift by whole pixels, an opaque solid pen at most one
// pixel wide, plain copying, no antialiasing) is it ready; elsewhere the painter draws.
// The painter's clip is taken as its region: the drivers clip by regions and rectangles
// of whole pixels only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/packedpoint.h"

class QPainter;

namespace qel {

class StraightLines {
public:
    // Reads the painter's state as it is now: pen, transform, clip and device.
    explicit StraightLines(QPainter& painter);

    bool ready() const { return pixels_ != nullptr; }

    // Colours what the painter's line from a to b colours and answers true when the line
    // runs straight down or across or is a point; answers false, colouring nothing, for
    // any other line or when not ready.
    bool fill(PackedPoint a, PackedPoint b);

private:
    // Device pixels, right and bottom one past the last.
    struct Box {
        int left, top, right, bottom;
    };
    void fillColumn(int x, int top, int bottom);
    void fillRow(int y, int left, int right);

    std::uint32_t* pixels_ = nullptr;
    std::ptrdiff_t pixelsPerLine_ = 0;
    std::uint32_t color_ = 0;
    int shiftX_ = 0, shiftY_ = 0;
    std::vector<Box> clip_;
};

}  // namespace qel
