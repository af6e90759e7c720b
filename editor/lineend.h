#pragma once

// A line on a work area runs from an output pin of one line end to an input pin of
// another. A line end is an object's frame or a pin view of a context window; both
// answer these questions, so a line never needs to know which it has. Pin 0 is an
// object's sequence pin, 1 and up its data and control pins.

#include <cstdint>

#include "toolkit/drawingtypes.h"
#include "toolkit/packedpoint.h"

namespace qel {

class DevCarrier;
class LineEnd;
class Object;
class PolyLine;
class View;

// The nearest pin to a point: the line end, the pin number and where a line meets it.
// A search that found nothing answers a null end.
struct PinHit {
    LineEnd* end = nullptr;
    std::int16_t pin = -1;
    PackedPoint location;
};

// What frames and pin views ask of the work area they lie on; the work area fills it.
class FrameHost {
public:
    virtual View* hostView() = 0;
    // The point the grid is anchored at.
    virtual PackedPoint anchorPt() = 0;
    // The frame leaves the work area's lists; its lines are the caller's.
    virtual void detachDevice(DevCarrier* frame) = 0;
    // The line leaves the work area; it is not freed.
    virtual void removeLine(PolyLine* line) = 0;
    virtual void paintNubPosHorizontalSource(ColorIndex c, PackedPoint p, bool horizontal, bool source) = 0;

protected:
    ~FrameHost() = default;
};

// Lines are the work area's connections (PolyLines); an end records them by identity.
class LineEnd {
public:
    virtual View* endView() = 0;
    virtual FrameHost* context() const = 0;
    // Where a line meets the pin; (0,0) for a pin that does not exist.
    virtual PackedPoint locationOfInput(std::int16_t i) = 0;
    virtual PackedPoint locationOfOutput(std::int16_t i) = 0;
    // The pin object: a Terminal, or a context's InBuffer or OutBuffer (see pinTypeOf).
    virtual Object* inputAt(std::int16_t i) = 0;
    virtual Object* outputAt(std::int16_t i) = 0;
    virtual PolyLine* inputConnectionAt(std::int16_t i) = 0;
    // Answer null when refused: an input holds one line, an output any number.
    virtual LineEnd* atInputAttach(std::int16_t i, PolyLine* line) = 0;
    virtual LineEnd* atOutputAttach(std::int16_t i, PolyLine* line) = 0;
    virtual LineEnd* atInputRemove(std::int16_t i, PolyLine* line) = 0;
    // The line's destination is named so that its object's input is unjoined in the model.
    virtual LineEnd* atOutputRemove(std::int16_t i, PolyLine* line, LineEnd* dest, std::int16_t destPin) = 0;
    virtual ColorIndex colorIndexForInput(std::int16_t i) = 0;
    virtual ColorIndex colorIndexForOutput(std::int16_t i) = 0;
    virtual void paintNubPosHorizontalSource(ColorIndex c, PackedPoint p, bool horizontal, bool source) = 0;
    virtual PinHit findInputNearestAllInputs(PackedPoint p, bool all) = 0;
    PinHit findInputNearest(PackedPoint p) { return findInputNearestAllInputs(p, false); }
    virtual PinHit findOutputNearest(PackedPoint p) = 0;

protected:
    ~LineEnd() = default;
};

// Whether q lies in the zone of the pin at h where a press starts a line: the pin's
// nub, or the rectangle beside it on the side its lines leave (output: right or below).
bool pointOnPinHotSpot(const PinHit& h, PackedPoint q, bool output);

// The PinType of a pin object (Terminal, InBuffer or OutBuffer); data for anything else.
std::int16_t pinTypeOf(const Object* pin);

}  // namespace qel
