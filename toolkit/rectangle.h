#pragma once

// A rectangle of origin and extent. Every derived value goes through the virtual
// origin and extent messages, so that a view reporting an inner rectangle gets
// consistent sides, corners and centres; every setter goes through origin: or extent:.

#include <cstdint>

#include "runtime/depobject.h"
#include "toolkit/packedpoint.h"

namespace qel {

class Rectangle : public DepObject {
    QEL_CLASS(Rectangle, DepObject)
public:
    virtual PackedPoint origin() const { return origin_; }
    virtual PackedPoint extent() const { return extent_; }
    virtual Rectangle* origin(PackedPoint p);
    virtual Rectangle* extent(PackedPoint e);

    PackedPoint corner() const;
    std::int16_t left() const;
    std::int16_t top() const;
    std::int16_t right() const;
    std::int16_t bottom() const;
    std::int16_t width() const;
    std::int16_t height() const;
    PackedPoint topLeft() const;
    PackedPoint topRight() const;
    PackedPoint bottomLeft() const;
    PackedPoint bottomRight() const;
    std::int16_t centerX() const;
    std::int16_t centerY() const;
    PackedPoint center() const;
    PackedPoint centerLeft() const;
    PackedPoint centerRight() const;
    PackedPoint topCenter() const;
    PackedPoint bottomCenter() const;
    // From the stored fields: the column or row just outside.
    std::int16_t adjacentLeft() const;
    std::int16_t adjacentTop() const;
    std::int16_t adjacentRight() const;
    std::int16_t adjacentBottom() const;

    Rectangle* topLeft(PackedPoint p);
    Rectangle* left(int p);
    Rectangle* top(int p);
    Rectangle* right(int p);
    Rectangle* bottom(int p);
    Rectangle* centerX(int p);
    Rectangle* centerY(int p);
    Rectangle* center(PackedPoint p);
    Rectangle* topRight(PackedPoint p);
    Rectangle* bottomLeft(PackedPoint p);
    Rectangle* bottomRight(PackedPoint p);
    Rectangle* centerLeft(PackedPoint p);
    Rectangle* centerRight(PackedPoint p);
    Rectangle* topCenter(PackedPoint p);
    Rectangle* bottomCenter(PackedPoint p);
    Rectangle* corner(PackedPoint p);
    Rectangle* width(int w);
    Rectangle* height(int h);

    virtual Rectangle* moveBy(PackedPoint d);
    virtual bool containsPt(PackedPoint p) const;
    bool entireRectContainsPt(PackedPoint p) const;
    bool containsRect(const Rectangle* r) const;
    PackedPoint translatedOriginWithinNewOriginNewExtent(const Rectangle* r, PackedPoint o, PackedPoint e) const;
    PackedPoint translateWithin(const Rectangle* r);

protected:
    PackedPoint origin_;
    PackedPoint extent_;
};

// Whether two rectangles share a pixel; corners are inclusive, so touching edges count.
bool rectsIntersect(PackedPoint origin1, PackedPoint extent1, PackedPoint origin2, PackedPoint extent2);

}  // namespace qel
