#pragma once

// What a work area asks of the window or frame that holds it: the context's own pins,
// which stand at the edges of the work area as pin views.

#include <cstdint>

#include "editor/lineend.h"

namespace qel {

class ContextView;
class LineEnd;
class View;

class WorkAreaCarrier {
public:
    virtual ~WorkAreaCarrier() = default;

    // The work area in which the carrier stands; nil for an edit window.
    virtual ContextView* carrierContext() { return nullptr; }

    // The pin views of the context's input and output pins (1 up); nil for a number the
    // context lacks.
    virtual LineEnd* inputBufferAt(std::int16_t n) = 0;
    virtual LineEnd* outputBufferAt(std::int16_t n) = 0;
    // The y of a context pin's line point, at the work area's edge.
    virtual PackedPoint locationOfInput(std::int16_t n) = 0;
    virtual PackedPoint locationOfOutput(std::int16_t n) = 0;

    // The nearest context output that may end a line, and the nearest context input that
    // may start one; not found when none lies near.
    virtual PinHit findOutputTermNearest(PackedPoint p) = 0;
    virtual PinHit findInputTermNearest(PackedPoint p) = 0;

    virtual void removeFromUserPanels(View*) {}
    // Whether the window that shows the work area is the active one: the work area
    // follows the pointer only then.
    virtual bool isActive() { return true; }
};

}  // namespace qel
