#pragma once

// Anything that can draw itself through a drawing driver.

#include <cstdint>

#include "toolkit/rectangle.h"

namespace qel {

class DispDriver;
class Region;

class DispObject : public Rectangle {
    QEL_CLASS(DispObject, Rectangle)
public:
    // With its own rectangle, plain copy, the current driver's clip list.
    virtual DispObject* display();
    virtual DispObject* displayAtSize(PackedPoint o, PackedPoint e);
    virtual DispObject* displayAtSizeRuleClipByOn(PackedPoint o, PackedPoint e, std::uint8_t rule, Region* clip,
                                                  DispDriver* driver);
    virtual DispObject* displayAtSizeRuleClipByOnOffsetBy(PackedPoint o, PackedPoint e, std::uint8_t rule,
                                                          Region* clip, DispDriver* driver, PackedPoint offset);
};

}  // namespace qel
