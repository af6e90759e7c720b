#pragma once

// The outside geometry of a view. The stored fields are the outside rectangle, border
// included; the origin and extent messages answer the inside rectangle, so subclasses
// only decide how the inside relates to the outside.

#include <cstdint>

#include "toolkit/dispobject.h"

namespace qel {

class ViewGraphics : public DispObject {
    QEL_CLASS(ViewGraphics, DispObject)
public:
    PackedPoint outsideOrigin() const { return origin_; }
    PackedPoint outsideExtent() const { return extent_; }
    virtual ViewGraphics* outsideOrigin(PackedPoint p);
    virtual ViewGraphics* outsideExtent(PackedPoint e);

    std::int16_t leftBorderWidth() const;
    std::int16_t topBorderHeight() const;
    std::int16_t rightBorderWidth() const;
    std::int16_t bottomBorderHeight() const;

    PackedPoint outsideCorner() const;
    PackedPoint outsideTopLeft() const;
    PackedPoint outsideTopCenter() const;
    PackedPoint outsideTopRight() const;
    PackedPoint outsideCenterLeft() const;
    PackedPoint outsideCenter() const;
    PackedPoint outsideCenterRight() const;
    PackedPoint outsideBottomLeft() const;
    PackedPoint outsideBottomCenter() const;
    PackedPoint outsideBottomRight() const;
    std::int16_t outsideLeft() const;
    std::int16_t outsideTop() const;
    std::int16_t outsideRight() const;
    std::int16_t outsideBottom() const;
    std::int16_t outsideWidth() const;
    std::int16_t outsideHeight() const;

    ViewGraphics* outsideCorner(PackedPoint p);
    ViewGraphics* outsideTopLeft(PackedPoint p);
    ViewGraphics* outsideTopCenter(PackedPoint p);
    ViewGraphics* outsideTopRight(PackedPoint p);
    ViewGraphics* outsideCenterLeft(PackedPoint p);
    ViewGraphics* outsideCenter(PackedPoint p);
    ViewGraphics* outsideCenterRight(PackedPoint p);
    ViewGraphics* outsideBottomLeft(PackedPoint p);
    ViewGraphics* outsideBottomCenter(PackedPoint p);
    ViewGraphics* outsideBottomRight(PackedPoint p);
    ViewGraphics* outsideLeft(int p);
    ViewGraphics* outsideTop(int p);
    ViewGraphics* outsideRight(int p);
    ViewGraphics* outsideBottom(int p);
    ViewGraphics* outsideWidth(int w);
    ViewGraphics* outsideHeight(int h);

    ViewGraphics* centerWithin(const ViewGraphics* v);
    ViewGraphics* centerWithinSize(PackedPoint o, PackedPoint s);
    // Centred on v's centre, kept on the screen; left where it is when v is null or has
    // no place yet.
    ViewGraphics* centerOn(const ViewGraphics* v);

    // Bracket drawing on the current driver.
    virtual ViewGraphics* lock();
    virtual ViewGraphics* lockSize(PackedPoint o, PackedPoint e);
    virtual ViewGraphics* unlock();
};

}  // namespace qel
