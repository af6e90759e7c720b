#pragma once

// A set of pixels held as a list of rectangles that do not overlap: clip lists, the
// damage record of deferred drawing and the clip argument of drawing operations.
// Rectangles come in as origin and inclusive corner and are stored as origin and extent.

#include <cstdint>

#include "runtime/depobject.h"
#include "toolkit/packedpoint.h"

namespace qel {

struct RegionRect {
    std::int16_t x, y, width, height;
    PackedPoint origin() const { return {x, y}; }
    PackedPoint extent() const { return {width, height}; }
    PackedPoint corner() const { return {x + width - 1, y + height - 1}; }
};

class Region : public DepObject {
    QEL_CLASS(Region, DepObject)
public:
    // nil when the rectangle is empty or already inside one stored rectangle.
    Region* add(PackedPoint origin, PackedPoint corner);
    Region* add(int x, int y, int right, int bottom);
    // nil for an empty rectangle.
    Region* subtract(PackedPoint origin, PackedPoint corner);
    Region* subtract(int x, int y, int right, int bottom);
    Region* clear();
    std::int16_t size() const { return size_; }
    std::int16_t capacity() const { return capacity_; }
    Region* capacity(int n);
    RegionRect* rectList() const { return rectList_; }
    const RegionRect* rectAt(int i) const;
    Region* offset(PackedPoint d);
    Region* copyAreaWithin(PackedPoint origin, PackedPoint corner) const;

    Object* copy() const override;
    Object* free() override;

private:
    void removeAt(int i);
    void append(int c, int d, int k, int j);

    std::int16_t capacity_ = 0;
    std::int16_t size_ = 0;
    RegionRect* rectList_ = nullptr;
};

}  // namespace qel
